/*
 * Runs a check or a write of sums files on a thread of its own and hands what it finds to the
 * window's thread. The three factories fill a Shared block with the run's input, and Start hands
 * that block to RunCheck or RunCreate on the thread. The thread adds rows, counts and progress to
 * Shared under its mutex and calls Post, which queues at most one Take at a time. Take moves
 * everything into the SumsRun's own fields, joins the thread once the end is seen and calls the
 * window's callback. Title, Rows, Summary and the progress texts only read those fields, so they
 * take no lock.
 */
#include "workflows/sums_run.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "ui/widget_ops.h"
#include "workflows/checksum_job.h"
#include "workflows/sums_line.h"

// Everything both threads touch. The two atomics are read without the mutex, and every field from
// `rows` to `endSummary` is written by the run's thread and read by Take only under `mutex`.
struct SumsRun::Shared {
    // A weak pointer, so a hand-over still queued when the SumsRun is destroyed finds nothing and
    // does nothing.
    std::weak_ptr<SumsRun> run;
    std::atomic<bool> cancel{false};
    std::atomic<bool> posted{false}; // a hand-over to the window's thread is queued

    std::mutex mutex;
    std::vector<SumsRow> rows; // not yet taken by the window's thread
    BatchProgress progress;
    bool gathering = false; // writing: the folders are being walked
    std::size_t found = 0;
    SumsCounts counts;
    std::size_t written = 0;
    bool ended = false;
    std::u16string endSummary; // writing: what was written where

    // The run's input, the thread's alone once it started.
    SumsList list;
    std::filesystem::path file; // checking a sums file read by the run: the file
    std::filesystem::path base;
    std::vector<std::filesystem::path> chosen;
    SumsWritePlan plan;
    std::vector<VerifyAttempt> algorithms;
    bool tagged = false;
    std::vector<std::filesystem::path> outputs;

    std::thread thread;

    // Hands what changed to the window's thread, once per batch of changes.
    void Post() {
        // Only the first Post since the last Take queues a hand-over. Later ones return at once,
        // since that one Take collects their changes too.
        if (posted.exchange(true))
            return;
        RunOnUiThread([weak = run] {
            if (const std::shared_ptr<SumsRun> alive = weak.lock())
                alive->Take();
        });
    }
};

