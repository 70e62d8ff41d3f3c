// WindowMain on a real X server whose text resolution alone is raised, as a desktop's "font DPI"
// setting does with Qt's own scaling off: run once at 96 and once at a larger resolution by
// window_fonts_e2e.sh, it lays the window out for the font it gets and cuts no caption. Each
// page is saved as a screenshot for a look by eye; what is checked is measured, text widths
// against their widgets.
// Usage: window_fonts_tests --expect=design|larger OUTPUT_FOLDER [gtest flags]
#include <cstring>
#include <string>

#include <QApplication>
#include <QMainWindow>
#include <QPixmap>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "app/layout_scale.h"
#include "app/startup.h"
#include "qt/fonts.h"
#include "qt/main_window.h"
#include "qt/startup.h"
#include "tests/qt/layout_check.h"
#include "ui/qt/widget_registry.h"

namespace {

bool g_expect_larger = false;
std::string g_output;

const std::vector<std::string> NOTHING;

TEST(WindowFonts, TheWindowFitsItsFontAndCutsNoCaption) {
    SetExitFunction([](int) {});
    PrepareResources();
    SetupMainWindow();
    QWidget* window = MainWindowWidget();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QTest::qWait(200);

    const LayoutScale scale = MainLayoutScale();
    std::printf("font cell scale %.3f x %.3f, window %d x %d\n", scale.Across(), scale.Down(),
                window->width(), window->height());
    if (g_expect_larger) {
        EXPECT_GT(scale.Across(), 1.3);
        EXPECT_GT(scale.Down(), 1.3);
    } else {
        EXPECT_EQ(scale, LayoutScale());
    }
    EXPECT_EQ(window->size(), QSize(scale.X(INNER_WIDTH), scale.Y(INNER_HEIGHT)));
    auto* panel = static_cast<QTabWidget*>(WidgetById(PanelMain));
    for (int tab = 0; tab < panel->count(); ++tab) {
        SCOPED_TRACE(tab);
        panel->setCurrentIndex(tab);
        QTest::qWait(50);
        EXPECT_EQ(MisplacedWidgets(scale), NOTHING);
        EXPECT_EQ(CutCaptions(), NOTHING);
        EXPECT_EQ(BarsAndPanelOverlap(), "");
        const std::string file = g_output + "/qt-window-" +
                                 (g_expect_larger ? "larger" : "design") + "-font-tab" +
                                 std::to_string(tab) + ".png";
        EXPECT_TRUE(window->grab().save(QString::fromStdString(file)));
        std::printf("screenshot: %s\n", file.c_str());
    }
    DestroyMainWindow();
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--expect=larger") == 0)
            g_expect_larger = true;
        else if (std::strncmp(argv[i], "--", 2) != 0)
            g_output = argv[i];
    }
    if (g_output.empty()) {
        std::fprintf(stderr, "usage: %s --expect=design|larger OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    QApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
