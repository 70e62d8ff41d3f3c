// digest_file_multi: several digests of a whole file from one read of it. The calling thread
// reads the file into a small ring of pieces; worker threads, one per core at most, each feed
// their share of the digests from every piece, and a piece is refilled once all of them are done
// with it.
//
// Digests of the same bytes that a fused routine computes together (SHA-224 with SHA-256,
// SHA-384 with SHA-512, two to four SHA-3 sizes, MD5 with SHA-1) are one job when the CPU has
// that routine and it costs less than the members apart; the work is spread by those costs.
//
// The reader does not hash. Its part is a copy from the page cache (a few percent of the work)
// or waiting for a disk, and a reader that only reads keeps the disk busy while the workers hash
// the pieces already in the ring.
#include "digest/registry.h"

#include "digest/dispatch.h"
#include "digest/file_io.h"
#include "digest/fused.h"
#include "digest/heap.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

namespace {

// Pieces of DIGEST_READ_CHUNK bytes in the ring: enough for the reader to stay ahead of the
// workers and for workers of slightly different speed not to wait for each other.
constexpr int32_t kRingPieces = 4;

// Progress reports are at least this far apart (the first and the last excepted).
constexpr auto kProgressInterval = std::chrono::milliseconds(50);

// ---- The file -----------------------------------------------------------------------------
// Everything this unit asks of the file layer.

class PassFile {
  public:
    PassFile() = default;
    PassFile(const PassFile&) = delete;
    PassFile& operator=(const PassFile&) = delete;
    ~PassFile() { digest_io_close(file_); }

    // DIGEST_DONE once open, with the length seen at open in `size`; otherwise why not, with
    // the system's error number (0 when the kind of file was refused) in `error`.
    DigestOutcome open(const std::filesystem::path& path, int* error, int64_t* size) {
        *error = 0;
        if (!digest_io_open(path, &file_, error)) {
            const int code = *error;
            if (code < 0)
                *error = 0; // the file layer's own codes carry no system text
            switch (code) {
            case DIGEST_IO_NOT_A_FILE:
                return DIGEST_NOT_A_FILE;
            case DIGEST_IO_CHANGED:
                return DIGEST_CHANGED;
            case DIGEST_IO_OPEN_FOR_WRITING:
                return DIGEST_OPEN_FOR_WRITING;
            case ENOENT:
                return DIGEST_MISSING;
            case EACCES:
            case EPERM:
                return DIGEST_NO_PERMISSION;
            default:
                return DIGEST_OPEN_FAILED;
            }
        }
        *size = std::max<int64_t>(file_.size, 0);
        return DIGEST_DONE;
    }

    // The bytes read into `buffer` (fewer than `size` only at the end), or -1 with `error`.
    int64_t read(uint8_t* buffer, uint32_t size, int* error) {
        return digest_io_read(file_, buffer, size, error);
    }

    // Why read() gave -1: a writer turned up (no system error then), or the read failed.
    static DigestOutcome read_failure(int* error) {
        if (*error != DIGEST_IO_OPEN_FOR_WRITING) {
            return DIGEST_READ_FAILED;
        }
        *error = 0;
        return DIGEST_OPEN_FOR_WRITING;
    }

    // After the last read: DIGEST_DONE when the file is still what was opened and
    // `bytes_read` long, otherwise what was seen.
    DigestOutcome check(int64_t bytes_read) const {
        int code = 0;
        if (digest_io_unchanged(file_, 0, -1, bytes_read, &code)) {
            return DIGEST_DONE;
        }
        return code == DIGEST_IO_OPEN_FOR_WRITING ? DIGEST_OPEN_FOR_WRITING : DIGEST_CHANGED;
    }

