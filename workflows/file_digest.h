// The one bridge from a file field's path to the digest engine, shared by Generate and Verify.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "digest/registry.h"

// The digest of the whole file `file` (a file field's GetWidgetPath), or empty text when none
// could be made. An empty path names no file and opens nothing.
std::u16string DigestOfNamedFile(const std::filesystem::path& file, DigestAlgorithm algorithm,
                                 int32_t bits);
// The table texts (report labels, attempt names) are ASCII; this is their UTF-16 form.
std::u16string WidenAscii(const char* ascii);
