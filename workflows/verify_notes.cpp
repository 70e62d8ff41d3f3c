#include "workflows/verify_notes.h"

#include <optional>

#include "workflows/checksum_line.h"
#include "workflows/checksum_text.h"
#include "workflows/verify_attempts.h"

std::u16string LineNameNote(std::u16string_view expected, std::u16string_view checkedPath) {
    const std::optional<ChecksumLine> line = ParseChecksumLine(TrimChecksumText(expected));
    if (!line || FileNamePart(line->name) == FileNamePart(checkedPath))
        return std::u16string();
    return u"the line names " + line->writtenName;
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
                                 bool matched, bool digestsMade) {
    std::u16string notes;
    const auto add = [&notes](const std::u16string& note) {
        if (!note.empty())
            notes += u" (" + note + u")";
    };
    add(LineNameNote(expected, checkedPath));
    if (!matched && digestsMade)
        add(NearMissNote(AttemptsOfLength(ChecksumToCompare(expected).size())));
    return notes;
}
