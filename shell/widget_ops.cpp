// The widget operations over Qt: widgets are found by id in the window's widget table.
#include "shell/widget_ops.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QComboBox>
#include <QDrag>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>

#include "shell/main_window.h"

// Tries each supported widget class in turn. An id with no widget, or a widget of another class,
// gives empty text, because qobject_cast of a null pointer yields null.
QString GetWidgetText(WidgetId widget) {
    QWidget* w = WidgetById(widget);
    if (auto* field = qobject_cast<QLineEdit*>(w)) {
        return field->text();
    }
    if (auto* area = qobject_cast<QPlainTextEdit*>(w)) {
        // toPlainText would turn no-break spaces into spaces and line separators into line
        // feeds; the raw text keeps every character and only the block breaks need mapping.
        QString text = area->document()->toRawText();
        // For example, an area holding the two lines "a" and "b" reads back as "a\nb".
        text.replace(QChar::ParagraphSeparator, u'\n');
        return text;
    }
    if (auto* label = qobject_cast<QLabel*>(w)) {
        return label->text();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        return button->text();
    }
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        return combo->currentText();
    }
    if (auto* group = qobject_cast<QGroupBox*>(w)) {
        return group->title();
    }
    return {};
}

// Combo boxes, widgets of other classes and ids with no widget are left unchanged.
void SetWidgetText(WidgetId widget, const QString& text) {
    QWidget* w = WidgetById(widget);
    if (auto* field = qobject_cast<QLineEdit*>(w)) {
        field->setText(text);
        field->setCursorPosition(0);  // show the start of a long text, not its end
    } else if (auto* area = qobject_cast<QPlainTextEdit*>(w)) {
        area->setPlainText(text);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        group->setTitle(text);
    }
}

void EnableWidget(WidgetId widget, bool enabled) {
    // An id with no widget is ignored.
    if (QWidget* w = WidgetById(widget)) {
        w->setEnabled(enabled);
    }
}

bool IsWidgetEnabled(WidgetId widget) {
    QWidget* w = WidgetById(widget);
    // A missing widget reads as disabled. isEnabled is also false while any parent is disabled.
    return w != nullptr && w->isEnabled();
}

bool GetCheckState(WidgetId widget) {
    // A missing widget, or one that is not a button, reads as unchecked.
    auto* button = qobject_cast<QAbstractButton*>(WidgetById(widget));
    return button != nullptr && button->isChecked();
}

void SetWidgetBackground(WidgetId widget, const QColor& colour) {
    QWidget* w = WidgetById(widget);
    if (w == nullptr) {
        return;
    }
    // The colour is set on the widget's own background role, so the same role is read back by
    // GetWidgetBackground.
    QPalette palette = w->palette();
    palette.setColor(w->backgroundRole(), colour);
    w->setPalette(palette);
    // Without auto-fill, a label does not paint its background, so the palette colour would not
    // show.
    w->setAutoFillBackground(true);
}

QColor GetWidgetBackground(WidgetId widget) {
    QWidget* w = WidgetById(widget);
    // A missing widget gives an invalid QColor.
    return w != nullptr ? w->palette().color(w->backgroundRole()) : QColor();
}

QString GetStatusText() {
    // Status field 0 is read only when it is a QLabel; otherwise the text is empty.
    auto* label = qobject_cast<QLabel*>(StatusField0());
    return label != nullptr ? label->text() : QString();
}

void SetStatusText(const QString& text) {
    if (auto* label = qobject_cast<QLabel*>(StatusField0())) {
        label->setText(text);
    }
}

void ShowMessageBox(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, MainWindowWidget());
    // Plain text keeps markup-like characters in the message from being rendered as rich text.
    box.setTextFormat(Qt::PlainText);
    // Window-modal blocks only the main window, and exec returns once the box is closed.
    box.setWindowModality(Qt::WindowModal);
    box.exec();
}

QString GetClipboardText() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) {
        return {};
    }
    // The clipboard may offer no mime data at all, which reads as empty text.
    const QMimeData* mime = clipboard->mimeData(QClipboard::Clipboard);
    return mime != nullptr && mime->hasText() ? mime->text() : QString();
}

void SetClipboardText(const QString& text) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->setText(text, QClipboard::Clipboard);
    }
}

QString AskOpenFileName() {
    // The dialog does not change the process's current directory; the path has no length limit.
    return QFileDialog::getOpenFileName(MainWindowWidget(), QString(), QString(),
                                        QStringLiteral("All files (*)"));
}

void StartTextDrag(WidgetId source, const QString& text) {
    QWidget* widget = WidgetById(source);
    if (text.isEmpty() || widget == nullptr) {
        return;
    }
    // The drag is parented to the source widget. QDrag takes ownership of the mime data, and
    // deleteLater frees the drag through the event loop after exec returns.
    auto* drag = new QDrag(widget);
    auto* mime = new QMimeData();
    mime->setText(text);
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    drag->deleteLater();
}
