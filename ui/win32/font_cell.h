// A GDI font's average character as a screen device context draws it.
#pragma once

#include <windows.h>

// The advance of the 52 letters of ui/font_cell.h together, and the font's line height
// (tmHeight), in pixels; false when the font could not be measured.
bool MeasureFontLetters(HFONT font, int* letters_width, int* line_height);
