#include "workflows/checksum_text.h"

namespace {

bool IsEdgeSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

char16_t FoldHexLetter(char16_t c) {
    return (c >= u'A' && c <= u'F') ? char16_t(c - u'A' + u'a') : c;
}

} // namespace

std::u16string TrimChecksumText(std::u16string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsEdgeSpace(text[begin]))
        ++begin;
    while (end > begin && IsEdgeSpace(text[end - 1]))
        --end;
    return std::u16string(text.substr(begin, end - begin));
}

bool IsHexadecimalText(std::u16string_view text) {
    for (const char16_t c : text) {
        const char16_t folded = FoldHexLetter(c);
        if (!((folded >= u'0' && folded <= u'9') || (folded >= u'a' && folded <= u'f')))
            return false;
    }
    return true;
}

bool ChecksumTextMatches(std::u16string_view expected, std::u16string_view digest) {
    if (digest.empty() || expected.size() != digest.size())
        return false;
    // Digests are lower case; a checksum published in capitals is the same checksum. Only the
    // letters a hexadecimal digest can hold are folded, so nothing else compares equal by accident.
    for (std::size_t i = 0; i < digest.size(); ++i) {
        if (FoldHexLetter(expected[i]) != digest[i])
            return false;
    }
    return true;
}
