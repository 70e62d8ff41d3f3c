#include "tests/plain/memory_ui.h"

#include <array>
#include <deque>
#include <utility>

namespace {

struct Widget {
    std::u16string text;
    bool enabled = true;
    bool checked = false;
    Colour background{};
};

std::array<Widget, WIDGET_COUNT> g_widgets;
std::u16string g_status;
std::u16string g_clipboard;
std::u16string g_dialog_answer;
std::vector<memory_ui::Message> g_messages;
std::vector<memory_ui::Drag> g_drags;
std::deque<std::function<void()>> g_jobs;

Widget* Find(WidgetId id) {
    return id >= 0 && id < WIDGET_COUNT ? &g_widgets[id] : nullptr;
}

} // namespace

namespace memory_ui {

void Reset() {
    g_widgets = {};
    g_status.clear();
    g_clipboard.clear();
    g_dialog_answer.clear();
    g_messages.clear();
    g_drags.clear();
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
void AnswerFileDialog(const std::u16string& path) {
    g_dialog_answer = path;
}

void RunQueuedJobs() {
    while (!g_jobs.empty()) {
        std::function<void()> job = std::move(g_jobs.front());
        g_jobs.pop_front();
        job();
    }
}

} // namespace memory_ui

std::u16string GetWidgetText(WidgetId widget) {
    const Widget* w = Find(widget);
    return w != nullptr ? w->text : std::u16string();
}

void SetWidgetText(WidgetId widget, const std::u16string& text) {
    if (Widget* w = Find(widget))
        w->text = text;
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
    if (Widget* w = Find(widget))
        w->background = colour;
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

std::u16string GetClipboardText() {
    return g_clipboard;
}
void SetClipboardText(const std::u16string& text) {
    g_clipboard = text;
}

std::u16string AskOpenFileName() {
    return std::exchange(g_dialog_answer, std::u16string());
}

void StartTextDrag(WidgetId source, const std::u16string& text) {
    if (!text.empty())
        g_drags.push_back({source, text});
}

std::filesystem::path LocalFilePath(const std::u16string& path) {
    // The test's paths are UTF-8 on disk; char16_t text converts to it through u16string.
    return std::filesystem::path(path);
}

void RunOnUiThread(std::function<void()> job) {
    if (job)
        g_jobs.push_back(std::move(job));
}
