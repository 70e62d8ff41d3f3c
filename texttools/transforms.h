// The two text transforms, on UTF-16 code units exactly as the editors give them.
#pragma once

#include <string>
#include <string_view>

// U+0336 COMBINING LONG STROKE OVERLAY: drawn through the character before it.
inline constexpr char16_t STRIKE_MARK = u'\u0336';

// A struck space, then every character of `text` but CR followed by STRIKE_MARK, then three
// spaces. A character is a code point: a surrogate pair stays together and gets one mark after
// it; a surrogate without its other half is kept as it is and gets a mark like any other unit.
std::u16string StrikeText(std::u16string_view text);
// A to Z and a to z rotated by 13 places; every other code unit unchanged. Its own inverse.
std::u16string Rot13(std::u16string_view text);
