// The application texts, composed once at start-up from their parts, and the About window's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

void ComposeAppTexts();
const std::u16string& AppTitle();   // "Orvane Checksum & Tool Text"
const std::u16string& AppVersion(); // the project's version
const std::u16string& BuildLine();  // tool, version, word size and build time
const std::u16string& MakerLine();  // web address and mail
// WindowMain's title once the texts are composed: the title, " v" and the version.
std::u16string MainWindowTitle();
// The three-line information text of TextAboutInfo.
std::u16string ComposeAboutInfo();

// Writes the UTC time `seconds` after 1970 with a mask of %yyyy (four-digit year) and %mm, %dd,
// %hh, %ii, %ss (two digits, leading zero); everything else is copied as it stands.
std::u16string FormatDateMask(std::u16string_view mask, int64_t seconds);
