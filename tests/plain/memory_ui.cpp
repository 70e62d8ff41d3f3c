/*
 * Stands in for the toolkit's widget operations with process-wide records. Each widget id indexes
 * a fixed array holding text, flags, colour and write counts, while message boxes, questions,
 * drags, results windows and progress collect in globals that tests read back through the
 * memory_ui accessors. The test arms a dialog answer, and the next ask takes it, falling back to
 * cancel or No afterwards. Jobs posted through RunOnUiThread from any thread wait in a
 * mutex-guarded deque until the test thread drains them. Reset clears all of this state, the job
 * queue included.
 */
#include "tests/plain/memory_ui.h"

#include "ui/sums_dialog.h"

#include <array>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <utility>

namespace {

struct Widget {
    std::u16string text;
    int textWrites = 0; // SetWidgetText calls since Reset
    // Counts SetWidgetBackground calls since Reset, alongside textWrites.
    int backgroundWrites = 0;
    bool enabled = true;
    bool checked = false;
    Colour background{};
};

std::array<Widget, WIDGET_COUNT> g_widgets;
std::u16string g_status;
std::u16string g_clipboard;
std::u16string g_dialog_answer;
std::vector<memory_ui::Message> g_questions;
std::optional<SumsCreateRequest> g_creation;
bool g_yes = false;
std::vector<memory_ui::Message> g_messages;
std::vector<memory_ui::Drag> g_drags;
std::vector<std::shared_ptr<ResultsSource>> g_results;
int g_progress = 0;
// Workers queue jobs from their own threads.
std::mutex g_jobs_lock;
// Notified on each push, so RunJobsUntil can sleep while the deque is empty.
std::condition_variable g_job_queued;
std::deque<std::function<void()>> g_jobs;

// Pops one job under the lock and returns an empty function once the deque is empty, which ends
// the drain loop. The job runs after the lock is released, so a job may queue further jobs without
// deadlocking.
std::function<void()> TakeJob() {
    const std::lock_guard<std::mutex> lock(g_jobs_lock);
    if (g_jobs.empty())
        return {};
    std::function<void()> job = std::move(g_jobs.front());
    g_jobs.pop_front();
    return job;
}

// Ids outside 0 to WIDGET_COUNT-1 give null. For those ids every getter returns an empty, false or
// default value, and every setter does nothing; for example, GetWidgetText(-1) returns empty text.
Widget* Find(WidgetId id) {
    return id >= 0 && id < WIDGET_COUNT ? &g_widgets[id] : nullptr;
}

} // namespace

namespace memory_ui {

void Reset() {
    // Value-initialises every Widget to its member defaults: enabled, unchecked, no background,
    // zero counts.
    g_widgets = {};
    g_status.clear();
    g_clipboard.clear();
    g_dialog_answer.clear();
    g_questions.clear();
    g_creation.reset();
    g_yes = false;
    g_messages.clear();
    g_drags.clear();
    g_results.clear();
    g_progress = 0;
    // Workers push to the job queue under this lock, so clearing the queue takes the same lock.
    const std::lock_guard<std::mutex> lock(g_jobs_lock);
    g_jobs.clear();
}

void SetChecked(WidgetId widget, bool checked) {
    if (Widget* w = Find(widget))
        w->checked = checked;
}

const std::vector<Message>& Messages() {
    return g_messages;
}
const std::vector<Drag>& Drags() {
    return g_drags;
}
void AnswerSumsCreation(const SumsCreateRequest& request) {
    g_creation = request;
}

void AnswerNextQuestion(bool yes) {
    g_yes = yes;
}
const std::vector<Message>& Questions() {
    return g_questions;
}

void AnswerFileDialog(const std::u16string& path) {
    g_dialog_answer = path;
}

void RunQueuedJobs() {
    // Drains until the deque is empty at the moment of taking, so jobs queued by a running job
    // also run in this call.
    while (std::function<void()> job = TakeJob())
        job();
}

void RunJobsUntil(const std::function<bool()>& done) {
    for (;;) {
        RunQueuedJobs();
        // Checked only after a drain. If done becomes true without a job arriving, the loop sees
        // it only after the next job is queued.
        if (done())
            return;
        std::unique_lock<std::mutex> lock(g_jobs_lock);
        // The predicate guards against spurious wakeups. The lock is released at the end of the
        // loop body, before jobs run again.
        g_job_queued.wait(lock, [] { return !g_jobs.empty(); });
    }
}

const std::vector<std::shared_ptr<ResultsSource>>& ResultsWindows() {
    return g_results;
}

int Progress() {
    return g_progress;
}

int TextWrites(WidgetId widget) {
    const Widget* w = Find(widget);
    return w != nullptr ? w->textWrites : 0;
}

int BackgroundWrites(WidgetId widget) {
    const Widget* w = Find(widget);
    return w != nullptr ? w->backgroundWrites : 0;
}

} // namespace memory_ui

std::u16string GetWidgetText(WidgetId widget) {
    const Widget* w = Find(widget);
    return w != nullptr ? w->text : std::u16string();
}

void SetWidgetText(WidgetId widget, const std::u16string& text) {
    if (Widget* w = Find(widget)) {
        w->text = text;
        // Counts every write, even one of unchanged text, so tests can tell that a drop wrote a
        // field exactly once.
        ++w->textWrites;
    }
}

void EnableWidget(WidgetId widget, bool enabled) {
    if (Widget* w = Find(widget))
        w->enabled = enabled;
}

bool IsWidgetEnabled(WidgetId widget) {
    const Widget* w = Find(widget);
    return w != nullptr && w->enabled;
}