  private:
    DigestIoFile file_;
};

// ---- The work -----------------------------------------------------------------------------

// The text digest_to_hex gives for a digest of `bits` bits held in `bytes`.
std::string hex_of(const uint8_t* bytes, int32_t bits) {
    DigestContext head{};
    head.bits = bits;
    std::memcpy(head.digest, bytes, static_cast<size_t>(bits / 8));
    return digest_to_hex(&head);
}

// What one worker feeds from every piece: one digest through its plugin, or a group of digests
// through a fused routine. Each member's text goes to texts[slot] of the distinct requests.
class Job {
  public:
    explicit Job(double cost) : cost(cost) {}
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;
    virtual ~Job() = default;
    // The piece is shared by every worker: no job writes into it.
    virtual void update(const uint8_t* bytes, uint32_t length) = 0;
    // Completes every member's digest and writes its text.
    virtual void finish(std::vector<std::string>& texts) = 0;
    // The fused operation this job runs, for tests and benchmarks; nullopt for a single digest.
    virtual std::optional<KernelOp> fused() const { return std::nullopt; }

    const double cost; // nanoseconds per byte, for spreading the jobs over the workers
};

class PluginJob final : public Job {
  public:
    PluginJob(const DigestPlugin* plugin, DigestContext* context, int32_t slot, double cost)
        : Job(cost), plugin_(plugin), context_(context), slot_(slot) {}
    ~PluginJob() override { plugin_->destroy(context_); }

    void update(const uint8_t* bytes, uint32_t length) override {
        // The context was made with keep_input 1, so the bytes are only read.
        plugin_->update(context_, const_cast<uint8_t*>(bytes), length);
    }
    void finish(std::vector<std::string>& texts) override {
        plugin_->finish(context_);
        texts[static_cast<size_t>(slot_)] = digest_to_hex(context_);
    }

  private:
    const DigestPlugin* plugin_;
    DigestContext* context_;
    int32_t slot_;
};

class Md5Sha1Job final : public Job {
  public:
    Md5Sha1Job(const int32_t slots[2], double cost) : Job(cost), slots_{slots[0], slots[1]} {
        fused_md5_sha1_init(&pair_, kernel<KernelOp::Md5Sha1Blocks>());
    }
    void update(const uint8_t* bytes, uint32_t length) override {
        fused_md5_sha1_update(&pair_, bytes, length);
    }
    void finish(std::vector<std::string>& texts) override {
        uint8_t md5[16], sha1[20];
        fused_md5_sha1_final(&pair_, md5, sha1);
        texts[static_cast<size_t>(slots_[0])] = hex_of(md5, 128);
        texts[static_cast<size_t>(slots_[1])] = hex_of(sha1, 160);
    }
    std::optional<KernelOp> fused() const override { return KernelOp::Md5Sha1Blocks; }

  private:
    FusedMd5Sha1 pair_;
    int32_t slots_[2];
};

class Sha256PairJob final : public Job {
  public:
    Sha256PairJob(const int32_t slots[2], double cost) : Job(cost), slots_{slots[0], slots[1]} {
        fused_sha256_pair_init(&pair_, kernel<KernelOp::Sha256x2Blocks>());
    }
    void update(const uint8_t* bytes, uint32_t length) override {
        fused_sha256_pair_update(&pair_, bytes, length);
    }
    void finish(std::vector<std::string>& texts) override {
        uint8_t sha224[28], sha256[32];
        fused_sha256_pair_final(&pair_, sha224, sha256);
        texts[static_cast<size_t>(slots_[0])] = hex_of(sha224, 224);
        texts[static_cast<size_t>(slots_[1])] = hex_of(sha256, 256);
    }
    std::optional<KernelOp> fused() const override { return KernelOp::Sha256x2Blocks; }

