// How the window tables' pixels grow with the font the widgets are drawn in. The tables were laid
// out for the design font (the default font of the fonts table at 96 pixels to the inch); a
// larger font, from a higher text resolution or a wider stand-in face, widens and heightens every
// place and size in proportion to its average character, as dialog units do, so that no caption
// is cut. A smaller font changes nothing: the layout never shrinks below the design.
#pragma once

#include "app/about_table.h"
#include "app/main_window_table.h"
#include "ui/font_cell.h"

// A font's average character in pixels: the mean advance of the 52 Latin letters, and the height
// of a line.
struct CharCell {
    double width = 0;
    double height = 0;
};

// The design font's cell, as the front ends measure it: Verdana 8 points at 96 pixels to the inch
// or, where Verdana is not installed, its sans-serif stand-in (DejaVu Sans: 6.79 x 13), rounded
// up so that a renderer's own rounding at the design font moves nothing.
inline constexpr CharCell DESIGN_CELL = {6.8, 13.0};
// The same font where the renderer sets its size on a whole pixel em (8 points at 96 pixels to
// the inch: 11 pixels, not 10.67) and hints each advance to whole pixels, as GDI does: DejaVu
// Sans measures 6.90 x 13 there (359 / 52). Scaled against the cell above, the design font itself
// would grow such a layout by 1.5 %; each renderer's font is measured against its own drawing of
// the design font.
inline constexpr CharCell WHOLE_PIXEL_DESIGN_CELL = {6.91, 13.0};

// The mean width of the letters that measure `total_advance` together.
constexpr CharCell CellOf(double total_advance, double line_height) {
    return {total_advance / CELL_LETTER_COUNT, line_height};
}

struct Place {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Place&) const = default;
};

// The factors by which the tables' pixels grow, across and down.
class LayoutScale {
  public:
    constexpr LayoutScale() = default;

    // The scale for widgets drawn in a font with the average character `cell`, against the
    // design font's cell as the same renderer draws it. `least` is the scale the platform asks
    // for anyway (a front end that counts device pixels gives its screen's resolution over 96);
    // neither factor falls below it.
    static LayoutScale ForCell(CharCell cell, double least = 1.0, CharCell design = DESIGN_CELL);

    double Across() const { return x_; }
    double Down() const { return y_; }
    int X(int pixels) const;
    int Y(int pixels) const;
    // A rectangle's edges are scaled, not its size, so that two widgets side by side or one
    // above the other at the design font still meet without overlapping when scaled.
    Place Of(int x, int y, int w, int h) const {
        return {X(x), Y(y), X(x + w) - X(x), Y(y + h) - Y(y)};
    }

    bool operator==(const LayoutScale&) const = default;

  private:
    constexpr LayoutScale(double x, double y) : x_(x), y_(y) {}
    double x_ = 1.0;
    double y_ = 1.0;
};

// A widget's place on a page `page_width` pixels wide (already scaled: it is the page as shown):
// its row's numbers scaled, then its follow rule applied at that width.
Place PlaceOnPage(const WidgetRow& row, int page_width, const LayoutScale& scale);

// An About widget's place.
Place PlaceOf(const AboutRow& row, const LayoutScale& scale);
