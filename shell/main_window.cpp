#include "shell/main_window.h"

#include <array>
#include <cstdlib>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QWindow>

#include "shell/app.h"
#include "shell/dispatch.h"
#include "shell/images.h"
#include "ui/qt/file_names.h"

namespace {

using K = WidgetKind;

constexpr int kTabCount = 4;
constexpr const char* kTabLabels[kTabCount] = {"Create Checksum", "Check Checksum", "Strike Text",
                                               "ROT13"};

// Every widget of WindowMain's four pages, in creation order.
constexpr WidgetRow kWidgets[] = {
    // id, kind, tab, x, y, w, h, text, style, text colour, background, font
    // ---- Tab 0, "Create Checksum" ----
    {TextDragHint, K::Label, 0, 300, 340, 365, 25,
     "Drag red arrow in you application to copy selected string", AlignRight, 0x0080ff, kNoColour,
     kDefaultFont},
    {ImageDragMd5, K::Image, 0, 645, 90, 20, 20, "", StyleNone, kNoColour, kNoColour, kDefaultFont},
    {StringCreateFile, K::TextField, 0, 125, 15, 395, 25, "", StyleNone, kNoColour, kNoColour,
     kDefaultFont},
    {TextCreateFileLabel, K::Label, 0, 55, 20, 65, 20, "File", AlignRight, kNoColour, kNoColour,
     kDefaultFont},
    {ButtonCreateBrowse, K::Button, 0, 525, 15, 80, 25, "Browse...", StyleNone, kNoColour,
     kNoColour, kDefaultFont},
    {ButtonGenerate, K::Button, 0, 125, 55, 100, 25, "Generate", StyleNone, kNoColour, kNoColour,
     kDefaultFont},
    {StringResultMd5, K::TextField, 0, 125, 90, 520, 20, "", ReadOnly, kNoColour, kNoColour,
     kDefaultFont},
    {StringResultSha1, K::TextField, 0, 125, 115, 520, 20, "", ReadOnly, kNoColour, kNoColour,
     kDefaultFont},
    {StringResultSha2_224, K::TextField, 0, 125, 140, 520, 20, "", ReadOnly, kNoColour, kNoColour,
     kDefaultFont},
    {ButtonCopySelected, K::Button, 0, 20, 345, 100, 25, "To Clipboard", DisabledAtStart,
     kNoColour, kNoColour, kDefaultFont},
    {CheckMd5, K::CheckBox, 0, 20, 90, 100, 20, "MD5", StyleNone, kNoColour, kNoColour,
     kDefaultFont},
    {CheckSha1, K::CheckBox, 0, 20, 110, 100, 25, "SHA-1", StyleNone, kNoColour, kNoColour,
     kDefaultFont},
    {CheckSha2_224, K::CheckBox, 0, 20, 135, 100, 25, "SHA-2 224 bits", StyleNone, kNoColour,
     kNoColour, kDefaultFont},
    {CheckSha2_256, K::CheckBox, 0, 20, 160, 100, 25, "SHA-2 256 bits", StyleNone, kNoColour,
     kNoColour, kDefaultFont},
    {CheckSha2_384, K::CheckBox, 0, 20, 185, 100, 25, "SHA-2 384 bits", StyleNone, kNoColour,
     kNoColour, kDefaultFont},
    {CheckSha2_512, K::CheckBox, 0, 20, 210, 100, 25, "SHA-2 512 bits", StyleNone, kNoColour,
     kNoColour, kDefaultFont},
    {CheckSha3_224, K::CheckBox, 0, 20, 235, 100, 25, "SHA-3 224 bits", StyleNone, kNoColour,
     kNoColour, kDefaultFont},
    {CheckSha3_256, K::CheckBox, 0, 20, 260, 100, 25, "SHA-3 256 bits", StyleNone, kNoColour,
     kNoColour, kDefaultFont},
    {CheckSha3_384, K::CheckBox, 0, 20, 285, 100, 25, "SHA-3 384 bits", StyleNone, kNoColour,
     kNoColour, kDefaultFont},
    {CheckSha3_512, K::CheckBox, 0, 20, 310, 100, 25, "SHA-3 512 bits", StyleNone, kNoColour,
     kNoColour, kDefaultFont},
    {StringResultSha2_256, K::TextField, 0, 125, 165, 520, 20, "", ReadOnly, kNoColour, kNoColour,
     kDefaultFont},
    {StringResultSha2_384, K::TextField, 0, 125, 190, 520, 20, "", ReadOnly, kNoColour, kNoColour,
     kDefaultFont},
    {StringResultSha2_512, K::TextField, 0, 125, 215, 520, 20, "", ReadOnly, kNoColour, kNoColour,
     kDefaultFont},
    {StringResultSha3_224, K::TextField, 0, 125, 240, 520, 20, "", ReadOnly, kNoColour, kNoColour,
     kDefaultFont},
    {StringResultSha3_256, K::TextField, 0, 125, 265, 520, 20, "", ReadOnly, kNoColour, kNoColour,
     kDefaultFont},
    {StringResultSha3_384, K::TextField, 0, 125, 290, 520, 20, "", ReadOnly, kNoColour, kNoColour,
     kDefaultFont},
    {StringResultSha3_512, K::TextField, 0, 125, 315, 520, 20, "", ReadOnly, kNoColour, kNoColour,
     kDefaultFont},
    {ImageDragSha1, K::Image, 0, 645, 115, 20, 20, "", StyleNone, kNoColour, kNoColour,
     kDefaultFont},
    {ImageDragSha2_224, K::Image, 0, 645, 140, 20, 20, "", StyleNone, kNoColour, kNoColour,
     kDefaultFont},
    {ImageDragSha2_256, K::Image, 0, 645, 165, 20, 20, "", StyleNone, kNoColour, kNoColour,
     kDefaultFont},
    {ImageDragSha2_384, K::Image, 0, 645, 190, 20, 20, "", StyleNone, kNoColour, kNoColour,
     kDefaultFont},
    {ImageDragSha2_512, K::Image, 0, 645, 215, 20, 20, "", StyleNone, kNoColour, kNoColour,
     kDefaultFont},
    {ImageDragSha3_224, K::Image, 0, 645, 240, 20, 20, "", StyleNone, kNoColour, kNoColour,
     kDefaultFont},
    {ImageDragSha3_256, K::Image, 0, 645, 265, 20, 20, "", StyleNone, kNoColour, kNoColour,
     kDefaultFont},
    {ImageDragSha3_384, K::Image, 0, 645, 290, 20, 20, "", StyleNone, kNoColour, kNoColour,
     kDefaultFont},
    {ImageDragSha3_512, K::Image, 0, 645, 315, 20, 20, "", StyleNone, kNoColour, kNoColour,
     kDefaultFont},
    // ---- Tab 1, "Check Checksum" ----
    {TextVerifyWarning, K::Label, 1, 10, 330, 670, 25,
     "Warning: Be sure when verify checksum that the source is the original one. Beware of "
     "Proxies",
     AlignCentre, 0xff0000, kNoColour, kDefaultFont},
    {ButtonCheck, K::Button, 1, 45, 230, 100, 25, "Check", StyleNone, kNoColour, kNoColour,
     kDefaultFont},
    {StringExpected, K::TextField, 1, 45, 195, 605, 25, "", StyleNone, kNoColour, kNoColour,
     kDefaultFont},
    {TextExpectedLabel, K::Label, 1, 45, 165, 70, 20, "Checksum", StyleNone, kNoColour, kNoColour,
     kDefaultFont},
    {TextCheckFileLabel, K::Label, 1, 55, 20, 65, 20, "File", AlignRight, kNoColour, kNoColour,
     kDefaultFont},
    {StringCheckFile, K::TextField, 1, 125, 15, 395, 25, "", StyleNone, kNoColour, kNoColour,
     kDefaultFont},
    {ButtonCheckBrowse, K::Button, 1, 525, 15, 80, 25, "Browse...", StyleNone, kNoColour,
     kNoColour, kDefaultFont},
    {TextVerifyResult, K::Label, 1, 45, 265, 605, 20, "", AlignCentre, kNoColour, 0xb7dbff,
     FontText},
    {TextTypeLabel, K::Label, 1, 45, 130, 55, 20, "Type", AlignRight, kNoColour, kNoColour,
     kDefaultFont},
    {FrameVerify, K::GroupBox, 1, 10, 78, 670, 235, "Verify", StyleNone, kNoColour, kNoColour,
     kDefaultFont},
    {ComboAlgorithm, K::DropDown, 1, 105, 125, 110, 25, "", DisabledAtStart, kNoColour, kNoColour,
     kDefaultFont},
    // ---- Tab 2, "Strike Text" ----
    {ButtonNewText, K::Button, 2, 255, 165, 100, 25, "New Text", StyleNone, kNoColour, kNoColour,
     kDefaultFont},
    {CheckAutoClipboard, K::CheckBox, 2, 135, 165, 110, 25, "Auto Clipboard", StyleNone,
     kNoColour, kNoColour, kDefaultFont},
    {ButtonStrikeFromClipboard, K::Button, 2, 365, 165, 100, 25, "From Clipboard", StyleNone,
     kNoColour, kNoColour, kDefaultFont},
    {ButtonStrikeToClipboard, K::Button, 2, 565, 165, 100, 25, "To Clipboard", StyleNone,
     kNoColour, kNoColour, kDefaultFont},
    {ButtonStrike, K::Button, 2, 25, 165, 100, 25, "Strike Text", DefaultButton, kNoColour,
     kNoColour, kDefaultFont},
    {EditorStrikeOutput, K::TextArea, 2, 25, 198, 640, 155, "", ReadOnly | WordWrap, kNoColour,
     kNoColour, FontEditor},
    {EditorStrikeInput, K::TextArea, 2, 25, 20, 640, 138, "", WordWrap | DropTarget, kNoColour,
     0xffffff, FontEditor},
    // ---- Tab 3, "ROT13" ----
    {ButtonRot13ToClipboard, K::Button, 3, 355, 175, 100, 25, "To Clipboard", StyleNone,
     kNoColour, kNoColour, kDefaultFont},
    {ButtonRot13FromClipboard, K::Button, 3, 250, 175, 100, 25, "From Clipboard", StyleNone,
     kNoColour, kNoColour, kDefaultFont},
    {ButtonRot13Clear, K::Button, 3, 580, 175, 100, 25, "Clear", StyleNone, kNoColour, kNoColour,
     kDefaultFont},
    {ButtonRot13, K::Button, 3, 10, 175, 140, 25, "Encode / Decode", StyleNone, kNoColour,
     kNoColour, kDefaultFont},
    {EditorRot13Output, K::TextArea, 3, 10, 208, 670, 160, "", ReadOnly, kNoColour, kNoColour,
     FontEditor},
    {EditorRot13Input, K::TextArea, 3, 10, 8, 670, 160, "", StyleNone, kNoColour, kNoColour,
     FontEditor},
};
static_assert(std::size(kWidgets) == 60);

// The widgets that follow the page width; every other widget keeps its place and size.
constexpr ResizeRule kResizeRules[] = {
    // id, x from right, x, stretched, w
    {TextDragHint, true, 390, false, 365},
    {ImageDragMd5, true, 45, false, 20},
    {StringCreateFile, false, 125, true, 295},
    {ButtonCreateBrowse, true, 165, false, 80},
    {StringResultMd5, false, 125, true, 170},
    {StringResultSha1, false, 125, true, 170},
    {StringResultSha2_224, false, 125, true, 170},
    {StringResultSha2_256, false, 125, true, 170},
    {StringResultSha2_384, false, 125, true, 170},
    {StringResultSha2_512, false, 125, true, 170},
    {StringResultSha3_224, false, 125, true, 170},
    {StringResultSha3_256, false, 125, true, 170},
    {StringResultSha3_384, false, 125, true, 170},
    {StringResultSha3_512, false, 125, true, 170},
    {ImageDragSha1, true, 45, false, 20},
    {ImageDragSha2_224, true, 45, false, 20},
    {ImageDragSha2_256, true, 45, false, 20},
    {ImageDragSha2_384, true, 45, false, 20},
    {ImageDragSha2_512, true, 45, false, 20},
    {ImageDragSha3_224, true, 45, false, 20},
    {ImageDragSha3_256, true, 45, false, 20},
    {ImageDragSha3_384, true, 45, false, 20},
    {ImageDragSha3_512, true, 45, false, 20},
    {TextVerifyWarning, false, 10, true, 20},
    {StringExpected, false, 45, true, 85},
    {StringCheckFile, false, 125, true, 295},
    {ButtonCheckBrowse, true, 165, false, 80},
    {TextVerifyResult, false, 45, true, 85},
    {FrameVerify, false, 10, true, 20},
    {ButtonStrikeToClipboard, true, 125, false, 100},
    {EditorStrikeOutput, false, 25, true, 50},
    {EditorStrikeInput, false, 25, true, 50},
    {ButtonRot13Clear, true, 110, false, 100},
    {EditorRot13Output, false, 10, true, 20},
    {EditorRot13Input, false, 10, true, 20},
};

constexpr const char* kAlgorithmEntries[] = {
    "Auto",             "CRC32",            "MD5",              "SHA-1",
    "SHA-2 (224 bits)", "SHA-2 (256 bits)", "SHA-2 (384 bits)", "SHA-2 (512 bits)",
    "SHA-3 (224 bits)", "SHA-3 (256 bits)", "SHA-3 (384 bits)", "SHA-3 (512 bits)",
};

constexpr ToolRow kTools[] = {
    {false, ToolNewChecksum, ImageNew, "New Checksum", "New Checksum", false, true},
    {false, ToolClipboard, ImageClipboard, "Clipboard", "Copy selected checksum to Clipboard",
     false, true},
    {true, ToolNewChecksum, ImageNew, "", "", false, true},
    {false, ToolOnTop, ImagePin, "On Top", "Keep window on Top", true, true},
    {true, ToolNewChecksum, ImageNew, "", "", false, true},
    {false, ToolHelp, ImageHelp, "Help", "Help", false, false},
    {false, ToolAbout, ImageAbout, "About", "About", false, true},
    {false, ToolQuit, ImageQuit, "Quit", "Quit application", false, true},
};

constexpr int kInnerWidth = 700;
constexpr int kInnerHeight = 500;
constexpr int kMinInnerWidth = 600;
constexpr int kPanelX = 5;
constexpr int kPanelY = 55;
constexpr int kPanelHeight = 400;
constexpr int kProgressWidth = 200;

QColor Rgb(int rgb) { return QColor((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff); }

// ---- Widget kinds with behaviour of their own -----------------------------------------------

// Shows one image and reports DragStart once the left button, pressed on it, has moved beyond
// the drag distance; a press without such a move starts nothing.
class ImageWidget : public QLabel {
public:
    ImageWidget(WidgetId id, QWidget* parent) : QLabel(parent), id_(id) {}

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            press_ = event->position().toPoint();
            pressed_ = true;
        }
        QLabel::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (pressed_ && (event->buttons() & Qt::LeftButton)) {
            const QPoint moved = event->position().toPoint() - press_;
            const int threshold = QApplication::startDragDistance();
            if (std::abs(moved.x()) > threshold || std::abs(moved.y()) > threshold) {
                pressed_ = false;  // one drag per press
                DispatchWidgetEvent(id_, WidgetEventType::DragStart);
                return;
            }
        }
        QLabel::mouseMoveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        pressed_ = false;
        QLabel::mouseReleaseEvent(event);
    }

private:
    WidgetId id_;
    QPoint press_;
    bool pressed_ = false;
};

