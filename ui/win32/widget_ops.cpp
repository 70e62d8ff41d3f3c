// The widget operations over Win32: controls are found by id in the widget registry and told
// apart by their classes. Texts go in and out as UTF-16, unchanged; the rich-text areas give
// their lines with CR LF between them, as Windows text areas do.
#include "ui/widget_ops.h"

#include <algorithm>
#include <climits>
#include <string_view>
#include <vector>

#include <windows.h>

#include <commctrl.h>
#include <richedit.h>

#include "ui/win32/registry_state.h"
#include "ui/win32/services.h"
#include "ui/win32/text.h"
#include "ui/win32/widget_registry.h"

namespace {

// GetWindowTextLengthW may report more than the real text. The buffer has one more unit for the
// NUL, and the result is trimmed to the count actually copied, with a negative count treated as
// zero.
std::wstring WindowText(HWND control) {
    const int length = GetWindowTextLengthW(control);
    if (length <= 0) {
        return {};
    }
    std::wstring text(std::size_t(length) + 1, L'\0');
    const int got = GetWindowTextW(control, text.data(), length + 1);
    text.resize(std::size_t(std::max(got, 0)));
    return text;
}

std::wstring AreaText(HWND area) {
    // GTL_USECRLF counts each line break as two units, matching GT_USECRLF below, so the buffer
    // fits the CR LF text that is read back.
    GETTEXTLENGTHEX measure = {GTL_USECRLF | GTL_PRECISE | GTL_NUMCHARS, 1200};
    const LRESULT length = SendMessageW(area, EM_GETTEXTLENGTHEX, WPARAM(&measure), 0);
    if (length <= 0) {
        return {};
    }
    std::wstring text(std::size_t(length) + 1, L'\0');
    GETTEXTEX get = {};
    // cb is in bytes and includes the NUL's room: a measured length of 10 gives 11 units, or 22
    // bytes.
    get.cb = DWORD(text.size() * sizeof(wchar_t));
    get.flags = GT_USECRLF;
    get.codepage = 1200; // UTF-16
    const LRESULT got = SendMessageW(area, EM_GETTEXTEX, WPARAM(&get), LPARAM(text.data()));
    // The copied count is clamped to 0..length, so the string never grows past the measured text
    // or shrinks below empty.
    text.resize(std::size_t(std::clamp<LRESULT>(got, 0, length)));
    return text;
}

// The text is inserted as plain text: a text that happens to begin like a rich-text document is
// shown as the characters it is, never read as formatting.
void SetAreaText(HWND area, const std::wstring& text) {
    const ProgramWrite writing;
    // The limit is raised before the text goes in, so a long text is not cut at the control's
    // default limit.
    SendMessageW(area, EM_EXLIMITTEXT, 0, LPARAM(0x7FFFFFFE));
    SetWindowTextW(area, L"");
    SendMessageW(area, EM_SETSEL, 0, -1);
    SendMessageW(area, EM_REPLACESEL, FALSE, LPARAM(text.c_str()));
    // The caret is put back at the start and scrolled into view, so the area shows its first line,
    // not its last.
    SendMessageW(area, EM_SETSEL, 0, 0);
    SendMessageW(area, EM_SCROLLCARET, 0, 0);
}

// Reads the selected list item's text; with no item selected the result is empty.
std::wstring ComboText(HWND combo) {
    const LRESULT index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR) {
        return {};
    }
    const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(index), 0);
    if (length == CB_ERR || length <= 0) {
        return {};
    }
    std::wstring text(std::size_t(length) + 1, L'\0');
    const LRESULT got = SendMessageW(combo, CB_GETLBTEXT, WPARAM(index), LPARAM(text.data()));
    text.resize(std::size_t(std::clamp<LRESULT>(got, 0, length)));
    return text;
}

