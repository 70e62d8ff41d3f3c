// The program's fonts as GDI fonts, made from the program layer's fonts table at the screen's
// resolution and kept until the program ends or they are made anew.
#pragma once

#include <windows.h>

#include "app/layout_scale.h"
#include "ui/ids.h"

// Makes the fonts at `dpi`. Fonts made before are kept, still valid for the controls that show
// them, until ReleaseRetiredFonts: the caller first gives every control its new font.
void CreateFonts(UINT dpi);
void ReleaseRetiredFonts();
HFONT DefaultFont();
HFONT GetFont(int font); // a FontId, or DEFAULT_FONT
// The average character of the default font as the screen draws it; an empty cell when it could
// not be measured.
CharCell DefaultFontCell();
void ReleaseFonts();
