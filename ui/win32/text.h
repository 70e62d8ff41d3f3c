// Conversions between the toolkit-free texts and colours of the widget operations and Win32's.
// Windows text is UTF-16 as the operations' text is, so a conversion copies code units unchanged:
// unpaired surrogates and every other unit survive both ways.
#pragma once

#include <string>

#include <windows.h>

#include "ui/widget_ops.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows text is UTF-16");

inline std::wstring ToWide(const std::u16string& text) {
    return std::wstring(text.begin(), text.end());
}
inline std::u16string FromWide(const wchar_t* text, std::size_t length) {
    return std::u16string(reinterpret_cast<const char16_t*>(text), length);
}
inline std::u16string FromWide(const std::wstring& text) {
    return FromWide(text.data(), text.size());
}
inline COLORREF ToColorRef(Colour colour) {
    return RGB(colour.r, colour.g, colour.b);
}
inline Colour FromColorRef(COLORREF colour) {
    return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}