// A field shows the start of a long text, not its end.
void SetFieldText(HWND field, const std::wstring& text) {
    const ProgramWrite writing;
    // A limit of zero lifts the limit to the control's maximum, so a long text is not cut off.
    SendMessageW(field, EM_SETLIMITTEXT, 0, 0);
    SetWindowTextW(field, text.c_str());
    SendMessageW(field, EM_SETSEL, 0, 0);
    SendMessageW(field, EM_SCROLLCARET, 0, 0);
}

} // namespace

std::u16string GetWidgetText(WidgetId widget) {
    HWND control = WidgetById(widget);
    // Text areas and drop-downs need their own reads; Unknown and TabPanel give an empty text, and
    // every other kind reads its window text.
    switch (KindOf(control)) {
    case ControlKind::TextArea:
        return FromWide(AreaText(control));
    case ControlKind::DropDown:
        return FromWide(ComboText(control));
    case ControlKind::Unknown:
    case ControlKind::TabPanel:
        return {};
    default:
        return FromWide(WindowText(control));
    }
}

void SetWidgetText(WidgetId widget, const std::u16string& u16text) {
    HWND control = WidgetById(widget);
    const std::wstring text = ToWide(u16text);
    // Only fields, text areas, labels, buttons, check boxes and group boxes take a text; every
    // other kind, drop-downs included, leaves the control unchanged.
    switch (KindOf(control)) {
    case ControlKind::Field:
        SetFieldText(control, text);
        return;
    case ControlKind::TextArea:
        SetAreaText(control, text);
        return;
    case ControlKind::Label:
    case ControlKind::Button:
    case ControlKind::CheckBox:
    case ControlKind::GroupBox: {
        const ProgramWrite writing;
        SetWindowTextW(control, text.c_str());
        return;
    }
    default:
        return;
    }
}

void EnableWidget(WidgetId widget, bool enabled) {
    if (HWND control = WidgetById(widget)) {
        EnableWindow(control, enabled ? TRUE : FALSE);
    }
}

bool IsWidgetEnabled(WidgetId widget) {
    HWND control = WidgetById(widget);
    return control != nullptr && IsWindowEnabled(control);
}

