#include "workflows/digest_batch.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "digest/file_io.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kProgressInterval = std::chrono::milliseconds(100);
// How often the caller looks for finished items.
constexpr auto kCollectInterval = std::chrono::milliseconds(20);
// Up to this many files, their sizes are looked up for the progress's total; beyond it, the
// total is reckoned from the files done so far, as one more look per file would cost a good
// part of what a small file takes.
constexpr std::size_t kSizedItems = 1000;

DigestMultiResult Failed(DigestOutcome outcome, int error, std::size_t requests) {
    DigestMultiResult result;
    result.outcome = outcome;
    result.error = error;
    if (error != 0)
        result.error_text = std::generic_category().message(error);
    result.digests.resize(requests);
    return result;
}

// What a refused open means, as digest_file_multi tells it.
DigestMultiResult OpenFailed(int code, std::size_t requests) {
    switch (code) {
    case DIGEST_IO_NOT_A_FILE:
        return Failed(DIGEST_NOT_A_FILE, 0, requests);
    case DIGEST_IO_CHANGED:
        return Failed(DIGEST_CHANGED, 0, requests);
    case DIGEST_IO_OPEN_FOR_WRITING:
        return Failed(DIGEST_OPEN_FOR_WRITING, 0, requests);
    case ENOENT:
    case ENOTDIR:
        return Failed(DIGEST_MISSING, code, requests);
    case EACCES:
    case EPERM:
        return Failed(DIGEST_NO_PERMISSION, code, requests);
    default:
        return Failed(DIGEST_OPEN_FAILED, code > 0 ? code : 0, requests);
    }
}

// The contexts of one file's digests.
class Contexts {
  public:
    Contexts(const std::vector<DigestRequest>& requests) {
        // Several digests share each piece, so none may use it as scratch space.
        const int32_t keep = requests.size() > 1 ? 1 : 0;
        for (const DigestRequest& request : requests) {
            const DigestPlugin* plugin = digest_lookup(request.algorithm);
            DigestContext* context = plugin != nullptr && plugin->create != nullptr
                                         ? plugin->create(request.bits, keep)
                                         : nullptr;
            entries_.push_back({plugin, context});
        }
    }
    Contexts(const Contexts&) = delete;
    Contexts& operator=(const Contexts&) = delete;
    ~Contexts() {
        for (const Entry& entry : entries_) {
            if (entry.context != nullptr)
                entry.plugin->destroy(entry.context);
        }
    }
    void update(uint8_t* bytes, uint32_t length) {
        for (const Entry& entry : entries_) {
            if (entry.context != nullptr)
                entry.plugin->update(entry.context, bytes, length);
        }
    }
    void finish(std::vector<std::string>& digests) {
        digests.resize(entries_.size());
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].context == nullptr)
                continue;
            entries_[i].plugin->finish(entries_[i].context);
            digests[i] = digest_to_hex(entries_[i].context);
        }
    }

  private:
    struct Entry {
        const DigestPlugin* plugin;
        DigestContext* context;
    };
    std::vector<Entry> entries_;
};

struct Run {
    std::span<const BatchItem> items;
    const std::atomic<bool>* cancel;
    unsigned cores;

    std::atomic<std::size_t> next{0};
    std::atomic<int64_t> bytesDone{0};

    std::mutex mutex;
    std::condition_variable finished; // a result arrived, or a worker ended
    std::map<std::size_t, DigestMultiResult> ready;
    unsigned workersLeft = 0;

    std::condition_variable tokensFreed;
    unsigned tokens = 0; // cores not taken by a file being digested

    // Raised when the caller's side ended early (it threw, as on running out of memory): the
    // workers stop as on a cancel, so that they can be joined.
    std::atomic<bool> abandoned{false};

    bool cancelled() const {
        return abandoned.load(std::memory_order_acquire) ||
               (cancel != nullptr && cancel->load(std::memory_order_acquire));
    }
};

// Holds `count` of the run's cores for one file.
class Tokens {
  public:
    Tokens(Run& run, unsigned count) : run_(run), count_(std::min(count, run.cores)) {
        std::unique_lock lock(run_.mutex);
        run_.tokensFreed.wait(lock, [&] { return run_.tokens >= count_; });
        run_.tokens -= count_;
    }
    ~Tokens() {
        {
            std::lock_guard lock(run_.mutex);
            run_.tokens += count_;
        }
        run_.tokensFreed.notify_all();
    }
    Tokens(const Tokens&) = delete;
    Tokens& operator=(const Tokens&) = delete;

  private:
    Run& run_;
    unsigned count_;
};

