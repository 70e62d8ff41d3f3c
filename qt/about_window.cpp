#include "qt/about_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#include "app/about_table.h"
#include "app/dispatch.h"
#include "app/texts.h"
#include "qt/fonts.h"
#include "qt/images.h"
#include "ui/qt/text.h"
#include "ui/qt/widget_registry.h"
#include "ui/widget_ops.h"

namespace {

// A dialog to screen readers, named by the program's name, since its frame shows no title.
class AboutWindow : public QDialog {
  public:
    explicit AboutWindow(const LayoutScale& scale)
        : QDialog(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
          scale_(scale) {}

  protected:
    // The decoration is part of the window's look, so it is drawn on every repaint: a line
    // under the title lines and a one-pixel frame along the edges.
    void paintEvent(QPaintEvent* event) override {
        QWidget::paintEvent(event);
        QPainter painter(this);
        painter.setPen(QPen(Qt::black, 0));
        const int y = scale_.Y(ABOUT_RULE_Y);
        painter.drawLine(scale_.X(ABOUT_RULE_X), y, width() - scale_.X(ABOUT_RULE_X), y);
        painter.drawRect(0, 0, width() - 1, height() - 1);
    }
    void closeEvent(QCloseEvent* event) override {
        event->ignore(); // the program decides: the dispatch closes this window only
        DispatchClose(WindowAbout);
    }
    // Esc and Enter answer the window as its one button does. The button itself leaves both
    // keys to its window (it is no dialog's default button), so they arrive here from it too.
    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            DispatchWidgetEvent(ButtonAboutOk);
            return;
        default:
            QWidget::keyPressEvent(event);
        }
    }

  private:
    LayoutScale scale_;
};

AboutWindow* g_about = nullptr;

const QFont& FontOf(const AboutRow& row) {
    return row.font == DEFAULT_FONT ? DefaultFont() : GetFont(FontId(row.font));
}

QRect PlaceOn(const AboutRow& row, const LayoutScale& scale) {
    const Place place = PlaceOf(row, scale);
    return {place.x, place.y, place.w, place.h};
}

QLabel* MakeLabel(QWidget* parent, const AboutRow& row, const LayoutScale& scale) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(QString::fromUtf8(row.text));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setGeometry(PlaceOn(row, scale));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ToQColor(ColourOfRgb(ABOUT_LABEL_TEXT)));
    palette.setColor(QPalette::Window, ToQColor(ColourOfRgb(ABOUT_GROUND)));
    label->setPalette(palette);
    label->setAutoFillBackground(true);
    label->setFont(FontOf(row));
    RegisterWidget(row.id, label);
    return label;
}

} // namespace

void OpenAboutWindow(int x, int y, int width, int height) {
    // The places given are the tables', at the design font; they grow with the program's font.
    const LayoutScale scale = LayoutScaleFor(QApplication::font());
    width = scale.X(width);
    height = scale.Y(height);
    g_about = new AboutWindow(scale);
    g_about->setWindowTitle(QString());
    g_about->setAccessibleName(ToQString(AppTitle()));
    g_about->setGeometry(x, y, width, height);
    g_about->setFixedSize(width, height);
    // The ground is white whatever the user's colour scheme, so its text colour is fixed too:
    // black, for anything drawn on the window in the window's text colour.
    QPalette palette = g_about->palette();
    palette.setColor(QPalette::Window, ToQColor(ColourOfRgb(ABOUT_GROUND)));
    palette.setColor(QPalette::WindowText, Qt::black);
    g_about->setPalette(palette);
    g_about->setAutoFillBackground(true);

    for (const AboutRow& row : ABOUT_WIDGETS) {
        const QRect place = PlaceOn(row, scale);
        if (row.id == ButtonAboutOk) {
            auto* ok = new QPushButton(QString::fromUtf8(row.text), g_about);
            ok->setGeometry(place);
            ok->setFont(FontOf(row));
            QObject::connect(ok, &QPushButton::clicked, [] { DispatchWidgetEvent(ButtonAboutOk); });
            RegisterWidget(ButtonAboutOk, ok);
        } else if (row.id == ImageAboutLogo) {
            auto* logo = new QLabel(g_about);
            logo->setAccessibleName(QStringLiteral("Logo"));
            logo->setGeometry(place);
            logo->setAlignment(Qt::AlignCenter); // the picture keeps its size in a larger box
            const QImage& image = GetImage(ImageLogo);
            if (!image.isNull()) {
                logo->setPixmap(QPixmap::fromImage(image));
            }
            RegisterWidget(ImageAboutLogo, logo);
        } else {
            MakeLabel(g_about, row, scale);
        }
    }

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        g_about->move(area.x() + std::max(0, (area.width() - width) / 2),
                      area.y() + std::max(0, (area.height() - height) / 2));
    }
    g_about->show();
    g_about->activateWindow();
    g_about->raise();
}

void ToggleAboutWindow() {
    if (g_about != nullptr) {
        CloseAboutWindow();
        return;
    }
    OpenAboutWindow(0, 0, ABOUT_WIDTH, ABOUT_HEIGHT);
    SetWidgetText(TextAboutInfo, ComposeAboutInfo());
    // A screen reader reads the lines as the label shows them, not the CR before each line feed.
    if (QWidget* info = WidgetById(TextAboutInfo))
        info->setAccessibleName(ToQString(ComposeAboutInfo()).remove(u'\r'));
}

void CloseAboutWindow() {
    if (g_about == nullptr) {
        return;
    }
    for (const AboutRow& row : ABOUT_WIDGETS) {
        RegisterWidget(row.id, nullptr);
    }
    // Deleted later: the OK button that closes it is one of its own widgets.
    g_about->hide();
    g_about->deleteLater();
    g_about = nullptr;
}

QWidget* AboutWindowWidget() {
    return g_about;
}