namespace {

// Plural(12, u"written") gives "12 written"; the noun is never changed for a count of one.
std::u16string Plural(std::size_t n, const char16_t* what) {
    return Utf16Of(std::to_string(n)) + u" " + what;
}

void Add(SumsCounts& to, const SumsCounts& more) {
    to.ok += more.ok;
    to.failed += more.failed;
    to.missing += more.missing;
    to.unreadable += more.unreadable;
    to.bad += more.bad;
    to.notChecked += more.notChecked;
}

// Lines of a sums file read and checked together: enough to keep every core busy, few enough
// that a list of millions is never held whole.
constexpr std::size_t kCheckSlice = 4096;

// Checks `list`; `before` is the progress of the slices checked before it, added in, and
// `share` the part of the whole run this list is (1 when it is the whole), which the total
// is reckoned from.
void CheckList(SumsRun::Shared& shared, const SumsList& list, const BatchProgress& before,
               double share) {
    // Each result becomes one row and one count, added together under the lock in the order
    // VerifySums reports them.
    VerifySums(
        list,
        [&](std::size_t index, const SumsResult& result) {
            const SumsEntry& entry = list.entries[index];
            SumsRow row{Utf16Of(SumsDisplayName(entry)), Utf16Of(result.algorithm),
                        Utf16Of(SumsResultText(entry, result)), result.kind != SumsResultKind::Ok};
            {
                std::lock_guard lock(shared.mutex);
                shared.rows.push_back(std::move(row));
                Add(shared.counts, CountSumsResults({result}));
            }
            shared.Post();
        },
        [&](const BatchProgress& progress) {
            // Turns this slice's progress into progress of the whole run by adding in the done
            // items, done bytes and seconds of the slices before it.
            BatchProgress whole = progress;
            whole.itemsDone += before.itemsDone;
            // Items of earlier slices are counted by how many of them were done.
            whole.items += before.itemsDone;
            whole.bytesDone += before.bytesDone;
            whole.seconds += before.seconds;
            // While only part of the sums file is read, the total is scaled up from the bytes seen
            // so far. For example, 100 MB done before, 50 MB in this slice and a quarter of the
            // sums file read give (100 + 50) / 0.25 = 600 MB. The total is never less than the
            // bytes already done.
            if (share < 1 && share > 0)
                whole.bytesTotal = std::max<int64_t>(
                    whole.bytesDone,
                    int64_t(double(before.bytesDone + std::max<int64_t>(progress.bytesTotal, 0)) /
                            share));
            else if (progress.bytesTotal >= 0)
                whole.bytesTotal = before.bytesDone + progress.bytesTotal;
            {
                std::lock_guard lock(shared.mutex);
                shared.progress = whole;
            }
            shared.Post();
        },
        &shared.cancel);
}

// Reports a failure of the sums file itself as one unreadable row under the file's name, with no
// algorithm.
void Fail(SumsRun::Shared& shared, const std::string& reason) {
    {
        std::lock_guard lock(shared.mutex);
        shared.rows.push_back({Utf16Of(Utf8OfPath(shared.file.filename())), u"",
                               u"UNREADABLE: " + Utf16Of(reason), true});
        ++shared.counts.unreadable;
    }
    shared.Post();
}

void RunCheck(SumsRun::Shared& shared) {
    // A run made by Check has no file, so it checks its list in one go as the whole run.
    if (shared.file.empty()) {
        CheckList(shared, shared.list, {}, 1);
        return;
    }
    try {
        SumsFileReader reader;
        std::string error;
        // With `regularOnly` set, the reader refuses a directory, FIFO or device before opening
        // it, and the reason becomes a row.
        if (!reader.Open(shared.file, true, &error)) {
            Fail(shared, error);
            return;
        }
        SumsList slice;
        slice.base = shared.base;
        BatchProgress before;
        bool more = true;
        // Each round reads up to kCheckSlice lines and checks them before reading more, so at most
        // one slice of entries is held at a time.
        while (more && !shared.cancel.load()) {
            slice.entries.clear();
            SumsEntry entry;
            // The size test comes before Next, so no line is read once the slice is full and then
            // dropped. `more` turns false at the end of the file or on a read error.
            while (slice.entries.size() < kCheckSlice && !shared.cancel.load() &&
                   (more = reader.Next(&entry, &error)))
                slice.entries.push_back(std::move(entry));
            // The part of the sums file these lines are, as far as its length tells.
            const double share =
                reader.Size() > 0 && more ? double(reader.BytesRead()) / double(reader.Size()) : 1;
            // For example, after 1 MB of a 4 MB sums file has been read, share is 0.25. CheckList
            // then scales this slice's bytes up to a guess of the whole; the last slice gets share
            // 1.
            CheckList(shared, slice, before, share);
            std::lock_guard lock(shared.mutex);
            // The progress just published already sums every slice so far, so it becomes the base
            // the next slice adds to.
            before = shared.progress;
            before.bytesTotal = -1;
        }
        // Next clears `error` on every call, so only the failure that stopped the reading is
        // reported. It comes after the lines read before it have been checked.
        if (!error.empty())
            Fail(shared, error);
    } catch (const std::bad_alloc&) {
        Fail(shared, "out of memory");
    }
}

// Walks the chosen files, computes the sums and writes the output files. Rows and the summary are
// left in Shared for the end.
void RunCreate(SumsRun::Shared& shared) {
    // Names in the sums files are made relative to the folder of the first output; with no
    // outputs, the empty path is passed.
    const std::filesystem::path folder =
        shared.outputs.empty() ? std::filesystem::path() : shared.outputs.front().parent_path();
    shared.plan = PlanSumsWrite(shared.chosen, folder, shared.outputs, &shared.cancel,
                                [&](std::size_t found) {
                                    {
                                        std::lock_guard lock(shared.mutex);
                                        shared.found = found;
                                    }
                                    shared.Post();
                                });
    {
        std::lock_guard lock(shared.mutex);
        // The walk is over, so from the next Take on ProgressText shows checksum progress instead
        // of the count of files found.
        shared.gathering = false;
    }
    SumsWriteResult made;
    // A cancelled walk computes nothing, and the run ends with "nothing written".
    if (shared.plan.cancelled) {
        made.cancelled = true;
    } else {
        made = MakeSums(
            shared.plan, shared.algorithms, shared.tagged,
            [&](const BatchProgress& progress) {
                {
                    std::lock_guard lock(shared.mutex);
                    shared.progress = progress;
                }
                shared.Post();
            },
            &shared.cancel);
    }
    // Rows are built outside the lock and published together at the end. Unreadable files come
    // first, then files the plan left out, then outputs that could not be written.
    std::vector<SumsRow> rows;
    for (const SumsWriteSkip& skip : made.unreadable)
        rows.push_back({Utf16Of(skip.name), u"", u"UNREADABLE: " + Utf16Of(skip.reason), true});
    for (const SumsWriteSkip& skip : shared.plan.skipped)
        rows.push_back({Utf16Of(skip.name), u"", u"LEFT OUT: " + Utf16Of(skip.reason), true});
    std::u16string summary;
    if (made.cancelled) {
        summary = u"Cancelled: nothing written";
    } else {
        summary = Plural(made.written, u"written");
        // Each text goes to the output of the same index, and the summary names each one written,
        // e.g. "12 written to SHA256SUMS, SHA512SUMS, 1 unreadable".
        for (std::size_t i = 0; i < made.texts.size() && i < shared.outputs.size(); ++i) {
            const std::filesystem::path& output = shared.outputs[i];
            std::string error;
            if (!WriteWholeFile(output, made.texts[i], &error)) {
                rows.push_back(
                    {Utf16Of(Utf8OfPath(output)), u"", u"CANNOT WRITE: " + Utf16Of(error), true});
            } else {
                summary += (i == 0 ? u" to " : u", ") + Utf16Of(Utf8OfPath(output.filename()));
            }
        }
        if (!made.unreadable.empty())
            summary += u", " + Plural(made.unreadable.size(), u"unreadable");
        if (!shared.plan.skipped.empty())
            summary += u", " + Plural(shared.plan.skipped.size(), u"left out");
    }
    // Start's thread function sets `ended` only after this returns, so the Take that sees the end
    // also gets these rows and this summary.
    std::lock_guard lock(shared.mutex);
    for (SumsRow& row : rows)
        shared.rows.push_back(std::move(row));
    shared.written = made.written;
    shared.endSummary = summary;
}

} // namespace

