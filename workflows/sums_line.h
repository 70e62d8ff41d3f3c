// The one reader of checksum lines, for the Check tab's checksum field and for sums files alike.
// A line names a file and its checksum in one of the forms the common tools write:
//
//   <hex>  <name>   <hex> *<name>        coreutils (text and binary mode)
//   <hex> <name>                         BSD `md5 -r`, one blank between checksum and name
//   <TAG> (<name>) = <hex>               BSD and coreutils --tag
//   <TAG>(<name>)= <hex>                 openssl dgst
//
// A backslash before the line marks an escaped name (\\ for a backslash, \n for a line feed, \r
// for a carriage return), as coreutils writes a name holding one of those. Lines are bytes:
// names are kept as the bytes the line holds (UTF-8 in practice), since that is what opens the
// file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/text.h"
#include "workflows/verify_attempts.h"

enum class SumsLineForm {
    Gnu,      // <hex>  <name> or <hex> *<name>
    OneSpace, // <hex> <name>
    Tagged,   // <TAG> (<name>) = <hex>
    Openssl,  // <TAG>(<name>)= <hex>
};

struct SumsLine {
    SumsLineForm form = SumsLineForm::Gnu;
    std::string checksum;    // the hexadecimal digits as written (either case)
    std::string name;        // the file name, escapes resolved
    std::string writtenName; // the file name as the line writes it
    std::string tag;         // the algorithm tag as written; empty for the untagged forms
    bool binary = false;     // "*" before the name
    bool escaped = false;    // the line began with a backslash
    // Blanks other than space and tab (U+00A0, U+2000 to U+200A, U+3000, ...), the byte-order
    // mark or zero-width characters stood around the checksum and were removed, as ASCII
    // blanks are.
    bool unicodeTrimmed = false;
};

// What one line of a sums file is.
enum class SumsLineKind {
    Line,    // a checksum line
    Skipped, // a comment (#...) or a blank line
    Bad,     // anything else: `problem` says why
};

struct SumsLineRead {
    SumsLineKind kind = SumsLineKind::Skipped;
    SumsLine line;
    std::string problem; // for Bad: what is wrong with it, in a few words
};

// What a sums file's earlier lines decide for its later ones. As coreutils does, the first
// untagged line fixes whether the untagged lines of the file separate checksum and name by one
// blank (`md5 -r`) or by two characters; a line of the other form is then read that way, or is
// bad. This keeps a file renamed to begin with a blank from changing the meaning of a line.
struct SumsReaderState {
    int oneSpace = -1; // -1 not decided yet, 0 two characters, 1 one blank
};

// Reads one line, without its line feed (a carriage return at its end is dropped). Leading
// blanks (space, tab and the Unicode ones above) are skipped. `state` may be nullptr for a line
// read on its own.
SumsLineRead ReadSumsLine(std::string_view text, SumsReaderState* state);

// The attempt an algorithm tag names ("SHA256", "SHA-256", "SHA2-256", "sha256", "SHA3-256",
// "MD5", "CRC32", ...), or nothing for a tag of an algorithm we do not make.
std::optional<VerifyAttempt> AttemptOfTag(std::string_view tag);
// The attempt a sums file's name names ("SHA256SUMS", "sha256sums.txt", "x.iso.sha3-256",
// "x.md5"), or nothing.
std::optional<VerifyAttempt> AttemptOfSumsFileName(std::string_view fileName);

// Which digests a line is compared as, in the order they are tried, and why none when there
// are none.
struct LineAttempts {
    std::vector<VerifyAttempt> attempts;
    std::string problem; // when `attempts` is empty
};
// A tagged line is compared as its tag's algorithm alone; an untagged one as the algorithm the
// sums file's name gives, when the checksum has its length, and otherwise as every attempt of
// the checksum's length, in the Check tab's order.
LineAttempts AttemptsOfLine(const SumsLine& line, const std::optional<VerifyAttempt>& fromFileName);

// Unicode blanks, the byte-order mark and zero-width characters: the length of the one that
// begins `text`, or 0.
std::size_t UnicodeBlankLength(std::string_view text);
// The code point of the UTF-8 sequence that begins `text` ("U+00A0"), for notes.
std::string CodePointText(std::string_view text);

// How coreutils writes a name on a line: escaped when it holds a backslash, a line feed or a
// carriage return. `*escaped` says whether the line must begin with a backslash.
std::string EscapeSumsName(std::string_view name, bool* escaped);
// A GNU line for `name` ("<hex>  <name>\n", escaped when needed).
std::string GnuSumsLine(std::string_view hex, std::string_view name);
// A BSD line ("SHA256 (<name>) = <hex>\n") with the tag coreutils writes for the attempt.
std::string TaggedSumsLine(const VerifyAttempt& attempt, std::string_view hex,
                           std::string_view name);
// The tag coreutils and the BSDs write for an attempt ("SHA256", "SHA3-256", "MD5", "CRC32").
std::string TagOfAttempt(const VerifyAttempt& attempt);
// The usual file name of a sums file of one attempt ("SHA256SUMS", "SHA3-256SUMS").
std::string SumsFileNameOf(const VerifyAttempt& attempt);

// A file name of a sums file, which is UTF-8, as a path, and a path as such a name: UTF-8 on
// every system, byte for byte on Linux. (A path made from a plain std::string would read its
// bytes in another encoding under Windows, and name another file.)
std::filesystem::path PathOfUtf8(std::string_view name);
std::string Utf8OfPath(const std::filesystem::path& path);
// A path as a sums file names it: UTF-8 with "/" between folder names on every system, as the
// sums files exchanged between systems have them (a backslash would be written escaped, and read
// elsewhere as part of one name). Read back on Windows, "/" and a backslash both separate.
std::string SumsNameOfPath(const std::filesystem::path& path);
