// The Win32 side of the widget ids: which control each id names, the main window that owns the
// message boxes and dialogs, the status bar whose part 0 is the status text, and its progress
// bar. The windows register their controls here as they build them; the widget operations look
// them up and tell the kinds apart by the controls' own classes and styles.
//
// Labels with a colour of their own are painted by their parent's WM_CTLCOLORSTATIC, which asks
// ControlColours here, so the colours set through the widget operations and the window's tables
// live in one place.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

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

// Status field 0 keeps the whole text the workflows wrote (GetStatusText gives it back) and shows
// what fits its width: the front end gives the rule for that (`shorten`: `full` in `width`
// pixels as `measure` measures a text in the field's font), since the rule is the program's, not
// the toolkit's. The whole text, as the rule shows it at any width, is the field's tooltip and
// its description for screen readers. Without a rule the text shows whole.
using StatusShorten = std::function<std::u16string(
    const std::u16string& full, int width, const std::function<int(std::u16string_view)>& measure)>;
void SetStatusShorten(StatusShorten shorten);
// Shows the status text anew for the width field 0 has now: the bar's parts or font changed.
void FitStatusText();
// What field 0 shows now of the status text.
std::u16string StatusShownText();
// Field 0 is drawn by its window (WM_DRAWITEM from the bar): a theme draws the bar's ground in
// its own colours, which the scheme's text colour need not read on (light text on a light
// themed bar under a dark scheme), so the text takes the scheme's colour where that reads on
// the ground drawn, else black or white, whichever reads better. True when `item` was field 0.
bool DrawStatusField(const DRAWITEMSTRUCT& item);
// The tooltip control of field 0 (nullptr until a status text was shown) and its tool's id.
HWND StatusTipHandle();
// Destroys that tooltip, which has no owner to take it along (the window's end).
void CloseStatusTip();
inline constexpr UINT_PTR STATUS_TIP_ID = 1;

// The text colour a label is drawn in (the background is SetWidgetBackground's).
void SetWidgetTextColour(WidgetId widget, Colour colour);
// For WM_CTLCOLORSTATIC and WM_CTLCOLOREDIT: sets the colours of `control` into `dc` and returns
// the brush for its background when the control has colours of its own, nullptr otherwise (the
// caller then lets the system paint it). The brush stays owned by the registry.
// A label's own text colour was chosen for the light dialog ground: on a darker ground of the
// user's scheme where it would not read (contrast below 4.5:1) it is drawn lightened, its hue
// kept (ReadableOn). Under high contrast every control takes the system's colours.
HBRUSH ControlColours(HWND control, HDC dc);
// `text` as drawn on `ground`: itself where it reads at 4.5:1 or where the ground is lighter
// than it (the light ground it was chosen for); else mixed with white until it reads.
COLORREF ReadableOn(COLORREF text, COLORREF ground);
// Whether the user asked for high contrast (SPI_GETHIGHCONTRAST), where the program shows the
// system's colours only. `answer`, when set, stands in for the system's answer: Wine's is always
// "off".
bool HighContrast();
void SetHighContrastAnswer(std::function<bool()> answer);
// The contrast ratio of two colours as the web accessibility guidelines define it (1 to 21).
double ContrastRatio(COLORREF a, COLORREF b);
// Whether the controls are drawn in the scheme's colours alone, without the visual style: under
// high contrast, and under a dark scheme (text lighter than the dialog ground), whose light text
// a light theme's grounds would not show.
bool PlainSchemeColours();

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