// The constructor is private, so the run is made with new. The Shared block gets a weak pointer
// back to it for Post.
std::shared_ptr<SumsRun> SumsRun::Check(SumsList list, std::u16string title) {
    std::shared_ptr<SumsRun> run(new SumsRun());
    run->shared_ = std::make_shared<Shared>();
    run->shared_->run = run;
    run->shared_->list = std::move(list);
    run->title_ = std::move(title);
    return run;
}

std::shared_ptr<SumsRun> SumsRun::CheckFile(std::filesystem::path file, std::filesystem::path base,
                                            std::u16string title) {
    // A CheckFile run is a Check run whose empty list is replaced by the entries RunCheck reads
    // from `file`.
    std::shared_ptr<SumsRun> run = Check(SumsList(), std::move(title));
    run->shared_->file = std::move(file);
    run->shared_->base = std::move(base);
    return run;
}

std::shared_ptr<SumsRun> SumsRun::Create(std::vector<std::filesystem::path> chosen,
                                         std::vector<VerifyAttempt> algorithms, bool tagged,
                                         std::vector<std::filesystem::path> outputs,
                                         std::u16string title) {
    std::shared_ptr<SumsRun> run(new SumsRun());
    run->shared_ = std::make_shared<Shared>();
    run->shared_->run = run;
    run->shared_->chosen = std::move(chosen);
    // Both copies start as gathering, so ProgressText shows the gathering text even before the
    // first Take.
    run->shared_->gathering = true;
    run->gathering_ = true;
    run->shared_->algorithms = std::move(algorithms);
    run->shared_->tagged = tagged;
    run->shared_->outputs = std::move(outputs);
    run->create_ = true;
    run->title_ = std::move(title);
    return run;
}