// A plain-text area. In an editable one Tab is typed into the text and Shift+Tab moves the focus
// on; a read-only one passes both on. The drop target keeps dropped text, as a copy.
class TextArea : public QPlainTextEdit {
public:
    TextArea(WidgetId id, QWidget* parent) : QPlainTextEdit(parent), id_(id) {}

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool back = key->key() == Qt::Key_Backtab ||
                              (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
            if (back && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                QAbstractScrollArea::focusNextPrevChild(false);
                return true;
            }
        }
        return QPlainTextEdit::event(event);
    }
    void dragEnterEvent(QDragEnterEvent* event) override {
        QPlainTextEdit::dragEnterEvent(event);
        CopyOnly(event);
    }
    void dragMoveEvent(QDragMoveEvent* event) override {
        QPlainTextEdit::dragMoveEvent(event);
        CopyOnly(event);
    }
    void dropEvent(QDropEvent* event) override {
        // Copy, never move: text dragged within the editor stays where it was as well.
        event->setDropAction(Qt::CopyAction);
        QPlainTextEdit::dropEvent(event);
        event->setDropAction(Qt::CopyAction);
        DispatchWidgetDrop(id_, {{}, event->mimeData()->text().toStdU16String()});
    }

private:
    static void CopyOnly(QDropEvent* event) {
        if (event->isAccepted() && (event->possibleActions() & Qt::CopyAction)) {
            event->setDropAction(Qt::CopyAction);
        } else {
            event->ignore();
        }
    }
    WidgetId id_;
};