  private:
    FusedSha256Pair pair_;
    int32_t slots_[2];
};

class Sha512PairJob final : public Job {
  public:
    Sha512PairJob(const int32_t slots[2], double cost) : Job(cost), slots_{slots[0], slots[1]} {
        fused_sha512_pair_init(&pair_, kernel<KernelOp::Sha512x2Blocks>());
    }
    void update(const uint8_t* bytes, uint32_t length) override {
        fused_sha512_pair_update(&pair_, bytes, length);
    }
    void finish(std::vector<std::string>& texts) override {
        uint8_t sha384[48], sha512[64];
        fused_sha512_pair_final(&pair_, sha384, sha512);
        texts[static_cast<size_t>(slots_[0])] = hex_of(sha384, 384);
        texts[static_cast<size_t>(slots_[1])] = hex_of(sha512, 512);
    }
    std::optional<KernelOp> fused() const override { return KernelOp::Sha512x2Blocks; }

  private:
    FusedSha512Pair pair_;
    int32_t slots_[2];
};

class Sha3Job final : public Job {
  public:
    // `members` sizes (2 to 4) in bits[], their slots in slots[], through `op`'s routine.
    Sha3Job(KernelOp op, const uint32_t bits[], const int32_t slots[], uint32_t members,
            double cost)
        : Job(cost), op_(op) {
        fused_sha3_init(&fused_, bits, members, kernel_chosen(op).fn.keccak_multi_absorb,
                        kernel_keccak_lanes(op));
        std::copy(slots, slots + members, slots_);
        std::copy(bits, bits + members, bits_);
    }
    void update(const uint8_t* bytes, uint32_t length) override {
        fused_sha3_update(&fused_, bytes, length);
    }
    void finish(std::vector<std::string>& texts) override {
        for (uint32_t j = 0; j < fused_.members; ++j) {
            uint8_t digest[64];
            fused_sha3_final(&fused_, j, digest);
            texts[static_cast<size_t>(slots_[j])] = hex_of(digest, static_cast<int32_t>(bits_[j]));
        }
    }
    std::optional<KernelOp> fused() const override { return op_; }

