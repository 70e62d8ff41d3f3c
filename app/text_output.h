// What the program prints without a window (--help, --version, --check, --sums): UTF-8 text on a
// standard stream. A front end may write it itself where the stream is a console that shows
// bytes in a code page of its own (a Windows console), so that every name reads as it is.
#pragma once

#include <cstdio>
#include <string_view>

// Writes `utf8` to `stream` and returns true, or returns false to leave it to the bytes' path.
using StreamWriter = bool (*)(std::FILE* stream, std::string_view utf8);
void SetStreamWriter(StreamWriter writer);

// `utf8` on `stream`: through the front end's writer where it takes it, else as bytes.
void WriteText(std::FILE* stream, std::string_view utf8);
// Whether the front end's writer took `utf8` for `stream` (and wrote it); false leaves it to the
// caller's bytes.
bool WrittenByFrontEnd(std::FILE* stream, std::string_view utf8);
