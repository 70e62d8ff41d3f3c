// digest_file_multi: several digests of a whole file from one read of it. The calling thread
// reads the file into a small ring of pieces; worker threads, one per core at most, each feed
// their share of the digests from every piece, and a piece is refilled once all of them are done
// with it. Which jobs the workers feed is the plan's part (digest/digest_multi_plan.h).
//
// The reader does not hash. Its part is a copy from the page cache (a few percent of the work)
// or waiting for a disk, and a reader that only reads keeps the disk busy while the workers hash
// the pieces already in the ring.
#include "digest/registry.h"

#include "digest/digest_multi_plan.h"
#include "digest/file_io.h"
#include "digest/heap.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

using digest_multi::Job;
using digest_multi::make_plan;
using digest_multi::Plan;

// Pieces of DIGEST_READ_CHUNK bytes in the ring: enough for the reader to stay ahead of the
// workers and for workers of slightly different speed not to wait for each other.
constexpr int32_t RING_PIECES = 4;

// Progress reports are at least this far apart (the first and the last excepted).
constexpr auto PROGRESS_INTERVAL = std::chrono::milliseconds(50);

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
            if (code == DIGEST_IO_NOT_A_FILE)
                return DIGEST_NOT_A_FILE;
            if (code == DIGEST_IO_CHANGED)
                return DIGEST_CHANGED;
            if (code == DIGEST_IO_OPEN_FOR_WRITING)
                return DIGEST_OPEN_FOR_WRITING;
            switch (digest_io_failure(code)) {
            case DIGEST_IO_FAILURE_MISSING:
                return DIGEST_MISSING;
            case DIGEST_IO_FAILURE_REFUSED:
                return DIGEST_NO_PERMISSION;
            case DIGEST_IO_FAILURE_OTHER:
                break;
            }
            return DIGEST_OPEN_FAILED;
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

// ---- The ring and its workers -------------------------------------------------------------

// The ring of pieces shared by the reader and the workers, and the state of the pass.
struct Ring {
    std::mutex mutex;
    std::condition_variable filled;  // a piece was published, or the pass ends
    std::condition_variable emptied; // every worker is done with a piece, or the pass stops
    uint8_t* bytes[RING_PIECES] = {};
    uint32_t lengths[RING_PIECES] = {};
    int32_t workers_left[RING_PIECES] = {}; // workers yet to digest the piece in that slot
    int32_t workers = 0;                    // workers running
    int64_t published = 0;                  // pieces handed to the workers so far
    bool last_published = false;            // no piece follows the published ones
    bool stop = false;                      // abandon the pass: cancelled or failed
};

// What one worker feeds: its own share of the jobs, and the split jobs every worker takes part
// in as worker `index` of however many were started.
struct WorkerJobs {
    std::vector<Job*> own;
    const std::vector<Job*>* split;
    uint32_t index;
};

// Hands a piece to `jobs`: the whole piece to each of its own, and to each split job with the
// worker's place among `workers`.
void feed_piece(const WorkerJobs& jobs, int64_t piece, const uint8_t* bytes, uint32_t length,
                uint32_t workers) {
    for (Job* job : jobs.own) {
        job->update(bytes, length);
    }
    for (Job* job : *jobs.split) {
        job->update_piece(piece, bytes, length, jobs.index, workers);
    }
}

