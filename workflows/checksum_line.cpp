/*
 * Turns the Check field's text into what a Check compares. ParseChecksumLine tries to read the
 * text as one sums-file line. ChecksumToCompare falls back to the text with its surrounding blanks
 * trimmed. PlanCheck combines the two with the attempt tables to choose the digests to make and
 * those whose match counts.
 */
#include "workflows/checksum_line.h"

#include "workflows/verify_attempts.h"

namespace {

bool IsAsciiBlankOrBreak(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

bool IsHexadecimal(std::u16string_view text) {
    for (const char16_t c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    }
    return true;
}

bool OnlyBlanks(std::string_view text) {
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

} // namespace

std::optional<ChecksumLine> ParseChecksumLine(std::u16string_view text) {
    while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n'))
        text.remove_suffix(1);
    // A break left inside means several lines, so "abc  f\nxyz  g" gives nothing.
    if (text.find_first_of(u"\r\n") != std::u16string_view::npos)
        return std::nullopt;
    const SumsLineRead read = ReadSumsLine(Utf8Of(text), nullptr);
    if (read.kind != SumsLineKind::Line || OnlyBlanks(read.line.name))
        return std::nullopt;
    return ChecksumLine{Utf16Of(read.line.checksum), Utf16Of(read.line.name),
                        Utf16Of(read.line.writtenName), Utf16Of(read.line.tag), read.line.form};
}

std::u16string ChecksumToCompare(std::u16string_view expected) {
    if (std::optional<ChecksumLine> line = ParseChecksumLine(expected))
        return line->checksum;
    std::string text = Utf8Of(expected);
    std::string_view rest = text;
    // Repeats until a pass trims nothing, because removing one blank can uncover another: in
    // space, Unicode blank, space, "abc", the second space goes only on the next pass.
    for (bool trimmed = true; trimmed;) {
        trimmed = false;
        // A byte of a multi-byte UTF-8 character never equals these ASCII values, so only ASCII
        // blanks go here.
        while (!rest.empty() && IsAsciiBlankOrBreak(char16_t(rest.front()))) {
            rest.remove_prefix(1);
            trimmed = true;
        }
        while (!rest.empty() && IsAsciiBlankOrBreak(char16_t(rest.back()))) {
            rest.remove_suffix(1);
            trimmed = true;
        }
        if (const std::size_t n = UnicodeBlankLength(rest)) {
            rest.remove_prefix(n);
            trimmed = true;
        }
        // Only endings of 2 or 3 bytes are tried; the first that is one whole blank goes, and the
        // loop returns for more.
        for (const std::size_t n : {std::size_t(2), std::size_t(3)}) {
            if (rest.size() >= n && UnicodeBlankLength(rest.substr(rest.size() - n)) == n) {
                rest.remove_suffix(n);
                trimmed = true;
                break;
            }
        }
    }
    return Utf16Of(rest);
}

CheckPlan PlanCheck(std::u16string_view expected) {
    CheckPlan plan;
    const std::optional<ChecksumLine> line = ParseChecksumLine(expected);
    plan.checksum = line ? line->checksum : ChecksumToCompare(expected);
    // A digest text is hexadecimal of its algorithm's fixed length, so only the attempts of
    // the checksum's length can match it.
    if (IsHexadecimal(plan.checksum))
        plan.attempts = AttemptsOfLength(plan.checksum.size());
    // With no tag, every attempt decides; text that is not hexadecimal has no attempts, so none
    // are allowed.
    if (!line || line->tag.empty()) {
        plan.allowed = plan.attempts;
        return plan;
    }
    plan.tagged = true;
    // Only the checksum and the tag are filled in, so AttemptsOfLine judges the tag against the
    // checksum alone.
    SumsLine read;
    read.checksum = Utf8Of(plan.checksum);
    read.tag = Utf8Of(line->tag);
    const LineAttempts tagged = AttemptsOfLine(read, std::nullopt);
    plan.allowed = tagged.attempts;
    plan.tagProblem = Utf16Of(tagged.problem);
    return plan;
}

std::u16string_view FileNamePart(std::u16string_view path) {
#ifdef _WIN32
    const std::size_t slash = path.find_last_of(u"/\\");
#else
    const std::size_t slash = path.rfind(u'/');
#endif
    // A path without a separator is its own name; a path ending in one gives empty text.
    return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}
