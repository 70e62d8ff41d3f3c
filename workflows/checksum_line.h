// Lines copied from a sums file: users paste or drop a whole line, not only its checksum. The
// line is read by the sums-file reader (sums_line.h), reduced to its checksum, and what else it
// says is kept: the file name, so the verdict can say when the line is about another file, and
// the algorithm tag, which names the one digest the checksum may be.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "workflows/sums_line.h"
#include "workflows/verify_attempts.h"

struct ChecksumLine {
    std::u16string checksum;    // the hexadecimal digits, as the line writes them
    std::u16string name;        // the file name, escapes resolved
    std::u16string writtenName; // the file name as the line writes it
    std::u16string tag = {};    // the algorithm tag as written; empty for untagged lines
    SumsLineForm form = SumsLineForm::Gnu;
};

// Reads the field's text as one checksum line, or nothing when it is not one (a bare
// checksum, several lines, anything else). Line breaks at the end are dropped; the rest is
// read as coreutils reads a line, so blanks before and after a name belong to it. A line whose
// name is nothing but blanks is a checksum with blanks after it, not a line.
std::optional<ChecksumLine> ParseChecksumLine(std::u16string_view text);

// What the attempts compare with: the text reduced to its checksum when it is a checksum line,
// otherwise the text without the blanks around it (ASCII and Unicode blanks, the byte-order
// mark and zero-width characters).
std::u16string ChecksumToCompare(std::u16string_view expected);

// What a Check of the field's text does: which digests it makes and which of them may give
// the match.
struct CheckPlan {
    std::u16string checksum;             // what the digests are compared with
    std::vector<VerifyAttempt> attempts; // the digests to make, in the order they are tried
    // The attempts whose match is the verdict's: all of them, or the one a tag names (none
    // when the tag names no digest of the checksum's length). The others are made only to
    // tell the user that the checksum is one of them.
    std::vector<VerifyAttempt> allowed;
    std::u16string tagProblem; // why a tag allows none, for the notes
    bool tagged = false;       // the text is a line with an algorithm tag
};
CheckPlan PlanCheck(std::u16string_view expected);

// The part of a path after its last slash (on Windows also its last backslash, the system's own
// separator).
std::u16string_view FileNamePart(std::u16string_view path);
