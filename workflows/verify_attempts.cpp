#include "workflows/verify_attempts.h"

std::size_t DigestTextLength(DigestAlgorithm algorithm, int32_t bits) {
    const Algorithm* row = AlgorithmOfDigest(algorithm, bits);
    return row != nullptr ? row->textLength : 0;
}

std::vector<VerifyAttempt> AttemptsOfLength(std::size_t length) {
    std::vector<VerifyAttempt> attempts;
    for (const VerifyAttempt& attempt : VERIFY_ATTEMPTS) {
        if (attempt.textLength == length)
            attempts.push_back(attempt);
    }
    return attempts;
}

std::u16string AlgorithmWrittenName(DigestAlgorithm algorithm, int32_t bits) {
    const Algorithm* row = AlgorithmOfDigest(algorithm, bits);
    if (row == nullptr)
        return std::u16string();
    const std::string_view name = row->writtenName;
    return std::u16string(name.begin(), name.end());
}