// The main window: closing it is a command for the program, drops anywhere over it go to the
// window's drop handler, and its size changes are reported.
class MainWindow : public QMainWindow {
public:
    MainWindow() : QMainWindow(nullptr) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();  // the program decides, and it ends
        DispatchClose(WindowMain);
    }
    void resizeEvent(QResizeEvent* event) override {
        QMainWindow::resizeEvent(event);
        if (!isMinimized()) {
            PostSizeEvent();
        }
    }
    void dragEnterEvent(QDragEnterEvent* event) override { AcceptCopy(event); }
    void dragMoveEvent(QDragMoveEvent* event) override { AcceptCopy(event); }
    void dropEvent(QDropEvent* event) override {
        if (!Wanted(event)) {
            event->ignore();
            return;
        }
        event->setDropAction(Qt::CopyAction);
        event->accept();
        const DropData drop = DropDataOf(*event->mimeData());
        DispatchWindowDrop(drop);
    }

private:
    static bool Wanted(const QDropEvent* event) {
        const QMimeData* mime = event->mimeData();
        return (event->possibleActions() & Qt::CopyAction) && (mime->hasUrls() || mime->hasText());
    }
    static void AcceptCopy(QDropEvent* event) {
        if (Wanted(event)) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
        } else {
            event->ignore();
        }
    }
};

