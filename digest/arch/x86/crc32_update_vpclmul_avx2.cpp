// CRC-32 by folding with 256-bit carry-less multiplication (VPCLMULQDQ on AVX2 registers), for
// CPUs that have it without AVX-512: four accumulators of 32 bytes fold 128 bytes per step. The
// merged 128-bit remainder is finished by the PCLMULQDQ routine.
#include "digest/arch/x86/crc32_fold.h"
#include "digest/dispatch.h"

#include <immintrin.h>

namespace {

inline __m256i pair256(const uint64_t (&k)[2]) {
    return _mm256_broadcastsi128_si256(
        _mm_set_epi64x(static_cast<long long>(k[1]), static_cast<long long>(k[0])));
}

inline __m256i load(const uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

inline __m256i fold(__m256i x, __m256i k, __m256i data) {
    const __m256i lo = _mm256_clmulepi64_epi128(x, k, 0x00);
    const __m256i hi = _mm256_clmulepi64_epi128(x, k, 0x11);
    return _mm256_xor_si256(_mm256_xor_si256(lo, hi), data);
}

} // namespace

uint32_t crc32_update_vpclmul_avx2(const uint8_t* data, size_t length, uint32_t crc) {
    if (length < 128) {
        return crc32_update_pclmul(data, length, crc);
    }
    __m256i x0 = _mm256_xor_si256(load(data), _mm256_castsi128_si256(
                                                  _mm_cvtsi32_si128(static_cast<int>(~crc))));
    __m256i x1 = load(data + 32);
    __m256i x2 = load(data + 64);
    __m256i x3 = load(data + 96);
    data += 128;
    length -= 128;

    const __m256i k1024 = pair256(crc32_fold::k_fold1024);
    while (length >= 128) {
        x0 = fold(x0, k1024, load(data));
        x1 = fold(x1, k1024, load(data + 32));
        x2 = fold(x2, k1024, load(data + 64));
        x3 = fold(x3, k1024, load(data + 96));
        data += 128;
        length -= 128;
    }

    const __m256i k256 = pair256(crc32_fold::k_fold256);
    x1 = fold(x0, k256, x1);
    x2 = fold(x1, k256, x2);
    x3 = fold(x2, k256, x3);
    while (length >= 32) {
        x3 = fold(x3, k256, load(data));
        data += 32;
        length -= 32;
    }

    // The two lanes of the last accumulator lie 16 bytes apart.
    const __m128i k128 = _mm_set_epi64x(static_cast<long long>(crc32_fold::k_fold128[1]),
                                        static_cast<long long>(crc32_fold::k_fold128[0]));
    const __m128i lo_lane = _mm256_castsi256_si128(x3);
    const __m128i hi_lane = _mm256_extracti128_si256(x3, 1);
    const __m128i x = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(lo_lane, k128, 0x00),
                                                  _mm_clmulepi64_si128(lo_lane, k128, 0x11)),
                                    hi_lane);

    alignas(16) uint8_t lane[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(lane), x);
    return crc32_pclmul_finish(lane, data, length);
}
