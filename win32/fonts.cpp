#include "win32/fonts.h"

#include <array>
#include <string>

#include "app/fonts.h"
#include "app/main_window_table.h"

namespace {

HFONT g_default_font = nullptr;
std::array<HFONT, FONT_COUNT> g_fonts{};

// A face that is not installed is replaced by the system's font mapper with a sans-serif.
HFONT MakeFont(const FontSpec& spec, UINT dpi) {
    const std::string face = spec.face;
    return CreateFontW(-MulDiv(spec.points, int(dpi), 72), 0, 0, 0, spec.bold ? FW_BOLD : FW_NORMAL,
                       FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS,
                       std::wstring(face.begin(), face.end()).c_str());
}

} // namespace

void CreateFonts(UINT dpi) {
    g_default_font = MakeFont(DEFAULT_FONT_SPEC, dpi);
    for (int id = 0; id < FONT_COUNT; ++id) {
        g_fonts[id] = MakeFont(FONT_SPECS[id], dpi);
    }
}

HFONT DefaultFont() {
    return g_default_font;
}

HFONT GetFont(int font) {
    if (font < 0 || font >= FONT_COUNT || g_fonts[font] == nullptr) {
        return g_default_font;
    }
    return g_fonts[font];
}

void ReleaseFonts() {
    for (HFONT& font : g_fonts) {
        if (font != nullptr) {
            DeleteObject(font);
            font = nullptr;
        }
    }
    if (g_default_font != nullptr) {
        DeleteObject(g_default_font);
        g_default_font = nullptr;
    }
}