// One file read by the calling worker alone, piece by piece into `buffer`.
DigestMultiResult DigestHere(Run& run, const DigestIoFile& file,
                             const std::vector<DigestRequest>& requests,
                             std::vector<uint8_t>& buffer) {
    Contexts contexts(requests);
    // While writers are shut out the size at opening is the file's to the end, so the last
    // piece is asked for exactly and no read is spent finding the end: for thousands of small
    // files that read is a good part of the cost.
    const bool sized = file.writers_shut_out && !file.made_when_read && !file.block_device;
    int64_t bytesRead = 0;
    for (;;) {
        if (run.cancelled())
            return Failed(DIGEST_CANCELLED, 0, requests.size());
        const uint32_t ask =
            sized ? static_cast<uint32_t>(std::min<int64_t>(
                        DIGEST_READ_CHUNK, std::max<int64_t>(file.size - bytesRead, 0)))
                  : DIGEST_READ_CHUNK;
        int error = 0;
        const int64_t n = digest_io_read(file, buffer.data(), ask, &error);
        if (n < 0) {
            DigestMultiResult failed = error == DIGEST_IO_OPEN_FOR_WRITING
                                           ? Failed(DIGEST_OPEN_FOR_WRITING, 0, requests.size())
                                           : Failed(DIGEST_READ_FAILED, error, requests.size());
            failed.bytes_read = bytesRead;
            return failed;
        }
        contexts.update(buffer.data(), static_cast<uint32_t>(n));
        bytesRead += n;
        run.bytesDone.fetch_add(n, std::memory_order_relaxed);
        if (n != DIGEST_READ_CHUNK || (sized && bytesRead == file.size))
            break;
    }
    int error = 0;
    if (!digest_io_unchanged(file, 0, -1, bytesRead, &error)) {
        DigestMultiResult changed = error == DIGEST_IO_CHANGED
                                        ? Failed(DIGEST_CHANGED, 0, requests.size())
                                    : error == DIGEST_IO_OPEN_FOR_WRITING
                                        ? Failed(DIGEST_OPEN_FOR_WRITING, 0, requests.size())
                                        : Failed(DIGEST_READ_FAILED, error, requests.size());
        changed.bytes_read = bytesRead;
        return changed;
    }
    DigestMultiResult result;
    result.bytes_read = bytesRead;
    contexts.finish(result.digests);
    return result;
}

// `cores`: as many as the file's digests spread over, every one for a digest that splits.
DigestMultiResult DigestLarge(Run& run, const BatchItem& item, unsigned cores) {
    Tokens held(run, cores);
    if (run.cancelled())
        return Failed(DIGEST_CANCELLED, 0, item.requests.size());
    int64_t reported = 0;
    return digest_file_multi(
        item.path, item.requests,
        [&run, &reported](int64_t done, int64_t) {
            run.bytesDone.fetch_add(done - reported, std::memory_order_relaxed);
            reported = done;
        },
        run.cancel);
}

DigestMultiResult DigestItem(Run& run, const BatchItem& item, std::vector<uint8_t>& buffer) {
    if (item.requests.empty())
        return DigestMultiResult{};
    // The cores a file needs are had before it is opened: the open takes the file's read
    // lease, which holds off any program that would write to it, so it is taken only when the
    // read can start (never while a large file has every core) and let go when the read ends.
    // The size that decides how many is looked up without opening.
    std::error_code sizeError;
    const auto size = std::filesystem::file_size(item.path, sizeError);
    // A digest the engine splits over the cores by itself (BLAKE3's tree) takes them all.
    const bool splits =
        std::any_of(item.requests.begin(), item.requests.end(), [](const DigestRequest& request) {
            return digest_multi_splits(request.algorithm);
        });
    const bool several = item.requests.size() > 1 || splits;
    const unsigned cores = splits ? run.cores : static_cast<unsigned>(item.requests.size());
    if (several && !sizeError && static_cast<int64_t>(size) >= BATCH_LARGE_FILE)
        return DigestLarge(run, item, cores);
    std::optional<Tokens> one(std::in_place, run, 1);
    if (run.cancelled())
        return Failed(DIGEST_CANCELLED, 0, item.requests.size());
    DigestIoFile file;
    int error = 0;
    if (!digest_io_open(item.path, &file, &error))
        return OpenFailed(error, item.requests.size());
    if (file.size < BATCH_LARGE_FILE || !several) {
        // One digest (but a split one) cannot be spread over cores, and a small file is not
        // worth a crew.
        DigestMultiResult result = DigestHere(run, file, item.requests, buffer);
        digest_io_close(file);
        return result;
    }
    // Grown since it was looked at, or a block device, whose length only an open tells.
    digest_io_close(file);
    one.reset();
    return DigestLarge(run, item, cores);
}

