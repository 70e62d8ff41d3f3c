// The "Check Checksum" tab: which of the eleven digests of the file, if any, equals the text the
// user gave.
#pragma once

#include <string>
#include <string_view>

#include "workflows/checksum_rows.h"

// Sets the verdict label's text and background, and the status text to the same text.
void ShowVerifyResult(const std::u16string& text, Colour colour);
// One attempt: compares the digest of the file in StringCheckFile with StringExpected and, on a
// match, shows the verdict and sets the series' match flag.
void VerifyWith(const std::u16string& name, DigestAlgorithm algorithm, int32_t bits);
// Runs the attempts in order until one matches, against the file shown in StringCheckFile;
// "No file" when it is empty. A checksum line is reduced to its checksum first; status field 0
// adds the notes of verify_notes.h after the verdict.
void OnCheck();
// StringExpected changed: a verdict about the previous text no longer holds.
void OnExpectedChanged();
// Lets the user pick the file to check; it becomes the file of both tabs, the previous verdict
// is cleared and the file is generated.
void OnBrowseCheckFile();

// Removes spaces, tabs, CRs and LFs at both ends: a checksum copied from a web page or a
// terminal often carries them, and they never belong to a checksum.
std::u16string TrimChecksumText(std::u16string_view text);
// Whether `expected` (already trimmed) is the hexadecimal text `digest`, letters in either case.
// An empty digest means no digest could be made and never matches.
bool ChecksumTextMatches(std::u16string_view expected, std::u16string_view digest);
