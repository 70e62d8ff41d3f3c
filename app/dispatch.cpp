#include "app/dispatch.h"

#include <optional>
#include <type_traits>

#include "app/front_end.h"
#include "app/startup.h"
#include "texttools/actions.h"
#include "ui/checksum_rows.h"
#include "ui/widget_ops.h"
#include "workflows/checksum_job.h"
#include "workflows/field_refusal.h"
#include "workflows/file_fields.h"
#include "workflows/generate.h"
#include "workflows/sums_actions.h"
#include "workflows/transfer.h"
#include "workflows/verify.h"

namespace {

using EventAction = void (*)(const UiEvent& event);

// The widget event type an entry reacts to; ANY_TYPE: every type.
using TypeFilter = std::optional<WidgetEventType>;
constexpr TypeFilter ANY_TYPE = std::nullopt;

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

// The algorithm list offers "Auto" first (main_window_table.h), so Check, and a choice in the
// list, always try every algorithm.
void CheckWithEveryAlgorithm(const UiEvent&) {
    OnCheck();
}

// Runs an action a table or the front end gives, which may be empty.
template <typename... Arguments>
void Run(void (*action)(Arguments...), const std::remove_reference_t<Arguments>&... arguments) {
    if (action != nullptr)
        action(arguments...);
}

// ---- Close commands -------------------------------------------------------------------------
// The main window's close command ends the program; the About window's closes that window
// only, as its OK button does, so nothing typed in the main window is lost with it.
void CloseWindow(const UiEvent& event) {
    if (event.id == WindowAbout) {
        Run(InstalledFrontEnd().close_about);
    } else {
        ExitProgram();
    }
}

// ---- Widget events, by widget id ------------------------------------------------------------
// clang-format off
constexpr WidgetRoute WIDGET_ROUTES[] = {
    // The status text belongs to the tab it was written on; the result fields keep theirs.
    {PanelMain,                 WidgetEventType::TabChanged, [](const UiEvent&) { SetStatusText(std::u16string()); }},
    {ButtonAboutOk,             ANY_TYPE,                   [](const UiEvent&) { Run(InstalledFrontEnd().close_about); }},

    // ---- Workflow handlers (workflows/, texttools/) -------------------------------------------
    {ButtonCreateBrowse,        ANY_TYPE,                   [](const UiEvent&) { OnBrowseCreateFile(); }},
    {ButtonGenerate,            ANY_TYPE,                   [](const UiEvent&) { OnGenerate(); }},
    {ButtonCopySelected,        ANY_TYPE,                   [](const UiEvent&) { OnCopySelected(); }},
    {ButtonCheck,               ANY_TYPE,                   CheckWithEveryAlgorithm},
    {ComboAlgorithm,            ANY_TYPE,                   CheckWithEveryAlgorithm},
    {ButtonCheckBrowse,         ANY_TYPE,                   [](const UiEvent&) { OnBrowseCheckFile(); }},
    // The two file fields show one file; a verdict goes with the input it was about.
    {StringCreateFile,          WidgetEventType::TextEdited, [](const UiEvent&) { OnFileFieldEdited(StringCreateFile); }},
    {StringCheckFile,           WidgetEventType::TextEdited, [](const UiEvent&) { OnFileFieldEdited(StringCheckFile); }},
    {StringExpected,            WidgetEventType::TextEdited, [](const UiEvent&) { OnExpectedChanged(); }},
    // Text too long for a field was refused whole; the status says why nothing came in.
    {StringCreateFile,          WidgetEventType::TextRefused, [](const UiEvent&) { OnFieldTextRefused(); }},
    {StringCheckFile,           WidgetEventType::TextRefused, [](const UiEvent&) { OnFieldTextRefused(); }},
    {StringExpected,            WidgetEventType::TextRefused, [](const UiEvent&) { OnFieldTextRefused(); }},
    {ButtonNewText,             ANY_TYPE,                   [](const UiEvent&) { OnNewText(); }},
    {ButtonStrikeFromClipboard, ANY_TYPE,                   [](const UiEvent&) { OnStrikeFromClipboard(); }},
    {ButtonStrikeToClipboard,   ANY_TYPE,                   [](const UiEvent&) { OnStrikeToClipboard(); }},
    {ButtonStrike,              ANY_TYPE,                   [](const UiEvent&) { OnStrike(); }},
    {ButtonRot13ToClipboard,    ANY_TYPE,                   [](const UiEvent&) { OnRot13ToClipboard(); }},
    {ButtonRot13FromClipboard,  ANY_TYPE,                   [](const UiEvent&) { OnRot13FromClipboard(); }},
    {ButtonRot13Clear,          ANY_TYPE,                   [](const UiEvent&) { OnRot13Clear(); }},
    {ButtonRot13,               ANY_TYPE,                   [](const UiEvent&) { OnRot13(); }},
};
// clang-format on

// ---- Widget events of the checksum rows, by the column the widget stands in ----------------
// clang-format off
constexpr RowRoute ROW_ROUTES[] = {
    // Each arrow drags the checksum of its own row.
    {&ChecksumRow::dragImage, WidgetEventType::DragStart,  DragChecksum},
};
// clang-format on

// ---- Command events, by item id (menu, toolbar and shortcut share the ids) ------------------
// clang-format off
constexpr CommandRoute COMMAND_ROUTES[] = {
    {MenuQuit,        [](const UiEvent&) { ExitProgram(); }},
    {ToolQuit,        [](const UiEvent&) { ExitProgram(); }},
    {MenuAbout,       [](const UiEvent&) { Run(InstalledFrontEnd().toggle_about); }},
    {ToolAbout,       [](const UiEvent&) { Run(InstalledFrontEnd().toggle_about); }},
    {ToolOnTop,       [](const UiEvent&) { Run(InstalledFrontEnd().apply_on_top); }},
    {ToolHelp,        [](const UiEvent&) {}}, // disabled for the whole run

    // ---- Workflow handlers (workflows/, texttools/) -------------------------------------------
    {ToolNewChecksum, [](const UiEvent&) { OnNewChecksum(); }},
    // Works also while ButtonCopySelected is still disabled.
    {ToolClipboard,   [](const UiEvent&) { OnCopySelected(); }},
    {MenuVerifySums,  [](const UiEvent&) { OnVerifySumsFile(); }},
    {MenuCreateSums,  [](const UiEvent&) { OnCreateSumsFile(); }},
};
// clang-format on

// ---- The other event kinds ------------------------------------------------------------------
// clang-format off
constexpr KindRoute KIND_ROUTES[] = {
    {EventKind::WindowDropEvent, [](const UiEvent& e) { OnDrop(e.drop); }},
    // A drop on EditorStrikeInput is handled by the editor itself, which inserts the text.
    {EventKind::WidgetDropEvent, nullptr},
    {EventKind::CloseEvent,      CloseWindow},
    {EventKind::SizeEvent,       [](const UiEvent&) { Run(InstalledFrontEnd().lay_out_main); }},
    {EventKind::CancelEvent,     [](const UiEvent&) { OnCancelChecksums(); }},
};
// clang-format on

bool Passes(TypeFilter filter, WidgetEventType type) {
    return !filter || *filter == type;
}

// Size changes are handled from the event queue, after whatever is running now (the window's
// construction among them); a burst of them collapses into one, since OnResize reads the current
// sizes anyway.
bool g_size_event_pending = false;

} // namespace

void DispatchEvent(const UiEvent& event) {
    switch (event.kind) {
    case EventKind::WidgetEvent:
        for (const WidgetRoute& route : WIDGET_ROUTES) {
            if (route.widget == event.id && Passes(route.filter, event.type)) {
                Run(route.action, event);
                return;
            }
        }
        for (const RowRoute& route : ROW_ROUTES) {
            for (const ChecksumRow& row : CHECKSUM_ROWS) {
                if (row.*route.column == event.id && Passes(route.filter, event.type)) {
                    Run(route.action, event);
                    return;
                }
            }
        }
        return;
    case EventKind::CommandEvent:
        for (const CommandRoute& route : COMMAND_ROUTES) {
            if (route.item == event.id) {
                Run(route.action, event);
                return;
            }
        }
        return;
    default:
        for (const KindRoute& route : KIND_ROUTES) {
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
    RunOnUiThread([] {
        g_size_event_pending = false;
        DispatchSize(WindowMain);
    });
}
