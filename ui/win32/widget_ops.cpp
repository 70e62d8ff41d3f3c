// The widget operations over Win32: controls are found by id in the widget registry and told
// apart by their classes. Texts go in and out as UTF-16, unchanged; the rich-text areas give
// their lines with CR LF between them, as Windows text areas do.
#include "ui/widget_ops.h"

#include <algorithm>
#include <vector>

#include <windows.h>

#include <commctrl.h>
#include <richedit.h>

#include "ui/win32/registry_state.h"
#include "ui/win32/text.h"
#include "ui/win32/widget_registry.h"

namespace {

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
    GETTEXTLENGTHEX measure = {GTL_USECRLF | GTL_PRECISE | GTL_NUMCHARS, 1200};
    const LRESULT length = SendMessageW(area, EM_GETTEXTLENGTHEX, WPARAM(&measure), 0);
    if (length <= 0) {
        return {};
    }
    std::wstring text(std::size_t(length) + 1, L'\0');
    GETTEXTEX get = {};
    get.cb = DWORD(text.size() * sizeof(wchar_t));
    get.flags = GT_USECRLF;
    get.codepage = 1200; // UTF-16
    const LRESULT got = SendMessageW(area, EM_GETTEXTEX, WPARAM(&get), LPARAM(text.data()));
    text.resize(std::size_t(std::clamp<LRESULT>(got, 0, length)));
    return text;
}

// The text is inserted as plain text: a text that happens to begin like a rich-text document is
// shown as the characters it is, never read as formatting.
void SetAreaText(HWND area, const std::wstring& text) {
    const ProgramWrite writing;
    SendMessageW(area, EM_EXLIMITTEXT, 0, LPARAM(0x7FFFFFFE));
    SetWindowTextW(area, L"");
    SendMessageW(area, EM_SETSEL, 0, -1);
    SendMessageW(area, EM_REPLACESEL, FALSE, LPARAM(text.c_str()));
    SendMessageW(area, EM_SETSEL, 0, 0);
    SendMessageW(area, EM_SCROLLCARET, 0, 0);
}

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
    SendMessageW(field, EM_SETLIMITTEXT, 0, 0);
    SetWindowTextW(field, text.c_str());
    SendMessageW(field, EM_SETSEL, 0, 0);
    SendMessageW(field, EM_SCROLLCARET, 0, 0);
}

} // namespace

std::u16string GetWidgetText(WidgetId widget) {
    HWND control = WidgetById(widget);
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
    return KindOf(control) == ControlKind::CheckBox &&
           SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SetWidgetBackground(WidgetId widget, Colour colour) {
    if (widget >= 0 && widget < WIDGET_COUNT && WidgetById(widget) != nullptr) {
        SetControlBackground(widget, colour);
    }
}

Colour GetWidgetBackground(WidgetId widget) {
    if (widget < 0 || widget >= WIDGET_COUNT || WidgetById(widget) == nullptr) {
        return Colour{};
    }
    const ControlState& state = ControlStates()[widget];
    return FromColorRef(state.background ? *state.background : GetSysColor(COLOR_BTNFACE));
}

std::u16string GetStatusText() {
    HWND bar = StatusBarHandle();
    if (bar == nullptr) {
        return {};
    }
    const LRESULT measure = SendMessageW(bar, SB_GETTEXTLENGTHW, 0, 0);
    const std::size_t length = LOWORD(measure);
    std::wstring text(length + 1, L'\0');
    SendMessageW(bar, SB_GETTEXTW, 0, LPARAM(text.data()));
    text.resize(length);
    return FromWide(text);
}

void SetStatusText(const std::u16string& text) {
    if (HWND bar = StatusBarHandle()) {
        const std::wstring wide = ToWide(text);
        SendMessageW(bar, SB_SETTEXTW, 0, LPARAM(wide.c_str()));
    }
}

void SetProgress(int percent) {
    if (HWND bar = StatusProgressHandle()) {
        SendMessageW(bar, PBM_SETPOS, WPARAM(std::clamp(percent, 0, 100)), 0);
    }
}
