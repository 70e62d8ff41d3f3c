#include "workflows/checksum_line.h"

#include "workflows/checksum_text.h"
#include "workflows/verify_attempts.h"

namespace {

bool IsHexDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool IsAlgorithmNameChar(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
           c == u'-';
}

std::size_t HexRunLength(std::u16string_view text) {
    std::size_t n = 0;
    while (n < text.size() && IsHexDigit(text[n]))
        ++n;
    return n;
}

// Resolves the escapes of an escaped name; nothing when an escape is not one of the three.
std::optional<std::u16string> Unescape(std::u16string_view written) {
    std::u16string name;
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (written[i] != u'\\') {
            name += written[i];
            continue;
        }
        if (++i == written.size())
            return std::nullopt;
        switch (written[i]) {
        case u'\\':
            name += u'\\';
            break;
        case u'n':
            name += u'\n';
            break;
        case u'r':
            name += u'\r';
            break;
        default:
            return std::nullopt;
        }
    }
    return name;
}

std::optional<ChecksumLine> MakeLine(std::u16string_view checksum, std::u16string_view written,
                                     bool escaped) {
    if (checksum.empty() || written.empty())
        return std::nullopt;
    if (HexRunLength(checksum) != checksum.size())
        return std::nullopt;
    if (AttemptsOfLength(checksum.size()).empty())
        return std::nullopt;
    std::optional<std::u16string> name =
        escaped ? Unescape(written) : std::optional<std::u16string>(written);
    if (!name)
        return std::nullopt;
    return ChecksumLine{std::u16string(checksum), std::move(*name), std::u16string(written)};
}

// <hex>  <name> or <hex> *<name>
std::optional<ChecksumLine> ParseSumLine(std::u16string_view body, bool escaped) {
    const std::size_t hex = HexRunLength(body);
    if (hex == 0 || body.size() < hex + 2 || body[hex] != u' ')
        return std::nullopt;
    if (body[hex + 1] != u' ' && body[hex + 1] != u'*')
        return std::nullopt;
    // A checksum followed by a run of blanks and more text is far more often a pasted checksum
    // with something stuck to it than a sums line for a name that starts with a blank; reading
    // it as a line would turn a text that does not match into a match for "another" file.
    const std::u16string_view written = body.substr(hex + 2);
    if (!written.empty() && (written[0] == u' ' || written[0] == u'\t'))
        return std::nullopt;
    return MakeLine(body.substr(0, hex), written, escaped);
}

// <ALGO> (<name>) = <hex>. The name is not escaped by the BSD tools and may hold ") = " itself,
// so the checksum is what follows the last ") = ".
std::optional<ChecksumLine> ParseTagLine(std::u16string_view body, bool escaped) {
    std::size_t algo = 0;
    while (algo < body.size() && IsAlgorithmNameChar(body[algo]))
        ++algo;
    if (algo == 0 || body.substr(algo, 2) != u" (")
        return std::nullopt;
    const std::size_t nameStart = algo + 2;
    const std::size_t close = body.rfind(u") = ");
    if (close == std::u16string_view::npos || close < nameStart)
        return std::nullopt;
    return MakeLine(body.substr(close + 4), body.substr(nameStart, close - nameStart), escaped);
}

} // namespace

std::optional<ChecksumLine> ParseChecksumLine(std::u16string_view text) {
    if (text.find_first_of(u"\r\n") != std::u16string_view::npos)
        return std::nullopt;
    const bool escaped = !text.empty() && text.front() == u'\\';
    const std::u16string_view body = escaped ? text.substr(1) : text;
    if (std::optional<ChecksumLine> line = ParseSumLine(body, escaped))
        return line;
    return ParseTagLine(body, escaped);
}

std::u16string ChecksumToCompare(std::u16string_view expected) {
    std::u16string text = TrimChecksumText(expected);
    if (std::optional<ChecksumLine> line = ParseChecksumLine(text))
        return line->checksum;
    return text;
}

std::u16string_view FileNamePart(std::u16string_view path) {
#ifdef _WIN32
    const std::size_t slash = path.find_last_of(u"/\\");
#else
    const std::size_t slash = path.rfind(u'/');
#endif
    return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}
