// How much text a single-line text field takes.
#pragma once

#include <cstddef>

// The most UTF-16 code units a single-line text field holds: every path either system can open
// (at most 32767 units under Windows, 4096 bytes under Linux) and any checksum line naming a file
// of an ordinary path fit. A longer text, pasted, dropped or typed, is refused whole and the field
// keeps its text. It is never cut: a cut text could name another file or forge a match. And a
// line editor lays its whole line out again at each change and caret blink, in time growing
// with its length, so a field of millions of characters would hold the window up for seconds.
inline constexpr std::size_t FIELD_TEXT_LIMIT = 32767;
