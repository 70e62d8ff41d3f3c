/*
 * Converts text between UTF-16 and UTF-8 by hand, one code point at a time, and builds decimal
 * numbers and counted nouns. Malformed input never fails a conversion; it becomes U+FFFD instead.
 * Utf8Of first joins a surrogate pair into one code point, then picks a one- to four-byte form by
 * its value. Utf16Of checks a lead byte and its continuation bytes and rejects overlong, surrogate
 * and out-of-range values; on a rejection it consumes only the lead byte.
 */
#include "ui/text.h"

std::string Utf8Of(std::u16string_view text) {
    std::string out;
    // One byte per unit is exact for ASCII text; longer output grows the string as needed.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; the ++i consumes the low
            // half.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD; // a lone surrogate names no character
        }
        // The byte count follows the value: U+00E9 gives 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string Utf16Of(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    const auto at = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const auto continuation = [&](std::size_t i) {
        return i < text.size() && (at(i) & 0xC0) == 0x80;
    };
    for (std::size_t i = 0; i < text.size();) {
        const unsigned lead = at(i);
        char32_t c = 0xFFFD;
        std::size_t length = 1;
        if (lead < 0x80) {
            c = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF && continuation(i + 1)) {
            c = ((lead & 0x1Fu) << 6) | (at(i + 1) & 0x3Fu);
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF && continuation(i + 1) && continuation(i + 2)) {
            c = ((lead & 0x0Fu) << 12) | ((at(i + 1) & 0x3Fu) << 6) | (at(i + 2) & 0x3Fu);
            length = 3;
            // A rejected three-byte form resets length to 1, so the following bytes are read
            // afresh as new leads.
            if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) {
                c = 0xFFFD;
                length = 1;
            }
        } else if (lead >= 0xF0 && lead <= 0xF4 && continuation(i + 1) && continuation(i + 2) &&
                   continuation(i + 3)) {
            c = ((lead & 0x07u) << 18) | ((at(i + 1) & 0x3Fu) << 12) | ((at(i + 2) & 0x3Fu) << 6) |
                (at(i + 3) & 0x3Fu);
            length = 4;
            // An F4 lead can still exceed the range: F4 90 80 80 gives 0x110000, which is
            // rejected.
            if (c < 0x10000 || c > 0x10FFFF) {
                c = 0xFFFD;
                length = 1;
            }
        }
        // 0x1F600 minus 0x10000 is 0xF600: the high unit is D800 + 0x3D = D83D and the low unit is
        // DC00 + 0x200 = DE00.
        if (c >= 0x10000) {
            out += char16_t(0xD800 + ((c - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += char16_t(c);
        }
        i += length;
    }
    return out;
}

std::u16string DecimalText(std::size_t value) {
    const std::string ascii = std::to_string(value);
    // to_string yields ASCII digits only, so each byte widens to exactly one UTF-16 unit.
    return std::u16string(ascii.begin(), ascii.end());
}

// Only a count of exactly 1 takes the singular; zero takes the plural, as in "0 files".
std::string CountText(std::size_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

std::u16string CountText(std::size_t n, std::u16string_view one, std::u16string_view many) {
    return DecimalText(n) + u" " + std::u16string(n == 1 ? one : many);
}
