// SHA-224 and SHA-256 of the same bytes with the SHA extensions: one message schedule per
// block (sha256msg1, sha256msg2), two chains of sha256rnds2 fed from it. A single chain waits
// on the latency of each sha256rnds2; the second chain fills those waits, so the pair costs
// little more than one. Both states stay in registers, in the ABEF/CDGH order the instructions
// expect, across all blocks of one call.
#include "digest/arch/x86/x86_routines.h"
#include "digest/round_constants.h"

#include <immintrin.h>

#include <utility>

namespace {

struct Chain {
    __m128i abef;
    __m128i cdgh;
};

struct Pair {
    Chain a;
    Chain b;
    __m128i w[4]; // the shared message schedule, four words per register, a sliding window
};

// Rounds 4g .. 4g+3 of both chains. The schedule for the group after next is prepared between
// the two round pairs, as in the single routine.
template <int G>
[[gnu::always_inline]] inline void rounds(Pair& s, const uint8_t* block, __m128i byteswap) {
    __m128i& w = s.w[G % 4];
    if constexpr (G < 4) {
        w = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * G)),
                             byteswap);
    }
    const auto* k = reinterpret_cast<const __m128i*>(SHA256_ROUND_CONSTANTS + 4 * G);
    __m128i msg = _mm_add_epi32(w, _mm_load_si128(k));
    s.a.cdgh = _mm_sha256rnds2_epu32(s.a.cdgh, s.a.abef, msg);
    s.b.cdgh = _mm_sha256rnds2_epu32(s.b.cdgh, s.b.abef, msg);
    if constexpr (G >= 3 && G <= 14) {
        __m128i& next = s.w[(G + 1) % 4];
        next = _mm_add_epi32(next, _mm_alignr_epi8(w, s.w[(G + 3) % 4], 4));
        next = _mm_sha256msg2_epu32(next, w);
    }
    msg = _mm_shuffle_epi32(msg, 0x0e);
    s.a.abef = _mm_sha256rnds2_epu32(s.a.abef, s.a.cdgh, msg);
    s.b.abef = _mm_sha256rnds2_epu32(s.b.abef, s.b.cdgh, msg);
    if constexpr (G >= 1 && G <= 12) {
        __m128i& prev = s.w[(G + 3) % 4];
        prev = _mm_sha256msg1_epu32(prev, w);
    }
}

template <int... G>
[[gnu::always_inline]] inline void all_rounds(Pair& s, const uint8_t* block, __m128i byteswap,
                                              std::integer_sequence<int, G...>) {
    (rounds<G>(s, block, byteswap), ...);
}

// A..H -> ABEF and CDGH, each with its first word in the highest lane.
Chain load_chain(const uint32_t state[8]) {
    const __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
    const __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4));
    const __m128i cdab = _mm_shuffle_epi32(dcba, 0xb1);
    const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1b);
    return {_mm_alignr_epi8(cdab, efgh, 8), _mm_blend_epi16(efgh, cdab, 0xf0)};
}

void store_chain(uint32_t state[8], Chain c) {
    const __m128i feba = _mm_shuffle_epi32(c.abef, 0x1b);
    const __m128i dchg = _mm_shuffle_epi32(c.cdgh, 0xb1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xf0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}

} // namespace

[[gnu::aligned(64)]] void sha256x2_blocks_shani(uint32_t state_a[8], uint32_t state_b[8],
                                                const uint8_t* blocks, size_t count) {
    const __m128i byteswap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
    Pair s{};
    s.a = load_chain(state_a);
    s.b = load_chain(state_b);
    for (; count > 0; --count, blocks += 64) {
        const Chain a_in = s.a;
        const Chain b_in = s.b;
        all_rounds(s, blocks, byteswap, std::make_integer_sequence<int, 16>{});
        s.a.abef = _mm_add_epi32(s.a.abef, a_in.abef);
        s.a.cdgh = _mm_add_epi32(s.a.cdgh, a_in.cdgh);
        s.b.abef = _mm_add_epi32(s.b.abef, b_in.abef);
        s.b.cdgh = _mm_add_epi32(s.b.cdgh, b_in.cdgh);
    }
    store_chain(state_a, s.a);
    store_chain(state_b, s.b);
}