// Size changes are handled from the event queue, after whatever is running now (the window's
// construction among them); a burst of them collapses into one, since OnResize reads the current
// sizes anyway.
bool g_size_event_pending = false;

}  // namespace

void PostSizeEvent() {
    if (g_size_event_pending) {
        return;
    }
    g_size_event_pending = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            g_size_event_pending = false;
            if (MainWindowWidget() != nullptr) {
                DispatchSize(WindowMain);
            }
        },
        Qt::QueuedConnection);
}

namespace {

// The client area under the menu bar: the toolbar along its top and the status bar along its
// bottom follow its width; PanelMain is placed by OnResize.
class ClientArea : public QWidget {
public:
    explicit ClientArea(QWidget* parent) : QWidget(parent) {}
    QToolBar* toolbar = nullptr;
    QStatusBar* status = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (toolbar != nullptr) {
            toolbar->setGeometry(0, 0, width(), toolbar->sizeHint().height());
        }
        if (status != nullptr) {
            const int h = status->sizeHint().height();
            status->setGeometry(0, height() - h, width(), h);
        }
    }
};

// ---- The window's state ---------------------------------------------------------------------

MainWindow* g_window = nullptr;
ClientArea* g_client = nullptr;
QTabWidget* g_panel = nullptr;
QLabel* g_status_text = nullptr;
QProgressBar* g_progress = nullptr;
std::array<QAction*, COMMAND_COUNT> g_commands{};

