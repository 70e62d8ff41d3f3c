// What status field 0 adds after a verdict: a line that names another file, which algorithms a
// checksum that matched nothing was compared as, and why a text is no checksum at all. Each note
// follows the verdict's status text in parentheses, after one space.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "workflows/checksum_line.h"
#include "workflows/verify_attempts.h"

// "the line names other.iso" when `expected` is a checksum line whose file name is not the file
// name part of `checkedPath`; empty text otherwise.
std::u16string LineNameNote(std::u16string_view expected, std::u16string_view checkedPath);
// "no match: compared as SHA-256 and SHA3-256" for one or two compared attempts; empty text for
// none or more.
std::u16string NearMissNote(const std::vector<VerifyAttempt>& compared);
// Why `compared` (the expected text reduced as the attempts take it) cannot be any digest's
// text: "no checksum to compare: the field is empty", "not a checksum: "g" is not a hexadecimal
// digit", "not a checksum: 63 hexadecimal digits, where a checksum has 8, 32, ..." or, for a
// text of several lines, that only one line can be checked here. Empty text when it could be.
std::u16string NotAChecksumNote(std::u16string_view compared);
// "read as a checksum and a name with one blank between them" for a line of that form.
std::u16string LineFormNote(std::u16string_view expected);
// "the checksum holds U+200B" when a Unicode blank, byte-order mark or zero-width character
// stands inside the checksum (around it, they are trimmed).
std::u16string HiddenCharacterNote(std::u16string_view expected);
// Why a tagged line did not match as its tag says: a tag of no digest, or of a length other
// than the checksum's, or a checksum that is the file's digest by another algorithm
// (`matchedOthers`, the attempts outside the tag's that matched).
std::u16string TagNote(const CheckPlan& plan, const std::vector<VerifyAttempt>& matchedOthers);
// The notes after the verdict of a Check of `expected` against `checkedPath`, each as " (note)".
// The near-miss note needs digests to have been made: a file that could not be read was compared
// as nothing.
std::u16string VerifyStatusNotes(std::u16string_view expected, std::u16string_view checkedPath,
                                 bool matched, bool digestsMade,
                                 const std::vector<VerifyAttempt>& matchedOthers = {});
