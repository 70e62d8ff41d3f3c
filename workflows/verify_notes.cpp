/*
 * Builds the parenthesised notes that follow a Check verdict in status field 0. Each note function
 * parses the expected text again (ParseChecksumLine, ChecksumToCompare, PlanCheck) instead of
 * taking parsed state, and returns empty text when it has nothing to say. VerifyStatusNotes joins
 * the non-empty notes in a fixed order: line name, line form and tag, then, only without a match,
 * hidden character and near miss. NotAChecksumNote is called on its own when no attempt could be
 * made.
 */
#include "workflows/verify_notes.h"

#include <optional>

#include "ui/text.h"
#include "workflows/checksum_line.h"
#include "workflows/checksum_text.h"
#include "workflows/verify_attempts.h"

std::u16string LineNameNote(std::u16string_view expected, std::u16string_view checkedPath) {
    const std::optional<ChecksumLine> line = ParseChecksumLine(expected);
    if (!line)
        return std::u16string();
    // The line's name is read as coreutils reads it, blanks around it included; a blank picked
    // up with the copy is forgiven, so the note is only given when neither reading fits.
    const std::u16string_view name = FileNamePart(line->name);
    const std::u16string_view file = FileNamePart(checkedPath);
    const std::size_t first = name.find_first_not_of(u" \t");
    const std::size_t last = name.find_last_not_of(u" \t");
    // An all-blank name leaves first at npos, and the untrimmed name stands; otherwise last is
    // valid too, so " a.iso " trims to "a.iso".
    const std::u16string_view trimmed =
        first == std::u16string_view::npos ? name : name.substr(first, last - first + 1);
    // Only file name parts are compared, so a line naming dir/a.iso still fits a checked path
    // ending in a.iso.
    if (name == file || trimmed == file)
        return std::u16string();
    return u"the line names " + line->writtenName;
}

std::u16string LineFormNote(std::u16string_view expected) {
    const std::optional<ChecksumLine> line = ParseChecksumLine(expected);
    // Only the OneSpace form gets this note; text that is no line, and every other form, give
    // empty text.
    if (!line || line->form != SumsLineForm::OneSpace)
        return std::u16string();
    return u"read as a checksum and a name with one blank between them";
}

std::u16string HiddenCharacterNote(std::u16string_view expected) {
    // The reduced checksum is scanned as UTF-8 so that UnicodeBlankLength can test each byte
    // offset; the first blank found is named and any later ones are not.
    const std::string text = Utf8Of(ChecksumToCompare(expected));
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (UnicodeBlankLength(std::string_view(text).substr(i)) != 0)
            return u"the checksum holds " +
                   Utf16Of(CodePointText(std::string_view(text).substr(i)));
    }
    return std::u16string();
}

std::u16string TagNote(const CheckPlan& plan, const std::vector<VerifyAttempt>& matchedOthers) {
    std::u16string other;
    // Only the first matching attempt outside the tag is named, e.g. "the checksum is the file's
    // SHA-1".
    if (!matchedOthers.empty())
        other = u"the checksum is the file's " +
                AlgorithmWrittenName(matchedOthers.front().algorithm, matchedOthers.front().bits);
    // A tag problem comes first, with any other match appended after a semicolon; with no problem,
    // the note needs both another match and at least one attempt the tag allows.
    if (!plan.tagProblem.empty())
        return plan.tagProblem + (other.empty() ? u"" : u"; " + other);
    if (other.empty() || plan.allowed.empty())
        return std::u16string();
    return u"the tag says " +
           AlgorithmWrittenName(plan.allowed.front().algorithm, plan.allowed.front().bits) +
           u", but " + other;
}

std::u16string NearMissNote(const std::vector<VerifyAttempt>& compared) {
    if (compared.empty() || compared.size() > 2)
        return std::u16string();
    std::u16string note = u"no match: compared as ";
    for (std::size_t i = 0; i < compared.size(); ++i) {
        if (i > 0)
            note += u" and ";
        note += AlgorithmWrittenName(compared[i].algorithm, compared[i].bits);
    }
    return note;
}

