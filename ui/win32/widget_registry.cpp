// The id-to-control table over Win32, with the colours of the controls.
#include "ui/win32/widget_registry.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cwchar>
#include <functional>
#include <utility>

#include <commctrl.h>
#include <richedit.h>

#include "ui/win32/registry_state.h"

namespace {

HWND g_main_window = nullptr;
HWND g_status_bar = nullptr;
HWND g_progress = nullptr;
int g_writing = 0; // nesting depth of ProgramWrite, on the window's thread

void ForgetBrush(ControlState& state) {
    if (state.brush != nullptr) {
        DeleteObject(state.brush);
        state.brush = nullptr;
    }
}

} // namespace

// A function-local static, so the table exists on first use, value-initialised with one
// ControlState per id and every control slot nullptr.
std::array<ControlState, WIDGET_COUNT>& ControlStates() {
    static std::array<ControlState, WIDGET_COUNT> states{};
    return states;
}

// Put one on the stack around a text write. While any instance lives, ProgramIsWritingText is
// true. A counter rather than a flag keeps an inner scope's end from clearing an outer one's.
ProgramWrite::ProgramWrite() {
    ++g_writing;
}
ProgramWrite::~ProgramWrite() {
    --g_writing;
}
bool ProgramIsWritingText() {
    return g_writing > 0;
}

HWND WidgetById(WidgetId id) {
    if (id < 0 || id >= WIDGET_COUNT) {
        return nullptr;
    }
    return ControlStates()[id].control;
}

// Replacing or forgetting a control resets its whole state: the old brush is deleted first, then
// the colours are dropped, so an id given a new control never inherits the previous one's colours
// or leaks its brush.
void RegisterWidget(WidgetId id, HWND control) {
    if (id < 0 || id >= WIDGET_COUNT) {
        return;
    }
    ControlState& state = ControlStates()[id];
    ForgetBrush(state);
    state = ControlState{};
    state.control = control;
}

std::optional<WidgetId> WidgetIdOf(HWND control) {
    // Unregistered slots hold nullptr, so without this check a null handle would match the first
    // empty slot.
    if (control == nullptr) {
        return std::nullopt;
    }
    // A linear search over every id, run on each WM_CTLCOLOR* message through ControlColours.
    for (int id = 0; id < WIDGET_COUNT; ++id) {
        if (ControlStates()[id].control == control) {
            return WidgetId(id);
        }
    }
    return std::nullopt;
}

HWND MainWindowHandle() {
    return g_main_window;
}
void RegisterMainWindow(HWND window) {
    g_main_window = window;
}
HWND StatusBarHandle() {
    return g_status_bar;
}
void RegisterStatusBar(HWND status_bar) {
    g_status_bar = status_bar;
}
HWND StatusProgressHandle() {
    return g_progress;
}
void RegisterStatusProgress(HWND progress) {
    g_progress = progress;
}

void SetWidgetTextColour(WidgetId widget, Colour colour) {
    if (widget < 0 || widget >= WIDGET_COUNT) {
        return;
    }
    ControlState& state = ControlStates()[widget];
    // Only the colour is stored; the invalidation makes the parent's next WM_CTLCOLOR* answer read
    // it. Ids out of range are ignored.
    state.text = ToColorRefOptional(colour);
    if (state.control != nullptr) {
        InvalidateRect(state.control, nullptr, TRUE);
    }
}

void SetControlBackground(WidgetId widget, Colour colour) {
    ControlState& state = ControlStates()[widget];
    ForgetBrush(state);
    state.background = ToColorRefOptional(colour);
    // This is the brush ControlColours hands back. It stays owned here and is deleted when the
    // background is set again or the id is registered anew.
    state.brush = CreateSolidBrush(*state.background);
    if (state.control != nullptr) {
        InvalidateRect(state.control, nullptr, TRUE);
    }
}

