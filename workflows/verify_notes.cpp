#include "workflows/verify_notes.h"

#include <optional>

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
    const std::u16string_view trimmed =
        first == std::u16string_view::npos ? name : name.substr(first, last - first + 1);
    if (name == file || trimmed == file)
        return std::u16string();
    return u"the line names " + line->writtenName;
}

std::u16string LineFormNote(std::u16string_view expected) {
    const std::optional<ChecksumLine> line = ParseChecksumLine(expected);
    if (!line || line->form != SumsLineForm::OneSpace)
        return std::u16string();
    return u"read as a checksum and a name with one blank between them";
}

std::u16string HiddenCharacterNote(std::u16string_view expected) {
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
    if (!matchedOthers.empty())
        other = u"the checksum is the file's " +
                AlgorithmWrittenName(matchedOthers.front().algorithm, matchedOthers.front().bits);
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

std::u16string VerifyStatusNotes(std::u16string_view expected, std::u16string_view checkedPath,
                                 bool matched, bool digestsMade,
                                 const std::vector<VerifyAttempt>& matchedOthers) {
    std::u16string notes;
    const auto add = [&notes](const std::u16string& note) {
        if (!note.empty())
            notes += u" (" + note + u")";
    };
    const CheckPlan plan = PlanCheck(expected);
    add(LineNameNote(expected, checkedPath));
    add(LineFormNote(expected));
    add(TagNote(plan, matchedOthers));
    if (!matched) {
        add(HiddenCharacterNote(expected));
        if (digestsMade && matchedOthers.empty())
            add(NearMissNote(plan.tagged ? plan.allowed : AttemptsOfLength(plan.checksum.size())));
    }
    return notes;
}
