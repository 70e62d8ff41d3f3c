#include "shell/dispatch.h"

#include <QComboBox>
#include <QCoreApplication>

#include "shell/about_window.h"
#include "shell/app.h"
#include "shell/main_window.h"
#include "texttools/actions.h"
#include "ui/checksum_rows.h"
#include "ui/qt/widget_registry.h"
#include "ui/widget_ops.h"
#include "workflows/checksum_job.h"
#include "workflows/file_fields.h"
#include "workflows/generate.h"
#include "workflows/sums_actions.h"
#include "workflows/transfer.h"
#include "workflows/verify.h"

namespace {

using EventAction = void (*)(const UiEvent& event);

// Which widget event types an entry reacts to.
enum class TypeFilter { Any, TabChangedOnly, DragStartOnly, TextChangedOnly };

struct WidgetRoute {
    WidgetId widget;
    TypeFilter filter;
    EventAction action;
};

// An entry for one widget of every checksum row: `column` picks it out of the row.
struct RowRoute {
    WidgetId ChecksumRow::*column;
    TypeFilter filter;
    EventAction action;
};

struct CommandRoute {
    CommandId item;
    EventAction action;
};

struct KindRoute {
    EventKind kind;
    EventAction action; // nullptr: the event is taken and nothing happens
};

// ---- Workflow entry helpers ------------------------------------------------------------------
void DragChecksum(const UiEvent& event) {
    OnDragChecksum(WidgetId(event.id));
}

// The algorithm list only offers "Auto" first, so Check always tries every algorithm.
void CheckIfAuto(const UiEvent&) {
    const auto* combo = qobject_cast<const QComboBox*>(WidgetById(ComboAlgorithm));
    if (combo != nullptr && combo->itemText(0) == QLatin1String("Auto"))
        OnCheck();
}

// ---- Close commands -------------------------------------------------------------------------
// The main window's close command ends the program; the About window's closes that window
// only, as its OK button does, so nothing typed in the main window is lost with it.
void CloseWindow(const UiEvent& event) {
    if (event.id == WindowAbout) {
        CloseAboutWindow();
    } else {
        ExitProgram();
    }
}

// ---- Widget events, by widget id ------------------------------------------------------------
constexpr WidgetRoute kWidgetRoutes[] = {
    // The status text belongs to the tab it was written on; the result fields keep theirs.
    {PanelMain, TypeFilter::TabChangedOnly,
     [](const UiEvent&) { SetStatusText(std::u16string()); }},
    {ButtonAboutOk, TypeFilter::Any, [](const UiEvent&) { CloseAboutWindow(); }},

    // ---- Workflow handlers (workflows/, texttools/) -------------------------------------------
    {ButtonCreateBrowse, TypeFilter::Any, [](const UiEvent&) { OnBrowseCreateFile(); }},
    {ButtonGenerate, TypeFilter::Any, [](const UiEvent&) { OnGenerate(); }},
    {ButtonCopySelected, TypeFilter::Any, [](const UiEvent&) { OnCopySelected(); }},
    {ButtonCheck, TypeFilter::Any, CheckIfAuto},
    {ComboAlgorithm, TypeFilter::Any, CheckIfAuto},
    {ButtonCheckBrowse, TypeFilter::Any, [](const UiEvent&) { OnBrowseCheckFile(); }},
    // The two file fields show one path; a verdict goes with the input it was about.
    {StringCreateFile, TypeFilter::TextChangedOnly,
     [](const UiEvent&) { OnFileFieldChanged(StringCreateFile); }},
    {StringCheckFile, TypeFilter::TextChangedOnly,
     [](const UiEvent&) { OnFileFieldChanged(StringCheckFile); }},
    {StringExpected, TypeFilter::TextChangedOnly, [](const UiEvent&) { OnExpectedChanged(); }},
    {ButtonNewText, TypeFilter::Any, [](const UiEvent&) { OnNewText(); }},
    {ButtonStrikeFromClipboard, TypeFilter::Any, [](const UiEvent&) { OnStrikeFromClipboard(); }},
    {ButtonStrikeToClipboard, TypeFilter::Any, [](const UiEvent&) { OnStrikeToClipboard(); }},
    {ButtonStrike, TypeFilter::Any, [](const UiEvent&) { OnStrike(); }},
    {ButtonRot13ToClipboard, TypeFilter::Any, [](const UiEvent&) { OnRot13ToClipboard(); }},
    {ButtonRot13FromClipboard, TypeFilter::Any, [](const UiEvent&) { OnRot13FromClipboard(); }},
    {ButtonRot13Clear, TypeFilter::Any, [](const UiEvent&) { OnRot13Clear(); }},
    {ButtonRot13, TypeFilter::Any, [](const UiEvent&) { OnRot13(); }},
};

// ---- Widget events of the checksum rows, by the column the widget stands in ----------------
constexpr RowRoute kRowRoutes[] = {
    // Each arrow drags the checksum of its own row.
    {&ChecksumRow::dragImage, TypeFilter::DragStartOnly, DragChecksum},
};

// ---- Command events, by item id (menu, toolbar and shortcut share the ids) ------------------
constexpr CommandRoute kCommandRoutes[] = {
    {MenuQuit, [](const UiEvent&) { ExitProgram(); }},
    {ToolQuit, [](const UiEvent&) { ExitProgram(); }},
    {MenuAbout, [](const UiEvent&) { ToggleAboutWindow(); }},
    {ToolAbout, [](const UiEvent&) { ToggleAboutWindow(); }},
    {ToolOnTop, [](const UiEvent&) { OnToggleOnTop(); }},
    {ToolHelp, [](const UiEvent&) {}}, // disabled for the whole run

    // ---- Workflow handlers (workflows/, texttools/) -------------------------------------------
    {ToolNewChecksum, [](const UiEvent&) { OnNewChecksum(); }},
    // Works also while ButtonCopySelected is still disabled.
    {ToolClipboard, [](const UiEvent&) { OnCopySelected(); }},
    {MenuVerifySums, [](const UiEvent&) { OnVerifySumsFile(); }},
    {MenuCreateSums, [](const UiEvent&) { OnCreateSumsFile(); }},
};

// ---- The other event kinds ------------------------------------------------------------------
constexpr KindRoute kKindRoutes[] = {
    {EventKind::WindowDropEvent, [](const UiEvent& e) { OnDrop(e.drop); }},
    // A drop on EditorStrikeInput is handled by the editor itself, which inserts the text.
    {EventKind::WidgetDropEvent, nullptr},
    {EventKind::CloseEvent, CloseWindow},
    {EventKind::SizeEvent, [](const UiEvent&) { OnResize(); }},
    {EventKind::CancelEvent, [](const UiEvent&) { OnCancelChecksums(); }},
};

bool Passes(TypeFilter filter, WidgetEventType type) {
    switch (filter) {
    case TypeFilter::Any:
        return true;
    case TypeFilter::TabChangedOnly:
        return type == WidgetEventType::TabChanged;
    case TypeFilter::DragStartOnly:
        return type == WidgetEventType::DragStart;
    case TypeFilter::TextChangedOnly:
        return type == WidgetEventType::TextChanged;
    }
    return false;
}

// Size changes are handled from the event queue, after whatever is running now (the window's
// construction among them); a burst of them collapses into one, since OnResize reads the current
// sizes anyway.
bool g_size_event_pending = false;

void Run(EventAction action, const UiEvent& event) {
    if (action != nullptr) {
        action(event);
    }
}

} // namespace

