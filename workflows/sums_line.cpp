/*
 * Reads one line of a sums file into a SumsLine, picks the digests a line may stand for, and
 * writes lines back in both forms. ReadSumsLine drops a CR, comments and blanks and the escape
 * mark, then tries the tagged readers (BSD "TAG (name) = hex", OpenSSL "TAG(name)= hex") and the
 * coreutils untagged one, keeping the first good line, else the first problem. The readers answer
 * nothing when a line is not in their form at all, and Bad when it is but something in it is
 * wrong. SumsReaderState carries from line to line whether the file uses one blank or two after
 * the checksum, so one state must be passed to every line of a file in order. EscapeSumsName and
 * the two writers put names out in the escaped form that Unescape reads back.
 */
#include "workflows/sums_line.h"

#include <cstdio>

#include "workflows/verify_attempts.h"

namespace {

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The blanks coreutils skips before a line and requires after a checksum.
bool IsAsciiBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsTagChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
           c == '_' || c == '/';
}

// The count of leading hexadecimal digits; 0 when the first character is not one.
std::size_t HexRunLength(std::string_view text) {
    std::size_t n = 0;
    while (n < text.size() && IsHexDigit(text[n]))
        ++n;
    return n;
}

// Removes ASCII and Unicode blanks from the front of `text`; says whether a Unicode one was
// among them.
bool SkipBlanks(std::string_view& text) {
    // ASCII and Unicode blanks may come mixed in any order; the loop ends at the first byte that
    // begins neither.
    bool unicode = false;
    for (;;) {
        if (!text.empty() && IsAsciiBlank(text.front())) {
            text.remove_prefix(1);
        } else if (const std::size_t n = UnicodeBlankLength(text)) {
            text.remove_prefix(n);
            unicode = true;
        } else {
            return unicode;
        }
    }
}

// The same at the end of `text`.
bool SkipTrailingBlanks(std::string_view& text) {
    bool unicode = false;
    for (;;) {
        if (!text.empty() && IsAsciiBlank(text.back())) {
            text.remove_suffix(1);
            continue;
        }
        // Every sequence UnicodeBlankLength knows is 2 or 3 bytes long.
        bool found = false;
        for (const std::size_t n : {std::size_t(2), std::size_t(3)}) {
            // The length found must equal `n`: a three-byte tail may begin with a two-byte blank
            // that does not reach the end, and that one must not be removed.
            if (text.size() >= n && UnicodeBlankLength(text.substr(text.size() - n)) == n) {
                text.remove_suffix(n);
                unicode = found = true;
                break;
            }
        }
        if (!found)
            return unicode;
    }
}

// Resolves the escapes of an escaped name; nothing when an escape is not one of the three.
std::optional<std::string> Unescape(std::string_view written) {
    std::string name;
    name.reserve(written.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (written[i] != '\\') {
            name += written[i];
            continue;
        }
        // A backslash as the last character has nothing to escape, so the name is refused.
        if (++i == written.size())
            return std::nullopt;
        switch (written[i]) {
        case '\\':
            name += '\\';
            break;
        case 'n':
            name += '\n';
            break;
        case 'r':
            name += '\r';
            break;
        default:
            return std::nullopt;
        }
    }
    return name;
}

SumsLineRead Bad(std::string problem) {
    SumsLineRead read;
    read.kind = SumsLineKind::Bad;
    read.problem = std::move(problem);
    return read;
}

// Fills in the name of `line` from what the line writes; a problem text when it names no file.
std::string SetName(SumsLine& line, std::string_view written) {
    if (written.empty())
        return "no file name";
    std::optional<std::string> name =
        line.escaped ? Unescape(written) : std::optional<std::string>(written);
    if (!name)
        return "an escape other than \\\\, \\n or \\r in the name";
    if (name->empty())
        return "no file name";
    // A name holding NUL cannot stand for a path, so the line is refused.
    if (name->find('\0') != std::string::npos)
        return "a NUL character in the name";
    // Both the name as written and the resolved name are kept.
    line.writtenName = std::string(written);
    line.name = std::move(*name);
    return std::string();
}

