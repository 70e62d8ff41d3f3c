// WindowMain when the program's font grows after it is built, as when the desktop hands the
// application a larger font: at the tables' own pixels the captions are cut; the window then
// grows every place and size with the font's average character, and nothing is cut.
#include <QApplication>
#include <QFont>
#include <QMainWindow>
#include <QTest>

#include "app/about_table.h"
#include "app/layout_scale.h"
#include "qt/about_window.h"
#include "qt/fonts.h"
#include "qt/main_window.h"
#include "tests/qt/layout_check.h"
#include "tests/qt/qt_support.h"
#include "ui/qt/widget_registry.h"

namespace {

class LargerFontTest : public FrontEndTest {
  protected:
    void TearDown() override {
        FrontEndTest::TearDown();
        QApplication::setFont(DefaultFont());
    }

    // The program's face two sizes up: only the size differs from the design font.
    static void GrowApplicationFont(int points) {
        QFont larger = DefaultFont();
        larger.setPointSize(points);
        QApplication::setFont(larger);
    }
};

const std::vector<std::string> NOTHING;

} // namespace

TEST_F(LargerFontTest, AtTheDesignFontEveryPlaceIsTheTablesOwn) {
    EXPECT_EQ(MainLayoutScale(), LayoutScale());
    EXPECT_EQ(MisplacedWidgets(LayoutScale()), NOTHING);
    EXPECT_EQ(MainWindowWidget()->size(), QSize(INNER_WIDTH, INNER_HEIGHT));
}

TEST_F(LargerFontTest, TheWindowGrowsWithTheFontAndCutsNoCaption) {
    for (const int points : {12, 10}) {
        SCOPED_TRACE(points);
        const int width_before = MainWindowWidget()->width();
        const double across_before = MainLayoutScale().Across();
        GrowApplicationFont(points);
        Settle();

        const LayoutScale scale = MainLayoutScale();
        EXPECT_EQ(scale, LayoutScaleFor(QApplication::font()));
        EXPECT_GT(scale.Across(), 1.1);
        EXPECT_GT(scale.Down(), 1.1);
        EXPECT_EQ(CutCaptions(), NOTHING);
        EXPECT_EQ(MisplacedWidgets(scale), NOTHING);
        EXPECT_EQ(BarsAndPanelOverlap(), "");
        // The height stays fixed at the grown height, the width in proportion and free above
        // the grown least.
        QWidget* window = MainWindowWidget();
        EXPECT_EQ(window->height(), scale.Y(INNER_HEIGHT));
        EXPECT_EQ(window->minimumSize(), QSize(scale.X(MIN_INNER_WIDTH), scale.Y(INNER_HEIGHT)));
        EXPECT_EQ(window->maximumHeight(), scale.Y(INNER_HEIGHT));
        EXPECT_NEAR(window->width(), width_before * scale.Across() / across_before, 1.0);
    }
    // At the tables' own pixels the larger font cuts what users saw cut ("SHA-2 224 b", "Auto
    // Clipbo", "rom Clipboar").
    GrowApplicationFont(12);
    Settle();
    for (const WidgetRow& row : MAIN_WIDGETS) {
        const Place place = PlaceOnPage(row, PanelPageWidth(), LayoutScale());
        WidgetById(row.id)->setGeometry(place.x, place.y, place.w, place.h);
    }
    EXPECT_NE(CutCaptions(), NOTHING);
    // Back at the design font, everything is where the tables put it.
    QApplication::setFont(DefaultFont());
    Settle();
    EXPECT_EQ(MainLayoutScale(), LayoutScale());
    EXPECT_EQ(MisplacedWidgets(LayoutScale()), NOTHING);
    EXPECT_EQ(MainWindowWidget()->height(), INNER_HEIGHT);
}

TEST_F(LargerFontTest, AboutOpensGrownWithTheFont) {
    GrowApplicationFont(12);
    Settle();
    const LayoutScale scale = MainLayoutScale();
    ToggleAboutWindow();
    Settle();
    ASSERT_NE(AboutWindowWidget(), nullptr);
    EXPECT_EQ(AboutWindowWidget()->size(), QSize(scale.X(ABOUT_WIDTH), scale.Y(ABOUT_HEIGHT)));
    for (const AboutRow& row : ABOUT_WIDGETS) {
        const Place place = PlaceOf(row, scale);
        EXPECT_EQ(WidgetById(row.id)->geometry(), QRect(place.x, place.y, place.w, place.h))
            << "widget " << row.id;
    }
}
