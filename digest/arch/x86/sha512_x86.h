// Pieces shared by the SHA-384/512 routines for AVX2 and for AVX-512; include only from files
// compiled with AVX2 and BMI2. Static, so each file keeps its own copy built for its own flags.
#pragma once

#include "digest/arch/x86/rotate.h"

#include <immintrin.h>

#include <cstdint>

// Words 2j and 2j+1 of block `a` in the low half and of block `b` in the high half, converted
// from big-endian.
[[gnu::always_inline]] static inline __m256i load_pair(const uint8_t* a, const uint8_t* b, int j) {
    const __m256i swap = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 7,
                                          6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 16 * j));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16 * j));
    return _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1), swap);
}

// The round functions' rotations of a and e.
static inline uint64_t big_sigma0(uint64_t x) {
    return rotate_right64(x, 28) ^ rotate_right64(x, 34) ^ rotate_right64(x, 39);
}
static inline uint64_t big_sigma1(uint64_t x) {
    return rotate_right64(x, 14) ^ rotate_right64(x, 18) ^ rotate_right64(x, 41);
}
