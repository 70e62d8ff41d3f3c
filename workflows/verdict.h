// The verdict of the "Check Checksum" tab: the label's text and colour, and the status text.
#pragma once

#include <string>
#include <string_view>

#include "ui/widget_ops.h"

// Background of the verdict label.
inline constexpr Colour VERIFY_COLOR_NEUTRAL{183, 219, 255}; // no verdict (also at start-up)
inline constexpr Colour VERIFY_COLOR_MATCH{0, 255, 0};       // an attempt matched
inline constexpr Colour VERIFY_COLOR_MISMATCH{255, 215, 0};  // nothing matched

// Sets the verdict label's text and background, and the status text to the same text.
void ShowVerifyResult(const std::u16string& text, Colour colour);
// One attempt: compares the digest an attempt made with the text to compare (already reduced to
// its checksum) and, on a match, shows the verdict. Returns whether it matched.
bool VerifyWith(const std::u16string& name, std::u16string_view expected,
                std::u16string_view digest);