bool GetCheckState(WidgetId widget) {
    HWND control = WidgetById(widget);
    // False for any control that is not a check box, and also for an indeterminate box, whose
    // state is not BST_CHECKED.
    return KindOf(control) == ControlKind::CheckBox &&
           SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SetWidgetBackground(WidgetId widget, Colour colour) {
    // The id is range-checked before the per-control state is touched, and a control that does not
    // exist gets nothing.
    if (widget >= 0 && widget < WIDGET_COUNT && WidgetById(widget) != nullptr) {
        SetControlBackground(widget, colour);
    }
}

Colour GetWidgetBackground(WidgetId widget) {
    if (widget < 0 || widget >= WIDGET_COUNT || WidgetById(widget) == nullptr) {
        return Colour{};
    }
    const ControlState& state = ControlStates()[widget];
    // A control with no background of its own reports the system button-face colour.
    return FromColorRef(state.background ? *state.background : GetSysColor(COLOR_BTNFACE));
}

namespace {

// The text as given; g_status_shown holds the possibly shortened form that is actually drawn, and
// g_status_tip_bar lets a replaced status bar get a tip of its own.
std::u16string g_status_full;
StatusShorten g_status_shorten;
HWND g_status_tip = nullptr;
HWND g_status_tip_bar = nullptr; // the bar g_status_tip was made for

// The width of `text` in `bar`'s font.
int StatusTextWidth(HWND bar, std::u16string_view text) {
    // Measured with the bar's own font, the same one DrawStatusField selects, so fitted widths
    // match what is drawn; the old font is put back before the DC is released.
    HDC dc = GetDC(bar);
    HGDIOBJ old = SelectObject(dc, HFONT(SendMessageW(bar, WM_GETFONT, 0, 0)));
    const std::wstring wide = ToWide(std::u16string(text));
    SIZE extent = {};
    GetTextExtentPoint32W(dc, wide.c_str(), int(wide.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(bar, dc);
    return int(extent.cx);
}

// The tooltip over field 0, made once per status bar. It has no owner: under Wine a window that
// owns one is no longer put above the others (On Top).
HWND StatusTip(HWND bar) {
    // The tip is reused only for the same bar and while its window still exists; otherwise the old
    // tip is destroyed and a new one is made.
    if (g_status_tip != nullptr && g_status_tip_bar == bar && IsWindow(g_status_tip)) {
        return g_status_tip;
    }
    CloseStatusTip();
    g_status_tip_bar = bar;
    g_status_tip =
        CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                        nullptr, GetModuleHandleW(nullptr), nullptr);
    // TTF_SUBCLASS lets the tip watch the bar's mouse messages itself. The text starts empty and
    // FitStatusText fills in the text and the rectangle; the maximum width is half the screen, so
    // 960 pixels on a 1920-pixel screen.
    if (g_status_tip != nullptr) {
        TTTOOLINFOW tool = {};
        tool.cbSize = sizeof(tool);
        tool.uFlags = TTF_SUBCLASS;
        tool.hwnd = bar;
        tool.uId = STATUS_TIP_ID;
        tool.lpszText = const_cast<wchar_t*>(L"");
        SendMessageW(g_status_tip, TTM_ADDTOOLW, 0, LPARAM(&tool));
        // A long text wraps in the tip instead of running off the screen.
        SendMessageW(g_status_tip, TTM_SETMAXTIPWIDTH, 0, GetSystemMetrics(SM_CXSCREEN) / 2);
    }
    return g_status_tip;
}

// Where field 0's text goes: the part within its edges and a margin of a few pixels either side.
RECT StatusTextRect(HWND bar) {
    RECT part = {};
    SendMessageW(bar, SB_GETRECT, 0, LPARAM(&part));
    int borders[3] = {};
    SendMessageW(bar, SB_GETBORDERS, 0, LPARAM(borders));
    // SB_GETBORDERS fills the horizontal, vertical and between-part widths; the margin is the
    // between-part width plus two edges, so a between-part width of 2 and an edge of 2 give 6, and
    // a part spanning 0..200 leaves text room 6..194.
    const int margin = borders[2] + 2 * GetSystemMetrics(SM_CXEDGE);
    part.left += margin;
    // Right is kept no less than left, so a part narrower than both margins gives zero room, never
    // a negative width.
    part.right = std::max(part.left, part.right - margin);
    return part;
}

std::u16string g_status_shown;

} // namespace

void CloseStatusTip() {
    if (g_status_tip != nullptr && IsWindow(g_status_tip)) {
        DestroyWindow(g_status_tip);
    }
    g_status_tip = nullptr;
    g_status_tip_bar = nullptr;
}

std::u16string StatusShownText() {
    return g_status_shown;
}

bool DrawStatusField(const DRAWITEMSTRUCT& item) {
    HWND bar = StatusBarHandle();
    // False for any other control or part, so the caller draws those itself.
    if (bar == nullptr || item.hwndItem != bar || item.itemID != 0) {
        return false;
    }
    RECT area = StatusTextRect(bar);
    area.top = item.rcItem.top;
    area.bottom = item.rcItem.bottom;
    // The ground as drawn, beside the text's place.
    const COLORREF ground =
        GetPixel(item.hDC, std::max(int(item.rcItem.left), int(item.rcItem.right) - 3),
                 (item.rcItem.top + item.rcItem.bottom) / 2);
    COLORREF text = GetSysColor(COLOR_BTNTEXT);
    // When the system text colour's contrast with the sampled ground is below 4.5, black or white
    // is used instead, whichever contrasts more, with ties going to black; if the pixel cannot be
    // read (CLR_INVALID), the system colour stays.
    if (ground != CLR_INVALID && ContrastRatio(text, ground) < 4.5) {
        text = ContrastRatio(RGB(0, 0, 0), ground) >= ContrastRatio(RGB(255, 255, 255), ground)
                   ? RGB(0, 0, 0)
                   : RGB(255, 255, 255);
    }
    HGDIOBJ old = SelectObject(item.hDC, HFONT(SendMessageW(bar, WM_GETFONT, 0, 0)));
    SetTextColor(item.hDC, text);
    // Transparent, so the ground already drawn shows behind the text.
    SetBkMode(item.hDC, TRANSPARENT);
    const std::wstring wide = ToWide(g_status_shown);
    DrawTextW(item.hDC, wide.c_str(), int(wide.size()), &area,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
    SelectObject(item.hDC, old);
    return true;
}

void SetStatusShorten(StatusShorten shorten) {
    // Fitted at once, so the new shortening shows without waiting for a new text.
    g_status_shorten = std::move(shorten);
    FitStatusText();
}

HWND StatusTipHandle() {
    // Null while the tip belongs to a bar other than the current one.
    return g_status_tip_bar == StatusBarHandle() ? g_status_tip : nullptr;
}

void FitStatusText() {
    HWND bar = StatusBarHandle();
    if (bar == nullptr) {
        return;
    }
    RECT part = {};
    SendMessageW(bar, SB_GETRECT, 0, LPARAM(&part));
    const RECT room = StatusTextRect(bar);
    const int width = int(room.right - room.left);
    const auto measure = [bar](std::u16string_view text) { return StatusTextWidth(bar, text); };
    // The shortener at an unlimited width gives the full form, used for the tip and the
    // description, while the call at the room's width gives what fits; without a shortener both
    // are the full text.
    const std::u16string whole =
        g_status_shorten ? g_status_shorten(g_status_full, INT_MAX, measure) : g_status_full;
    const std::u16string shown =
        g_status_shorten ? g_status_shorten(g_status_full, width, measure) : g_status_full;
    g_status_shown = shown;
    // SBT_OWNERDRAW makes the bar ask for field 0 through WM_DRAWITEM, where DrawStatusField draws
    // g_status_shown; only that part is invalidated and repainted.
    SendMessageW(bar, SB_SETTEXTW, SBT_OWNERDRAW, 0);
    InvalidateRect(bar, &part, TRUE);
    const std::wstring tip = ToWide(whole);
    if (HWND tooltip = StatusTip(bar)) {
        TTTOOLINFOW tool = {};
        tool.cbSize = sizeof(tool);
        tool.hwnd = bar;
        tool.uId = STATUS_TIP_ID;
        // The tip uses the whole part, not just the text room, so hovering anywhere on field 0
        // shows the full text.
        tool.rect = part;
        SendMessageW(tooltip, TTM_NEWTOOLRECTW, 0, LPARAM(&tool));
        tool.lpszText = const_cast<wchar_t*>(tip.c_str());
        SendMessageW(tooltip, TTM_UPDATETIPTEXTW, 0, LPARAM(&tool));
    }
    // The field is drawn by the window, so a screen reader is told what it shows.
    SetAccessibleName(bar, shown);
    SetAccessibleDescription(bar, whole);
}

std::u16string GetStatusText() {
    // The text is kept only while a status bar exists: SetStatusText ignores a text set without a
    // bar, and this returns empty then.
    return StatusBarHandle() != nullptr ? g_status_full : std::u16string();
}

void SetStatusText(const std::u16string& text) {
    if (StatusBarHandle() != nullptr) {
        g_status_full = text;
        FitStatusText();
    }
}

void SetProgress(int percent) {
    if (HWND bar = StatusProgressHandle()) {
        // The percentage is clamped to 0..100, so 150 shows full and -5 shows empty; nothing
        // happens without a progress bar.
        SendMessageW(bar, PBM_SETPOS, WPARAM(std::clamp(percent, 0, 100)), 0);
    }
}
