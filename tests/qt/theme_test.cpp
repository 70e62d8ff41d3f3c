// Under a dark colour scheme the widgets whose background the window fixes still show their text
// legibly, and the rest take the user's colours. Judged on the pixels the widgets draw, so that
// whatever decides the colours (palette, style) is judged as the user sees it.
#include <cmath>
#include <map>

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTabWidget>

#include "qt/about_window.h"
#include "qt/main_window.h"
#include "tests/qt/qt_support.h"
#include "tests/ui_text.h"
#include "workflows/checksum_text.h"
#include "workflows/verdict.h"
#include "workflows/verify.h"
#include "workflows/verify_attempts.h"

namespace {

// A dark scheme as desktop themes make it: light text on dark grounds.
QPalette DarkPalette() {
    const QColor ground(45, 45, 45);
    const QColor field(30, 30, 30);
    const QColor text(235, 235, 235);
    QPalette dark;
    dark.setColor(QPalette::Window, ground);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, field);
    dark.setColor(QPalette::AlternateBase, ground);
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, ground);
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::ToolTipBase, field);
    dark.setColor(QPalette::ToolTipText, text);
    dark.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    dark.setColor(QPalette::BrightText, Qt::white);
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    return dark;
}

// Relative luminance and contrast ratio as the web accessibility guidelines define them.
double Luminance(QRgb colour) {
    auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) +
           0.0722 * linear(qBlue(colour));
}
double Contrast(QRgb a, QRgb b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What a widget shows: its ground is the colour most of its pixels have, its text the pixel that
// stands out from the ground the most.
struct Shown {
    QRgb ground = 0;
    QRgb text = 0;
    double contrast = 1.0;
};
Shown ShownBy(QWidget* widget) {
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) & 0xffffffu];
    }
    Shown shown;
    int most = 0;
    for (const auto& [colour, count] : counts) {
        if (count > most) {
            most = count;
            shown.ground = colour;
        }
    }
    shown.text = shown.ground;
    for (const auto& [colour, count] : counts) {
        const double contrast = Contrast(colour, shown.ground);
        if (contrast > shown.contrast) {
            shown.contrast = contrast;
            shown.text = colour;
        }
    }
    return shown;
}

std::string Hex(QRgb colour) {
    return QColor(colour).name().toStdString();
}

void ShowTab(int tab) {
    static_cast<QTabWidget*>(WidgetById(PanelMain))->setCurrentIndex(tab);
}

class DarkThemeTest : public FrontEndTest {
  protected:
    void SetUp() override {
        saved_ = QApplication::palette();
        QApplication::setPalette(DarkPalette());
        FrontEndTest::SetUp();
    }
    void TearDown() override {
        FrontEndTest::TearDown();
        QApplication::setPalette(saved_);
    }
    QPalette saved_;
};

} // namespace

TEST_F(DarkThemeTest, FixedBackgroundsKeepTheirTextLegible) {
    // The typed text of the Strike input, on its fixed white ground.
    ShowTab(2);
    SetWidgetText(EditorStrikeInput, u"Some text typed to strike");
    Settle();
    {
        const Shown shown =
            ShownBy(static_cast<QPlainTextEdit*>(WidgetById(EditorStrikeInput))->viewport());
        EXPECT_EQ(shown.ground & 0xffffffu, qRgb(255, 255, 255) & 0xffffffu) << Hex(shown.ground);
        EXPECT_GE(shown.contrast, 4.5)
            << "Strike input: " << Hex(shown.text) << " on " << Hex(shown.ground);
    }

    // The verdict on each of its fixed colours.
    ShowTab(1);
    const struct {
        const char16_t* text;
        Colour colour;
    } verdicts[] = {{u"Neutral ground", VERIFY_COLOR_NEUTRAL},
                    {u"OK - SHA2 256 Match", VERIFY_COLOR_MATCH},
                    {u"This checksum does not match for /tmp/file", VERIFY_COLOR_MISMATCH}};
    for (const auto& v : verdicts) {
        ShowVerifyResult(v.text, v.colour);
        Settle();
        const Shown shown = ShownBy(WidgetById(TextVerifyResult));
        EXPECT_EQ(shown.ground & 0xffffffu, ToQColor(v.colour).rgb() & 0xffffffu)
            << Hex(shown.ground);
        EXPECT_GE(shown.contrast, 4.5)
            << "verdict: " << Hex(shown.text) << " on " << Hex(shown.ground);
    }

    // The About window's labels carry their own grey on its fixed white ground; the scheme
    // changes neither.
    ToggleAboutWindow();
    Settle();
    for (WidgetId id : {TextAboutTitle, TextAboutSubtitle, TextAboutInfo}) {
        const Shown shown = ShownBy(WidgetById(id));
        EXPECT_EQ(shown.ground & 0xffffffu, qRgb(255, 255, 255) & 0xffffffu) << id;
        EXPECT_EQ(shown.text & 0xffffffu, qRgb(128, 128, 128) & 0xffffffu) << id;
    }
    // Its own text colour, for anything drawn on it in the window's text colour.
    const QPalette about = AboutWindowWidget()->palette();
    EXPECT_GE(
        Contrast(about.color(QPalette::WindowText).rgb(), about.color(QPalette::Window).rgb()),
        4.5);
}

TEST_F(DarkThemeTest, OtherWidgetsTakeTheUsersColours) {
    ShowTab(1);
    Settle();
    const Shown field = ShownBy(WidgetById(StringExpected));
    EXPECT_EQ(field.ground & 0xffffffu, DarkPalette().color(QPalette::Base).rgb() & 0xffffffu)
        << Hex(field.ground);
    SetWidgetText(StringExpected, u"0123456789abcdef");
    Settle();
    EXPECT_GE(ShownBy(WidgetById(StringExpected)).contrast, 4.5);
    const QPalette label = WidgetById(TextExpectedLabel)->palette();
    EXPECT_EQ(label.color(QPalette::WindowText), DarkPalette().color(QPalette::WindowText));
}
