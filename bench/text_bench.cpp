// Times the text tools through the real window on the current Qt platform (offscreen unless
// QT_QPA_PLATFORM says otherwise): a text goes into the input editor as a paste would put it, and
// the clock stops once the editor has been laid out and painted; then the tool's button runs and
// the clock stops once the result has been laid out and painted in the output editor. The bare
// transform of the same text is timed beside it, as the floor the widgets are measured against.
//
// Usage: text_bench [--sizes=MB,MB,...] [--repeat=N] [--tool=strike|rot13|both]
//                   [--shape=lines|line|both]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

#include "qt/main_window.h"
#include "qt/startup.h"
#include "texttools/actions.h"
#include "texttools/transforms.h"
#include "ui/qt/widget_registry.h"
#include "ui/widget_ops.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(const std::function<void()>& job) {
    const Clock::time_point start = Clock::now();
    job();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Text a user might paste: base64-like letters, digits and '+' '/', so no word ever ends. With
// line breaks it comes as 76-character lines with CR LF, as base64 mail bodies do; without, as
// one line.
std::u16string MakeText(std::size_t units, bool lines) {
    static const char16_t kAlphabet[] =
        u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789ab";
    std::u16string text;
    text.reserve(units);
    std::uint32_t state = 12345;
    std::size_t column = 0;
    while (text.size() < units) {
        if (lines && column == 76 && text.size() + 2 <= units) {
            text += u"\r\n";
            column = 0;
            continue;
        }
        state = state * 1103515245u + 12345u;
        text += kAlphabet[(state >> 16) % 64];
        ++column;
    }
    return text;
}

void ShowTabOf(WidgetId id) {
    auto* tabs = static_cast<QTabWidget*>(WidgetById(PanelMain));
    QWidget* widget = WidgetById(id);
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->widget(i)->isAncestorOf(widget))
            tabs->setCurrentIndex(i);
    }
}

// What the user waits for: pending events handled, then the editor's visible part laid out and
// painted, its scroll bars included.
void Shown(WidgetId editor) {
    QCoreApplication::processEvents();
    auto* area = static_cast<QAbstractScrollArea*>(WidgetById(editor));
    area->viewport()->repaint();
    area->repaint();
}

struct Tool {
    const char* name;
    WidgetId input;
    WidgetId output;
    void (*run)();
    std::u16string (*transform)(std::u16string_view);
};

struct Row {
    std::string label;
    double paste = 0;
    double run = 0;
    double bare = 0;
};

Row Measure(const Tool& tool, std::size_t units, bool lines, int repeat) {
    const std::u16string text = MakeText(units, lines);
    Row row;
    char label[80];
    std::snprintf(label, sizeof label, "%s %g M, %s", tool.name, double(units) / 1e6,
                  lines ? "76-char lines" : "one line");
    row.label = label;
    row.paste = row.run = row.bare = 1e300;
    for (int i = 0; i < repeat; ++i) {
        SetWidgetText(tool.input, std::u16string());
        SetWidgetText(tool.output, std::u16string());
        ShowTabOf(tool.input);
        Shown(tool.input);
        Shown(tool.output);
        // Another program put the text on the clipboard; the user presses Ctrl+V in the editor.
        SetClipboardText(text);
        QWidget* input = WidgetById(tool.input);
        input->setFocus();
        row.paste = std::min(row.paste, Seconds([&] {
                                 QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier);
                                 Shown(tool.input);
                             }));
        // The editor gives LF for CR LF; every other character must have arrived.
        const auto crs = std::size_t(std::count(text.begin(), text.end(), u'\r'));
        if (GetWidgetText(tool.input).size() != text.size() - crs)
            std::abort();
        row.run = std::min(row.run, Seconds([&] {
                               tool.run();
                               Shown(tool.output);
                           }));
        std::size_t sink = 0;
        row.bare = std::min(row.bare, Seconds([&] { sink += tool.transform(text).size(); }));
        if (sink == 0)
            std::abort();
    }
    SetWidgetText(tool.input, std::u16string());
    SetWidgetText(tool.output, std::u16string());
    return row;
}

std::vector<double> ParseList(const char* text) {
    std::vector<double> values;
    for (const char* p = text; *p != '\0';) {
        char* end = nullptr;
        values.push_back(std::strtod(p, &end));
        p = *end == ',' ? end + 1 : end;
        if (end == p && *end != '\0')
            break;
    }
    return values;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<double> sizes = {1, 10, 100};
    int repeat = 3;
    std::string tools = "both";
    std::string shapes = "both";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--sizes=", 0) == 0) {
            sizes = ParseList(argv[i] + 8);
        } else if (arg.rfind("--repeat=", 0) == 0) {
            repeat = std::max(1, std::atoi(argv[i] + 9));
        } else if (arg.rfind("--tool=", 0) == 0) {
            tools = arg.substr(7);
        } else if (arg.rfind("--shape=", 0) == 0) {
            shapes = arg.substr(8);
        } else {
            std::fprintf(stderr,
                         "usage: %s [--sizes=MB,...] [--repeat=N] [--tool=strike|rot13|both] "
                         "[--shape=lines|line|both]\n",
                         argv[0]);
            return 2;
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qt_argc = 1;
    QApplication application(qt_argc, argv);
    PrepareResources();
    SetupMainWindow();
    QWidget* window = MainWindowWidget();
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return 1;
    OnResize();

    std::vector<Tool> chosen;
    if (tools != "rot13") {
        chosen.push_back({"Strike", EditorStrikeInput, EditorStrikeOutput, &OnStrike, &StrikeText});
    }
    if (tools != "strike") {
        chosen.push_back({"ROT13", EditorRot13Input, EditorRot13Output, &OnRot13, &Rot13});
    }
    std::vector<bool> shape_list;
    if (shapes != "line")
        shape_list.push_back(true);
    if (shapes != "lines")
        shape_list.push_back(false);

    std::printf("%-36s %10s %10s %10s %8s\n", "text (1 M = 10^6 characters)", "paste s", "button s",
                "bare s", "ratio");
    for (const Tool& tool : chosen) {
        for (double mb : sizes) {
            for (bool lines : shape_list) {
                const Row row = Measure(tool, std::size_t(mb * 1e6), lines, repeat);
                std::printf("%-36s %10.3f %10.3f %10.4f %8.0f\n", row.label.c_str(), row.paste,
                            row.run, row.bare, row.run / row.bare);
                std::fflush(stdout);
            }
        }
    }
    DestroyMainWindow();
    return 0;
}
