// What the sums results window and the Create Sums File dialog do, below every toolkit: the
// rows' order, the redraw pace while a run goes on, Esc, the copies; the dialog's choice, its
// count on a thread of its own where the latest choice wins, and the save path that follows the
// choice. Over the in-memory widget operations, so ThreadSanitizer sees the count's threads.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/plain/memory_ui.h"
#include "ui/widget_ops.h"
#include "workflows/results_window.h"
#include "workflows/sums_create_form.h"
#include "workflows/transfer.h"

namespace {

// A run whose rows, end and progress the test sets.
class FakeRun final : public ResultsSource {
  public:
    void Start(std::function<void()> changed) override { changed_ = std::move(changed); }
    void Cancel() override { cancelled_ = true; }
    bool Running() const override { return running_; }
    const std::u16string& Title() const override { return title_; }
    const std::vector<ResultRow>& Rows() const override { return rows_; }
    std::u16string Summary() const override { return u"2 OK, 2 failed"; }
    std::u16string ProgressText() const override { return u"Checking"; }
    int ProgressPercent() const override { return 40; }

    void Add(ResultRow row) {
        rows_.push_back(std::move(row));
        changed_();
    }
    void End() {
        running_ = false;
        changed_();
    }
    bool cancelled_ = false;

  private:
    std::function<void()> changed_;
    std::u16string title_ = u"SUMS";
    std::vector<ResultRow> rows_;
    bool running_ = true;
};

std::u16string Lines(std::initializer_list<std::u16string> lines) {
    std::u16string text;
    for (const std::u16string& line : lines)
        text += line + PLATFORM_LINE_END;
    return text;
}

// The files of the rows shown, in order.
std::u16string Files(const ResultsWindowState& state) {
    std::u16string files;
    for (std::size_t i = 0; i < state.RowCount(); ++i)
        files += state.RowAt(i).file + u",";
    return files;
}

class PlainWorkflowsSumsWindows : public ::testing::Test {
  protected:
    void SetUp() override { memory_ui::Reset(); }
};

TEST_F(PlainWorkflowsSumsWindows, RowsFailuresFirstAloneOrSortedByAColumn) {
    auto run = std::make_shared<FakeRun>();
    ResultsWindowState state(run);
    state.Start({});
    run->Add({u"b", u"SHA-256", u"OK", false});
    run->Add({u"d", u"MD5", u"FAILED", true});
    run->Add({u"a", u"SHA-256", u"OK", false});
    run->Add({u"c", u"SHA-1", u"MISSING", true});
    run->End();
    struct Case {
        const char* what;
        std::function<void()> act;
        const char16_t* files;
    };
    const Case cases[] = {
        {"the run's order, failures first", [] {}, u"d,c,b,a,"},
        {"failures alone", [&] { state.SetFailuresOnly(true); }, u"d,c,"},
        {"failures alone, by file", [&] { state.SortBy(0); }, u"c,d,"},
        {"every row, by file", [&] { state.SetFailuresOnly(false); }, u"a,b,c,d,"},
        {"by file, Z to A", [&] { state.SortBy(0); }, u"d,c,b,a,"},
        // Alike in the column: the run's order stays among them.
        {"by algorithm", [&] { state.SortBy(1); }, u"d,c,b,a,"},
        {"by result", [&] { state.SortBy(2); }, u"d,c,b,a,"},
        {"by result, Z to A", [&] { state.SortBy(2); }, u"b,a,c,d,"},
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(Files(state), c.files) << c.what;
    }
    // Copy Results: the rows shown, in order, and the summary; the table's copy: the rows
    // selected alone.
    state.CopyResults();
    EXPECT_EQ(GetClipboardText(), Lines({u"b\tSHA-256\tOK", u"a\tSHA-256\tOK", u"c\tSHA-1\tMISSING",
                                         u"d\tMD5\tFAILED", u"2 OK, 2 failed"}));
    state.CopyRows({0, 3, 9});
    EXPECT_EQ(GetClipboardText(), Lines({u"b\tSHA-256\tOK", u"d\tMD5\tFAILED"}));
}

// While the run goes on, the rows are read again at most every RESULTS_ROWS_INTERVAL, and the
// last change before a quiet spell is shown when the window is woken; once the run ends, at once.
TEST_F(PlainWorkflowsSumsWindows, RowsAreShownAFewTimesASecondWhileTheRunGoesOn) {
    auto run = std::make_shared<FakeRun>();
    ResultsWindowState state(run);
    std::vector<bool> shown;
    int wakes = 0;
    state.Start({[&](bool rows) { shown.push_back(rows); }, [&](auto) { ++wakes; }});
    ASSERT_EQ(shown, std::vector<bool>{true});
    shown.clear();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 50; ++i)
        run->Add({u"f", u"MD5", u"OK", false});
    // The first change is due; those within the interval after it are drawn without their rows,
    // and one wake is asked for. (A machine that stalls lets more intervals pass.)
    const auto intervals = 1 + (std::chrono::steady_clock::now() - start) / RESULTS_ROWS_INTERVAL;
    ASSERT_EQ(shown.size(), 50u);
    EXPECT_TRUE(shown.front());
    EXPECT_LE(std::count(shown.begin(), shown.end(), true), intervals);
    EXPECT_GE(wakes, 1);
    EXPECT_LE(wakes, intervals);
    if (intervals == 1) {
        EXPECT_EQ(state.RowCount(), 1u);
    }
    state.Wake();
    EXPECT_TRUE(shown.back());
    EXPECT_EQ(state.RowCount(), 50u);
    run->Add({u"g", u"MD5", u"FAILED", true});
    EXPECT_FALSE(shown.back());
    run->End();
    EXPECT_TRUE(shown.back());
    EXPECT_EQ(state.RowCount(), 51u);
    EXPECT_EQ(state.RowAt(0).file, u"g");
}

