// The program's fonts as GDI fonts, made from the program layer's fonts table at the screen's
// resolution and kept until the program ends.
#pragma once

#include <windows.h>

#include "ui/ids.h"

void CreateFonts(UINT dpi);
HFONT DefaultFont();
HFONT GetFont(int font); // a FontId, or DEFAULT_FONT
void ReleaseFonts();