  private:
    KernelOp op_;
    FusedSha3 fused_;
    int32_t slots_[KECCAK_MULTI_MAX] = {};
    uint32_t bits_[KECCAK_MULTI_MAX] = {};
};

// One distinct request: its single context until a fused job takes it over.
struct Distinct {
    DigestAlgorithm algorithm;
    int32_t bits; // as the context reports them (0 resolved to the default length)
    const DigestPlugin* plugin;
    DigestContext* context; // nullptr: no digest for this request, or taken by a fused job
};

// The SHA-3 rate (bytes per permutation) of a digest of `bits`.
uint32_t sha3_rate(int32_t bits) {
    return 200 - 2 * static_cast<uint32_t>(bits) / 8;
}

// The first distinct request of `algorithm` at `bits` that still has its single context, or -1.
int32_t find_single(const std::vector<Distinct>& distinct, DigestAlgorithm algorithm,
                    int32_t bits) {
    for (size_t d = 0; d < distinct.size(); ++d) {
        if (distinct[d].context != nullptr && distinct[d].algorithm == algorithm &&
            distinct[d].bits == bits) {
            return static_cast<int32_t>(d);
        }
    }
    return -1;
}

double single_cost(const Distinct& d) {
    return digest_cost_per_byte(d.algorithm, d.bits);
}

// Hands the members' single contexts over to `job` (when it could be made).
void take_over(std::vector<Distinct>& distinct, const int32_t members[], size_t count,
               std::unique_ptr<Job> job, std::vector<std::unique_ptr<Job>>& jobs) {
    if (job == nullptr) {
        return;
    }
    for (size_t m = 0; m < count; ++m) {
        Distinct& d = distinct[static_cast<size_t>(members[m])];
        d.plugin->destroy(d.context);
        d.context = nullptr;
    }
    jobs.push_back(std::move(job));
}

// A two-member group of fixed sizes through `op`, when both are asked for and the installed
// fused routine costs less than the two apart.
template <typename PairJob>
void fuse_pair(std::vector<Distinct>& distinct, KernelOp op, DigestAlgorithm first_algorithm,
               int32_t first_bits, DigestAlgorithm second_algorithm, int32_t second_bits,
               std::vector<std::unique_ptr<Job>>& jobs) {
    const int32_t members[2] = {find_single(distinct, first_algorithm, first_bits),
                                find_single(distinct, second_algorithm, second_bits)};
    if (members[0] < 0 || members[1] < 0) {
        return;
    }
    const double fused = fused_cost_per_byte(op, 0);
    if (!(fused < single_cost(distinct[static_cast<size_t>(members[0])]) +
                      single_cost(distinct[static_cast<size_t>(members[1])]))) {
        return;
    }
    take_over(distinct, members, 2,
              std::unique_ptr<Job>(new (std::nothrow) PairJob(members, fused)), jobs);
}

// The SHA-3 sizes asked for (one request each) through the cheapest multi-lane routine that
// costs less than the sizes apart: the four-lane one for any two to four, the two-lane one for
// two.
void fuse_sha3(std::vector<Distinct>& distinct, std::vector<std::unique_ptr<Job>>& jobs) {
    int32_t members[KECCAK_MULTI_MAX];
    uint32_t bits[KECCAK_MULTI_MAX];
    uint32_t count = 0;
    uint32_t smallest_rate = 200;
    double apart = 0.0;
    for (const int32_t size : {224, 256, 384, 512}) {
        const int32_t d = find_single(distinct, DIGEST_SHA3, size);
        if (d >= 0) {
            members[count] = d;
            bits[count] = static_cast<uint32_t>(size);
            ++count;
            smallest_rate = std::min(smallest_rate, sha3_rate(size));
            apart += single_cost(distinct[static_cast<size_t>(d)]);
        }
    }
    if (count < 2) {
        return;
    }
    KernelOp best_op = KernelOp::KeccakAbsorb;
    double best = apart;
    for (const KernelOp op : {KernelOp::KeccakX4Absorb, KernelOp::KeccakX2Absorb}) {
        const double cost = fused_cost_per_byte(op, smallest_rate);
        if (count <= kernel_keccak_lanes(op) && cost < best) {
            best_op = op;
            best = cost;
        }
    }
    if (best_op == KernelOp::KeccakAbsorb) {
        return;
    }
    int32_t slots[KECCAK_MULTI_MAX];
    std::copy(members, members + count, slots);
    take_over(distinct, members, count,
              std::unique_ptr<Job>(new (std::nothrow) Sha3Job(best_op, bits, slots, count, best)),
              jobs);
}

// The jobs for `requests`: one per distinct request, except that the groups a fused routine
// computes for less become one job each. slot_of[i] is the distinct request of request i, -1
// when it gets no digest.
struct Plan {
    std::vector<Distinct> distinct;
    std::vector<int32_t> slot_of;
    std::vector<std::unique_ptr<Job>> jobs;

