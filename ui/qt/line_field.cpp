// Text weighed before it goes in: see line_field.h.
#include "ui/qt/line_field.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include "ui/field_text.h"

namespace {

// The text a paste would put in: the clipboard's, or the selection's for the middle button.
QString ClipboardText(QClipboard::Mode mode) {
    return QGuiApplication::clipboard()->text(mode);
}

// Undoes the connection of a menu action to the field's paste(); false when there is none. Qt
// makes it by function in some versions and by name in others.
bool DisconnectPaste(QAction* action, QLineEdit* field) {
    return QObject::disconnect(action, &QAction::triggered, field, &QLineEdit::paste) ||
           QObject::disconnect(action, SIGNAL(triggered()), field, SLOT(paste())) ||
           QObject::disconnect(action, SIGNAL(triggered(bool)), field, SLOT(paste()));
}

} // namespace

bool LineField::takes(qsizetype added) {
    const qsizetype length = text().size() - selectedText().size() + added;
    if (length <= qsizetype(FIELD_TEXT_LIMIT))
        return true;
    if (refused_)
        refused_();
    return false;
}

void LineField::keyPressEvent(QKeyEvent* event) {
    if (!isReadOnly()) {
        const QString typed = event->text();
        const bool paste = event->matches(QKeySequence::Paste);
        if ((paste && !takes(ClipboardText(QClipboard::Clipboard).size())) ||
            (!paste && !typed.isEmpty() && typed.front().isPrint() && !takes(typed.size()))) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void LineField::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    if (menu == nullptr)
        return;
    // The menu's Paste goes through the same weighing as the paste key. It is the action whose
    // connection to paste() there is to undo, whatever its text in the user's language.
    for (QAction* action : menu->actions()) {
        if (DisconnectPaste(action, this)) {
            connect(action, &QAction::triggered, this, [this] {
                if (takes(ClipboardText(QClipboard::Clipboard).size()))
                    paste();
            });
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void LineField::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton && !isReadOnly() &&
        QGuiApplication::clipboard()->supportsSelection() &&
        !takes(ClipboardText(QClipboard::Selection).size())) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void LineField::inputMethodEvent(QInputMethodEvent* event) {
    if (!isReadOnly() && !takes(event->commitString().size())) {
        event->accept();
        return;
    }
    QLineEdit::inputMethodEvent(event);
}
