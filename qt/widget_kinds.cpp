#include "qt/widget_kinds.h"

#include <cstdlib>
#include <limits>

#include <QAccessible>
#include <QAccessibleWidget>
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
#include <QTextBlock>
#include <QTextCursor>
#include <QToolBar>

#include "app/dispatch.h"
#include "qt/fonts.h"
#include "qt/images.h"
#include "ui/qt/file_names.h"
#include "ui/qt/line_field.h"
#include "ui/qt/text.h"
#include "ui/qt/text_area.h"
#include "ui/qt/widget_registry.h"
#include "ui/widget_ops.h"

namespace {

// Presses the push button that has the focus when Enter or keypad Enter comes without a
// modifier (keypad Enter carries the keypad one).
class EnterPresses : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto* button = qobject_cast<QPushButton*>(watched);
        if (button == nullptr || !button->isEnabled())
            return false;
        button->click();
        return true;
    }
};

QObject* EnterPressesButtons() {
    static EnterPresses filter;
    return &filter;
}

// A fixed background gets a fixed text colour: the user's colour scheme would otherwise bring
// its own text colour, white under a dark scheme, onto the light fixed ground. Black reads on
// every background the table fixes; labels draw their text in WindowText, editors in Text.
void FixLegibleText(QPalette& palette) {
    palette.setColor(QPalette::WindowText, ToQColor(ColourOfRgb(TEXT_ON_FIXED_BACKGROUND)));
    palette.setColor(QPalette::Text, ToQColor(ColourOfRgb(TEXT_ON_FIXED_BACKGROUND)));
}

// Only copies are taken: a drop that cannot be a copy is refused.
void CopyOnly(QDropEvent* event) {
    if (event->isAccepted() && (event->possibleActions() & Qt::CopyAction)) {
        event->setDropAction(Qt::CopyAction);
    } else {
        event->ignore();
    }
}

// What the main window takes: a copy of files or text.
bool Wanted(const QDropEvent* event) {
    const QMimeData* mime = event->mimeData();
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

// A NamedLabel as a screen reader sees it. The label keeps no accessible name of its own, so
// QLabel::setText reports every new text as a change of this name.
class NamedLabelAccessible : public QAccessibleWidget {
  public:
    explicit NamedLabelAccessible(NamedLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name) {
            return QAccessibleWidget::text(t);
        }
        const auto* label = static_cast<const NamedLabel*>(widget());
        return label->text().isEmpty() ? label->name()
                                       : label->name() + QStringLiteral(": ") + label->text();
    }
};

QAccessibleInterface* NamedLabelFactory(const QString&, QObject* object) {
    if (auto* label = dynamic_cast<NamedLabel*>(object)) {
        return new NamedLabelAccessible(label);
    }
    return nullptr;
}

} // namespace

// ---- ImageWidget ----------------------------------------------------------------------------

void ImageWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        press_ = event->position().toPoint();
        pressed_ = true;
    }
    QLabel::mousePressEvent(event);
}

void ImageWidget::mouseMoveEvent(QMouseEvent* event) {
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
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
}

// ---- TextArea -------------------------------------------------------------------------------

