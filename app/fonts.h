// The program's fonts: face, size in points and weight, by FontId. The faces are asked for by
// name; where they are not installed a sans-serif stands in.
#pragma once

#include <array>

#include "ui/ids.h"

struct FontSpec {
    const char* face;
    int points;
    bool bold;
};

// A face missing on this system falls back to a sans-serif rather than the toolkit's default.
inline constexpr const char* FALLBACK_FACE = "DejaVu Sans";

inline constexpr FontSpec DEFAULT_FONT_SPEC = {"Verdana", 8, false}; // FontDefault, which has no id
// clang-format off
inline constexpr std::array<FontSpec, FONT_COUNT> FONT_SPECS = {{
    {"Verdana", 10, false}, // FontText
    {"Tahoma",  10, false}, // FontEditor
    {"Verdana", 16, true},  // FontTitle
    {"Verdana", 8,  false}, // FontSmall
}};
// clang-format on
