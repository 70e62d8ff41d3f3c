// SHA-1's rounds with the SHA extensions (sha1rnds4, sha1nexte, sha1msg1, sha1msg2), four at a
// time, for the files compiled with them: the single routine and the fused MD5 and SHA-1
// routine, which runs these groups between MD5's steps. Static, so each file keeps its own
// copy built for its own flags.
#pragma once

#include <immintrin.h>

#include <cstdint>
#include <utility>

namespace {

struct Lanes {
    __m128i abcd;
    __m128i e[2]; // E plus the next four words; the two alternate from one group to the next
    __m128i w[4];
};

// Rounds 4g .. 4g+3; the round function and constant change every fifth group.
template <int G>
[[gnu::always_inline]] inline void rounds(Lanes& s, const uint8_t* block, __m128i byteswap) {
    __m128i& w = s.w[G % 4];
    __m128i& e = s.e[G % 2];
    if constexpr (G < 4) {
        w = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * G)),
                             byteswap);
    }
    if constexpr (G == 0) {
        e = _mm_add_epi32(e, w);
    } else {
        e = _mm_sha1nexte_epu32(e, w);
    }
    s.e[(G + 1) % 2] = s.abcd;
    if constexpr (G >= 3 && G <= 18) {
        __m128i& next = s.w[(G + 1) % 4];
        next = _mm_sha1msg2_epu32(next, w);
    }
    s.abcd = _mm_sha1rnds4_epu32(s.abcd, e, G / 5);
    if constexpr (G >= 1 && G <= 16) {
        __m128i& prev = s.w[(G + 3) % 4];
        prev = _mm_sha1msg1_epu32(prev, w);
    }
    if constexpr (G >= 2 && G <= 17) {
        __m128i& after = s.w[(G + 2) % 4];
        after = _mm_xor_si128(after, w);
    }
}

template <int... G>
[[gnu::always_inline]] inline void all_rounds(Lanes& s, const uint8_t* block, __m128i byteswap,
                                              std::integer_sequence<int, G...>) {
    (rounds<G>(s, block, byteswap), ...);
}

} // namespace
