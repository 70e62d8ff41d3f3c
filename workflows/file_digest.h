// The one bridge from a widget's path text to the digest engine, shared by Generate and Verify.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "digest/registry.h"

// The file system's name of a widget's path text, used unchanged. A text with a NUL in it names
// no file (the system would stop at the NUL and open a shorter name): it gives an empty name,
// which opens nothing.
std::filesystem::path FileOfPathText(const std::u16string& path);
// The table texts (report labels, attempt names) and digest texts are ASCII; this is their
// UTF-16 form.
std::u16string WidenAscii(const char* ascii);
std::u16string WidenAscii(const std::string& ascii);