bool TextArea::event(QEvent* event) {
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

// Long lines are held in pieces (ui/qt/text_area.h): pasted and dropped text goes in that way, a
// typed line break never continues a piece, and a copy leaves the piece breaks out.
void TextArea::keyPressEvent(QKeyEvent* event) {
    if (!isReadOnly() && event->matches(QKeySequence::InsertParagraphSeparator) &&
        ContinuesLine(textCursor().block())) {
        QTextCursor cursor = textCursor();
        InsertAreaLineBreak(cursor);
        setTextCursor(cursor);
        ensureCursorVisible();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TextArea::insertFromMimeData(const QMimeData* source) {
    const QString text = source != nullptr && source->hasText() ? source->text() : QString();
    if (HasLongLine(text)) {
        QTextCursor cursor = textCursor();
        InsertAreaText(cursor, text);
        setTextCursor(cursor);
        ensureCursorVisible();
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}

QMimeData* TextArea::createMimeDataFromSelection() const {
    QMimeData* data = AreaSelectionMimeData(textCursor());
    return data != nullptr ? data : QPlainTextEdit::createMimeDataFromSelection();
}

void TextArea::dragEnterEvent(QDragEnterEvent* event) {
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
    event->setDropAction(Qt::CopyAction);
    DispatchWidgetDrop(id_, {{}, event->mimeData()->text().toStdU16String()});
}

// ---- MainWindow -----------------------------------------------------------------------------

void MainWindow::closeEvent(QCloseEvent* event) {
    event->ignore(); // the program decides, and it ends
    DispatchClose(WindowMain);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (!isMinimized()) {
        PostSizeEvent();
    }
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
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
    DropData drop = DropDataOf(*event->mimeData());
    // Whether it came down on the checksum field: a sums file is checked as one there.
    if (QWidget* field = WidgetById(StringExpected); field != nullptr && field->isVisible()) {
        const QPoint at = field->mapFrom(this, event->position().toPoint());
        drop.onChecksumField = field->rect().contains(at);
    }
    DispatchWindowDrop(drop);
}

// ---- ClientArea -----------------------------------------------------------------------------

void ClientArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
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
    if (row.style & AlignRight) {
        align = Qt::AlignRight;
    } else if (row.style & AlignCentre) {
        align = Qt::AlignHCenter;
    }
    switch (row.kind) {
    case WidgetKind::Panel:
        break;
    case WidgetKind::Label: {
        QLabel* label = nullptr;
        if (row.name.text != nullptr) {
            static const bool factory = (QAccessible::installFactory(NamedLabelFactory), true);
            (void)factory;
            label = new NamedLabel(QString::fromUtf8(row.name.text), page);
        } else {
            label = new QLabel(page);
        }
        label->setTextFormat(Qt::PlainText); // no markup; "&" has no buddy, so it shows as is
        label->setText(text);
        label->setAlignment(align | Qt::AlignVCenter);
        widget = label;
        break;
    }
    case WidgetKind::TextField: {
        auto* field = new LineField(page);
        field->setReadOnly(row.style & ReadOnly);
        // No maximum length: QLineEdit would silently cut a longer text, and a cut text checks or
        // opens something other than what was given. What the user puts in is weighed instead,
        // and refused whole when too long.
        field->setMaxLength(std::numeric_limits<int>::max());
        if (!(row.style & ReadOnly)) {
            // Every change but the program's own writes is an edit, whatever its route: a screen
            // reader or automation tool sets the text through the accessibility interface,
            // which raises textChanged alone, and the program must not go on holding the old
            // text beside the new one.
            const WidgetId id = row.id;
            QObject::connect(field, &QLineEdit::textChanged, [id, field] {
                if (!field->settingByProgram())
                    DispatchWidgetEvent(id, WidgetEventType::TextEdited);
            });
            field->setRefusedHandler(
                [id] { DispatchWidgetEvent(id, WidgetEventType::TextRefused); });
        }
        widget = field;
        break;
    }
    case WidgetKind::TextArea: {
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
    case WidgetKind::Button: {
        auto* button = new QPushButton(text, page);
        button->setAutoDefault(false);
        button->setDefault(row.style & DefaultButton);
        // Enter on a focused button presses it, as Space does; outside a dialog the toolkit
        // leaves Enter to default buttons only.
        button->installEventFilter(EnterPressesButtons());
        const WidgetId id = row.id;
        QObject::connect(button, &QPushButton::clicked, [id] { DispatchWidgetEvent(id); });
        widget = button;
        break;
    }
    case WidgetKind::CheckBox: {
        auto* box = new QCheckBox(text, page);
        const WidgetId id = row.id;
        QObject::connect(box, &QCheckBox::clicked, [id] { DispatchWidgetEvent(id); });
        widget = box;
        break;
    }
    case WidgetKind::Image: {
        auto* image = new ImageWidget(row.id, page);
        image->setAlignment(Qt::AlignCenter); // the picture keeps its size in a larger box
        const QPixmap arrow = ImagePixmap(ImageArrow, image->devicePixelRatioF());
        if (!arrow.isNull()) {
            image->setPixmap(arrow);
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
        for (const char* entry : ALGORITHM_ENTRIES) {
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
    // Placed at the table's numbers; the window's layout grows them with the font.
    widget->setGeometry(row.x, row.y, row.w, row.h);
    if (row.font != DEFAULT_FONT) {
        widget->setFont(GetFont(static_cast<FontId>(row.font)));
    }
    if (row.text_colour != NO_COLOUR) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::WindowText, ToQColor(ColourOfRgb(row.text_colour)));
        widget->setPalette(palette);
    }
    if (row.background != NO_COLOUR) {
        QPalette palette = widget->palette();
        palette.setColor(widget->backgroundRole(), ToQColor(ColourOfRgb(row.background)));
        palette.setColor(QPalette::Base, ToQColor(ColourOfRgb(row.background)));
        if (row.text_colour == NO_COLOUR) {
            FixLegibleText(palette);
        }
        widget->setPalette(palette);
        widget->setAutoFillBackground(true);
    }
    if (row.style & DisabledAtStart) {
        widget->setEnabled(false);
    }
    return widget;
}

void NameWidget(const WidgetRow& row) {
    QWidget* widget = WidgetById(row.id);
    if (widget == nullptr || row.kind == WidgetKind::Label ||
        (row.name.text == nullptr && row.name.label == NO_WIDGET)) {
        return;
    }
    QString caption;
    if (row.name.label != NO_WIDGET) {
        caption = ToQString(GetWidgetText(row.name.label));
        if (auto* label = qobject_cast<QLabel*>(WidgetById(row.name.label))) {
            label->setBuddy(widget); // the label is also reported as the widget's label
        }
    }
    widget->setAccessibleName(
        row.name.text != nullptr
            ? QString::fromUtf8(row.name.text).replace(QStringLiteral("%1"), caption)
            : caption);
}
