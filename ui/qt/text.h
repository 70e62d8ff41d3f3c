// Conversions between the toolkit-free texts and colours of the widget operations and Qt's.
#pragma once

#include <string>

#include <QColor>
#include <QString>

#include "ui/widget_ops.h"

inline QString ToQString(const std::u16string& text) {
    return QString::fromStdU16String(text);
}
inline std::u16string FromQString(const QString& text) {
    return text.toStdU16String();
}
inline QColor ToQColor(Colour colour) {
    return QColor(colour.r, colour.g, colour.b);
}
inline Colour FromQColor(const QColor& colour) {
    return {static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
            static_cast<std::uint8_t>(colour.blue())};
}
