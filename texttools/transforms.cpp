// Strike-through and ROT13.
#include "texttools/transforms.h"

QString StrikeText(const QString& text) {
    QString result;
    result.reserve(2 + 2 * text.size() + 3);
    result += u' ';
    result += QChar(STRIKE_MARK);
    for (const QChar c : text) {
        // A struck CR would leave a stray mark in front of every line break.
        if (c == u'\r') continue;
        result += c;
        result += QChar(STRIKE_MARK);
    }
    result += QStringLiteral("   ");
    return result;
}

QString Rot13(const QString& text) {
    QString result = text;
    for (QChar& c : result) {
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'M') || (u >= u'a' && u <= u'm')) {
            c = QChar(char16_t(u + 13));
        } else if ((u >= u'N' && u <= u'Z') || (u >= u'n' && u <= u'z')) {
            c = QChar(char16_t(u - 13));
        }
    }
    return result;
}