// Esc stops a run that goes on and keeps the window; once the run has ended, it closes it.
TEST_F(PlainWorkflowsSumsWindows, EscStopsARunningRunAndClosesAnEndedOne) {
    auto run = std::make_shared<FakeRun>();
    ResultsWindowState state(run);
    state.Start({});
    EXPECT_EQ(state.ProgressText(), u"Checking");
    EXPECT_FALSE(state.Escape());
    EXPECT_TRUE(run->cancelled_);
    run->End();
    EXPECT_EQ(state.ProgressText(), u"");
    EXPECT_EQ(state.ProgressPercent(), 0);
    EXPECT_TRUE(state.Escape());
}

// Waits for what a worker does without handing anything to the window's thread.
void WaitFor(const std::function<bool()>& done) {
    while (!done())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// A count that walks "slow" until it is told to stop, and says which choice it counted.
struct Counter {
    std::atomic<int> slowStarted{0};
    std::atomic<int> slowStopped{0};
    std::mutex lock;
    std::vector<std::thread::id> threads;

    SumsCreateHelp Help() {
        SumsCreateHelp help;
        help.count = [this](const std::vector<std::filesystem::path>& chosen,
                            const std::atomic<bool>* stop) -> std::u16string {
            {
                const std::lock_guard<std::mutex> guard(lock);
                threads.push_back(std::this_thread::get_id());
            }
            if (!chosen.empty() && chosen.front() == "slow") {
                ++slowStarted;
                while (stop != nullptr && !stop->load())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                ++slowStopped;
                return u"";
            }
            return u"counted " +
                   (chosen.empty() ? std::u16string(u"nothing") : chosen.front().u16string());
        };
        help.defaultOutput = [](const SumsCreateRequest& request) {
            return std::filesystem::path(request.chosen.empty() ? "here" : request.chosen.front()) /
                   (request.tagged ? "CHECKSUMS" : "SUMS");
        };
        return help;
    }
};

TEST_F(PlainWorkflowsSumsWindows, CreateFormCountsOffTheWindowsThreadAndTheLatestChoiceWins) {
    Counter counter;
    int changes = 0;
    SumsCreateRequest start;
    start.digests[3] = true;
    {
        SumsCreateForm form(start, counter.Help(), [&] { ++changes; });
        memory_ui::RunJobsUntil([&] { return form.CountText() == u"counted nothing"; });
        EXPECT_FALSE(form.CanCreate()); // nothing chosen

        form.SetChosenText(u"slow");
        EXPECT_EQ(form.CountText(), u"Counting...");
        EXPECT_EQ(form.OutputText(), FilePathText(std::filesystem::path("slow") / "SUMS"));
        EXPECT_TRUE(form.CanCreate());
        form.SetTagged(true); // the same choice: not counted again
        EXPECT_EQ(form.OutputText(), FilePathText(std::filesystem::path("slow") / "CHECKSUMS"));
        WaitFor([&] { return counter.slowStarted.load() == 1; });

        form.SetChosen({"one", "two"});
        EXPECT_EQ(form.ChosenText(), u"one; two");
        memory_ui::RunJobsUntil([&] { return form.CountText() == u"counted one"; });
        memory_ui::RunJobsUntil([&] { return counter.slowStopped.load() == 1; });
        memory_ui::RunQueuedJobs(); // the older count's empty answer, dropped
        EXPECT_EQ(form.CountText(), u"counted one");

        // A path the user sets no longer follows the choice.
        form.SetOutputText(u"elsewhere/MINE");
        form.SetChosenText(u"three");
        EXPECT_EQ(form.OutputText(), u"elsewhere/MINE");
        form.SetDigest(3, false);
        EXPECT_FALSE(form.CanCreate()); // no digest
        EXPECT_EQ(form.Request().chosen, std::vector<std::filesystem::path>{"three"});

        // Gone mid-count: the walk is stopped and its thread joined with it.
        form.SetChosenText(u"slow");
        WaitFor([&] { return counter.slowStarted.load() == 2; });
    }
    EXPECT_EQ(counter.slowStopped.load(), 2);
    memory_ui::RunQueuedJobs(); // answers that come after the form went reach nothing
    EXPECT_GT(changes, 0);
    for (const std::thread::id& thread : counter.threads)
        EXPECT_NE(thread, std::this_thread::get_id()) << "a count ran on the window's thread";
}

// The chosen paths travel as a list: the field's text as the form gave it keeps the list (a
// folder may be named "a; b"), and text the user typed is one path, never split at "; ".
TEST_F(PlainWorkflowsSumsWindows, CreateFormKeepsTheChosenPathsAsAList) {
    using Paths = std::vector<std::filesystem::path>;
    const struct {
        Paths picked;          // by the Folder... or Files... button first; empty: none
        const char16_t* typed; // then the field's text; nullptr: as the form gave it
        Paths chosen;
    } cases[] = {
        {{"x/a; b"}, nullptr, {"x/a; b"}},
        {{"p", "q"}, nullptr, {"p", "q"}},
        {{"x/a; b", "y"}, nullptr, {"x/a; b", "y"}},
        {{}, u"typed; name", {"typed; name"}},
        {{"p", "q"}, u"r", {"r"}},
        {{"p"}, u"", {}},
    };
    Counter counter;
    SumsCreateRequest start;
    start.digests[3] = true;
    for (const auto& c : cases) {
        SumsCreateForm form(start, counter.Help(), [] {});
        if (!c.picked.empty())
            form.SetChosen(c.picked);
        form.SetChosenText(c.typed != nullptr ? std::u16string(c.typed) : form.ChosenText());
        EXPECT_EQ(form.Request().chosen, c.chosen);
    }
    memory_ui::RunQueuedJobs();
}

} // namespace