// A worker: feeds its jobs piece after piece until the last piece or a stop. After each piece
// it looks at the cancellation flag, so a cancel takes effect within one piece even while the
// reader waits for a slot.
void run_worker(Ring& ring, const WorkerJobs& jobs, const std::atomic<bool>* cancel) {
    for (int64_t piece = 0;; ++piece) {
        const int32_t slot = static_cast<int32_t>(piece % RING_PIECES);
        uint8_t* bytes = nullptr;
        uint32_t length = 0;
        uint32_t workers = 0;
        {
            std::unique_lock lock(ring.mutex);
            ring.filled.wait(
                lock, [&] { return ring.stop || piece < ring.published || ring.last_published; });
            if (ring.stop || piece >= ring.published) {
                return;
            }
            bytes = ring.bytes[slot];
            length = ring.lengths[slot];
            // Every worker is started before the first piece is published.
            workers = static_cast<uint32_t>(ring.workers);
        }
        // The piece is shared: no job writes into it.
        feed_piece(jobs, piece, bytes, length, workers);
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

    // Starts a worker for `jobs` (its index the number started before it); false when the
    // system gives no more threads.
    bool start(const WorkerJobs& jobs, const std::atomic<bool>* cancel) {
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

    size_t started() const { return threads_.size(); }

  private:
    Ring& ring_;
    std::vector<std::thread> threads_;
};

// Calls the progress callback at most every PROGRESS_INTERVAL, the first and last call
// excepted.
class Progress {
  public:
    Progress(const DigestProgress& callback, int64_t size) : callback_(callback), size_(size) {}

    void report(int64_t done, bool always) {
        if (!callback_) {
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        if (!always && now - last_ < PROGRESS_INTERVAL) {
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
// `inline_jobs` (digests no worker could be started for; the split jobs too when no worker
// was) are fed here, after each piece is published.
DigestOutcome read_pieces(PassFile& file, Ring& ring, const WorkerJobs& inline_jobs,
                          const std::atomic<bool>* cancel, Progress& progress, int64_t* bytes_read,
                          int* error) {
    for (int64_t piece = 0;; ++piece) {
        progress.report(*bytes_read, piece == 0);
        if (cancel != nullptr && cancel->load(std::memory_order_acquire)) {
            return DIGEST_CANCELLED;
        }
        const int32_t slot = static_cast<int32_t>(piece % RING_PIECES);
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
        feed_piece(inline_jobs, piece, ring.bytes[slot], static_cast<uint32_t>(delivered), 1);
        if (last) {
            return DIGEST_DONE;
        }
    }
}

// Spreads the jobs that are not split over `count` workers, the costliest first, each to the
// least loaded worker so far (longest processing time first).
std::vector<std::vector<Job*>> balance(const std::vector<std::unique_ptr<Job>>& jobs,
                                       size_t count) {
    std::vector<Job*> order;
    for (const std::unique_ptr<Job>& job : jobs) {
        if (!job->split())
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
            result.error_text = digest_io_error_text(result.error);
        }
        return result;
    }

    Ring ring;
    std::unique_ptr<uint8_t, FreeBuffer> buffers[RING_PIECES];
    for (int32_t i = 0; i < RING_PIECES; ++i) {
        buffers[i].reset(static_cast<uint8_t*>(digest_alloc(DIGEST_READ_CHUNK)));
        if (buffers[i] == nullptr) {
            result.outcome = DIGEST_READ_FAILED;
            result.error = digest_io_no_memory_error();
            result.error_text = digest_io_error_text(result.error);
            return result;
        }
        ring.bytes[i] = buffers[i].get();
    }

    // One worker per job at most, but every core when a job is split over the workers.
    std::vector<Job*> split_jobs;
    for (const std::unique_ptr<Job>& job : jobs) {
        if (job->split())
            split_jobs.push_back(job.get());
    }
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t worker_count = split_jobs.empty() ? std::min(cores, jobs.size()) : cores;
    const std::vector<std::vector<Job*>> shares = balance(jobs, worker_count);
    // Filled before any worker starts: each worker holds on to its record.
    std::vector<WorkerJobs> workers(shares.size());
    const std::vector<Job*> no_jobs;
    WorkerJobs inline_jobs{{}, &no_jobs, 0};
    Crew crew(ring);
    for (size_t w = 0; w < shares.size(); ++w) {
        workers[w] = WorkerJobs{shares[w], &split_jobs, static_cast<uint32_t>(w)};
        // Without a thread for it, a share is digested by the reader itself.
        if (crew.started() < w || !crew.start(workers[w], cancel)) {
            inline_jobs.own.insert(inline_jobs.own.end(), shares[w].begin(), shares[w].end());
        }
    }
    // The split jobs go to the workers that run, or to the reader when none does.
    if (crew.started() == 0) {
        inline_jobs.split = &split_jobs;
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
        result.error_text = digest_io_error_text(result.error);
    }
    return result;
}
