// WindowAbout: toggled by the menu and the toolbar, closed by OK, rebuilt on every opening,
// its decoration, texts and window traits; its close command, Esc and Enter close it alone.
#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/dispatch.h"
#include "app/startup.h"
#include "app/texts.h"
#include "qt/about_window.h"
#include "qt/fonts.h"
#include "qt/main_window.h"
#include "qt/startup.h"
#include "tests/qt/qt_support.h"
#include "tests/ui_text.h"

namespace {

// Fires the command's action and then calls Settle, so each check after it sees the window state
// the command left behind.
void Trigger(CommandId item) {
    CommandAction(item)->trigger();
    Settle();
}

} // namespace

TEST_F(FrontEndTest, AboutOpensAndClosesFromMenuAndToolbarInAnyMix) {
    struct Step {
        CommandId item;
        bool open_after;
    };
    // Each command toggles the one About window whichever source opened it, so the steps mix menu
    // and toolbar in every order. For example, MenuAbout opens it and a following ToolAbout closes
    // it.
    const Step steps[] = {{MenuAbout, true},  {MenuAbout, false}, {ToolAbout, true},
                          {ToolAbout, false}, {MenuAbout, true},  {ToolAbout, false},
                          {ToolAbout, true},  {MenuAbout, false}};
    for (const Step& s : steps) {
        Trigger(s.item);
        // The OK button's presence is checked alongside the window, so a close must take its child
        // widgets with it.
        EXPECT_EQ(AboutWindowWidget() != nullptr, s.open_after) << "after command " << s.item;
        EXPECT_EQ(WidgetById(ButtonAboutOk) != nullptr, s.open_after);
    }
    // No toggling ends the program. The status stays -1 here, as in the other tests until the main
    // window's own close or Ctrl+Q sets it to 0.
    EXPECT_EQ(ObservedExitStatus(), -1);
}

TEST_F(FrontEndTest, OkClosesAboutAndTheNextOpeningIsFresh) {
    Trigger(MenuAbout);
    QWidget* first = AboutWindowWidget();
    ASSERT_NE(first, nullptr);
    QTest::mouseClick(WidgetById(ButtonAboutOk), Qt::LeftButton);
    Settle();
    // OK removes the window itself, not just hides it, and the main window stays shown.
    EXPECT_EQ(AboutWindowWidget(), nullptr);
    EXPECT_TRUE(MainWindowWidget()->isVisible());
    Trigger(ToolAbout);
    ASSERT_NE(AboutWindowWidget(), nullptr);
    // The reopened window gets its info text again from ComposeAboutInfo, showing it is rebuilt
    // rather than reshown.
    EXPECT_EQ(WidgetText(TextAboutInfo), QString::fromStdU16String(ComposeAboutInfo()));
}

