// The one bridge from a widget's path text to the digest engine, shared by Generate and Verify.
#pragma once

#include <cstdint>
#include <string>

#include "digest/registry.h"

// The digest of the whole file named by `path` (a widget's text, used unchanged), or empty text
// when none could be made.
std::u16string DigestOfFile(const std::u16string& path, DigestAlgorithm algorithm, int32_t bits);
// The table texts (report labels, attempt names) are ASCII; this is their UTF-16 form.
std::u16string WidenAscii(const char* ascii);