// ---- Start-up with a file on the command line -----------------------------------------------
void RunStartupFile(const std::filesystem::path& file) {
    ShowFilePath(FilePathText(file), file);
    OnGenerate();
}

void DispatchEvent(const UiEvent& event) {
    switch (event.kind) {
    case EventKind::WidgetEvent:
        for (const WidgetRoute& route : kWidgetRoutes) {
            if (route.widget == event.id && Passes(route.filter, event.type)) {
                Run(route.action, event);
                return;
            }
        }
        for (const RowRoute& route : kRowRoutes) {
            for (const ChecksumRow& row : CHECKSUM_ROWS) {
                if (row.*route.column == event.id && Passes(route.filter, event.type)) {
                    Run(route.action, event);
                    return;
                }
            }
        }
        return;
    case EventKind::CommandEvent:
        for (const CommandRoute& route : kCommandRoutes) {
            if (route.item == event.id) {
                Run(route.action, event);
                return;
            }
        }
        return;
    default:
        for (const KindRoute& route : kKindRoutes) {
            if (route.kind == event.kind) {
                Run(route.action, event);
                return;
            }
        }
        return;
    }
}

void DispatchWidgetEvent(WidgetId widget, WidgetEventType type) {
    DispatchEvent({EventKind::WidgetEvent, widget, type, {}});
}

void DispatchCommand(CommandId item) {
    DispatchEvent({EventKind::CommandEvent, item, WidgetEventType::Activated, {}});
}

void DispatchWindowDrop(const DropData& drop) {
    DispatchEvent({EventKind::WindowDropEvent, WindowMain, WidgetEventType::Activated, drop});
}

void DispatchWidgetDrop(WidgetId widget, const DropData& drop) {
    DispatchEvent({EventKind::WidgetDropEvent, widget, WidgetEventType::Activated, drop});
}

void DispatchClose(WindowId window) {
    DispatchEvent({EventKind::CloseEvent, window, WidgetEventType::Activated, {}});
}

void DispatchSize(WindowId window) {
    DispatchEvent({EventKind::SizeEvent, window, WidgetEventType::Activated, {}});
}

void DispatchCancel() {
    DispatchEvent({EventKind::CancelEvent, WindowMain, WidgetEventType::Activated, {}});
}

void PostSizeEvent() {
    if (g_size_event_pending) {
        return;
    }
    g_size_event_pending = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            g_size_event_pending = false;
            if (MainWindowWidget() != nullptr) {
                DispatchSize(WindowMain);
            }
        },
        Qt::QueuedConnection);
}
