#include "shell/about_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#include "shell/app.h"
#include "shell/dispatch.h"
#include "shell/images.h"
#include "shell/main_window.h"
#include "ui/qt/text.h"
#include "ui/qt/widget_registry.h"
#include "ui/widget_ops.h"

namespace {

constexpr int kWidth = 350;
constexpr int kHeight = 150;
const QColor kGreyText(128, 128, 128);
const QColor kWhite(255, 255, 255);

class AboutWindow : public QWidget {
  public:
    AboutWindow()
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {}

  protected:
    // The decoration is part of the window's look, so it is drawn on every repaint: a line
    // under the title lines and a one-pixel frame along the edges.
    void paintEvent(QPaintEvent* event) override {
        QWidget::paintEvent(event);
        QPainter painter(this);
        painter.setPen(QPen(Qt::black, 0));
        painter.drawLine(10, 60, width() - 10, 60);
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
};

AboutWindow* g_about = nullptr;

QLabel* MakeLabel(QWidget* parent, WidgetId id, const QRect& place, const QString& text,
                  const QFont& font) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setGeometry(place);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kGreyText);
    palette.setColor(QPalette::Window, kWhite);
    label->setPalette(palette);
    label->setAutoFillBackground(true);
    label->setFont(font);
    RegisterWidget(id, label);
    return label;
}

} // namespace

QString ComposeAboutInfo() {
    return QStringLiteral("Version: ") + AppVersion() +
           QStringLiteral(" - Freeware\r\nCompilation: ") + BuildLine() + QStringLiteral("\r\n") +
           MakerLine();
}

void OpenAboutWindow(int x, int y, int width, int height) {
    g_about = new AboutWindow();
    g_about->setWindowTitle(QString());
    g_about->setGeometry(x, y, width, height);
    g_about->setFixedSize(width, height);
    // The ground is white whatever the user's colour scheme, so its text colour is fixed too:
    // black, for anything drawn on the window in the window's text colour.
    QPalette palette = g_about->palette();
    palette.setColor(QPalette::Window, kWhite);
    palette.setColor(QPalette::WindowText, Qt::black);
    g_about->setPalette(palette);
    g_about->setAutoFillBackground(true);

    auto* ok = new QPushButton(QStringLiteral("OK"), g_about);
    ok->setGeometry(135, 120, 80, 25);
    ok->setFont(DefaultFont());
    QObject::connect(ok, &QPushButton::clicked, [] { DispatchWidgetEvent(ButtonAboutOk); });
    RegisterWidget(ButtonAboutOk, ok);
    MakeLabel(g_about, TextAboutTitle, QRect(50, 10, 285, 25), QStringLiteral("Orvane Checksum"),
              GetFont(FontTitle));
    MakeLabel(g_about, TextAboutSubtitle, QRect(50, 35, 285, 25), QStringLiteral("& Text Tool"),
              GetFont(FontTitle));
    MakeLabel(g_about, TextAboutInfo, QRect(10, 70, 330, 40), QString(), GetFont(FontSmall));
    auto* logo = new QLabel(g_about);
    logo->setGeometry(10, 20, 32, 32);
    const QImage& image = GetImage(ImageLogo);
    if (!image.isNull()) {
        logo->setPixmap(QPixmap::fromImage(image));
    }
    RegisterWidget(ImageAboutLogo, logo);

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
    OpenAboutWindow(0, 0, kWidth, kHeight);
    SetWidgetText(TextAboutInfo, FromQString(ComposeAboutInfo()));
}

void CloseAboutWindow() {
    if (g_about == nullptr) {
        return;
    }
    for (WidgetId id :
         {ButtonAboutOk, TextAboutTitle, TextAboutSubtitle, TextAboutInfo, ImageAboutLogo}) {
        RegisterWidget(id, nullptr);
    }
    // Deleted later: the OK button that closes it is one of its own widgets.
    g_about->hide();
    g_about->deleteLater();
    g_about = nullptr;
}

QWidget* AboutWindowWidget() {
    return g_about;
}