    Plan() = default;
    Plan(const Plan&) = delete;
    Plan& operator=(const Plan&) = delete;
    ~Plan() {
        for (Distinct& d : distinct) {
            if (d.context != nullptr)
                d.plugin->destroy(d.context);
        }
    }
};

void make_plan(std::span<const DigestRequest> requests, Plan& plan) {
    plan.slot_of.assign(requests.size(), -1);
    plan.distinct.reserve(requests.size());
    for (size_t i = 0; i < requests.size(); ++i) {
        const auto repeated =
            std::find_if(requests.begin(), requests.begin() + static_cast<std::ptrdiff_t>(i),
                         [&](const DigestRequest& earlier) {
                             return earlier.algorithm == requests[i].algorithm &&
                                    earlier.bits == requests[i].bits;
                         });
        if (repeated != requests.begin() + static_cast<std::ptrdiff_t>(i)) {
            plan.slot_of[i] = plan.slot_of[static_cast<size_t>(repeated - requests.begin())];
            continue;
        }
        const DigestPlugin* plugin = digest_lookup(requests[i].algorithm);
        if (plugin == nullptr || plugin->create == nullptr || plugin->update == nullptr ||
            plugin->finish == nullptr || plugin->destroy == nullptr) {
            continue;
        }
        // keep_input 1: the workers share each piece, so none may use it as scratch space.
        DigestContext* context = plugin->create(requests[i].bits, 1);
        if (context == nullptr) {
            continue;
        }
        plan.slot_of[i] = static_cast<int32_t>(plan.distinct.size());
        plan.distinct.push_back({requests[i].algorithm, context->bits, plugin, context});
    }

    // The fused contexts mirror the engine's own units registered under these identifiers.
    fuse_pair<Md5Sha1Job>(plan.distinct, KernelOp::Md5Sha1Blocks, DIGEST_MD5, 128, DIGEST_SHA1, 160,
                          plan.jobs);
    fuse_pair<Sha256PairJob>(plan.distinct, KernelOp::Sha256x2Blocks, DIGEST_SHA2, 224, DIGEST_SHA2,
                             256, plan.jobs);
    fuse_pair<Sha512PairJob>(plan.distinct, KernelOp::Sha512x2Blocks, DIGEST_SHA2, 384, DIGEST_SHA2,
                             512, plan.jobs);
    fuse_sha3(plan.distinct, plan.jobs);

    for (size_t d = 0; d < plan.distinct.size(); ++d) {
        Distinct& single = plan.distinct[d];
        if (single.context == nullptr) {
            continue;
        }
        std::unique_ptr<Job> job(new (std::nothrow) PluginJob(
            single.plugin, single.context, static_cast<int32_t>(d), single_cost(single)));
        if (job == nullptr) {
            continue; // no digest, as when the plugin could not make a context
        }
        single.context = nullptr; // the job owns it now
        plan.jobs.push_back(std::move(job));
    }
}

// The ring of pieces shared by the reader and the workers, and the state of the pass.
struct Ring {
    std::mutex mutex;
    std::condition_variable filled;  // a piece was published, or the pass ends
    std::condition_variable emptied; // every worker is done with a piece, or the pass stops
    uint8_t* bytes[kRingPieces] = {};
    uint32_t lengths[kRingPieces] = {};
    int32_t workers_left[kRingPieces] = {}; // workers yet to digest the piece in that slot
    int32_t workers = 0;                    // workers running
    int64_t published = 0;                  // pieces handed to the workers so far
    bool last_published = false;            // no piece follows the published ones
    bool stop = false;                      // abandon the pass: cancelled or failed
};

// A worker: feeds its jobs piece after piece until the last piece or a stop. After each piece
// it looks at the cancellation flag, so a cancel takes effect within one piece even while the
// reader waits for a slot.
void run_worker(Ring& ring, const std::vector<Job*>& jobs, const std::atomic<bool>* cancel) {
    for (int64_t piece = 0;; ++piece) {
        const int32_t slot = static_cast<int32_t>(piece % kRingPieces);
        uint8_t* bytes = nullptr;
        uint32_t length = 0;
        {
            std::unique_lock lock(ring.mutex);
            ring.filled.wait(
                lock, [&] { return ring.stop || piece < ring.published || ring.last_published; });
            if (ring.stop || piece >= ring.published) {
                return;
            }
            bytes = ring.bytes[slot];
            length = ring.lengths[slot];
        }
        // The piece is shared: no job writes into it.
        for (Job* job : jobs) {
            job->update(bytes, length);
        }
        const bool cancelled = cancel != nullptr && cancel->load(std::memory_order_acquire);
        bool emptied = false;
        {
            std::lock_guard lock(ring.mutex);
            emptied = --ring.workers_left[slot] == 0;
            ring.stop = ring.stop || cancelled;
        }
        if (cancelled) {
            ring.filled.notify_all();
        }
        if (emptied || cancelled) {
            ring.emptied.notify_all();
        }
    }
}

// The worker threads of one call. Leaving the scope without finish() abandons the pass, so no
// thread outlives the call, also when the progress callback throws.
class Crew {
  public:
    explicit Crew(Ring& ring) : ring_(ring) {}
    Crew(const Crew&) = delete;
    Crew& operator=(const Crew&) = delete;
    ~Crew() { finish(true); }