QWidget* CreateWidget(const WidgetRow& row, QWidget* page) {
    QWidget* widget = nullptr;
    const QString text = QString::fromUtf8(row.text);
    Qt::Alignment align = Qt::AlignLeft;
    if (row.style & AlignRight) {
        align = Qt::AlignRight;
    } else if (row.style & AlignCentre) {
        align = Qt::AlignHCenter;
    }
    switch (row.kind) {
    case K::Panel:
        break;
    case K::Label: {
        auto* label = new QLabel(page);
        label->setTextFormat(Qt::PlainText);  // no markup; "&" has no buddy, so it shows as is
        label->setText(text);
        label->setAlignment(align | Qt::AlignVCenter);
        widget = label;
        break;
    }
    case K::TextField: {
        auto* field = new QLineEdit(page);
        field->setReadOnly(row.style & ReadOnly);
        if (!(row.style & ReadOnly)) {
            const WidgetId id = row.id;
            QObject::connect(field, &QLineEdit::textChanged,
                             [id] { DispatchWidgetEvent(id, WidgetEventType::TextChanged); });
        }
        widget = field;
        break;
    }
    case K::TextArea: {
        auto* area = new TextArea(row.id, page);
        area->setReadOnly(row.style & ReadOnly);
        area->setTabChangesFocus(row.style & ReadOnly);
        area->setLineWrapMode((row.style & WordWrap) ? QPlainTextEdit::WidgetWidth
                                                      : QPlainTextEdit::NoWrap);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        area->setHorizontalScrollBarPolicy((row.style & WordWrap) ? Qt::ScrollBarAsNeeded
                                                                   : Qt::ScrollBarAlwaysOn);
        widget = area;
        break;
    }
    case K::Button: {
        auto* button = new QPushButton(text, page);
        button->setAutoDefault(false);
        button->setDefault(row.style & DefaultButton);
        const WidgetId id = row.id;
        QObject::connect(button, &QPushButton::clicked, [id] { DispatchWidgetEvent(id); });
        widget = button;
        break;
    }
    case K::CheckBox: {
        auto* box = new QCheckBox(text, page);
        const WidgetId id = row.id;
        QObject::connect(box, &QCheckBox::clicked, [id] { DispatchWidgetEvent(id); });
        widget = box;
        break;
    }
    case K::Image: {
        auto* image = new ImageWidget(row.id, page);
        const QImage& arrow = GetImage(ImageArrow);
        if (!arrow.isNull()) {
            image->setPixmap(QPixmap::fromImage(arrow));
        }
        widget = image;
        break;
    }
    case K::GroupBox: {
        // A frame drawn around widgets made before it: it stays beneath them and lets clicks
        // through, or it would cover the very fields it frames.
        auto* group = new QGroupBox(text, page);
        group->setAttribute(Qt::WA_TransparentForMouseEvents);
        group->lower();
        widget = group;
        break;
    }
    case K::DropDown: {
        auto* combo = new QComboBox(page);
        for (const char* entry : kAlgorithmEntries) {
            combo->addItem(QString::fromUtf8(entry));
        }
        const WidgetId id = row.id;
        QObject::connect(combo, &QComboBox::activated, [id] { DispatchWidgetEvent(id); });
        widget = combo;
        break;
    }
    }
    if (widget == nullptr) {
        return nullptr;
    }
    widget->setGeometry(row.x, row.y, row.w, row.h);
    if (row.kind == K::Image) {
        const QImage& arrow = GetImage(ImageArrow);
        if (!arrow.isNull()) {
            widget->resize(arrow.size());  // the widget takes its image's size
        }
    }
    if (row.font != kDefaultFont) {
        widget->setFont(GetFont(static_cast<FontId>(row.font)));
    }
    if (row.text_colour != kNoColour) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::WindowText, Rgb(row.text_colour));
        widget->setPalette(palette);
    }
    if (row.background != kNoColour) {
        QPalette palette = widget->palette();
        palette.setColor(widget->backgroundRole(), Rgb(row.background));
        palette.setColor(QPalette::Base, Rgb(row.background));
        widget->setPalette(palette);
        widget->setAutoFillBackground(true);
    }
    if (row.style & DisabledAtStart) {
        widget->setEnabled(false);
    }
    return widget;
}

