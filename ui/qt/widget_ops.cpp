// The widget operations over Qt: widgets are found by id in the widget registry.
#include "ui/widget_ops.h"

#include <algorithm>
#include <string>

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>

#include "ui/qt/line_field.h"
#include "ui/qt/status_label.h"
#include "ui/qt/text.h"
#include "ui/qt/text_area.h"
#include "ui/qt/widget_registry.h"

namespace {

// The casts are tried in order and the first match wins. A text area is read through AreaText, so
// the breaks between pieces of a long line are left out. A null widget or any other widget kind
// gives empty text.
QString TextOf(QWidget* w) {
    if (auto* field = qobject_cast<QLineEdit*>(w)) {
        return field->text();
    }
    if (auto* area = qobject_cast<QPlainTextEdit*>(w)) {
        return AreaText(area);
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

} // namespace

// An unknown id gives a null widget, which reads as empty text.
std::u16string GetWidgetText(WidgetId widget) {
    return FromQString(TextOf(WidgetById(widget)));
}

void SetWidgetText(WidgetId widget, const std::u16string& u16text) {
    const QString text = ToQString(u16text);
    QWidget* w = WidgetById(widget);
    // LineField is tried before the plain QLineEdit case, so it sets its text through
    // setTextByProgram. Both kinds of field then move the cursor to the start.
    if (auto* line = dynamic_cast<LineField*>(w)) {
        line->setTextByProgram(text);
        line->setCursorPosition(0);
    } else if (auto* field = qobject_cast<QLineEdit*>(w)) {
        field->setText(text);
        field->setCursorPosition(0); // show the start of a long text, not its end
    } else if (auto* area = qobject_cast<QPlainTextEdit*>(w)) {
        // SetAreaText splits long lines into pieces and leaves no undo step behind.
        SetAreaText(area, text);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        group->setTitle(text);
    }
}

// An unknown id is ignored.
void EnableWidget(WidgetId widget, bool enabled) {
    if (QWidget* w = WidgetById(widget)) {
        w->setEnabled(enabled);
    }
}

bool IsWidgetEnabled(WidgetId widget) {
    // An unknown id reads as disabled.
    QWidget* w = WidgetById(widget);
    return w != nullptr && w->isEnabled();
}

bool GetCheckState(WidgetId widget) {
    // This works for any button kind; a button that cannot be checked reads as unchecked.
    auto* button = qobject_cast<QAbstractButton*>(WidgetById(widget));
    return button != nullptr && button->isChecked();
}

void SetWidgetBackground(WidgetId widget, Colour colour) {
    QWidget* w = WidgetById(widget);
    if (w == nullptr) {
        return;
    }
    QPalette palette = w->palette();
    palette.setColor(w->backgroundRole(), ToQColor(colour));
    w->setPalette(palette);
    // Without autofill, a widget such as a label paints no background, so the palette colour would
    // not show.
    w->setAutoFillBackground(true);
}

Colour GetWidgetBackground(WidgetId widget) {
    QWidget* w = WidgetById(widget);
    // An unknown id reads as Colour{}, which is black.
    return w != nullptr ? FromQColor(w->palette().color(w->backgroundRole())) : Colour{};
}

std::u16string GetStatusText() {
    // A StatusLabel is read through status() and a plain QLabel through its text; with no
    // registered field the text is empty.
    if (auto* status = dynamic_cast<StatusLabel*>(StatusField0()))
        return FromQString(status->status());
    auto* label = qobject_cast<QLabel*>(StatusField0());
    return label != nullptr ? FromQString(label->text()) : std::u16string();
}

void SetStatusText(const std::u16string& text) {
    // With no status field registered, the text is dropped.
    if (auto* status = dynamic_cast<StatusLabel*>(StatusField0())) {
        status->setStatus(ToQString(text));
    } else if (auto* label = qobject_cast<QLabel*>(StatusField0())) {
        label->setText(ToQString(text));
    }
}

void SetProgress(int percent) {
    if (auto* bar = qobject_cast<QProgressBar*>(StatusProgressField())) {
        // The value is clamped to the bar's own range: 150 on a 0 to 100 bar shows 100.
        bar->setValue(std::clamp(percent, bar->minimum(), bar->maximum()));
    }
}