bool GetCheckState(WidgetId widget) {
    const Widget* w = Find(widget);
    return w != nullptr && w->checked;
}

void SetWidgetBackground(WidgetId widget, Colour colour) {
    if (Widget* w = Find(widget)) {
        w->background = colour;
        ++w->backgroundWrites;
    }
}

Colour GetWidgetBackground(WidgetId widget) {
    const Widget* w = Find(widget);
    return w != nullptr ? w->background : Colour{};
}

std::u16string GetStatusText() {
    return g_status;
}
void SetStatusText(const std::u16string& text) {
    g_status = text;
}

void ShowMessageBox(const std::u16string& title, const std::u16string& text) {
    g_messages.push_back({title, text});
}

bool AskYesNo(const std::u16string& title, const std::u16string& text) {
    g_questions.push_back({title, text});
    // Returns the armed answer and resets it to false, so only one question gets Yes.
    return std::exchange(g_yes, false);
}

std::u16string GetClipboardText() {
    return g_clipboard;
}
void SetClipboardText(const std::u16string& text) {
    g_clipboard = text;
}

std::u16string AskOpenFileName(std::filesystem::path* native) {
    // The answer is used once. An empty answer means cancelled and leaves native as an empty path.
    const std::u16string answer = std::exchange(g_dialog_answer, std::u16string());
    if (native != nullptr)
        *native = answer.empty() ? std::filesystem::path() : LocalFilePath(answer);
    return answer;
}

void StartTextDrag(WidgetId source, const std::u16string& text) {
    // Empty text records no drag.
    if (!text.empty())
        g_drags.push_back({source, text});
}

std::filesystem::path LocalFilePath(const std::u16string& path) {
    // The test's paths are UTF-8 on disk; char16_t text converts to it through u16string.
    return std::filesystem::path(path);
}

std::u16string FilePathText(const std::filesystem::path& native) {
#ifdef _WIN32
    // UTF-16 as the system shows it: a surrogate without its partner shows as U+FFFD.
    const std::wstring& wide = native.native();
    std::u16string text;
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const auto unit = static_cast<char16_t>(wide[i]);
        const bool lead = unit >= 0xd800 && unit <= 0xdbff;
        const bool trail = unit >= 0xdc00 && unit <= 0xdfff;
        // A lead followed by a trail is copied as a pair. Any other surrogate becomes U+FFFD, so
        // L"\xdc00\xd800" yields two U+FFFD.
        if (lead && i + 1 < wide.size() && wide[i + 1] >= 0xdc00 && wide[i + 1] <= 0xdfff) {
            text += unit;
            text += static_cast<char16_t>(wide[++i]);
        } else {
            text += lead || trail ? u'\ufffd' : unit;
        }
    }
    return text;
#else
    // UTF-8 as the toolkit decodes it: each byte that starts no valid sequence shows as U+FFFD.
    const std::string& bytes = native.native();
    std::u16string text;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // The sequence length comes from the lead byte's high bits: 0xxxxxxx gives 1, 110xxxxx
        // gives 2, 1110xxxx gives 3, 11110xxx gives 4. A continuation byte or 0xf8 and above gives
        // 0.
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xe  ? 3
                                   : (lead >> 3) == 0x1e ? 4
                                                         : 0;
        // Keeps the lead's payload bits: 0x7f >> 2 = 0x1f for two bytes, 0x0f for three, 0x07 for
        // four.
        char32_t code = length == 1 ? lead : lead & (0x7f >> length);
        bool valid = length != 0 && i + length <= bytes.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            valid = (next & 0xc0) == 0x80;
            code = (code << 6) | (next & 0x3f);
        }
        // Rejects overlong forms: C0 80 decodes to 0, below 0x80, so it is invalid. Also rejects
        // values above U+10FFFF and encoded surrogates.
        constexpr char32_t SHORTEST[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && code >= SHORTEST[length] && code <= 0x10ffff &&
                (code < 0xd800 || code > 0xdfff);
        if (!valid) {
            text += u'\ufffd';
            // Skips only the bad byte, so "\xff\xfe" shows as two U+FFFD and a valid sequence
            // after it is still decoded.
            ++i;
        } else if (code >= 0x10000) {
            // Splits the value into a surrogate pair: U+1F600 minus 0x10000 is 0xF600, giving
            // 0xD800+0x3D = 0xD83D and 0xDC00+0x200 = 0xDE00.
            text += char16_t(0xd800 + ((code - 0x10000) >> 10));
            text += char16_t(0xdc00 + ((code - 0x10000) & 0x3ff));
            i += length;
        } else {
            text += char16_t(code);
            i += length;
        }
    }
    return text;
#endif
}

void SetProgress(int percent) {
    g_progress = percent;
}

void RunOnUiThread(std::function<void()> job) {
    if (!job)
        return;
    const std::lock_guard<std::mutex> lock(g_jobs_lock);
    g_jobs.push_back(std::move(job));
    // Wakes a RunJobsUntil blocked on an empty deque.
    g_job_queued.notify_all();
}

void OpenResultsWindow(std::shared_ptr<ResultsSource> source) {
    // An empty source is neither started nor recorded.
    if (!source)
        return;
    source->Start({});
    g_results.push_back(std::move(source));
}

bool AskSumsCreation(SumsCreateRequest* request, const SumsCreateHelp&) {
    // The in-memory window has no such dialog: what a test answered, once, else cancelled.
    if (!g_creation)
        return false;
    *request = *std::exchange(g_creation, std::nullopt);
    return true;
}
