#include "qt/fonts.h"

#include <array>

#include <QApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QProxyStyle>

#include "app/fonts.h"

namespace {

QFont g_default_font;
std::array<QFont, FONT_COUNT> g_fonts;

QFont MakeFont(const FontSpec& spec) {
    QFont font;
    font.setFamilies({QString::fromLatin1(spec.face), QString::fromLatin1(FALLBACK_FACE)});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(spec.points);
    font.setBold(spec.bold);
    return font;
}

// The toolkit's own look, with the check box caption set as close to its box as native check
// boxes set it, so that the captions fit the boxes' table widths.
class ProgramStyle : public QProxyStyle {
  public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_CheckBoxLabelSpacing) {
            return 4;
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
    // Alt pressed and released alone takes the menu bar, whatever the base style's habit.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_MenuBar_AltKeyNavigation) {
            return 1;
        }
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

} // namespace

void CreateDefaultFont() {
    g_default_font = MakeFont(DEFAULT_FONT_SPEC);
    QApplication::setFont(g_default_font);
}

void CreateFont(FontId id) {
    g_fonts[id] = MakeFont(FONT_SPECS[id]);
}

const QFont& DefaultFont() {
    return g_default_font;
}

const QFont& GetFont(FontId font) {
    if (font < 0 || font >= FONT_COUNT) {
        return g_default_font;
    }
    return g_fonts[font];
}

void ReleaseFonts() {
    g_default_font = QFont();
    g_fonts = {};
}

LayoutScale LayoutScaleFor(const QFont& font) {
    // The width in fractions of a pixel, as the letters are laid out; the height as a line takes.
    const double letters = QFontMetricsF(font).horizontalAdvance(QString::fromLatin1(CELL_LETTERS));
    return LayoutScale::ForCell(CellOf(letters, QFontMetrics(font).height()));
}

void UseProgramStyle() {
    if (dynamic_cast<ProgramStyle*>(QApplication::style()) == nullptr) {
        QApplication::setStyle(new ProgramStyle());
    }
}