    // Starts a worker for `jobs`; false when the system gives no more threads.
    bool start(const std::vector<Job*>& jobs, const std::atomic<bool>* cancel) {
        try {
            threads_.emplace_back(run_worker, std::ref(ring_), std::cref(jobs), cancel);
        } catch (const std::system_error&) {
            return false;
        }
        std::lock_guard lock(ring_.mutex);
        ++ring_.workers;
        return true;
    }

    // Waits for the workers: after the last piece when `abandon` is false, at once otherwise.
    // True when every worker digested every piece: false when the pass was abandoned or a
    // worker saw the cancellation flag, also after the last piece was read.
    bool finish(bool abandon) {
        {
            std::lock_guard lock(ring_.mutex);
            ring_.stop = ring_.stop || abandon;
            ring_.last_published = true;
        }
        ring_.filled.notify_all();
        for (std::thread& thread : threads_) {
            thread.join();
        }
        threads_.clear();
        std::lock_guard lock(ring_.mutex);
        return !ring_.stop;
    }

  private:
    Ring& ring_;
    std::vector<std::thread> threads_;
};

// Calls the progress callback at most every kProgressInterval, the first and last call
// excepted.
class Progress {
  public:
    Progress(const DigestProgress& callback, int64_t size) : callback_(callback), size_(size) {}

    void report(int64_t done, bool always) {
        if (!callback_) {
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        if (!always && now - last_ < kProgressInterval) {
            return;
        }
        last_ = now;
        callback_(done, std::max(done, size_));
    }

    // The last call, once every digest is made: all that was read is the total.
    void finish(int64_t done) {
        if (callback_) {
            callback_(done, done);
        }
    }

  private:
    const DigestProgress& callback_;
    int64_t size_;
    std::chrono::steady_clock::time_point last_{};
};

// Reads the file piece by piece into the ring until its end, a failed read or a cancel.
// `inline_jobs` (digests no worker could be started for) are fed here, after each piece is
// published.
DigestOutcome read_pieces(PassFile& file, Ring& ring, const std::vector<Job*>& inline_jobs,
                          const std::atomic<bool>* cancel, Progress& progress, int64_t* bytes_read,
                          int* error) {
    for (int64_t piece = 0;; ++piece) {
        progress.report(*bytes_read, piece == 0);
        if (cancel != nullptr && cancel->load(std::memory_order_acquire)) {
            return DIGEST_CANCELLED;
        }
        const int32_t slot = static_cast<int32_t>(piece % kRingPieces);
        {
            std::unique_lock lock(ring.mutex);
            ring.emptied.wait(lock, [&] { return ring.stop || ring.workers_left[slot] == 0; });
            if (ring.stop) {
                return DIGEST_CANCELLED; // only a worker that saw the flag stops the pass
            }
        }
        // The slot is the reader's alone until it is published again.
        const int64_t delivered = file.read(ring.bytes[slot], DIGEST_READ_CHUNK, error);
        if (delivered < 0) {
            return PassFile::read_failure(error);
        }
        const bool last = delivered != DIGEST_READ_CHUNK;
        {
            std::lock_guard lock(ring.mutex);
            ring.lengths[slot] = static_cast<uint32_t>(delivered);
            ring.workers_left[slot] = ring.workers;
            ++ring.published;
            ring.last_published = last;
        }
        ring.filled.notify_all();
        *bytes_read += delivered;
        // Also the read of 0 bytes at the end is handed on, as digest_file does.
        for (Job* job : inline_jobs) {
            job->update(ring.bytes[slot], static_cast<uint32_t>(delivered));
        }
        if (last) {
            return DIGEST_DONE;
        }
    }
}

// Spreads the jobs over `count` workers, the costliest first, each to the least loaded worker
// so far (longest processing time first).
std::vector<std::vector<Job*>> balance(const std::vector<std::unique_ptr<Job>>& jobs,
                                       size_t count) {
    std::vector<Job*> order;
    for (const std::unique_ptr<Job>& job : jobs) {
        order.push_back(job.get());
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const Job* a, const Job* b) { return a->cost > b->cost; });
    std::vector<std::vector<Job*>> shares(count);
    std::vector<double> loads(count, 0.0);
    for (Job* job : order) {
        const size_t least =
            static_cast<size_t>(std::min_element(loads.begin(), loads.end()) - loads.begin());
        shares[least].push_back(job);
        loads[least] += job->cost;
    }
    return shares;
}

struct FreeBuffer {
    void operator()(uint8_t* bytes) const { digest_free(bytes); }
};

} // namespace

