// SHA-1 compression with the SHA extensions (sha1rnds4, sha1nexte, sha1msg1, sha1msg2). ABCD
// and E stay in registers across all blocks of one call. The message schedule lives in four
// registers, so the input is only read: the workspace the portable routine needs is ignored.
#include "digest/dispatch.h"

#include <immintrin.h>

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

void sha1_blocks_shani(uint32_t state[5], uint8_t* blocks, size_t count, uint8_t* /*workspace*/) {
    const __m128i byteswap = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);

    Lanes s{};
    s.abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1b);
    s.e[0] = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);

    for (; count > 0; --count, blocks += 64) {
        const __m128i abcd_in = s.abcd;
        const __m128i e_in = s.e[0];
        all_rounds(s, blocks, byteswap, std::make_integer_sequence<int, 20>{});
        // After the last group the next E sits in e[0]; adding the saved E needs its rotation.
        s.e[0] = _mm_sha1nexte_epu32(s.e[0], e_in);
        s.abcd = _mm_add_epi32(s.abcd, abcd_in);
    }

    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(s.abcd, 0x1b));
    state[4] = static_cast<uint32_t>(_mm_extract_epi32(s.e[0], 3));
}
