// The widget operations as the Qt-based tests use them: texts as QString, so a test compares
// what a widget shows with what Qt's own classes (clipboard, mime data, file names) give.
#pragma once

#include <ostream>

#include <QLineEdit>
#include <QString>

#include "ui/qt/text.h"
#include "ui/qt/widget_registry.h"
#include "ui/widget_ops.h"

inline QString WidgetText(WidgetId widget) {
    return ToQString(GetWidgetText(widget));
}
// An editable text field takes the text as the user's edit (its whole text replaced, as a paste
// over a selection does), which the program hears of; any other widget is written as the
// program writes it.
inline void SetText(WidgetId widget, const QString& text) {
    auto* field = qobject_cast<QLineEdit*>(WidgetById(widget));
    if (field == nullptr || field->isReadOnly()) {
        SetWidgetText(widget, FromQString(text));
        return;
    }
    field->selectAll();
    field->insert(text);
    field->setCursorPosition(0);
}
inline QString StatusText() {
    return ToQString(GetStatusText());
}
inline void SetStatus(const QString& text) {
    SetStatusText(FromQString(text));
}

// Failure messages show colours as numbers.
inline void PrintTo(const Colour& colour, std::ostream* os) {
    *os << "rgb(" << int(colour.r) << ", " << int(colour.g) << ", " << int(colour.b) << ")";
}
