// The plan of a digest_file_multi pass: one job per distinct request, the groups a fused routine
// computes for less taken over by one job each.
#include "digest/digest_multi_plan.h"

#include "digest/blake3.h"
#include "digest/fused.h"
#include "digest/round_constants.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <new>

namespace digest_multi {

namespace {

// The text digest_to_hex gives for a digest of `bits` bits held in `bytes`.
std::string hex_of(const uint8_t* bytes, int32_t bits) {
    DigestContext head{};
    head.bits = bits;
    std::memcpy(head.digest, bytes, static_cast<size_t>(bits / 8));
    return digest_to_hex(&head);
}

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

// Two digests of the same bytes through one fused routine: `Pair` is the fused context, fed
// through its three operations in digest/fused.h with OP's installed routine; the members'
// digests are FIRST_BITS and SECOND_BITS long.
template <typename Pair, KernelOp OP, auto INIT, auto UPDATE, auto FINAL, int32_t FIRST_BITS,
          int32_t SECOND_BITS>
class PairJob final : public Job {
  public:
    static constexpr KernelOp OPERATION = OP;

    PairJob(const int32_t slots[2], double cost) : Job(cost), slots_{slots[0], slots[1]} {
        INIT(&pair_, kernel<OP>());
    }
    void update(const uint8_t* bytes, uint32_t length) override { UPDATE(&pair_, bytes, length); }
    void finish(std::vector<std::string>& texts) override {
        uint8_t first[FIRST_BITS / 8], second[SECOND_BITS / 8];
        FINAL(&pair_, first, second);
        texts[static_cast<size_t>(slots_[0])] = hex_of(first, FIRST_BITS);
        texts[static_cast<size_t>(slots_[1])] = hex_of(second, SECOND_BITS);
    }
    std::optional<KernelOp> fused() const override { return OP; }

  private:
    Pair pair_;
    int32_t slots_[2];
};

using Md5Sha1Job = PairJob<FusedMd5Sha1, KernelOp::Md5Sha1Blocks, fused_md5_sha1_init,
                           fused_md5_sha1_update, fused_md5_sha1_final, 128, 160>;
using Sha256PairJob = PairJob<FusedSha256Pair, KernelOp::Sha256x2Blocks, fused_sha256_pair_init,
                              fused_sha256_pair_update, fused_sha256_pair_final, 224, 256>;
using Sha512PairJob = PairJob<FusedSha512Pair, KernelOp::Sha512x2Blocks, fused_sha512_pair_init,
                              fused_sha512_pair_update, fused_sha512_pair_final, 384, 512>;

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

// BLAKE3 over every worker: a piece is DIGEST_READ_CHUNK bytes, a whole subtree of 1024 chunks
// at a whole multiple of its size, so worker w hashes pieces w, w + workers, ... into stretches
// of their own, and the stretches join the tree in the file's order as they come in (a stretch
// that comes early waits, at most a ring's worth, for those before it).
class Blake3SplitJob final : public Job {
  public:
    Blake3SplitJob(int32_t slot, double cost) : Job(cost), slot_(slot) { blake3_init(&state_); }

    bool split() const override { return true; }
    // Not called for a split job; a whole file fed in order gives the same digest.
    void update(const uint8_t* bytes, uint32_t length) override {
        blake3_update(&state_, bytes, length);
    }
    void update_piece(int64_t piece, const uint8_t* bytes, uint32_t length, uint32_t worker,
                      uint32_t workers) override {
        if (static_cast<uint64_t>(piece) % workers != worker) {
            return;
        }
        std::unique_ptr<Blake3Stretch> stretch(new (std::nothrow) Blake3Stretch);
        if (stretch == nullptr) {
            std::lock_guard lock(mutex_);
            failed_ = true; // no digest rather than a wrong one
            return;
        }
        static_assert(DIGEST_READ_CHUNK % BLAKE3_CHUNK_LEN == 0 &&
                          (DIGEST_READ_CHUNK & (DIGEST_READ_CHUNK - 1)) == 0 &&
                          DIGEST_READ_CHUNK >= 2 * BLAKE3_CHUNK_LEN,
                      "a full piece is a whole subtree of at least two chunks");
        const bool last = length < DIGEST_READ_CHUNK;
        blake3_hash_stretch(bytes, length,
                            static_cast<uint64_t>(piece) * (DIGEST_READ_CHUNK / BLAKE3_CHUNK_LEN),
                            last, stretch.get());
        std::lock_guard lock(mutex_);
        waiting_.emplace(piece, std::move(stretch));
        while (!waiting_.empty() && waiting_.begin()->first == next_) {
            blake3_append_stretch(&state_, waiting_.begin()->second.get());
            waiting_.erase(waiting_.begin());
            ++next_;
        }
    }
    void finish(std::vector<std::string>& texts) override {
        std::lock_guard lock(mutex_);
        if (failed_ || !waiting_.empty()) {
            return;
        }
        uint8_t digest[32];
        blake3_final(&state_, digest);
        texts[static_cast<size_t>(slot_)] = hex_of(digest, 256);
    }

