/*
 * Defines how the main window's own widget classes handle input, and builds one Qt widget from a
 * widget table row. ImageWidget turns a left-button press followed by a move past the platform
 * drag distance into one DragStart event. TextArea and MainWindow accept dropped data only as a
 * copy and pass the dropped text or local file paths to the dispatch functions. MainWindow also
 * turns close requests and resizes that happen while it is not minimized into dispatched events.
 * ClientArea keeps its toolbar at the top and its status bar at the bottom. CreateWidget picks a
 * Qt class for each WidgetKind, connects clicks and choices to DispatchWidgetEvent, then applies
 * the row's place, font, colours and starting state.
 */
#include "shell/widget_kinds.h"

#include <cstdlib>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>

#include "shell/app.h"
#include "shell/dispatch.h"
#include "shell/images.h"

namespace {

// Splits 0xRRGGBB into its three channels: 0x0080ff gives red 0, green 128, blue 255.
QColor Rgb(int rgb) {
    return QColor((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
}

// Only copies are taken: a drop that cannot be a copy is refused.
void CopyOnly(QDropEvent* event) {
    // This runs after the base handler, so isAccepted shows whether QPlainTextEdit would take the
    // drop. A drop that only allows a move is refused rather than accepted as a move.
    if (event->isAccepted() && (event->possibleActions() & Qt::CopyAction)) {
        event->setDropAction(Qt::CopyAction);
    } else {
        event->ignore();
    }
}

// What the main window takes: a copy of files or text.
bool Wanted(const QDropEvent* event) {
    const QMimeData* mime = event->mimeData();
    // A drop qualifies only when copying is allowed and it carries URLs or text.
    return (event->possibleActions() & Qt::CopyAction) && (mime->hasUrls() || mime->hasText());
}

void AcceptCopy(QDropEvent* event) {
    if (Wanted(event)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

} // namespace

// ---- ImageWidget ----------------------------------------------------------------------------

void ImageWidget::mousePressEvent(QMouseEvent* event) {
    // Records where the left button went down; other buttons leave pressed_ unchanged.
    if (event->button() == Qt::LeftButton) {
        press_ = event->position().toPoint();
        pressed_ = true;
    }
    QLabel::mousePressEvent(event);
}

void ImageWidget::mouseMoveEvent(QMouseEvent* event) {
    // The move is measured from the press point and must exceed startDragDistance on either axis.
    // With a distance of 10, a move of 11 pixels in x starts the drag, and the base class never
    // sees that move.
    if (pressed_ && (event->buttons() & Qt::LeftButton)) {
        const QPoint moved = event->position().toPoint() - press_;
        const int threshold = QApplication::startDragDistance();
        if (std::abs(moved.x()) > threshold || std::abs(moved.y()) > threshold) {
            pressed_ = false; // one drag per press
            DispatchWidgetEvent(id_, WidgetEventType::DragStart);
            return;
        }
    }
    QLabel::mouseMoveEvent(event);
}

void ImageWidget::mouseReleaseEvent(QMouseEvent* event) {
    // Clearing the flag means a later move without a new press starts no drag.
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
}

// ---- TextArea -------------------------------------------------------------------------------

bool TextArea::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // A backward tab arrives either as Key_Backtab or as Key_Tab with Shift held.
        const bool back = key->key() == Qt::Key_Backtab ||
                          (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
        // This is handled in event(), before QPlainTextEdit handles the key, so a backward tab
        // moves focus even in an editable area where a forward Tab inserts text. With Ctrl or Alt
        // held, the key goes to the base class.
        if (back && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // Calls QAbstractScrollArea's version directly, which skips QPlainTextEdit's own
            // override.
            QAbstractScrollArea::focusNextPrevChild(false);
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}

void TextArea::dragEnterEvent(QDragEnterEvent* event) {
    // The base handler decides first, and CopyOnly then forces a copy or refuses the drop.
    QPlainTextEdit::dragEnterEvent(event);
    CopyOnly(event);
}

void TextArea::dragMoveEvent(QDragMoveEvent* event) {
    QPlainTextEdit::dragMoveEvent(event);
    CopyOnly(event);
}

void TextArea::dropEvent(QDropEvent* event) {
    // Copy, never move: text dragged within the editor stays where it was as well.
    event->setDropAction(Qt::CopyAction);
    QPlainTextEdit::dropEvent(event);
    // Set again after the base handler, which may have changed the action.
    event->setDropAction(Qt::CopyAction);
    // Dispatches an empty file list and the dropped text.
    DispatchWidgetDrop(id_, {{}, event->mimeData()->text().toStdU16String()});
}

// ---- MainWindow -----------------------------------------------------------------------------

void MainWindow::closeEvent(QCloseEvent* event) {
    event->ignore(); // the program decides, and it ends
    DispatchClose(WindowMain);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // A minimized window posts no SizeEvent, so the layout keeps its last width.
    if (!isMinimized()) {
        PostSizeEvent();
    }
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // There is no base call here: whether the drop is accepted depends only on Wanted.
    AcceptCopy(event);
}
void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
    AcceptCopy(event);
}

void MainWindow::dropEvent(QDropEvent* event) {
    if (!Wanted(event)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    DropData drop;
    const QMimeData* mime = event->mimeData();
    // Only local files are kept, so a drop of web links alone gives an empty file list plus any
    // text it carries.
    if (mime->hasUrls()) {
        for (const QUrl& url : mime->urls()) {
            if (url.isLocalFile()) {
                drop.files.push_back(url.toLocalFile().toStdU16String());
            }
        }
    }
    if (mime->hasText()) {
        drop.text = mime->text().toStdU16String();
    }
    DispatchWindowDrop(drop);
}

// ---- ClientArea -----------------------------------------------------------------------------

void ClientArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Both bars are placed by hand at the heights of their size hints. Either may still be null
    // while OpenMainWindow and SetupMainWindow are building them.
    if (toolbar != nullptr) {
        toolbar->setGeometry(0, 0, width(), toolbar->sizeHint().height());
    }
    if (status != nullptr) {
        const int h = status->sizeHint().height();
        status->setGeometry(0, height() - h, width(), h);
    }
}

// ---- One widget from its row ----------------------------------------------------------------

QWidget* CreateWidget(const WidgetRow& row, QWidget* page) {
    QWidget* widget = nullptr;
    const QString text = QString::fromUtf8(row.text);
    Qt::Alignment align = Qt::AlignLeft;
    // AlignRight wins when both alignment flags are set, and neither flag gives left alignment.
    if (row.style & AlignRight) {
        align = Qt::AlignRight;
    } else if (row.style & AlignCentre) {
        align = Qt::AlignHCenter;
    }
    switch (row.kind) {
    case WidgetKind::Panel:
        break;
    case WidgetKind::Label: {
        auto* label = new QLabel(page);
        label->setTextFormat(Qt::PlainText); // no markup; "&" has no buddy, so it shows as is
        label->setText(text);
        label->setAlignment(align | Qt::AlignVCenter);
        widget = label;
        break;
    }
    case WidgetKind::TextField: {
        auto* field = new QLineEdit(page);
        field->setReadOnly(row.style & ReadOnly);
        widget = field;
        break;
    }
    case WidgetKind::TextArea: {
        auto* area = new TextArea(row.id, page);
        area->setReadOnly(row.style & ReadOnly);
        // A read-only area passes Tab to focus, while an editable area takes Tab as text.
        area->setTabChangesFocus(row.style & ReadOnly);
        area->setLineWrapMode((row.style & WordWrap) ? QPlainTextEdit::WidgetWidth
                                                     : QPlainTextEdit::NoWrap);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        area->setHorizontalScrollBarPolicy((row.style & WordWrap) ? Qt::ScrollBarAsNeeded
                                                                  : Qt::ScrollBarAlwaysOn);
        widget = area;
        break;
    }
    case WidgetKind::Button: {
        auto* button = new QPushButton(text, page);
        // With autoDefault off, only rows marked DefaultButton are made default.
        button->setAutoDefault(false);
        button->setDefault(row.style & DefaultButton);
        const WidgetId id = row.id;
        // Each click dispatches the row's id alone.
        QObject::connect(button, &QPushButton::clicked, [id] { DispatchWidgetEvent(id); });
        widget = button;
        break;
    }
    case WidgetKind::CheckBox: {
        auto* box = new QCheckBox(text, page);
        const WidgetId id = row.id;
        // Connected to clicked rather than toggled, so calling setChecked from code dispatches
        // nothing.
        QObject::connect(box, &QCheckBox::clicked, [id] { DispatchWidgetEvent(id); });
        widget = box;
        break;
    }
    case WidgetKind::Image: {
        auto* image = new ImageWidget(row.id, page);
        // Every Image row shows the same arrow, and the label stays empty when that image is null.
        const QImage& arrow = GetImage(ImageArrow);
        if (!arrow.isNull()) {
            image->setPixmap(QPixmap::fromImage(arrow));
        }
        widget = image;
        break;
    }
    case WidgetKind::GroupBox: {
        // A frame drawn around widgets made before it: it stays beneath them and lets clicks
        // through, or it would cover the very fields it frames.
        auto* group = new QGroupBox(text, page);
        group->setAttribute(Qt::WA_TransparentForMouseEvents);
        group->lower();
        widget = group;
        break;
    }
    case WidgetKind::DropDown: {
        auto* combo = new QComboBox(page);
        // Every DropDown is filled with kAlgorithmEntries in table order.
        for (const char* entry : kAlgorithmEntries) {
            combo->addItem(QString::fromUtf8(entry));
        }
        const WidgetId id = row.id;
        // activated fires only when the user picks an entry, not when setCurrentIndex is called.
        QObject::connect(combo, &QComboBox::activated, [id] { DispatchWidgetEvent(id); });
        widget = combo;
        break;
    }
    }
    if (widget == nullptr) {
        return nullptr;
    }
    // The row's place is in the page's coordinates; for Image rows, the arrow's size then replaces
    // the row's w and h.
    widget->setGeometry(row.x, row.y, row.w, row.h);
    if (row.kind == WidgetKind::Image) {
        const QImage& arrow = GetImage(ImageArrow);
        if (!arrow.isNull()) {
            widget->resize(arrow.size()); // the widget takes its image's size
        }
    }
    if (row.font != kDefaultFont) {
        widget->setFont(GetFont(static_cast<FontId>(row.font)));
    }
    if (row.text_colour != kNoColour) {
        QPalette palette = widget->palette();
        // WindowText is the colour a label draws its text in.
        palette.setColor(QPalette::WindowText, Rgb(row.text_colour));
        widget->setPalette(palette);
    }
    if (row.background != kNoColour) {
        QPalette palette = widget->palette();
        // Both the background role and Base are set, so the colour shows on labels and edit fields
        // alike, and autoFill makes a label paint it.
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
