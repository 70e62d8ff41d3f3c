// The checksum pass on its worker thread. The window's thread owns the slot of the running pass
// and its generation number; the worker owns its copy of the request and shares with the window
// only a few atomics (the cancellation flag and the latest progress). Everything the worker hands
// back goes through RunOnUiThread, tagged with its generation, and the window's thread drops what
// belongs to a pass that is no longer the running one.
#include "workflows/checksum_job.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "ui/text.h"
#include "ui/widget_ops.h"
#include "workflows/file_digest.h"

namespace {

using Clock = std::chrono::steady_clock;

// What the window's thread and the worker of one pass share.
struct PassState {
    std::atomic<bool> cancel{false};
    std::atomic<int64_t> done{0};
    std::atomic<int64_t> total{0};
    // Set while a progress update waits on the window's thread, so that a busy window gets one
    // update with the latest figures instead of a queue of stale ones.
    std::atomic<bool> progress_waiting{false};
};

// The running pass, as the window's thread sees it.
struct Slot {
    uint64_t generation = 0;          // grows with every start and cancel
    std::shared_ptr<PassState> state; // nullptr while none runs
    ChecksumJobDone done;
    std::u16string what;
    bool comparesExpectedText = false;
    Clock::time_point started;
};
Slot g_slot;
ChecksumJobProgressHook g_progress_hook;

// What the worker takes with it.
struct Work {
    std::filesystem::path file;
    std::vector<DigestRequest> requests;
    std::shared_ptr<PassState> state;
    uint64_t generation = 0;
    ChecksumJobProgressHook hook;
};

// The live workers. Made once and never destroyed: at the program's end a worker may still be
// running while the process goes, and must not find its counter destroyed under it.
struct Workers {
    std::mutex lock;
    std::condition_variable none_left;
    int alive = 0;
};
Workers& TheWorkers() {
    static Workers* workers = new Workers();
    return *workers;
}

void ShowProgress(uint64_t generation) {
    if (g_slot.state == nullptr || g_slot.generation != generation)
        return;
    PassState& state = *g_slot.state;
    state.progress_waiting.store(false);
    const int64_t done = state.done.load();
    const int64_t total = state.total.load();
    const double seconds = std::chrono::duration<double>(Clock::now() - g_slot.started).count();
    SetProgress(total > 0 ? int(std::min<int64_t>(100, done * 100 / total)) : 0);
    SetStatusText(ChecksumProgressText(g_slot.what, done, total, seconds));
}

void FinishPass(uint64_t generation, const DigestMultiResult& result) {
    if (g_slot.state == nullptr || g_slot.generation != generation)
        return; // cancelled, or another pass started since: its result is stale
    ChecksumJobDone done = std::move(g_slot.done);
    g_slot.state.reset();
    g_slot.done = nullptr;
    SetProgress(0);
    if (result.outcome == DIGEST_CANCELLED) {
        // Nothing here cancelled it; the engine gave up on its own.
        SetStatusText(u"Cancelled");
        return;
    }
    if (done)
        done(result);
}

// The pass itself; runs on the worker thread (or, should no thread start, on the window's).
void RunPass(Work& work) {
    PassState& state = *work.state;
    const uint64_t generation = work.generation;
    const auto progress = [&](int64_t done, int64_t total) {
        state.done.store(done);
        state.total.store(total);
        if (!state.progress_waiting.exchange(true))
            RunOnUiThread([generation] { ShowProgress(generation); });
        if (work.hook)
            work.hook(done, total);
    };
    DigestMultiResult result = digest_file_multi(work.file, work.requests, progress, &state.cancel);
    RunOnUiThread([generation, result = std::move(result)] { FinishPass(generation, result); });
}

void WorkerEnded() {
    Workers& workers = TheWorkers();
    const std::lock_guard<std::mutex> lock(workers.lock);
    --workers.alive;
    workers.none_left.notify_all();
}

// Ends the running pass's claim on the widgets: its cancellation flag is raised and whatever it
// hands back later is dropped. The worker stops within one piece.
bool DropRunningPass() {
    ++g_slot.generation;
    if (g_slot.state == nullptr)
        return false;
    g_slot.state->cancel.store(true);
    g_slot.state.reset();
    g_slot.done = nullptr;
    return true;
}

void AppendAscii(std::u16string& text, std::string_view ascii) {
    text.append(ascii.begin(), ascii.end());
}

void AppendNumber(std::u16string& text, int64_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    AppendAscii(text, std::string_view(digits, std::size_t(end - digits)));
}

// A speed in decimal units with one decimal ("1.4 GB/s"); never the locale's decimal comma.
void AppendRate(std::u16string& text, double bytes_per_second) {
    static constexpr const char* UNITS[] = {"B/s", "kB/s", "MB/s", "GB/s", "TB/s"};
    std::size_t unit = 0;
    while (bytes_per_second >= 1000.0 && unit + 1 < std::size(UNITS)) {
        bytes_per_second /= 1000.0;
        ++unit;
    }
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, bytes_per_second,
                                   std::chars_format::fixed, unit == 0 ? 0 : 1)
                         .ptr;
    AppendAscii(text, std::string_view(digits, std::size_t(end - digits)));
    text += u' ';
    AppendAscii(text, UNITS[unit]);
}

