// Text weighed before it goes in: see line_field.h.
#include "ui/win32/line_field.h"

#include <algorithm>
#include <string>

#include <windows.h>

#include <commctrl.h>
#include <imm.h>

#include "ui/field_text.h"

namespace {

constexpr UINT_PTR WEIGHER_ID = 0x4C46; // this subclass among any others of the control

struct Weigher {
    std::function<void()> refused;
    // A typed character above U+FFFF comes as two WM_CHARs; when its first half was refused the
    // second is dropped with it, so that no half is left in the field.
    bool dropLowSurrogate = false;
};

// The clipboard's text up to its first null, as a paste takes it: every line of it.
std::wstring ClipboardText(HWND field) {
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(field)) {
        return {};
    }
    std::wstring text;
    if (HANDLE memory = GetClipboardData(CF_UNICODETEXT)) {
        const std::size_t units = GlobalSize(memory) / sizeof(wchar_t);
        if (const auto* data = static_cast<const wchar_t*>(GlobalLock(memory))) {
            std::size_t length = 0;
            while (length < units && data[length] != L'\0') {
                ++length;
            }
            text.assign(data, length);
            GlobalUnlock(memory);
        }
    }
    CloseClipboard();
    return text;
}

// Whether putting `added` units in place of the selection keeps the field within the limit;
// reports the refusal when it does not.
bool Takes(HWND field, const Weigher& weigher, std::size_t added) {
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(field, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    const std::size_t selected = end > start ? std::size_t(end - start) : 0;
    const std::size_t length = std::size_t(GetWindowTextLengthW(field));
    if (length - std::min(selected, length) + added <= FIELD_TEXT_LIMIT) {
        return true;
    }
    if (weigher.refused) {
        weigher.refused();
    }
    return false;
}

// The length of the text an input method has just composed, in UTF-16 units.
std::size_t ComposedLength(HWND field) {
    HIMC context = ImmGetContext(field);
    if (context == nullptr) {
        return 0;
    }
    const LONG bytes = ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0);
    ImmReleaseContext(field, context);
    return bytes > 0 ? std::size_t(bytes) / sizeof(wchar_t) : 0;
}

// A paste puts the clipboard's whole text in place of the selection, as one step the user can
// undo. The control's own paste would keep only the first line of a text of several, and
// several checksum lines are a sums file to check.
void PasteWhole(HWND field, const Weigher& weigher) {
    const std::wstring text = ClipboardText(field);
    if (!Takes(field, weigher, text.size())) {
        return;
    }
    if (!text.empty()) {
        SendMessageW(field, EM_REPLACESEL, TRUE, LPARAM(text.c_str()));
    }
}

LRESULT CALLBACK WeighProc(HWND field, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                           DWORD_PTR data) {
    auto* weigher = reinterpret_cast<Weigher*>(data);
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(field, WeighProc, WEIGHER_ID);
        delete weigher;
        return DefSubclassProc(field, message, wparam, lparam);
    }
    if ((GetWindowLongW(field, GWL_STYLE) & ES_READONLY) != 0) {
        return DefSubclassProc(field, message, wparam, lparam);
    }
    switch (message) {
    case WM_PASTE: // also what the control's context menu sends for its Paste
        PasteWhole(field, *weigher);
        return 0;
    case WM_KEYDOWN:
        // Shift+Insert pastes (Ctrl+Insert copies).
        if (wparam == VK_INSERT && GetKeyState(VK_SHIFT) < 0 && GetKeyState(VK_CONTROL) >= 0) {
            PasteWhole(field, *weigher);
            return 0;
        }
        break;
    case WM_CHAR:
    case WM_IME_CHAR: {
        const auto unit = wchar_t(wparam);
        if (unit == 0x16) { // Ctrl+V
            PasteWhole(field, *weigher);
            return 0;
        }
        if (IS_LOW_SURROGATE(unit) && weigher->dropLowSurrogate) {
            weigher->dropLowSurrogate = false;
            return 0;
        }
        weigher->dropLowSurrogate = false;
        // Control characters edit (Backspace, Ctrl+A, Ctrl+X, Ctrl+Z); they add nothing.
        if (unit < 0x20 || unit == 0x7F) {
            break;
        }
        if (!Takes(field, *weigher, IS_HIGH_SURROGATE(unit) ? 2 : 1)) {
            weigher->dropLowSurrogate = IS_HIGH_SURROGATE(unit);
            return 0;
        }
        break;
    }
    case WM_IME_COMPOSITION:
        if ((lparam & GCS_RESULTSTR) != 0 && !Takes(field, *weigher, ComposedLength(field))) {
            if (HIMC context = ImmGetContext(field)) {
                ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
                ImmReleaseContext(field, context);
            }
            return 0;
        }
        break;
    default:
        break;
    }
    return DefSubclassProc(field, message, wparam, lparam);
}

} // namespace

void WeighFieldInput(HWND field, std::function<void()> refused) {
    auto* weigher = new Weigher{std::move(refused)};
    if (!SetWindowSubclass(field, WeighProc, WEIGHER_ID, DWORD_PTR(weigher))) {
        delete weigher;
    }
}