  private:
    int32_t slot_;
    std::mutex mutex_;
    Blake3State state_;
    int64_t next_ = 0; // the piece whose stretch joins the tree next
    std::map<int64_t, std::unique_ptr<Blake3Stretch>> waiting_;
    bool failed_ = false;
};

// A BLAKE3 request becomes a split job.
void split_blake3(std::vector<Distinct>& distinct, std::vector<std::unique_ptr<Job>>& jobs) {
    static_assert(DIGEST_BLAKE3 > 0, "digest_multi_splits names it");
    const int32_t member = find_single(distinct, DIGEST_BLAKE3, 256);
    if (member < 0) {
        return;
    }
    take_over(distinct, &member, 1,
              std::unique_ptr<Job>(new (std::nothrow) Blake3SplitJob(
                  member, single_cost(distinct[static_cast<size_t>(member)]))),
              jobs);
}

// A two-member group of fixed sizes through PairJob's fused routine, when both are asked for and
// the installed fused routine runs the group (kernel_fuses).
template <typename PairJob>
void fuse_pair(std::vector<Distinct>& distinct, DigestAlgorithm first_algorithm, int32_t first_bits,
               DigestAlgorithm second_algorithm, int32_t second_bits,
               std::vector<std::unique_ptr<Job>>& jobs) {
    const int32_t members[2] = {find_single(distinct, first_algorithm, first_bits),
                                find_single(distinct, second_algorithm, second_bits)};
    if (members[0] < 0 || members[1] < 0) {
        return;
    }
    if (!kernel_fuses(PairJob::OPERATION)) {
        return;
    }
    const double cost = fused_cost_per_byte(PairJob::OPERATION, 0);
    take_over(distinct, members, 2, std::unique_ptr<Job>(new (std::nothrow) PairJob(members, cost)),
              jobs);
}

// The SHA-3 sizes asked for (one request each) through one multi-lane routine that runs the
// group (kernel_fuses): the two-lane one for two sizes, otherwise the four-lane one.
void fuse_sha3(std::vector<Distinct>& distinct, std::vector<std::unique_ptr<Job>>& jobs) {
    int32_t members[KECCAK_MULTI_MAX];
    uint32_t bits[KECCAK_MULTI_MAX];
    uint32_t count = 0;
    uint32_t smallest_rate = 200;
    for (const int32_t size : {224, 256, 384, 512}) {
        const int32_t d = find_single(distinct, DIGEST_SHA3, size);
        if (d >= 0) {
            members[count] = d;
            bits[count] = static_cast<uint32_t>(size);
            ++count;
            smallest_rate = std::min(smallest_rate, sha3_rate(static_cast<uint32_t>(size)));
        }
    }
    if (count < 2) {
        return;
    }
    KernelOp op = KernelOp::KeccakX4Absorb;
    if (count == 2 && kernel_fuses(KernelOp::KeccakX2Absorb)) {
        op = KernelOp::KeccakX2Absorb;
    } else if (!kernel_fuses(op)) {
        return;
    }
    const double cost = fused_cost_per_byte(op, smallest_rate);
    int32_t slots[KECCAK_MULTI_MAX];
    std::copy(members, members + count, slots);
    take_over(distinct, members, count,
              std::unique_ptr<Job>(new (std::nothrow) Sha3Job(op, bits, slots, count, cost)), jobs);
}

} // namespace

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
    fuse_pair<Md5Sha1Job>(plan.distinct, DIGEST_MD5, 128, DIGEST_SHA1, 160, plan.jobs);
    fuse_pair<Sha256PairJob>(plan.distinct, DIGEST_SHA2, 224, DIGEST_SHA2, 256, plan.jobs);
    fuse_pair<Sha512PairJob>(plan.distinct, DIGEST_SHA2, 384, DIGEST_SHA2, 512, plan.jobs);
    fuse_sha3(plan.distinct, plan.jobs);
    split_blake3(plan.distinct, plan.jobs);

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

} // namespace digest_multi

bool digest_multi_splits(DigestAlgorithm algorithm) {
    return algorithm == DIGEST_BLAKE3;
}

std::vector<KernelOp> digest_multi_fused_ops(std::span<const DigestRequest> requests) {
    digest_multi::Plan plan;
    digest_multi::make_plan(requests, plan);
    std::vector<KernelOp> ops;
    for (const std::unique_ptr<digest_multi::Job>& job : plan.jobs) {
        if (const std::optional<KernelOp> op = job->fused())
            ops.push_back(*op);
    }
    return ops;
}
