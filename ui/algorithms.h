// Every digest the program offers, once: what the engine is asked for, how long its text is, and
// every spelling of it that the program shows or reads. The Check tab's attempts are the rows in
// table order; the Create tab's ten rows, the Create Sums File choices, the sums-file tags, the
// command line's names and its help all read their words from here. A new digest is a new row
// here and its routines in digest/.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "digest/registry.h"

// A row of the table by name; its value is the row's index.
enum class AlgorithmId : uint8_t {
    Crc32,
    Md5,
    Sha1,
    Sha2_224,
    Sha2_256,
    Sha2_384,
    Sha2_512,
    Sha3_224,
    Sha3_256,
    Sha3_384,
    Sha3_512,
};

struct Algorithm {
    AlgorithmId id;
    DigestAlgorithm algorithm; // what the engine is asked for
    int32_t bits;              // the size asked for; 0 for the algorithms with a single size
    std::size_t textLength;    // hexadecimal digits of its digest text
    const char* verdictName;   // in the Check tab's verdict: "OK - SHA2 256 Match"
    const char* listEntry;     // in the Check tab's algorithm list
    const char* caption;       // beside its check box (Create tab, Create Sums File)
    const char* reportLabel;   // before its line in the clipboard report; nullptr: no Create row
    const char* writtenName;   // as other tools and people write it: "SHA-256", "SHA3-256"
    const char* tag;           // in tagged sums lines ("SHA256 (name) = ...") and sums-file names
    const char* otherTag;      // one more name a tag may use ("SHA2-256"), or nullptr
    const char* commandName;   // on the command line: --sums sha256
};

// clang-format off
inline constexpr std::array<Algorithm, 11> ALGORITHMS{{
    // id,                   engine,       bits, digits, verdict,   list entry,         caption,          report label,  written,    tag,        other tag,  command
    {AlgorithmId::Crc32,    DIGEST_CRC32, 0,    8,   "CRC32",    "CRC32",            "CRC-32",         nullptr,       "CRC-32",   "CRC32",    nullptr,    "crc32"},
    {AlgorithmId::Md5,      DIGEST_MD5,   0,    32,  "MD5",      "MD5",              "MD5",            "MD5:  ",      "MD5",      "MD5",      nullptr,    "md5"},
    {AlgorithmId::Sha1,     DIGEST_SHA1,  0,    40,  "SHA1",     "SHA-1",            "SHA-1",          "SHA1: ",      "SHA-1",    "SHA1",     nullptr,    "sha1"},
    {AlgorithmId::Sha2_224, DIGEST_SHA2,  224,  56,  "SHA2 224", "SHA-2 (224 bits)", "SHA-2 224 bits", "SHA-2 224: ", "SHA-224",  "SHA224",   "SHA2-224", "sha224"},
    {AlgorithmId::Sha2_256, DIGEST_SHA2,  256,  64,  "SHA2 256", "SHA-2 (256 bits)", "SHA-2 256 bits", "SHA-2 256: ", "SHA-256",  "SHA256",   "SHA2-256", "sha256"},
    {AlgorithmId::Sha2_384, DIGEST_SHA2,  384,  96,  "SHA2 384", "SHA-2 (384 bits)", "SHA-2 384 bits", "SHA-2 384: ", "SHA-384",  "SHA384",   "SHA2-384", "sha384"},
    {AlgorithmId::Sha2_512, DIGEST_SHA2,  512,  128, "SHA2 512", "SHA-2 (512 bits)", "SHA-2 512 bits", "SHA-2 512: ", "SHA-512",  "SHA512",   "SHA2-512", "sha512"},
    {AlgorithmId::Sha3_224, DIGEST_SHA3,  224,  56,  "SHA3 224", "SHA-3 (224 bits)", "SHA-3 224 bits", "SHA-3 224: ", "SHA3-224", "SHA3-224", nullptr,    "sha3-224"},
    {AlgorithmId::Sha3_256, DIGEST_SHA3,  256,  64,  "SHA3 256", "SHA-3 (256 bits)", "SHA-3 256 bits", "SHA-3 256: ", "SHA3-256", "SHA3-256", nullptr,    "sha3-256"},
    {AlgorithmId::Sha3_384, DIGEST_SHA3,  384,  96,  "SHA3 384", "SHA-3 (384 bits)", "SHA-3 384 bits", "SHA-3 384: ", "SHA3-384", "SHA3-384", nullptr,    "sha3-384"},
    {AlgorithmId::Sha3_512, DIGEST_SHA3,  512,  128, "SHA3 512", "SHA-3 (512 bits)", "SHA-3 512 bits", "SHA-3 512: ", "SHA3-512", "SHA3-512", nullptr,    "sha3-512"},
}};
// clang-format on

// The row of `id`.
constexpr const Algorithm& AlgorithmOf(AlgorithmId id) {
    return ALGORITHMS[static_cast<std::size_t>(id)];
}

// Whether the row has a place among the Create tab's rows.
constexpr bool IsCreateRow(const Algorithm& algorithm) {
    return algorithm.reportLabel != nullptr;
}

// How many rows the Create tab has.
constexpr std::size_t CreateRowCount() {
    std::size_t count = 0;
    for (const Algorithm& algorithm : ALGORITHMS)
        count += IsCreateRow(algorithm) ? 1 : 0;
    return count;
}

// The row the engine's `digest` with `bits` computes (bits 0 and 256 are one size for the
// families with several), or nullptr.
constexpr const Algorithm* AlgorithmOfDigest(DigestAlgorithm digest, int32_t bits) {
    for (const Algorithm& algorithm : ALGORITHMS) {
        if (algorithm.algorithm != digest)
            continue;
        if (algorithm.bits == 0 || algorithm.bits == bits || (bits == 0 && algorithm.bits == 256))
            return &algorithm;
    }
    return nullptr;
}

namespace algorithm_names {

// Upper case without '-' and '_'.
constexpr bool SameName(std::string_view given, const char* known) {
    if (known == nullptr)
        return false;
    std::size_t k = 0;
    for (const char c : given) {
        if (c == '-' || c == '_')
            continue;
        while (known[k] == '-' || known[k] == '_')
            ++k;
        const char upper = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
        const char other =
            (known[k] >= 'a' && known[k] <= 'z') ? char(known[k] - 'a' + 'A') : known[k];
        if (known[k] == '\0' || upper != other)
            return false;
        ++k;
    }
    while (known[k] == '-' || known[k] == '_')
        ++k;
    return known[k] == '\0';
}

} // namespace algorithm_names

// The row a name given by a sums file, a file's name or the command line stands for: its tag,
// other tag, written name or command name, letter case and '-' / '_' not counting ("sha3_256",
// "SHA3-256" and "sha3256" are one name); nullptr for a name of no row.
constexpr const Algorithm* AlgorithmOfName(std::string_view name) {
    using algorithm_names::SameName;
    for (const Algorithm& algorithm : ALGORITHMS) {
        if (SameName(name, algorithm.tag) || SameName(name, algorithm.otherTag) ||
            SameName(name, algorithm.writtenName) || SameName(name, algorithm.commandName))
            return &algorithm;
    }
    return nullptr;
}

// Every command name in table order, joined by ", ": what the command line's help and its
// complaint about an unknown name list.
inline std::string CommandNameList() {
    std::string list;
    for (const Algorithm& algorithm : ALGORITHMS)
        list.append(list.empty() ? "" : ", ").append(algorithm.commandName);
    return list;
}
