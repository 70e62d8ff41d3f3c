// The program's fonts as Qt fonts, made from the fonts table (app/fonts.h), and the program's
// style over the toolkit's own.
#pragma once

#include <QFont>

#include "app/layout_scale.h"
#include "ui/ids.h"

// Makes the default font, which the application takes as its own.
void CreateDefaultFont();
void CreateFont(FontId id);
const QFont& DefaultFont();
// The font of an id; the default font for an id out of range.
const QFont& GetFont(FontId font);
void ReleaseFonts();

// How the window tables' places grow for widgets drawn in `font`: its average character measured
// on the screen's text resolution against the design font's.
LayoutScale LayoutScaleFor(const QFont& font);

// The toolkit's own look, with check box captions set close to their boxes and Alt alone taking
// the menu bar.
void UseProgramStyle();
