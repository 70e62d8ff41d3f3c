// Checksum texts as users give them: trimmed of the blanks a copy brings along, compared with a
// digest letter case aside.
#pragma once

#include <string>
#include <string_view>

// Removes spaces, tabs, CRs and LFs at both ends: a checksum copied from a web page or a
// terminal often carries them, and they never belong to a checksum.
std::u16string TrimChecksumText(std::u16string_view text);
// Whether every character of `text` is a hexadecimal digit, letters in either case.
bool IsHexadecimalText(std::u16string_view text);
// Whether `expected` (already trimmed) is the hexadecimal text `digest`, letters in either case.
// An empty digest means no digest could be made and never matches.
bool ChecksumTextMatches(std::u16string_view expected, std::u16string_view digest);