TEST_F(FrontEndTest, AboutWindowHasItsWidgetsTextsAndTraits) {
    Trigger(MenuAbout);
    QWidget* about = AboutWindowWidget();
    ASSERT_NE(about, nullptr);
    // This 350x150 size is the frame that the decoration test walks pixel by pixel.
    EXPECT_EQ(about->size(), QSize(350, 150));
    EXPECT_TRUE(about->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(about->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(about->isModal());
    EXPECT_EQ(about->windowTitle(), "");
    EXPECT_TRUE(about->isVisible());
    // The main window stays enabled because About is not modal, so both windows stay usable at
    // once.
    EXPECT_TRUE(MainWindowWidget()->isEnabled()) << "not modal";

    struct Expected {
        WidgetId id;
        QRect geometry;
        const char* text;
        int font; // FontId, or -1 for the default font
    };
    const Expected widgets[] = {
        {ButtonAboutOk, QRect(135, 120, 80, 25), "OK", -1},
        {TextAboutTitle, QRect(50, 10, 285, 25), "Orvane Checksum", FontTitle},
        {TextAboutSubtitle, QRect(50, 35, 285, 25), "& Text Tool", FontTitle},
        {TextAboutInfo, QRect(10, 70, 330, 40), nullptr, FontSmall},
        {ImageAboutLogo, QRect(10, 20, 32, 32), "", -1},
    };
    for (const Expected& e : widgets) {
        SCOPED_TRACE(testing::Message() << "widget " << e.id);
        QWidget* w = WidgetById(e.id);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->parentWidget(), about);
        EXPECT_EQ(w->geometry(), e.geometry);
        // The info text is null in the table because it carries the build and maker lines; it is
        // compared as a whole further down.
        if (e.text != nullptr) {
            EXPECT_EQ(WidgetText(e.id), e.text);
        }
        const QFont font = e.font < 0 ? DefaultFont() : GetFont(static_cast<FontId>(e.font));
        EXPECT_EQ(w->font().pointSize(), font.pointSize());
        EXPECT_EQ(w->font().bold(), font.bold());
        // The logo is a QLabel too, as the cast below shows, but it holds a pixmap, so the
        // centring, grey-on-white and plain-text checks skip it.
        if (auto* label = qobject_cast<QLabel*>(w); label != nullptr && e.id != ImageAboutLogo) {
            EXPECT_TRUE(label->alignment() & Qt::AlignHCenter);
            EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(128, 128, 128));
            EXPECT_EQ(label->palette().color(QPalette::Window), QColor(255, 255, 255));
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
        }
    }
    EXPECT_EQ(static_cast<QLabel*>(WidgetById(ImageAboutLogo))->pixmap().size(), QSize(32, 32));
    EXPECT_EQ(GetFont(FontTitle).pointSize(), 16);
    EXPECT_TRUE(GetFont(FontTitle).bold());
    EXPECT_EQ(GetFont(FontSmall).pointSize(), 8);

    // The info text is three lines joined by CRLF: the version and licence line, the compilation
    // line built from BuildLine, and MakerLine.
    const QString info = WidgetText(TextAboutInfo);
    EXPECT_EQ(info,
              "Version: 2.1 - Freeware\r\nCompilation: " + QString::fromStdU16String(BuildLine()) +
                  "\r\n" + QString::fromStdU16String(MakerLine()));
    EXPECT_EQ(info.split("\r\n").size(), 3);
}

TEST_F(FrontEndTest, AboutDecorationIsABlackLineAndFrame) {
    Trigger(MenuAbout);
    QWidget* about = AboutWindowWidget();
    ASSERT_NE(about, nullptr);
    const QImage image = about->grab().toImage();
    ASSERT_EQ(image.size(), QSize(350, 150));
    const QRgb black = qRgb(0, 0, 0);
    const QRgb white = qRgb(255, 255, 255);
    // The alpha channel is masked off so only the RGB of each pixel is compared.
    auto pixel = [&](int x, int y) { return image.pixel(x, y) & 0xffffffu; };
    // The separator at y 60 runs from x 10 through x 340 inclusive. The white pixels at x 9 and x
    // 341 pin both of its ends.
    for (int x = 10; x <= 340; ++x)
        EXPECT_EQ(pixel(x, 60), black & 0xffffffu) << "line x " << x;
    EXPECT_EQ(pixel(9, 60), white & 0xffffffu);
    EXPECT_EQ(pixel(341, 60), white & 0xffffffu);
    // The frame is the outermost ring: rows 0 and 149, and columns 0 and 349.
    for (int x = 0; x < 350; ++x) {
        EXPECT_EQ(pixel(x, 0), black & 0xffffffu) << "top x " << x;
        EXPECT_EQ(pixel(x, 149), black & 0xffffffu) << "bottom x " << x;
    }
    for (int y = 0; y < 150; ++y) {
        EXPECT_EQ(pixel(0, y), black & 0xffffffu) << "left y " << y;
        EXPECT_EQ(pixel(349, y), black & 0xffffffu) << "right y " << y;
    }
    // Because (1,1) is white, the frame is exactly one pixel thick.
    EXPECT_EQ(pixel(1, 1), white & 0xffffffu) << "the frame is one pixel wide";
    EXPECT_EQ(pixel(200, 65), white & 0xffffffu) << "white ground";
    // Repainting keeps it.
    about->repaint();
    // After a repaint, the separator's middle pixel is sampled again to check the drawing is not
    // lost.
    EXPECT_EQ(about->grab().toImage().pixel(175, 60) & 0xffffffu, black & 0xffffffu);
}