void Work(Run& run) {
    try {
        std::vector<uint8_t> buffer(DIGEST_READ_CHUNK);
        while (!run.cancelled()) {
            const std::size_t index = run.next.fetch_add(1);
            if (index >= run.items.size())
                break;
            DigestMultiResult result;
            try {
                result = DigestItem(run, run.items[index], buffer);
            } catch (const std::bad_alloc&) {
                result = Failed(DIGEST_READ_FAILED, ENOMEM, 0);
            }
            // The caller looks for finished items a few times a second; waking it for each of
            // thousands of small files would cost more than digesting them.
            std::lock_guard lock(run.mutex);
            run.ready.emplace(index, std::move(result));
        }
    } catch (const std::bad_alloc&) {
        // Not even a result could be kept: the run stops, and what was not handed over is
        // cancelled, never lost.
        run.abandoned.store(true, std::memory_order_release);
    }
    {
        std::lock_guard lock(run.mutex);
        --run.workersLeft;
    }
    run.finished.notify_all();
}

} // namespace

void DigestBatch(std::span<const BatchItem> items, const BatchDone& done,
                 const BatchProgressReport& progress, const std::atomic<bool>* cancel,
                 unsigned workers) {
    Run run;
    run.items = items;
    run.cancel = cancel;
    run.cores = std::max(1u, std::thread::hardware_concurrency());
    run.tokens = run.cores;
    const unsigned count = static_cast<unsigned>(std::min<std::size_t>(
        workers != 0 ? workers : run.cores, std::max<std::size_t>(items.size(), 1)));
    std::vector<std::thread> threads;
    run.workersLeft = count;
    for (unsigned i = 0; i < count; ++i) {
        try {
            threads.emplace_back(Work, std::ref(run));
        } catch (const std::system_error&) {
            std::lock_guard lock(run.mutex);
            --run.workersLeft;
        }
    }
    if (threads.empty()) {
        // No thread to be had: the calling thread does the work itself.
        run.workersLeft = 1;
        Work(run);
    }

    const Clock::time_point start = Clock::now();
    Clock::time_point lastReport = start - kProgressInterval;
    BatchProgress state;
    state.items = items.size();
    int64_t sizes = 0;
    if (items.size() <= kSizedItems) {
        for (const BatchItem& item : items) {
            std::error_code error;
            const auto size =
                item.requests.empty() ? 0 : std::filesystem::file_size(item.path, error);
            if (!error)
                sizes += static_cast<int64_t>(size);
        }
    }
    std::size_t nextToEmit = 0;
    // Whatever the caller's side throws (running out of memory while it keeps a result), the
    // workers are stopped and joined before it goes on up.
    struct JoinOnLeaving {
        Run& run;
        std::vector<std::thread>& threads;
        ~JoinOnLeaving() {
            run.abandoned.store(true, std::memory_order_release);
            run.tokensFreed.notify_all();
            for (std::thread& thread : threads) {
                if (thread.joinable())
                    thread.join();
            }
        }
    } joinOnLeaving{run, threads};
    std::unique_lock lock(run.mutex);
    for (;;) {
        // Every finished result whose turn it is goes out, the lock released while it does.
        while (!run.ready.empty() && run.ready.begin()->first == nextToEmit) {
            DigestMultiResult result = std::move(run.ready.begin()->second);
            run.ready.erase(run.ready.begin());
            lock.unlock();
            done(nextToEmit++, std::move(result));
            lock.lock();
        }
        // Done when the workers are, and what they left can go out in turn (a result lost to a
        // lack of memory leaves a gap: what follows it is cancelled below).
        if (run.workersLeft == 0 && (run.ready.empty() || run.ready.begin()->first != nextToEmit))
            break;
        const Clock::time_point now = Clock::now();
        if (progress && now - lastReport >= kProgressInterval) {
            lastReport = now;
            state.itemsDone = nextToEmit;
            state.bytesDone = run.bytesDone.load(std::memory_order_relaxed);
            if (items.size() <= kSizedItems)
                state.bytesTotal = std::max(sizes, state.bytesDone);
            else if (nextToEmit > 0)
                state.bytesTotal = std::max<int64_t>(
                    state.bytesDone,
                    int64_t(double(state.bytesDone) / double(nextToEmit) * double(items.size())));
            state.seconds = std::chrono::duration<double>(now - start).count();
            lock.unlock();
            progress(state);
            lock.lock();
        }
        run.finished.wait_for(lock, kCollectInterval, [&] { return run.workersLeft == 0; });
    }
    lock.unlock();
    for (std::thread& thread : threads)
        thread.join();
    // What was never started, or was lost for want of memory, was not checked.
    for (; nextToEmit < items.size(); ++nextToEmit)
        done(nextToEmit, Failed(DIGEST_CANCELLED, 0, items[nextToEmit].requests.size()));
    if (progress) {
        state.itemsDone = items.size();
        state.bytesDone = run.bytesDone.load(std::memory_order_relaxed);
        state.bytesTotal = state.bytesDone;
        state.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        progress(state);
    }
}
