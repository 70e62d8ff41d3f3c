// The Win32 side of the widget ids: which control each id names, the main window that owns the
// message boxes and dialogs, the status bar whose part 0 is the status text, and its progress
// bar. The windows register their controls here as they build them; the widget operations look
// them up and tell the kinds apart by the controls' own classes and styles.
//
// Labels with a colour of their own are painted by their parent's WM_CTLCOLORSTATIC, which asks
// ControlColours here, so the colours set through the widget operations and the window's tables
// live in one place.
#pragma once

#include <optional>

#include <windows.h>

#include "ui/ids.h"
#include "ui/widget_ops.h"

HWND WidgetById(WidgetId id);
void RegisterWidget(WidgetId id, HWND control); // nullptr forgets it with its colours
// The id of a registered control, or nullopt.
std::optional<WidgetId> WidgetIdOf(HWND control);
HWND MainWindowHandle(); // nullptr while there is none
void RegisterMainWindow(HWND window);
HWND StatusBarHandle(); // the status bar; its part 0 is the status text
void RegisterStatusBar(HWND status_bar);
HWND StatusProgressHandle(); // the progress bar in the status bar
void RegisterStatusProgress(HWND progress);

// The text colour a label is drawn in (the background is SetWidgetBackground's).
void SetWidgetTextColour(WidgetId widget, Colour colour);
// For WM_CTLCOLORSTATIC and WM_CTLCOLOREDIT: sets the colours of `control` into `dc` and returns
// the brush for its background when the control has colours of its own, nullptr otherwise (the
// caller then lets the system paint it). The brush stays owned by the registry.
HBRUSH ControlColours(HWND control, HDC dc);

// Whether the widget operations are writing a control's text right now: the notifications that
// the write raises come from the program, not from the user.
bool ProgramIsWritingText();

// The kinds of control the widget operations tell apart.
enum class ControlKind {
    Unknown,
    Label,    // "Static"
    Field,    // "Edit", single line
    TextArea, // "RichEdit50W"
    Button,   // push button
    CheckBox, // check box
    GroupBox,
    DropDown, // "ComboBox"
    TabPanel, // "SysTabControl32"
};
ControlKind KindOf(HWND control);