// Cancels and joins a thread that is still running. A hand-over it queued finds the weak pointer
// expired later.
SumsRun::~SumsRun() {
    if (shared_ && shared_->thread.joinable()) {
        shared_->cancel.store(true);
        shared_->thread.join();
    }
}

void SumsRun::Start(std::function<void()> changed) {
    changed_ = std::move(changed);
    running_ = true;
    // The thread gets a raw pointer to Shared, which stays valid because the destructor joins the
    // thread before `shared_` can be freed.
    Shared* shared = shared_.get();
    const bool create = create_;
    const auto work = [shared, create] {
        if (create)
            RunCreate(*shared);
        else
            RunCheck(*shared);
        {
            std::lock_guard lock(shared->mutex);
            shared->ended = true;
        }
        shared->Post();
    };
    try {
        shared_->thread = std::thread(work);
    } catch (const std::system_error&) {
        // Without a thread, the run is done here inside Start. Its Post still queues a Take for
        // later.
        work(); // no thread to be had: the window waits for the run
    }
}

void SumsRun::Cancel() {
    // Cancel before Start or after the end does nothing and does not mark the run cancelled.
    if (!running_)
        return;
    shared_->cancel.store(true);
    cancelled_ = true;
}

bool SumsRun::Running() const {
    return running_;
}

bool SumsRun::Cancelled() const {
    return cancelled_;
}

void SumsRun::Take() {
    // Cleared before the lock is taken, so a change posted while Take runs queues a fresh
    // hand-over instead of being lost.
    shared_->posted.store(false);
    bool ended = false;
    SumsCounts counts;
    std::u16string endSummary;
    {
        std::lock_guard lock(shared_->mutex);
        for (SumsRow& row : shared_->rows)
            rows_.push_back(std::move(row));
        shared_->rows.clear();
        progress_ = shared_->progress;
        gathering_ = shared_->gathering;
        found_ = shared_->found;
        counts = shared_->counts;
        ended = shared_->ended;
        endSummary = shared_->endSummary;
    }
    // Once the end is seen, the thread has nothing left to do but return, so the join waits only
    // briefly.
    if (ended && running_) {
        running_ = false;
        if (shared_->thread.joinable())
            shared_->thread.join();
    }
    // A write run's summary stays empty until its end. A check run's summary is remade from the
    // counts on every hand-over, e.g. "41 OK, 1 failed".
    summary_ = create_ ? endSummary : Utf16Of(SumsSummaryText(counts));
    if (changed_)
        changed_();
}

const std::u16string& SumsRun::Title() const {
    return title_;
}

const std::vector<SumsRow>& SumsRun::Rows() const {
    return rows_;
}

std::u16string SumsRun::Summary() const {
    return summary_;
}

std::u16string SumsRun::ProgressText() const {
    if (!running_)
        return std::u16string();
    if (gathering_)
        return u"Gathering files: " + Utf16Of(std::to_string(found_)) + u" found. Esc cancels";
    return ChecksumProgressText(create_ ? u"Computing checksums" : u"Checking", progress_.bytesDone,
                                std::max<int64_t>(progress_.bytesTotal, 0), progress_.seconds);
}

int SumsRun::ProgressPercent() const {
    if (!running_)
        return 0;
    // Uses bytes when a total is known, capped at 100 because a check run's total may be an
    // estimate: 740 MB of 2000 MB gives 37. Otherwise it uses items, and gives 0 when no items are
    // known.
    if (progress_.bytesTotal > 0)
        return int(std::min<int64_t>(100, progress_.bytesDone * 100 / progress_.bytesTotal));
    return progress_.items > 0 ? int(progress_.itemsDone * 100 / progress_.items) : 0;
}
