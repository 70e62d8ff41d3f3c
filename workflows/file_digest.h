// The one bridge from a file field's path to the digest engine, shared by Generate and Verify.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "digest/registry.h"

// The name to open for the file both tabs work on (file_fields.h), used unchanged. A name with a
// NUL in it names no file (the system would stop at the NUL and open a shorter name): it becomes
// the empty name, which opens nothing.
std::filesystem::path FileToOpen(const std::filesystem::path& file);
// The table texts (report labels, attempt names) and digest texts are ASCII; this is their
// UTF-16 form.
std::u16string WidenAscii(const char* ascii);
std::u16string WidenAscii(const std::string& ascii);

// Why a digest of a file could not be made, in the words every window and the command line use:
// "not a regular file", "changed while it was read", "another program has it open for writing",
// "cancelled", or the system's own reason ("Permission denied"); empty when it was made.
std::string FileFailureText(const DigestMultiResult& result);