// <TAG> (<name>) = <hex> or <TAG>(<name>)= <hex>. The name is not escaped by the BSD tools and
// may hold the separator itself, so the checksum is what follows the last separator.
std::optional<SumsLineRead> ReadTagged(std::string_view body, SumsLine line) {
    std::size_t tag = 0;
    while (tag < body.size() && IsTagChar(body[tag]))
        ++tag;
    // The tag is the leading run of tag characters; none, or nothing after it, is not the tagged
    // form, so nothing is answered and another reader may try.
    if (tag == 0 || tag == body.size())
        return std::nullopt;
    std::string_view separator;
    std::size_t nameStart = 0;
    if (body.substr(tag, 2) == " (") {
        line.form = SumsLineForm::Tagged;
        separator = ") = ";
        nameStart = tag + 2;
    } else if (body[tag] == '(') {
        line.form = SumsLineForm::Openssl;
        separator = ")= ";
        nameStart = tag + 1;
    } else {
        return std::nullopt;
    }
    // rfind takes the last separator, so "SHA256 (a) = b) = 0f" gives the name "a) = b" and the
    // checksum "0f".
    const std::size_t close = body.rfind(separator);
    if (close == std::string_view::npos || close < nameStart)
        return std::nullopt;
    line.tag = std::string(body.substr(0, tag));
    std::string_view checksum = body.substr(close + separator.size());
    // Blanks around the checksum are trimmed; the results are ORed so a Unicode blank noted before
    // the line is kept.
    line.unicodeTrimmed = SkipBlanks(checksum) || line.unicodeTrimmed;
    line.unicodeTrimmed = SkipTrailingBlanks(checksum) || line.unicodeTrimmed;
    if (checksum.empty())
        return Bad("no checksum after the name");
    // After trimming, any character that is not hexadecimal, such as a trailing comment, makes the
    // line Bad.
    if (HexRunLength(checksum) != checksum.size())
        return Bad("the checksum is not hexadecimal");
    line.checksum = std::string(checksum);
    const std::string problem = SetName(line, body.substr(nameStart, close - nameStart));
    if (!problem.empty())
        return Bad(problem);
    SumsLineRead read;
    read.kind = SumsLineKind::Line;
    read.line = std::move(line);
    return read;
}

// <hex>  <name>, <hex> *<name> or <hex> <name>, read as coreutils reads them.
std::optional<SumsLineRead> ReadUntagged(std::string_view body, SumsLine line,
                                         SumsReaderState* state) {
    const std::size_t hex = HexRunLength(body);
    // Nothing is answered unless hex digits are followed by a space or tab with more after,
    // leaving the line to the tagged reader.
    if (hex == 0 || hex == body.size() || !IsAsciiBlank(body[hex]))
        return std::nullopt;
    // A run of hex digits whose length no digest has is already this form gone wrong, so it is Bad
    // rather than passed on.
    if (AttemptsOfLength(hex).empty())
        return Bad("a checksum of " + std::to_string(hex) + " digits, which no digest has");
    line.checksum = std::string(body.substr(0, hex));
    std::string_view rest = body.substr(hex + 1);
    SumsReaderState local;
    // Without a state, a fresh local one decides for this line alone; in the state 0 means
    // two-blank lines were seen and 1 one-blank lines.
    SumsReaderState& decided = state != nullptr ? *state : local;
    // One character left, or anything but a blank or a star: the one-blank form.
    if (rest.size() == 1 || (!rest.empty() && rest[0] != ' ' && rest[0] != '*')) {
        if (decided.oneSpace == 0)
            return Bad("one blank between checksum and name, where the lines before have two");
        decided.oneSpace = 1;
        line.form = SumsLineForm::OneSpace;
    } else if (decided.oneSpace != 1) {
        decided.oneSpace = 0;
        line.form = SumsLineForm::Gnu;
        // An empty rest goes on to SetName, which reports that no file is named.
        if (!rest.empty()) {
            // A star before the name marks binary mode, a blank text mode; either is dropped from
            // the name.
            line.binary = rest[0] == '*';
            rest.remove_prefix(1);
        }
    } else {
        // In a file of the one-blank form, a blank or star after it begins the name.
        line.form = SumsLineForm::OneSpace;
    }
    const std::string problem = SetName(line, rest);
    if (!problem.empty())
        return Bad(problem);
    SumsLineRead read;
    read.kind = SumsLineKind::Line;
    read.line = std::move(line);
    return read;
}

// Upper case without '-' and '_': "sha3-256", "SHA3_256" and "SHA3256" are one name.
std::string NormalAlgorithmName(std::string_view name) {
    std::string normal;
    for (const char c : name) {
        if (c == '-' || c == '_')
            continue;
        normal += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    }
    return normal;
}

std::optional<VerifyAttempt> AttemptOfNormalName(std::string_view normal) {
    // A known algorithm is returned converted to a VerifyAttempt; an unknown name gives nothing.
    const Algorithm* algorithm = AlgorithmOfName(normal);
    if (algorithm == nullptr)
        return std::nullopt;
    return *algorithm;
}

} // namespace

