// The verification attempts, and which of them a checksum text of a given length can match: a
// digest text has one fixed length per algorithm and size, so only attempts of that length are
// worth a read of the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/algorithms.h"

// One verification attempt: a row of the algorithm table, whose `verdictName` the verdict shows
// and whose `listEntry` the algorithm list of the "Check Checksum" tab shows.
using VerifyAttempt = Algorithm;

// Tried in the table's order, cheapest and most common first; the first match ends the series.
inline constexpr const auto& VERIFY_ATTEMPTS = ALGORITHMS;

// Length of the digest text (two hexadecimal digits per byte) of `algorithm` with `bits`; 0 for
// a digest the table does not hold.
std::size_t DigestTextLength(DigestAlgorithm algorithm, int32_t bits);
// The attempts whose digest text is `length` characters long, in the order they are tried.
// Empty for a length no digest has.
std::vector<VerifyAttempt> AttemptsOfLength(std::size_t length);
// The algorithm's usual written name ("CRC-32", "MD5", "SHA-1", "SHA-256", "SHA3-256"), as sums
// files and other tools name them.
std::u16string AlgorithmWrittenName(DigestAlgorithm algorithm, int32_t bits);
