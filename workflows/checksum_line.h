// Lines copied from a sums file: users paste or drop a whole line, not only its checksum. The two
// common forms are reduced to their checksum, and the file name they carry is kept, so the
// verdict can say when the line is about another file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct ChecksumLine {
    std::u16string checksum;    // the hexadecimal digits, as the line writes them
    std::u16string name;        // the file name, escapes resolved
    std::u16string writtenName; // the file name as the line writes it
};

// Reads one trimmed line in either form, or nothing when `text` is not such a line:
//   <hex>  <name>   or   <hex> *<name>      (the form of the coreutils sum tools)
//   <ALGO> (<name>) = <hex>                 (the BSD form)
// A backslash before the line marks an escaped name: \\ stands for a backslash, \n for a line
// feed and \r for a carriage return; any other escape makes the text no line. The checksum must
// have the length of some digest text, and the text must be one line.
std::optional<ChecksumLine> ParseChecksumLine(std::u16string_view text);

// What the attempts compare with: the expected text without its surrounding blanks, reduced to
// its checksum when it is a checksum line.
std::u16string ChecksumToCompare(std::u16string_view expected);

// The part of a path after its last slash (on Windows also its last backslash, the system's own
// separator).
std::u16string_view FileNamePart(std::u16string_view path);
