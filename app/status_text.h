// What status field 0 shows of a status text. The workflows write whole texts there; a long one
// is shortened in the middle of the file path it names, so that the verdict before the path and
// the notes after it stay whole, and a line break (two dropped names, a pasted line) shows as a
// space, never as a break that the one-line field cuts to half its height. The whole text stays
// available to the front end for the field's tooltip and screen readers.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// Marks the place of the text left out.
inline constexpr char16_t STATUS_ELLIPSIS = u'\u2026';

// `status` with every line break (CR LF, CR, LF, and the Unicode line and paragraph separators)
// shown as one space.
std::u16string StatusWithoutLineBreaks(std::u16string_view status);

// How wide a text is drawn in the status field's font, in the same units as the width given.
using TextWidth = std::function<int(std::u16string_view text)>;

// The text to show for `status` in a field `width` wide: the whole text when it fits; else the
// path of the file both tabs work on, where the text names it, loses its middle to
// STATUS_ELLIPSIS; and when even that does not fit, the whole text loses its middle.
std::u16string StatusDisplayText(std::u16string_view status, int width, const TextWidth& measure);

// Whether a checksum pass runs now, which the front end shows with a Cancel control.
bool ChecksumPassRunning();
