/*
 * Keeps one GDI font per font id, plus a default font, all made from their specs at a given
 * resolution. CreateFonts moves the current fonts onto a retired list rather than deleting them.
 * Controls still showing the old fonts stay valid until the caller has handed out the new ones and
 * calls ReleaseRetiredFonts. ReleaseFonts retires everything and then deletes it.
 */
#include "win32/fonts.h"

#include <array>
#include <string>
#include <vector>

#include "app/fonts.h"
#include "app/main_window_table.h"
#include "ui/win32/font_cell.h"

namespace {

HFONT g_default_font = nullptr;
std::array<HFONT, FONT_COUNT> g_fonts{};
// Fonts made anew are kept here until no control shows the old ones.
std::vector<HFONT> g_retired;

// A face that is not installed is replaced by the system's font mapper with a sans-serif.
HFONT MakeFont(const FontSpec& spec, UINT dpi) {
    const std::string face = spec.face;
    // A negative height asks for the character height in pixels: 9 points at 144 DPI gives
    // -MulDiv(9, 144, 72) = -18.
    return CreateFontW(-MulDiv(spec.points, int(dpi), 72), 0, 0, 0, spec.bold ? FW_BOLD : FW_NORMAL,
                       FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS,
                       std::wstring(face.begin(), face.end()).c_str());
}

// Moves the handle to the retired list and empties the slot; an empty slot adds nothing.
void Retire(HFONT& font) {
    if (font != nullptr) {
        g_retired.push_back(font);
        font = nullptr;
    }
}

} // namespace

void CreateFonts(UINT dpi) {
    Retire(g_default_font);
    g_default_font = MakeFont(DEFAULT_FONT_SPEC, dpi);
    for (int id = 0; id < FONT_COUNT; ++id) {
        Retire(g_fonts[id]);
        g_fonts[id] = MakeFont(FONT_SPECS[id], dpi);
    }
}

void ReleaseRetiredFonts() {
    for (HFONT font : g_retired) {
        DeleteObject(font);
    }
    g_retired.clear();
}

HFONT DefaultFont() {
    return g_default_font;
}

HFONT GetFont(int font) {
    // An id out of range, or a font whose creation failed, falls back to the default font.
    if (font < 0 || font >= FONT_COUNT || g_fonts[font] == nullptr) {
        return g_default_font;
    }
    return g_fonts[font];
}

CharCell DefaultFontCell() {
    int letters = 0;
    int height = 0;
    return MeasureFontLetters(g_default_font, &letters, &height) ? CellOf(letters, height)
                                                                 : CharCell{};
}

void ReleaseFonts() {
    for (HFONT& font : g_fonts) {
        Retire(font);
    }
    Retire(g_default_font);
    ReleaseRetiredFonts();
}