TEST_F(FrontEndTest, CloseCommandOnAboutClosesOnlyAbout) {
    // Text typed in a text tool must survive Alt+F4 on the About window.
    QTest::keyClicks(WidgetById(EditorRot13Input), "keep me");
    Trigger(MenuAbout);
    ASSERT_NE(AboutWindowWidget(), nullptr);
    // A QCloseEvent sent straight to the About window plays the part of the window system's close
    // command.
    QCloseEvent close;
    QCoreApplication::sendEvent(AboutWindowWidget(), &close);
    Settle();
    EXPECT_EQ(AboutWindowWidget(), nullptr);
    EXPECT_EQ(WidgetById(ButtonAboutOk), nullptr);
    EXPECT_EQ(ObservedExitStatus(), -1) << "the program goes on";
    ASSERT_NE(MainWindowWidget(), nullptr);
    EXPECT_TRUE(MainWindowWidget()->isVisible());
    EXPECT_EQ(WidgetText(EditorRot13Input), "keep me");
    // It opens again as usual, and the main window's close command still ends the program.
    Trigger(ToolAbout);
    EXPECT_NE(AboutWindowWidget(), nullptr);
    // The same kind of event sent to the main window ends the program with status 0, even while
    // About is open.
    QCloseEvent main_close;
    QCoreApplication::sendEvent(MainWindowWidget(), &main_close);
    EXPECT_EQ(ObservedExitStatus(), 0);
}

TEST_F(FrontEndTest, EscapeAndEnterCloseAboutAsOkDoes) {
    struct Key {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    // Keypad Enter is sent with KeypadModifier, as the keyboard reports it, so it is told apart
    // from Return.
    const Key keys[] = {{"Escape", Qt::Key_Escape, Qt::NoModifier},
                        {"Return", Qt::Key_Return, Qt::NoModifier},
                        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier}};
    for (const Key& k : keys) {
        SCOPED_TRACE(k.name);
        // Each key gets a freshly opened window, because the previous key has closed it.
        Trigger(MenuAbout);
        QWidget* about = AboutWindowWidget();
        ASSERT_NE(about, nullptr);
        QApplication::setActiveWindow(about);
        // Sent where the keyboard focus is, as the window system sends it.
        QWidget* target = about->focusWidget() != nullptr ? about->focusWidget() : about;
        QTest::keyClick(target, k.key, k.modifiers);
        Settle();
        EXPECT_EQ(AboutWindowWidget(), nullptr);
        EXPECT_EQ(ObservedExitStatus(), -1);
        EXPECT_NE(MainWindowWidget(), nullptr);
    }
    // Another key leaves it open.
    Trigger(MenuAbout);
    // Any other key, here A, must leave the window open.
    QTest::keyClick(AboutWindowWidget(), Qt::Key_A);
    Settle();
    EXPECT_NE(AboutWindowWidget(), nullptr);
}

TEST_F(FrontEndTest, CtrlQDoesNothingWhileAboutIsActive) {
    Trigger(MenuAbout);
    QWidget* about = AboutWindowWidget();
    ASSERT_NE(about, nullptr);
    QApplication::setActiveWindow(about);
    // Ctrl+Q is ignored while About is the active window. Only after the main window is made
    // active does the same key end the program.
    QTest::keyClick(about, Qt::Key_Q, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(ObservedExitStatus(), -1);
    EXPECT_NE(AboutWindowWidget(), nullptr);
    QApplication::setActiveWindow(MainWindowWidget());
    QTest::keyClick(MainWindowWidget(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(ObservedExitStatus(), 0);
}

TEST_F(FrontEndTest, AboutTextsAreNotClipped) {
    Trigger(MenuAbout);
    for (WidgetId id : {TextAboutTitle, TextAboutSubtitle, TextAboutInfo, ButtonAboutOk}) {
        QWidget* w = WidgetById(id);
        const QFontMetrics fm(w->font());
        const QStringList lines = WidgetText(id).split("\r\n");
        for (const QString& line : lines) {
            // Each line must fit the widget's width. For the OK button, 12 pixels of its width are
            // held back as well.
            EXPECT_LE(fm.horizontalAdvance(line), w->width() - (id == ButtonAboutOk ? 12 : 0))
                << line.toStdString();
        }
        // The height needed is one lineSpacing for each gap between lines plus one full line
        // height. For the three info lines that is 2 × lineSpacing + height, which must fit within
        // 40 pixels.
        EXPECT_LE(fm.lineSpacing() * (lines.size() - 1) + fm.height(), w->height()) << id;
    }
}