// Gives the byte length of the blank sequence at the front of `text`, 0 when there is none; each
// test checks the size before reading bytes.
std::size_t UnicodeBlankLength(std::string_view text) {
    const auto at = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    if (text.size() >= 2 && at(0) == 0xC2 && at(1) == 0xA0)
        return 2; // U+00A0 no-break space
    if (text.size() < 3)
        return 0;
    const unsigned lead = at(0), second = at(1), third = at(2);
    if (lead == 0xEF && second == 0xBB && third == 0xBF)
        return 3; // U+FEFF byte-order mark, zero-width no-break space
    if (lead == 0xE1 && second == 0x9A && third == 0x80)
        return 3; // U+1680 ogham space mark
    if (lead == 0xE1 && second == 0xA0 && third == 0x8E)
        return 3; // U+180E Mongolian vowel separator
    if (lead == 0xE3 && second == 0x80 && third == 0x80)
        return 3; // U+3000 ideographic space
    if (lead == 0xE2 && second == 0x80 && ((third >= 0x80 && third <= 0x8D) || third == 0xAF))
        return 3; // U+2000 to U+200A spaces, U+200B to U+200D zero-width, U+202F
    if (lead == 0xE2 && second == 0x81 && (third == 0x9F || third == 0xA0))
        return 3; // U+205F medium mathematical space, U+2060 word joiner
    return 0;
}

// Decodes the first character from a two- or three-byte UTF-8 lead, otherwise takes the first
// byte's value; "A" gives "U+0041", and an empty text gives "U+0000".
std::string CodePointText(std::string_view text) {
    unsigned code = 0;
    const auto at = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    if (text.size() >= 2 && (at(0) & 0xE0) == 0xC0) {
        code = ((at(0) & 0x1Fu) << 6) | (at(1) & 0x3Fu);
    } else if (text.size() >= 3 && (at(0) & 0xF0) == 0xE0) {
        code = ((at(0) & 0x0Fu) << 12) | ((at(1) & 0x3Fu) << 6) | (at(2) & 0x3Fu);
    } else if (!text.empty()) {
        code = at(0);
    }
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", code);
    return buffer;
}

SumsLineRead ReadSumsLine(std::string_view text, SumsReaderState* state) {
    // The CR is dropped so CRLF files read as LF ones.
    if (!text.empty() && text.back() == '\r')
        text.remove_suffix(1);
    // Only a '#' at the very first byte makes a comment, since blanks are skipped after this test.
    if (!text.empty() && text.front() == '#')
        return SumsLineRead{};
    SumsLine line;
    line.unicodeTrimmed = SkipBlanks(text);
    if (text.empty())
        return SumsLineRead{};
    // A leading backslash marks a line whose name is escaped; it is dropped before the tag or the
    // checksum is read.
    if (text.front() == '\\') {
        line.escaped = true;
        text.remove_prefix(1);
    }
    // A tag of an algorithm we know is read as one first: "ADLER32 (" is no checksum, but
    // "CRC32 (" would otherwise read as an 8-digit checksum... of a name beginning with "(".
    std::size_t tag = 0;
    while (tag < text.size() && IsTagChar(text[tag]))
        ++tag;
    if (AttemptOfTag(text.substr(0, tag))) {
        if (std::optional<SumsLineRead> read = ReadTagged(text, line))
            return *read;
    }
    // A good line from either reader wins, the untagged one first; otherwise the untagged reader's
    // problem is preferred, and with no answer from either the line is no checksum line.
    const std::optional<SumsLineRead> untagged = ReadUntagged(text, line, state);
    if (untagged && untagged->kind == SumsLineKind::Line)
        return *untagged;
    const std::optional<SumsLineRead> tagged = ReadTagged(text, line);
    if (tagged && tagged->kind == SumsLineKind::Line)
        return *tagged;
    if (untagged)
        return *untagged;
    if (tagged)
        return *tagged;
    return Bad("not a checksum line");
}

std::optional<VerifyAttempt> AttemptOfTag(std::string_view tag) {
    // An empty tag names nothing, without a lookup.
    if (tag.empty())
        return std::nullopt;
    return AttemptOfNormalName(NormalAlgorithmName(tag));
}

