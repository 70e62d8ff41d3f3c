// The window on a screen with two device pixels to the point (QT_SCALE_FACTOR=2, offscreen):
// the arrows and toolbar icons are drawn from their double-size images, not enlarged from the
// small ones, and every widget sits where it sits at scale 1.
// Run with --print-layout, the program prints the layout instead, one line per widget.
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include "app/main_window_table.h"
#include "app/startup.h"
#include "app/texts.h"
#include "qt/fonts.h"
#include "qt/images.h"
#include "qt/main_window.h"
#include "qt/startup.h"
#include "ui/qt/widget_registry.h"

namespace {

// Builds the main window as start-up does and shows it.
void OpenWindow() {
    SetExitFunction([](int) {});
    PrepareResources();
    SetupMainWindow();
    MainWindowWidget()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(MainWindowWidget()));
    OnResize();
}

std::string Layout() {
    QWidget* window = MainWindowWidget();
    std::string out;
    const auto line = [&](const std::string& name, QWidget* widget) {
        const QRect r(widget->mapTo(window, QPoint(0, 0)), widget->size());
        out += name + " " + std::to_string(r.x()) + " " + std::to_string(r.y()) + " " +
               std::to_string(r.width()) + " " + std::to_string(r.height()) + "\n";
    };
    line("window", window);
    for (int id = 0; id < WIDGET_COUNT; ++id) {
        if (QWidget* widget = WidgetById(WidgetId(id)))
            line("widget:" + std::to_string(id), widget);
    }
    for (int id = 0; id < COMMAND_COUNT; ++id) {
        QAction* action = CommandAction(CommandId(id));
        QWidget* button = action ? MainToolbar()->widgetForAction(action) : nullptr;
        if (button)
            line("command:" + std::to_string(id), button);
    }
    return out;
}

std::string LayoutAtScaleOne() {
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return "";
    const std::string command = "QT_SCALE_FACTOR=1 '" + std::string(self, n) + "' --print-layout";
    FILE* child = popen(command.c_str(), "r");
    if (child == nullptr)
        return "";
    std::string out;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, child)) > 0;)
        out.append(buffer, got);
    return pclose(child) == 0 ? out : "";
}

class ScaleTwo : public ::testing::Test {
  protected:
    void SetUp() override { OpenWindow(); }
    void TearDown() override { DestroyMainWindow(); }
};

TEST_F(ScaleTwo, ArrowsAndToolbarIconsHaveTwiceThePixels) {
    ASSERT_EQ(MainWindowWidget()->devicePixelRatio(), 2);
    const QImage arrow2x = DecodePng(EmbeddedDoubleImageBytes(ImageArrow).data,
                                     EmbeddedDoubleImageBytes(ImageArrow).size);
    ASSERT_EQ(arrow2x.size(), QSize(40, 40));
    for (WidgetId id : {ImageDragMd5, ImageDragSha2_256, ImageDragSha3_512}) {
        SCOPED_TRACE(id);
        auto* label = qobject_cast<QLabel*>(WidgetById(id));
        ASSERT_NE(label, nullptr);
        const QPixmap pixmap = label->pixmap();
        EXPECT_EQ(pixmap.devicePixelRatio(), 2);
        EXPECT_EQ(pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  arrow2x.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        EXPECT_EQ(label->size(), QSize(20, 20));
    }
    for (const ToolRow& tool : TOOLS) {
        SCOPED_TRACE(tool.label);
        const PngBytes bytes = EmbeddedDoubleImageBytes(tool.image);
        const QImage image2x = DecodePng(bytes.data, bytes.size);
        ASSERT_EQ(image2x.size(), QSize(48, 48));
        // What the tool button asks of its icon: its 24 x 24 icon size at the window's ratio.
        const QPixmap drawn = CommandAction(tool.item)->icon().pixmap(
            MainToolbar()->iconSize(), MainWindowWidget()->devicePixelRatio());
        EXPECT_EQ(drawn.devicePixelRatio(), 2);
        EXPECT_EQ(drawn.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  image2x.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
}

TEST_F(ScaleTwo, EveryWidgetSitsWhereItSitsAtScaleOne) {
    const std::string one = LayoutAtScaleOne();
    ASSERT_FALSE(one.empty()) << "the layout at scale 1 could not be read";
    EXPECT_EQ(Layout(), one);
}

} // namespace

int main(int argc, char** argv) {
    // Test discovery and the scale-1 child run this binary too: offscreen unless told, and at
    // scale 2 unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", "2");
    const bool print_layout = argc > 1 && std::strcmp(argv[1], "--print-layout") == 0;
    if (!print_layout)
        ::testing::InitGoogleTest(&argc, argv);
    int qt_argc = 1;
    QApplication application(qt_argc, argv);
    application.setQuitOnLastWindowClosed(false);
    if (print_layout) {
        OpenWindow();
        std::fputs(Layout().c_str(), stdout);
        DestroyMainWindow();
        return 0;
    }
    return RUN_ALL_TESTS();
}
