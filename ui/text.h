// Small text helpers every layer above the engine shares: UTF-8 and UTF-16 each way, surrogate
// tests, a suffix test, decimal numbers and counted nouns. Written once, tested once.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-16 text as UTF-8 (a lone surrogate becomes U+FFFD).
std::string Utf8Of(std::u16string_view text);
// UTF-8 as UTF-16: a byte that begins no valid sequence (an overlong form, a surrogate, a value
// past U+10FFFF, a cut sequence) becomes U+FFFD and the next byte is read afresh.
std::u16string Utf16Of(std::string_view text);

// The line end of texts that leave the program, as the platform's other applications expect it.
#ifdef _WIN32
inline constexpr char16_t PLATFORM_LINE_END[] = u"\r\n";
#else
inline constexpr char16_t PLATFORM_LINE_END[] = u"\n";
#endif

constexpr bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
constexpr bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

constexpr bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// "1234" as UTF-16.
std::u16string DecimalText(std::size_t value);

// "1 line" or "3 lines": the count and the noun that fits it.
std::string CountText(std::size_t n, std::string_view one, std::string_view many);
std::u16string CountText(std::size_t n, std::u16string_view one, std::u16string_view many);