std::optional<VerifyAttempt> AttemptOfSumsFileName(std::string_view fileName) {
    // Normalising makes case and '-' or '_' count for nothing: "sha256sums.txt" becomes
    // "SHA256SUMS", whose stem "SHA256" is looked up.
    std::string name = NormalAlgorithmName(fileName);
    if (EndsWith(name, ".TXT"))
        name.resize(name.size() - 4);
    // "SHA256SUMS", "SHA256SUM", "MD5SUMS": the algorithm, then SUM or SUMS.
    for (const std::string_view end : {"SUMS", "SUM"}) {
        if (EndsWith(name, end)) {
            const std::string_view stem =
                std::string_view(name).substr(0, name.size() - end.size());
            const std::size_t dot = stem.rfind('.');
            // Only the part after the stem's last dot is looked up, so "X.SHA256SUM" gives
            // "SHA256"; when SUMS finds nothing, SUM and then the extension are tried.
            if (std::optional<VerifyAttempt> attempt = AttemptOfNormalName(
                    dot == std::string_view::npos ? stem : stem.substr(dot + 1)))
                return attempt;
        }
    }
    // "x.iso.sha256", "x.md5".
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        return AttemptOfNormalName(std::string_view(name).substr(dot + 1));
    return std::nullopt;
}

LineAttempts AttemptsOfLine(const SumsLine& line,
                            const std::optional<VerifyAttempt>& fromFileName) {
    LineAttempts result;
    const std::size_t length = line.checksum.size();
    // A tag decides alone: an unknown tag or a length that does not match it gives a problem and
    // no attempts, never a guess from the file name or the length.
    if (!line.tag.empty()) {
        const std::optional<VerifyAttempt> tagged = AttemptOfTag(line.tag);
        if (!tagged) {
            result.problem = "the tag " + line.tag + " names no digest this program makes";
        } else if (DigestTextLength(tagged->algorithm, tagged->bits) != length) {
            result.problem = "the tag says " + line.tag + ", whose checksums have " +
                             std::to_string(DigestTextLength(tagged->algorithm, tagged->bits)) +
                             " digits, not " + std::to_string(length);
        } else {
            result.attempts.push_back(*tagged);
        }
        return result;
    }
    // The file name's digest is used only when its length matches; a 64-digit checksum in a file
    // named for a 128-digit digest falls through to every digest of 64 digits, which may be
    // several.
    if (fromFileName && DigestTextLength(fromFileName->algorithm, fromFileName->bits) == length) {
        result.attempts.push_back(*fromFileName);
        return result;
    }
    result.attempts = AttemptsOfLength(length);
    if (result.attempts.empty())
        result.problem = "a checksum of " + std::to_string(length) + " digits, which no digest has";
    return result;
}

std::string EscapeSumsName(std::string_view name, bool* escaped) {
    *escaped = name.find_first_of("\\\n\r") != std::string_view::npos;
    if (!*escaped)
        return std::string(name);
    std::string written;
    for (const char c : name) {
        switch (c) {
        case '\\':
            written += "\\\\";
            break;
        case '\n':
            written += "\\n";
            break;
        case '\r':
            written += "\\r";
            break;
        default:
            written += c;
        }
    }
    return written;
}

std::string GnuSumsLine(std::string_view hex, std::string_view name) {
    bool escaped = false;
    const std::string written = EscapeSumsName(name, &escaped);
    // Appended piece by piece: GCC 12 misreads `"literal" + std::string&&` as an overlapping copy.
    std::string line = escaped ? "\\" : "";
    // The leading backslash marks an escaped line as ReadSumsLine expects, and two blanks give GNU
    // text mode: "a\nb" is written "\hex  a\nb" with the escape as two characters, and Unescape
    // reads it back.
    line.append(hex).append("  ").append(written).append("\n");
    return line;
}

std::string TaggedSumsLine(const VerifyAttempt& attempt, std::string_view hex,
                           std::string_view name) {
    bool escaped = false;
    const std::string written = EscapeSumsName(name, &escaped);
    std::string line = escaped ? "\\" : "";
    // A name holding ") = " still reads back, since ReadTagged takes the last separator and the
    // checksum after it is pure hex.
    line.append(TagOfAttempt(attempt)).append(" (").append(written).append(") = ");
    line.append(hex).append("\n");
    return line;
}

std::string TagOfAttempt(const VerifyAttempt& attempt) {
    return attempt.tag;
}

std::string SumsFileNameOf(const VerifyAttempt& attempt) {
    // The tag with SUMS after it, the form AttemptOfSumsFileName reads back when AlgorithmOfName
    // knows the tag.
    return TagOfAttempt(attempt) + "SUMS";
}

std::filesystem::path PathOfUtf8(std::string_view name) {
    // The bytes are taken as UTF-8 as they stand, with no check.
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string Utf8OfPath(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

std::string SumsNameOfPath(const std::filesystem::path& path) {
    // The generic form separates folders with '/', so names in sums lines use forward slashes
    // whatever the platform; Utf8OfPath keeps the native separators.
    const std::u8string name = path.generic_u8string();
    return std::string(name.begin(), name.end());
}