// Only the window itself and the one drop-target editor take drops; every other child passes
// them up to the window (line edits would otherwise swallow dropped text).
void RouteDropsToWindow() {
    g_window->setAcceptDrops(true);
    QWidget* keep = WidgetById(EditorStrikeInput);
    for (QWidget* child : g_window->findChildren<QWidget*>()) {
        const bool in_editor = keep != nullptr && (child == keep || keep->isAncestorOf(child));
        if (!in_editor) {
            child->setAcceptDrops(false);
        }
    }
    if (keep != nullptr) {
        keep->setAcceptDrops(true);
    }
}

QAction* MakeCommandAction(CommandId item, const QString& text, QObject* parent) {
    auto* action = new QAction(text, parent);
    QObject::connect(action, &QAction::triggered, [item] { DispatchCommand(item); });
    g_commands[item] = action;
    return action;
}

void CentreOnScreen(QWidget* window) {
    const QScreen* screen = window->screen() != nullptr ? window->screen()
                                                        : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->availableGeometry();
    const QSize frame = window->frameGeometry().size();
    const int x = area.x() + std::max(0, (area.width() - frame.width()) / 2);
    const int y = area.y() + std::max(0, (area.height() - frame.height()) / 2);
    window->move(x, y);
}

}  // namespace

// ---- Tables ---------------------------------------------------------------------------------