// "6 s", "4 min", "2 h 5 min", rounded up: "about 0 s left" would be a promise.
void AppendDuration(std::u16string& text, double seconds) {
    const int64_t whole = std::max<int64_t>(1, int64_t(std::ceil(seconds)));
    if (whole < 60) {
        AppendNumber(text, whole);
        text += u" s";
        return;
    }
    const int64_t minutes = (whole + 59) / 60;
    if (minutes < 60) {
        AppendNumber(text, minutes);
        text += u" min";
        return;
    }
    AppendNumber(text, minutes / 60);
    text += u" h ";
    AppendNumber(text, minutes % 60);
    text += u" min";
}

} // namespace

void StartChecksumJob(const std::filesystem::path& file, std::vector<DigestRequest> requests,
                      std::u16string what, ChecksumJobDone done, bool comparesExpectedText) {
    DropRunningPass();
    auto state = std::make_shared<PassState>();
    g_slot.state = state;
    g_slot.done = std::move(done);
    g_slot.what = std::move(what);
    g_slot.comparesExpectedText = comparesExpectedText;
    g_slot.started = Clock::now();
    SetProgress(0);
    SetStatusText(ChecksumProgressText(g_slot.what, 0, 0, 0.0));

    auto work = std::make_shared<Work>(
        Work{file, std::move(requests), std::move(state), g_slot.generation, g_progress_hook});
    {
        Workers& workers = TheWorkers();
        const std::lock_guard<std::mutex> lock(workers.lock);
        ++workers.alive;
    }
    try {
        std::thread([work]() mutable {
            RunPass(*work);
            // Everything the worker holds goes before it counts itself out; what is left of
            // the thread after that touches nothing of the program's.
            work.reset();
            WorkerEnded();
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the pass runs here, and the window waits for it to end.
        RunPass(*work);
        WorkerEnded();
    }
}

bool CancelChecksumJob() {
    if (!DropRunningPass())
        return false;
    SetProgress(0);
    SetStatusText(u"Cancelled");
    return true;
}

void OnCancelChecksums() {
    CancelChecksumJob();
}

void ChecksumJobInputChanged(ChecksumJobInput input) {
    if (input == ChecksumJobInput::File ||
        (input == ChecksumJobInput::ExpectedText && g_slot.comparesExpectedText))
        CancelChecksumJob();
}

bool ChecksumJobRunning() {
    return g_slot.state != nullptr;
}

bool AbandonChecksumJobs() {
    DropRunningPass();
    Workers& workers = TheWorkers();
    const std::lock_guard<std::mutex> lock(workers.lock);
    return workers.alive > 0;
}

void WaitForChecksumWorkers() {
    Workers& workers = TheWorkers();
    std::unique_lock<std::mutex> lock(workers.lock);
    workers.none_left.wait(lock, [&] { return workers.alive == 0; });
}

std::u16string ChecksumProgressText(std::u16string_view what, int64_t done, int64_t total,
                                    double seconds) {
    std::u16string text(what);
    text += u": ";
    AppendNumber(text, total > 0 ? std::clamp<int64_t>(done * 100 / total, 0, 100) : 0);
    text += u" %";
    // Under half a second the speed is mostly the start's noise.
    if (done > 0 && total >= done && seconds >= 0.5) {
        const double rate = double(done) / seconds;
        text += u" at ";
        AppendRate(text, rate);
        text += u", about ";
        AppendDuration(text, double(total - done) / rate);
        text += u" left";
    }
    text += u". Esc cancels";
    return text;
}

bool FileWasUnreadable(const DigestMultiResult& result) {
    return result.outcome != DIGEST_DONE && result.outcome != DIGEST_CANCELLED;
}

std::u16string UnreadableReason(const DigestMultiResult& result) {
    if (result.outcome == DIGEST_CANCELLED)
        return std::u16string();
    return Utf16Of(FileFailureText(result));
}

std::u16string CannotReadText(const std::u16string& path, const std::u16string& reason) {
    return u"Cannot read " + path + (reason.empty() ? std::u16string() : u": " + reason);
}

void SetChecksumJobProgressHook(ChecksumJobProgressHook hook) {
    g_progress_hook = std::move(hook);
}
