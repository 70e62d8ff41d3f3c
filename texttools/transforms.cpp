// Strike-through and ROT13.
#include "texttools/transforms.h"

#include "ui/text.h"

std::u16string StrikeText(std::u16string_view text) {
    std::u16string result;
    result.reserve(2 + 2 * text.size() + 3);
    result += u' ';
    result += STRIKE_MARK;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // A struck CR would leave a stray mark in front of every line break.
        if (c == u'\r')
            continue;
        result += c;
        // A mark between the two halves of a pair would break the character into two lone
        // surrogates, which show (and paste) as two replacement characters.
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
            result += text[++i];
        result += STRIKE_MARK;
    }
    result += u"   ";
    return result;
}

std::u16string Rot13(std::u16string_view text) {
    std::u16string result(text);
    for (char16_t& u : result) {
        if ((u >= u'A' && u <= u'M') || (u >= u'a' && u <= u'm')) {
            u = char16_t(u + 13);
        } else if ((u >= u'N' && u <= u'Z') || (u >= u'n' && u <= u'z')) {
            u = char16_t(u - 13);
        }
    }
    return result;
}
