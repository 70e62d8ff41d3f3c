// CRC-32 by folding with 128-bit carry-less multiplication (PCLMULQDQ): four lanes of 16 bytes
// are folded forward 64 bytes at a time, then merged, reduced to 64 bits and Barrett-reduced to
// the 32-bit remainder. Short inputs and the last bytes go through the table routine.
#include "digest/arch/generic/generic_routines.h"
#include "digest/arch/x86/crc32_fold.h"
#include "digest/arch/x86/x86_routines.h"

#include <immintrin.h>

namespace {

inline __m128i pair(const uint64_t (&k)[2]) {
    return _mm_set_epi64x(static_cast<long long>(k[1]), static_cast<long long>(k[0]));
}

inline __m128i load(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// x moved forward by the distance of k, combined with the data that lies there.
inline __m128i fold(__m128i x, __m128i k, __m128i data) {
    const __m128i lo = _mm_clmulepi64_si128(x, k, 0x00);
    const __m128i hi = _mm_clmulepi64_si128(x, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(lo, hi), data);
}

} // namespace

uint32_t crc32_pclmul_finish(const uint8_t lane[16], const uint8_t* data, size_t length) {
    const __m128i k128 = pair(crc32_fold::FOLD_128);
    __m128i x = load(lane);
    while (length >= 16) {
        x = fold(x, k128, load(data));
        data += 16;
        length -= 16;
    }

    const __m128i mask32 = _mm_setr_epi32(-1, 0, -1, 0);
    // 128 -> 64 bits: the low half moves forward 96 bits onto the high half.
    __m128i t = _mm_clmulepi64_si128(x, k128, 0x10);
    x = _mm_xor_si128(_mm_srli_si128(x, 8), t);
    // 64 -> 32 bits (plus the 32 zero bits a CRC appends).
    const __m128i k64 = _mm_set_epi64x(0, static_cast<long long>(crc32_fold::FOLD_64));
    t = _mm_srli_si128(x, 4);
    x = _mm_clmulepi64_si128(_mm_and_si128(x, mask32), k64, 0x00);
    x = _mm_xor_si128(x, t);
    // Barrett: quotient estimate from the low 32 bits, times P, cancels all but the remainder.
    const __m128i kb = pair(crc32_fold::BARRETT);
    t = _mm_clmulepi64_si128(_mm_and_si128(x, mask32), kb, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, mask32), kb, 0x00);
    x = _mm_xor_si128(x, t);
    const uint32_t raw = static_cast<uint32_t>(_mm_extract_epi32(x, 1));
    return crc32_update_portable(data, length, ~raw);
}

uint32_t crc32_update_pclmul(const uint8_t* data, size_t length, uint32_t crc) {
    if (length < 64) {
        return crc32_update_portable(data, length, crc);
    }
    // The running remainder enters as the first 32 message bits, uninverted.
    __m128i x0 = _mm_xor_si128(load(data), _mm_cvtsi32_si128(static_cast<int>(~crc)));
    __m128i x1 = load(data + 16);
    __m128i x2 = load(data + 32);
    __m128i x3 = load(data + 48);
    data += 64;
    length -= 64;

    const __m128i k512 = pair(crc32_fold::FOLD_512);
    while (length >= 64) {
        x0 = fold(x0, k512, load(data));
        x1 = fold(x1, k512, load(data + 16));
        x2 = fold(x2, k512, load(data + 32));
        x3 = fold(x3, k512, load(data + 48));
        data += 64;
        length -= 64;
    }

    const __m128i k128 = pair(crc32_fold::FOLD_128);
    x1 = fold(x0, k128, x1);
    x2 = fold(x1, k128, x2);
    x3 = fold(x2, k128, x3);

    alignas(16) uint8_t lane[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(lane), x3);
    return crc32_pclmul_finish(lane, data, length);
}