namespace {

// When set through SetHighContrastAnswer, HighContrast returns what this returns instead of asking
// the system.
std::function<bool()> g_high_contrast_answer;

// Relative luminance and contrast ratio as the web accessibility guidelines define them.
double Luminance(COLORREF colour) {
    // Turns an sRGB channel of 0 to 255 into linear light: 255 gives 1.0 and 0 gives 0, so white
    // has luminance 1 and black 0.
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(GetRValue(colour)) + 0.7152 * linear(GetGValue(colour)) +
           0.0722 * linear(GetBValue(colour));
}

double Contrast(COLORREF a, COLORREF b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // The result runs from 1 for equal colours to 21 for white on black: (1 + 0.05) / (0 + 0.05) =
    // 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

double ContrastRatio(COLORREF a, COLORREF b) {
    return Contrast(a, b);
}

bool PlainSchemeColours() {
    // A dark scheme is recognised by button text that is brighter than the button face.
    return HighContrast() ||
           Luminance(GetSysColor(COLOR_BTNTEXT)) > Luminance(GetSysColor(COLOR_BTNFACE));
}

COLORREF ReadableOn(COLORREF text, COLORREF ground) {
    constexpr double READABLE = 4.5;
    // The text changes only when it is lighter than the ground yet reads below 4.5:1. Lightening
    // it further then raises the contrast.
    if (Contrast(text, ground) >= READABLE || Luminance(ground) >= Luminance(text)) {
        return text;
    }
    constexpr int STEPS = 32;
    for (int step = 1; step < STEPS; ++step) {
        // Each step moves every channel step/32 of the way to 255, with integer division. For
        // example, channel 64 at step 8 becomes 64 + 191*8/32 = 111. If no step up to 31 reaches
        // 4.5:1, pure white is returned.
        const auto mix = [step](int channel) { return channel + (255 - channel) * step / STEPS; };
        const COLORREF lighter =
            RGB(mix(GetRValue(text)), mix(GetGValue(text)), mix(GetBValue(text)));
        if (Contrast(lighter, ground) >= READABLE) {
            return lighter;
        }
    }
    return RGB(255, 255, 255);
}

bool HighContrast() {
    if (g_high_contrast_answer) {
        return g_high_contrast_answer();
    }
    HIGHCONTRASTW contrast = {};
    contrast.cbSize = sizeof(contrast);
    // A failed SPI_GETHIGHCONTRAST query counts as high contrast being off.
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(contrast), &contrast, 0) != FALSE &&
           (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

void SetHighContrastAnswer(std::function<bool()> answer) {
    g_high_contrast_answer = std::move(answer);
}

HBRUSH ControlColours(HWND control, HDC dc) {
    const std::optional<WidgetId> id = WidgetIdOf(control);
    if (!id || HighContrast()) {
        return nullptr;
    }
    const ControlState& state = ControlStates()[*id];
    // With no colours set, nullptr leaves the painting to the caller's default handling.
    if (!state.text && !state.background) {
        return nullptr;
    }
    if (state.text) {
        // Text alone is drawn on the dialog ground, so it is checked against COLOR_BTNFACE. Text
        // with a background of its own is drawn exactly as set.
        SetTextColor(dc, state.background ? *state.text
                                          : ReadableOn(*state.text, GetSysColor(COLOR_BTNFACE)));
    }
    if (state.background) {
        SetBkColor(dc, *state.background);
        SetBkMode(dc, OPAQUE);
        return state.brush;
    }
    // A coloured text on the parent's own background: the page brush of the dialog colour.
    SetBkMode(dc, TRANSPARENT);
    return GetSysColorBrush(COLOR_BTNFACE);
}

ControlKind KindOf(HWND control) {
    if (control == nullptr) {
        return ControlKind::Unknown;
    }
    wchar_t name[64] = {};
    // Class names are compared case-insensitively. A class name longer than 63 characters is cut
    // short and so matches none of them.
    GetClassNameW(control, name, int(std::size(name)));
    if (_wcsicmp(name, L"Static") == 0) {
        return ControlKind::Label;
    }
    if (_wcsicmp(name, L"Edit") == 0) {
        return ControlKind::Field;
    }
    if (_wcsicmp(name, MSFTEDIT_CLASS) == 0) {
        return ControlKind::TextArea;
    }
    if (_wcsicmp(name, WC_COMBOBOXW) == 0) {
        return ControlKind::DropDown;
    }
    if (_wcsicmp(name, WC_TABCONTROLW) == 0) {
        return ControlKind::TabPanel;
    }
    if (_wcsicmp(name, L"Button") == 0) {
        // BS_TYPEMASK picks out check boxes and group boxes. Every other button type falls to
        // Button.
        switch (GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
            return ControlKind::CheckBox;
        case BS_GROUPBOX:
            return ControlKind::GroupBox;
        default:
            return ControlKind::Button;
        }
    }
    return ControlKind::Unknown;
}
