// The tables' pixels grown for a larger font: the factors from a measured cell, and the places
// they give, which keep apart every two widgets the tables keep apart.
#include <gtest/gtest.h>

#include "app/layout_scale.h"

namespace {

struct CellCase {
    const char* what;
    CharCell cell;
    double least;
    double across, down;
    CharCell design = DESIGN_CELL;
};

TEST(LayoutScale, FactorsFollowTheCellAndNeverFallBelowTheLeast) {
    const CellCase cases[] = {
        {"the design font moves nothing", DESIGN_CELL, 1.0, 1.0, 1.0},
        {"DejaVu Sans 8 at 96 dpi, as Qt measures it", CellOf(353, 13), 1.0, 1.0, 1.0},
        {"a smaller font shrinks nothing", {5.5, 11}, 1.0, 1.0, 1.0},
        {"DejaVu Sans 12 at 96 dpi", CellOf(514, 19), 1.0, 514 / 52.0 / 6.8, 19 / 13.0},
        {"wider only: down stays", {8.5, 13}, 1.0, 1.25, 1.0},
        {"the platform's 144 dpi floor", DESIGN_CELL, 1.5, 1.5, 1.5},
        {"a font larger than the floor wins", {10.2, 26}, 1.5, 1.5, 2.0},
        {"an unmeasured cell keeps the floor", {0, 0}, 1.25, 1.25, 1.25},
        {"a floor below one is one", DESIGN_CELL, 0.5, 1.0, 1.0},
        {"DejaVu Sans 8 at 96 dpi on a whole pixel em, as GDI measures it", CellOf(359, 13), 1.0,
         1.0, 1.0, WHOLE_PIXEL_DESIGN_CELL},
        {"the same at 144 dpi keeps the floor", CellOf(513, 19), 1.5, 1.5, 1.5,
         WHOLE_PIXEL_DESIGN_CELL},
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.what);
        const LayoutScale scale = LayoutScale::ForCell(c.cell, c.least, c.design);
        EXPECT_DOUBLE_EQ(scale.Across(), c.across);
        EXPECT_DOUBLE_EQ(scale.Down(), c.down);
    }
}

TEST(LayoutScale, AtTheDesignFontEveryPlaceIsTheTablesOwn) {
    const LayoutScale scale = LayoutScale::ForCell(DESIGN_CELL);
    constexpr int W = 690;
    for (const WidgetRow& row : MAIN_WIDGETS) {
        const Place place = PlaceOnPage(row, W, scale);
        const int x = row.follow == Follow::Right ? W - row.by : row.x;
        const int w = row.follow == Follow::Stretch ? W - row.by : row.w;
        EXPECT_EQ(place, (Place{x, row.y, w, row.h})) << "widget " << row.id;
    }
    for (const AboutRow& row : ABOUT_WIDGETS)
        EXPECT_EQ(PlaceOf(row, scale), (Place{row.x, row.y, row.w, row.h})) << "widget " << row.id;
}

bool Overlap(const Place& a, const Place& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Rounding each number on its own could let a stretched field run into the button beside it;
// every two widgets apart at the design font stay apart at every scale, at the default page width
// and a wide one. (At the narrowest window the tables themselves let the Strike page's two
// clipboard buttons meet, so a pixel of rounding there says nothing.)
TEST(LayoutScale, WidgetsApartAtTheDesignFontStayApartWhenScaled) {
    const LayoutScale design;
    const CharCell cells[] = {CellOf(417, 15), CellOf(514, 19), {7.7, 14}, {9.1, 17}, {13.6, 26}};
    for (const CharCell& cell : cells) {
        const LayoutScale scale = LayoutScale::ForCell(cell);
        for (const int design_width : {690, 1200}) {
            for (const WidgetRow& a : MAIN_WIDGETS) {
                for (const WidgetRow& b : MAIN_WIDGETS) {
                    if (&a >= &b || a.tab != b.tab || a.kind == WidgetKind::GroupBox ||
                        b.kind == WidgetKind::GroupBox ||
                        Overlap(PlaceOnPage(a, design_width, design),
                                PlaceOnPage(b, design_width, design)))
                        continue;
                    const int W = scale.X(design_width);
                    EXPECT_FALSE(Overlap(PlaceOnPage(a, W, scale), PlaceOnPage(b, W, scale)))
                        << "widgets " << a.id << " and " << b.id << " at " << cell.width << "x"
                        << cell.height << ", page " << W;
                }
            }
        }
    }
}

} // namespace
