/*
 * Keeps the whole status text and fits what shows to the label whenever the text, the width, the
 * font or the rule changes. showFitting runs the rule twice: at unlimited width for the tooltip
 * and description, and at the contents width for the shown text.
 */
#include "ui/qt/status_label.h"

#include <QEvent>
#include <QFontMetrics>

void StatusLabel::setShorten(Shorten shorten) {
    shorten_ = std::move(shorten);
    showFitting();
}

void StatusLabel::setChanged(std::function<void()> changed) {
    changed_ = std::move(changed);
}

void StatusLabel::setStatus(const QString& full) {
    full_ = full;
    showFitting();
    if (changed_)
        changed_();
}

void StatusLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    showFitting();
}

void StatusLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        showFitting();
}

void StatusLabel::showFitting() {
    const QFontMetrics metrics(font());
    // The whole text, as the field would show it at any width, is the tooltip and description.
    const QString whole = shorten_ ? shorten_(full_, QWIDGETSIZE_MAX, metrics) : full_;
    const QString shown = shorten_ ? shorten_(full_, contentsRect().width(), metrics) : full_;
    // The text is set only when the fitted result differs from what already shows.
    if (text() != shown)
        setText(shown);
    setToolTip(whole);
    setAccessibleDescription(whole);
}
