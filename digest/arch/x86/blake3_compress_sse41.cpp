// BLAKE3's compression of one block with 128-bit registers: the state as four rows of four
// words, the four G functions of a column step in one go, the diagonal step by rotating rows
// 1 to 3 into columns and back. The message words of each round are gathered from the block in
// the round's order.
#include "digest/arch/x86/x86_routines.h"
#include "digest/round_constants.h"

#include <immintrin.h>

#include <cstring>

namespace {

inline __m128i rot16(__m128i x) {
    return _mm_shuffle_epi8(x, _mm_setr_epi8(2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13));
}
inline __m128i rot12(__m128i x) {
    return _mm_or_si128(_mm_srli_epi32(x, 12), _mm_slli_epi32(x, 20));
}
inline __m128i rot8(__m128i x) {
    return _mm_shuffle_epi8(x, _mm_setr_epi8(1, 2, 3, 0, 5, 6, 7, 4, 9, 10, 11, 8, 13, 14, 15, 12));
}
inline __m128i rot7(__m128i x) {
    return _mm_or_si128(_mm_srli_epi32(x, 7), _mm_slli_epi32(x, 25));
}

inline void g(__m128i& a, __m128i& b, __m128i& c, __m128i& d, __m128i x, __m128i y) {
    a = _mm_add_epi32(_mm_add_epi32(a, x), b);
    d = rot16(_mm_xor_si128(d, a));
    c = _mm_add_epi32(c, d);
    b = rot12(_mm_xor_si128(b, c));
    a = _mm_add_epi32(_mm_add_epi32(a, y), b);
    d = rot8(_mm_xor_si128(d, a));
    c = _mm_add_epi32(c, d);
    b = rot7(_mm_xor_si128(b, c));
}

inline __m128i words(const uint32_t m[16], const uint8_t* s, int first) {
    return _mm_setr_epi32(static_cast<int>(m[s[first]]), static_cast<int>(m[s[first + 2]]),
                          static_cast<int>(m[s[first + 4]]), static_cast<int>(m[s[first + 6]]));
}

} // namespace

void blake3_compress_sse41(uint32_t cv[8], const uint8_t block[64], uint32_t block_len,
                           uint64_t counter, uint8_t flags) {
    uint32_t m[16];
    std::memcpy(m, block, sizeof m); // x86 is little-endian, as the block's words are
    __m128i row0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cv));
    __m128i row1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cv + 4));
    __m128i row2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(BLAKE3_IV));
    __m128i row3 = _mm_setr_epi32(static_cast<int>(counter), static_cast<int>(counter >> 32),
                                  static_cast<int>(block_len), flags);
    for (uint32_t r = 0; r < BLAKE3_ROUNDS; ++r) {
        const uint8_t* s = BLAKE3_SCHEDULE.words[r];
        g(row0, row1, row2, row3, words(m, s, 0), words(m, s, 1));
        // Diagonals into columns: row 1 one word left, row 2 two, row 3 three.
        row1 = _mm_shuffle_epi32(row1, 0x39);
        row2 = _mm_shuffle_epi32(row2, 0x4e);
        row3 = _mm_shuffle_epi32(row3, 0x93);
        g(row0, row1, row2, row3, words(m, s, 8), words(m, s, 9));
        row1 = _mm_shuffle_epi32(row1, 0x93);
        row2 = _mm_shuffle_epi32(row2, 0x4e);
        row3 = _mm_shuffle_epi32(row3, 0x39);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cv), _mm_xor_si128(row0, row2));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cv + 4), _mm_xor_si128(row1, row3));
}
