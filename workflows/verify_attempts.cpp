/*
 * Derives, for each algorithm and size, the length of its digest text and its usual written name,
 * and filters the attempt table by that length. SHA-2 and SHA-3 sizes pass through SizeBits, so a
 * size of 0 counts as 256 for both.
 */
#include "workflows/verify_attempts.h"

namespace {

// SHA-2 and SHA-3 take their size as bits; 0 stands for 256.
int32_t SizeBits(int32_t bits) {
    return bits == 0 ? 256 : bits;
}

std::u16string DecimalText(int32_t value) {
    const std::string ascii = std::to_string(value);
    return std::u16string(ascii.begin(), ascii.end());
}

} // namespace

std::size_t DigestTextLength(DigestAlgorithm algorithm, int32_t bits) {
    switch (algorithm) {
    case DIGEST_CRC32:
        return 8;
    case DIGEST_MD5:
        return 32;
    case DIGEST_SHA1:
        return 40;
    case DIGEST_SHA2:
    case DIGEST_SHA3:
        // There are four bits per hexadecimal digit: SHA-256 gives 256 / 4 = 64 characters, and
        // SHA-512 gives 128.
        return std::size_t(SizeBits(bits)) / 4;
    case DIGEST_BLAKE3:
        return 64;
    }
    // Reached only for an algorithm value that none of the cases names.
    return 0;
}

std::vector<VerifyAttempt> AttemptsOfLength(std::size_t length) {
    std::vector<VerifyAttempt> attempts;
    // The table's order is kept, so a caller's first entry is the table's first attempt of that
    // length.
    for (const VerifyAttempt& attempt : VERIFY_ATTEMPTS) {
        if (DigestTextLength(attempt.algorithm, attempt.bits) == length) {
            attempts.push_back(attempt);
        }
    }
    return attempts;
}

std::u16string AlgorithmWrittenName(DigestAlgorithm algorithm, int32_t bits) {
    switch (algorithm) {
    case DIGEST_CRC32:
        return u"CRC-32";
    case DIGEST_MD5:
        return u"MD5";
    case DIGEST_SHA1:
        return u"SHA-1";
    case DIGEST_SHA2:
        return u"SHA-" + DecimalText(SizeBits(bits));
    case DIGEST_SHA3:
        return u"SHA3-" + DecimalText(SizeBits(bits));
    case DIGEST_BLAKE3:
        return u"BLAKE3";
    }
    return std::u16string();
}
