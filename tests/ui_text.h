// The widget operations as the Qt-based tests use them: texts as QString, so a test compares
// what a widget shows with what Qt's own classes (clipboard, mime data, file names) give.
#pragma once

#include <ostream>

#include <QString>

#include "ui/qt/text.h"
#include "ui/widget_ops.h"

inline QString WidgetText(WidgetId widget) {
    return ToQString(GetWidgetText(widget));
}
inline void SetText(WidgetId widget, const QString& text) {
    SetWidgetText(widget, FromQString(text));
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