std::span<const WidgetRow> MainWidgetTable() { return kWidgets; }
std::span<const ResizeRule> ResizeRules() { return kResizeRules; }
std::span<const char* const> AlgorithmEntries() { return kAlgorithmEntries; }
std::span<const ToolRow> ToolbarTable() { return kTools; }

// ---- Building -------------------------------------------------------------------------------

void OpenMainWindow(int x, int y, int width, int height) {
    g_window = new MainWindow();
    g_window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                             Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                             Qt::WindowCloseButtonHint);
    g_window->setWindowTitle(QStringLiteral("Orvane Checksum"));
    g_window->setGeometry(x, y, width, height);
    RegisterMainWindow(g_window);

    // Ctrl+Q works only while this window is the active one.
    auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), g_window);
    quit->setContext(Qt::WindowShortcut);
    QObject::connect(quit, &QShortcut::activated, [] { DispatchCommand(MenuQuit); });

    g_client = new ClientArea(g_window);
    g_window->setCentralWidget(g_client);

    g_client->status = new QStatusBar(g_client);
    g_status_text = new QLabel(g_client->status);
    g_status_text->setTextFormat(Qt::PlainText);
    g_client->status->addWidget(g_status_text, 1);
    RegisterStatusField0(g_status_text);
    g_progress = new QProgressBar(g_client->status);
    g_progress->setRange(0, 100);
    g_progress->setValue(0);
    g_progress->setTextVisible(false);
    g_progress->setFixedWidth(kProgressWidth);
    g_client->status->addPermanentWidget(g_progress);

    QMenuBar* menus = g_window->menuBar();
    QMenu* file = menus->addMenu(QStringLiteral("File"));
    file->addAction(MakeCommandAction(MenuQuit, QStringLiteral("Quit\tControl + Q"), g_window));
    QMenu* help = menus->addMenu(QStringLiteral("Help"));
    help->addAction(MakeCommandAction(MenuAbout, QStringLiteral("About..."), g_window));

    g_panel = new QTabWidget(g_client);
    g_panel->setGeometry(kPanelX, kPanelY, width - 2 * kPanelX, kPanelHeight);
    RegisterWidget(PanelMain, g_panel);
    std::array<QWidget*, kTabCount> pages{};
    for (int tab = 0; tab < kTabCount; ++tab) {
        pages[tab] = new QWidget();
        g_panel->addTab(pages[tab], QString::fromUtf8(kTabLabels[tab]));
    }
    for (const WidgetRow& row : kWidgets) {
        RegisterWidget(row.id, CreateWidget(row, pages[row.tab]));
    }
    g_panel->setCurrentIndex(0);
    QObject::connect(g_panel, &QTabWidget::currentChanged,
                     [] { DispatchWidgetEvent(PanelMain, WidgetEventType::TabChanged); });

    CentreOnScreen(g_window);
    g_window->show();
    g_window->activateWindow();
}