namespace {

// How the note names a character that is no hexadecimal digit: visible ones in quotes, the
// blanks and invisible ones a web page or a document can slip into a copied checksum by their
// name or code, since quotes around them would show nothing.
std::u16string CharacterName(std::u16string_view text, std::size_t at) {
    const char16_t c = text[at];
    if (c == u' ')
        return u"a space";
    if (c == u'\t')
        return u"a tab";
    if (c == 0x00A0)
        return u"a no-break space";
    // This covers C0 controls, DEL and C1 controls, the zero-width and direction marks, the line
    // and paragraph separators, U+2060 to U+2064, the byte-order mark and the soft hyphen.
    const bool invisible = c < 0x20 || (c >= 0x7F && c < 0xA0) || (c >= 0x200B && c <= 0x200F) ||
                           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) ||
                           c == 0xFEFF || c == 0x00AD;
    if (invisible) {
        static constexpr char16_t digits[] = u"0123456789ABCDEF";
        std::u16string code = u"U+";
        // Shifts of 12, 8, 4 and 0 each take one nibble, from the top down, so 0x200B gives
        // "U+200B".
        for (int shift = 12; shift >= 0; shift -= 4)
            code += digits[(c >> shift) & 0xF];
        return code;
    }
    // A character above U+FFFF is shown whole.
    const bool pair = IsHighSurrogate(c) && at + 1 < text.size() && IsLowSurrogate(text[at + 1]);
    return u"\"" + std::u16string(text.substr(at, pair ? 2 : 1)) + u"\"";
}

bool IsHexDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

std::u16string NotAChecksumNote(std::u16string_view compared) {
    if (compared.empty())
        return u"no checksum to compare: the field is empty";
    // Line breaks are tested before digits, so a pasted second line is reported as several lines
    // rather than as a character that is not a digit.
    if (compared.find_first_of(u"\r\n") != std::u16string_view::npos)
        return u"not a checksum: several lines; only one line can be checked here";
    for (std::size_t i = 0; i < compared.size(); ++i) {
        if (!IsHexDigit(compared[i]))
            return u"not a checksum: " + CharacterName(compared, i) +
                   u" is not a hexadecimal digit";
    }
    // The text is all hexadecimal and has some digest's length, so it could be a checksum and gets
    // no note.
    if (!AttemptsOfLength(compared.size()).empty())
        return std::u16string();
    std::u16string lengths;
    std::size_t last = 0;
    // A length is added only when it is above the largest kept so far, so a table in rising length
    // lists each length once, e.g. 8, 32, 40, 64; a shorter length after a longer one is left out.
    for (const VerifyAttempt& attempt : VERIFY_ATTEMPTS) {
        const std::size_t length = DigestTextLength(attempt.algorithm, attempt.bits);
        if (length <= last)
            continue;
        if (!lengths.empty())
            lengths += u", ";
        lengths += DecimalText(length);
        last = length;
    }
    // The last ", " becomes " or ", so "8, 32, 40" reads "8, 32 or 40".
    const std::size_t comma = lengths.rfind(u", ");
    lengths.replace(comma, 2, u" or ");
    return u"not a checksum: " + DecimalText(compared.size()) +
           u" hexadecimal digits, where a checksum has " + lengths;
}

std::u16string VerifyStatusNotes(std::u16string_view expected, std::u16string_view checkedPath,
                                 bool matched, bool digestsMade,
                                 const std::vector<VerifyAttempt>& matchedOthers) {
    std::u16string notes;
    const auto add = [&notes](const std::u16string& note) {
        if (!note.empty())
            notes += u" (" + note + u")";
    };
    // The plan supplies the tag's allowed attempts and the reduced checksum that the notes below
    // use.
    const CheckPlan plan = PlanCheck(expected);
    add(LineNameNote(expected, checkedPath));
    add(LineFormNote(expected));
    add(TagNote(plan, matchedOthers));
    if (!matched) {
        add(HiddenCharacterNote(expected));
        // A near-miss note is added only when digests were made and no other algorithm matched,
        // since the tag note already names such a match. A tagged line lists the tag's attempts;
        // an untagged one lists every attempt of the checksum's length.
        if (digestsMade && matchedOthers.empty())
            add(NearMissNote(plan.tagged ? plan.allowed : AttemptsOfLength(plan.checksum.size())));
    }
    return notes;
}
