/*
 * Measures a font on the screen's device context: the pixel width of the CELL_LETTER_COUNT letters
 * of CELL_LETTERS drawn together, and the line height. Writes its outputs only when both
 * measurements succeed.
 */
#include "ui/win32/font_cell.h"

#include <string>

#include "ui/font_cell.h"

bool MeasureFontLetters(HFONT font, int* letters_width, int* line_height) {
    if (font == nullptr) {
        return false;
    }
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) {
        return false;
    }
    HGDIOBJ old = SelectObject(screen, font);
    const std::wstring letters(CELL_LETTERS, CELL_LETTERS + CELL_LETTER_COUNT);
    SIZE extent = {};
    TEXTMETRICW metrics = {};
    const bool measured =
        GetTextExtentPoint32W(screen, letters.c_str(), CELL_LETTER_COUNT, &extent) &&
        GetTextMetricsW(screen, &metrics);
    // The old font goes back before the screen DC is released, whether or not measuring succeeded.
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    if (measured) {
        *letters_width = int(extent.cx);
        *line_height = int(metrics.tmHeight);
    }
    return measured;
}