void SetupMainWindow() {
    OpenMainWindow(0, 0, kInnerWidth, kInnerHeight);
    for (ImageId image : {ImageQuit, ImageNew, ImageClipboard, ImagePin, ImageHelp, ImageAbout}) {
        DecodeImage(image);
    }

    auto* toolbar = new QToolBar(g_client);
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->setIconSize(QSize(24, 24));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (const ToolRow& tool : kTools) {
        if (tool.is_separator) {
            toolbar->addSeparator();
            continue;
        }
        QAction* action = MakeCommandAction(tool.item, QString::fromUtf8(tool.label), toolbar);
        const QImage& image = GetImage(tool.image);
        if (!image.isNull()) {
            action->setIcon(QIcon(QPixmap::fromImage(image)));
        }
        action->setToolTip(QString::fromUtf8(tool.tooltip));
        action->setCheckable(tool.toggle);
        toolbar->addAction(action);
    }
    g_client->toolbar = toolbar;
    toolbar->setGeometry(0, 0, g_client->width(), toolbar->sizeHint().height());
    toolbar->show();

    g_window->setMinimumSize(kMinInnerWidth, kInnerHeight);
    g_window->setMaximumSize(QWIDGETSIZE_MAX, kInnerHeight);
    RouteDropsToWindow();
    g_window->setWindowTitle(AppTitle() + QStringLiteral(" v") + AppVersion());
    static_cast<QComboBox*>(WidgetById(ComboAlgorithm))->setCurrentIndex(0);
    g_commands[ToolHelp]->setEnabled(false);
}

// ---- Following the width --------------------------------------------------------------------

int PanelPageWidth() {
    if (g_panel == nullptr || g_panel->currentWidget() == nullptr) {
        return 0;
    }
    return g_panel->currentWidget()->width();
}

void OnResize() {
    if (g_window == nullptr) {
        return;
    }
    const int client_width = g_window->width();
    g_panel->setGeometry(kPanelX, kPanelY, client_width - 2 * kPanelX, kPanelHeight);
    if (!g_panel->isVisible()) {
        // A hidden panel lays out its page only when shown; do it now so W is current.
        QResizeEvent resize(g_panel->size(), g_panel->size());
        QCoreApplication::sendEvent(g_panel, &resize);
    }
    const int page = PanelPageWidth();
    for (const ResizeRule& rule : kResizeRules) {
        QWidget* widget = WidgetById(rule.id);
        if (widget == nullptr) {
            continue;
        }
        const int x = rule.x_from_right ? page - rule.x_value : rule.x_value;
        const int w = rule.stretched ? page - rule.w_value : rule.w_value;
        widget->setGeometry(x, widget->y(), w, widget->height());
    }
}

void OnToggleOnTop() {
    if (g_window == nullptr || g_commands[ToolOnTop] == nullptr) {
        return;
    }
    const bool on_top = g_commands[ToolOnTop]->isChecked();
    Qt::WindowFlags flags = g_window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on_top);
    if (QWindow* handle = g_window->windowHandle()) {
        // Tell the window system directly, so the window is not hidden and shown again.
        g_window->overrideWindowFlags(flags);
        handle->setFlags(flags);
    } else {
        g_window->setWindowFlags(flags);
    }
}

void DestroyMainWindow() {
    if (g_window == nullptr) {
        return;
    }
    // Deleted later: the command that ends the program may come from one of its own widgets.
    g_window->hide();
    g_window->deleteLater();
    g_window = nullptr;
    g_client = nullptr;
    g_panel = nullptr;
    g_status_text = nullptr;
    g_progress = nullptr;
    RegisterMainWindow(nullptr);
    RegisterStatusField0(nullptr);
    for (int id = PanelMain; id <= EditorRot13Input; ++id) {
        RegisterWidget(WidgetId(id), nullptr);
    }
    g_commands = {};
}

// ---- Access ---------------------------------------------------------------------------------

QAction* CommandAction(CommandId item) {
    if (item < 0 || item >= COMMAND_COUNT) {
        return nullptr;
    }
    return g_commands[item];
}

QToolBar* MainToolbar() { return g_client != nullptr ? g_client->toolbar : nullptr; }
QStatusBar* MainStatusBar() { return g_client != nullptr ? g_client->status : nullptr; }
QProgressBar* StatusProgress() { return g_progress; }
