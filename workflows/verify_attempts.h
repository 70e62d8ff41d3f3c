// The eleven verification attempts, and which of them a checksum text of a given length can match:
// a digest text has one fixed length per algorithm and size, so only attempts of that length are
// worth a read of the file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "digest/registry.h"

// One verification attempt; `name` is what the verdict shows, `listEntry` what the algorithm
// list of the "Check Checksum" tab shows.
struct VerifyAttempt {
    const char* name;
    DigestAlgorithm algorithm;
    int32_t bits;
    const char* listEntry;
};

// Tried in this order, cheapest and most common first; the first match ends the series.
// clang-format off
inline constexpr std::array<VerifyAttempt, 11> VERIFY_ATTEMPTS{{
    // verdict name, algorithm,  bits, list entry
    {"CRC32",    DIGEST_CRC32, 0,   "CRC32"},
    {"MD5",      DIGEST_MD5,   0,   "MD5"},
    {"SHA1",     DIGEST_SHA1,  0,   "SHA-1"},
    {"SHA2 224", DIGEST_SHA2,  224, "SHA-2 (224 bits)"},
    {"SHA2 256", DIGEST_SHA2,  256, "SHA-2 (256 bits)"},
    {"SHA2 384", DIGEST_SHA2,  384, "SHA-2 (384 bits)"},
    {"SHA2 512", DIGEST_SHA2,  512, "SHA-2 (512 bits)"},
    {"SHA3 224", DIGEST_SHA3,  224, "SHA-3 (224 bits)"},
    {"SHA3 256", DIGEST_SHA3,  256, "SHA-3 (256 bits)"},
    {"SHA3 384", DIGEST_SHA3,  384, "SHA-3 (384 bits)"},
    {"SHA3 512", DIGEST_SHA3,  512, "SHA-3 (512 bits)"},
}};
// clang-format on

// Length of the digest text (two hexadecimal digits per byte) of `algorithm` with `bits`.
std::size_t DigestTextLength(DigestAlgorithm algorithm, int32_t bits);
// The attempts whose digest text is `length` characters long, in the order they are tried.
// Empty for a length no digest has.
std::vector<VerifyAttempt> AttemptsOfLength(std::size_t length);
// The algorithm's usual written name ("CRC-32", "MD5", "SHA-1", "SHA-256", "SHA3-256"), as sums
// files and other tools name them.
std::u16string AlgorithmWrittenName(DigestAlgorithm algorithm, int32_t bits);