// ---- Entry --------------------------------------------------------------------------------

DigestMultiResult digest_file_multi(const std::filesystem::path& path,
                                    std::span<const DigestRequest> requests,
                                    const DigestProgress& progress_callback,
                                    const std::atomic<bool>* cancel) {
    DigestMultiResult result;
    result.digests.resize(requests.size());

    // One job per distinct (algorithm, bits) or fused group; a request without a context stays
    // empty.
    Plan plan;
    make_plan(requests, plan);
    const std::vector<std::unique_ptr<Job>>& jobs = plan.jobs;

    PassFile file;
    int64_t size = 0;
    result.outcome = file.open(path, &result.error, &size);
    if (result.outcome != DIGEST_DONE || jobs.empty()) {
        if (result.error != 0) {
            result.error_text = std::generic_category().message(result.error);
        }
        return result;
    }

    Ring ring;
    std::unique_ptr<uint8_t, FreeBuffer> buffers[kRingPieces];
    for (int32_t i = 0; i < kRingPieces; ++i) {
        buffers[i].reset(static_cast<uint8_t*>(digest_alloc(DIGEST_READ_CHUNK)));
        if (buffers[i] == nullptr) {
            result.outcome = DIGEST_READ_FAILED;
            result.error = ENOMEM;
            result.error_text = std::generic_category().message(ENOMEM);
            return result;
        }
        ring.bytes[i] = buffers[i].get();
    }

    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::vector<std::vector<Job*>> shares = balance(jobs, std::min(cores, jobs.size()));
    std::vector<Job*> inline_jobs;
    Crew crew(ring);
    for (const std::vector<Job*>& share : shares) {
        // Without a thread for it, a share is digested by the reader itself.
        if (!inline_jobs.empty() || !crew.start(share, cancel)) {
            inline_jobs.insert(inline_jobs.end(), share.begin(), share.end());
        }
    }

    Progress progress(progress_callback, size);
    result.outcome =
        read_pieces(file, ring, inline_jobs, cancel, progress, &result.bytes_read, &result.error);
    if (!crew.finish(result.outcome != DIGEST_DONE) && result.outcome == DIGEST_DONE) {
        result.outcome = DIGEST_CANCELLED;
    }
    // The file is read to its end: only now can a change while it was read show.
    if (result.outcome == DIGEST_DONE) {
        result.outcome = file.check(result.bytes_read);
    }

    if (result.outcome == DIGEST_DONE) {
        std::vector<std::string> texts(plan.distinct.size());
        for (const std::unique_ptr<Job>& job : jobs) {
            job->finish(texts);
        }
        for (size_t i = 0; i < requests.size(); ++i) {
            if (plan.slot_of[i] >= 0) {
                result.digests[i] = texts[static_cast<size_t>(plan.slot_of[i])];
            }
        }
        progress.finish(result.bytes_read);
    } else if (result.error != 0) {
        result.error_text = std::generic_category().message(result.error);
    }
    return result;
}

std::vector<KernelOp> digest_multi_fused_ops(std::span<const DigestRequest> requests) {
    Plan plan;
    make_plan(requests, plan);
    std::vector<KernelOp> ops;
    for (const std::unique_ptr<Job>& job : plan.jobs) {
        if (const std::optional<KernelOp> op = job->fused())
            ops.push_back(*op);
    }
    return ops;
}
