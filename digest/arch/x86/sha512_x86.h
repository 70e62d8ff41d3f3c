// Pieces shared by the SHA-384/512 routines for AVX2 and for AVX-512: the loads, the round
// functions' rotations and the message schedule two blocks at a time. Include only from files
// compiled with AVX2 and BMI2. Static (or in an unnamed namespace), so each file keeps its own
// copy built for its own flags.
#pragma once

#include "digest/arch/x86/rotate.h"
#include "digest/round_constants.h"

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

namespace {

// The schedule's small sigmas on four words at once: with vprorq and vpternlogq (three
// operations deep) in the files compiled for AVX-512 VL, with shifts otherwise.
#if defined(__AVX512VL__)
inline __m256i sigma0(__m256i x) {
    return _mm256_ternarylogic_epi64(_mm256_ror_epi64(x, 1), _mm256_ror_epi64(x, 8),
                                     _mm256_srli_epi64(x, 7), 0x96); // 0x96: a ^ b ^ c
}

inline __m256i sigma1(__m256i x) {
    return _mm256_ternarylogic_epi64(_mm256_ror_epi64(x, 19), _mm256_ror_epi64(x, 61),
                                     _mm256_srli_epi64(x, 6), 0x96);
}
#else
#define ROR64(x, n) _mm256_or_si256(_mm256_srli_epi64((x), (n)), _mm256_slli_epi64((x), 64 - (n)))

inline __m256i sigma0(__m256i x) {
    return _mm256_xor_si256(_mm256_xor_si256(ROR64(x, 1), ROR64(x, 8)), _mm256_srli_epi64(x, 7));
}

inline __m256i sigma1(__m256i x) {
    return _mm256_xor_si256(_mm256_xor_si256(ROR64(x, 19), ROR64(x, 61)), _mm256_srli_epi64(x, 6));
}

#undef ROR64
#endif

// The next pair of schedule words from the last eight pairs x[j-8..j-1] (indices mod 8):
// W[t] = s1(W[t-2]) + W[t-7] + s0(W[t-15]) + W[t-16], for t = 2j and 2j+1 at once.
[[gnu::always_inline]] inline __m256i next_pair(const __m256i x[8], int j) {
    const __m256i w16 = x[j & 7];
    const __m256i w15 = _mm256_alignr_epi8(x[(j + 1) & 7], x[j & 7], 8);
    const __m256i w7 = _mm256_alignr_epi8(x[(j + 5) & 7], x[(j + 4) & 7], 8);
    const __m256i w2 = x[(j + 7) & 7];
    return _mm256_add_epi64(_mm256_add_epi64(w16, sigma0(w15)), _mm256_add_epi64(w7, sigma1(w2)));
}

// The schedule of two blocks, W + K for all 80 rounds of each, is made in 40 steps, one per
// pair of rounds: wk[4*j + 0..1] for the first block's rounds 2j and 2j+1, wk[4*j + 2..3] for
// the second block's. Steps 0 to 7 load the blocks; later steps extend the schedule.
struct Schedule {
    __m256i x[8];
    const uint8_t* first;
    const uint8_t* second;
    uint64_t* wk;
};

[[gnu::always_inline]] inline void schedule_step(Schedule& s, int j) {
    if (j < 8) {
        s.x[j] = load_pair(s.first, s.second, j);
    } else {
        s.x[j & 7] = next_pair(s.x, j);
    }
    const __m256i k = _mm256_broadcastsi128_si256(
        _mm_load_si128(reinterpret_cast<const __m128i*>(SHA512_ROUND_CONSTANTS + 2 * j)));
    _mm256_store_si256(reinterpret_cast<__m256i*>(s.wk + 4 * j), _mm256_add_epi64(s.x[j & 7], k));
}

} // namespace
