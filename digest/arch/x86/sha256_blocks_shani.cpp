// SHA-224/256 compression with the SHA extensions (sha256rnds2, sha256msg1, sha256msg2). The
// state stays in two registers, in the ABEF/CDGH order the instructions expect, across all
// blocks of one call; only the entry and the exit convert from and to the usual A..H order.
#include "digest/arch/x86/x86_routines.h"
#include "digest/round_constants.h"

#include <immintrin.h>

#include <utility>

namespace {

struct Lanes {
    __m128i abef;
    __m128i cdgh;
    __m128i w[4]; // the message schedule, four words per register, a sliding window
};

// Rounds 4g .. 4g+3. The schedule for the group after next is prepared between the two round
// pairs, so the message instructions overlap the dependent round instructions.
template <int G>
[[gnu::always_inline]] inline void rounds(Lanes& s, const uint8_t* block, __m128i byteswap) {
    __m128i& w = s.w[G % 4];
    if constexpr (G < 4) {
        w = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * G)),
                             byteswap);
    }
    const auto* k = reinterpret_cast<const __m128i*>(SHA256_ROUND_CONSTANTS + 4 * G);
    __m128i msg = _mm_add_epi32(w, _mm_load_si128(k));
    s.cdgh = _mm_sha256rnds2_epu32(s.cdgh, s.abef, msg);
    if constexpr (G >= 3 && G <= 14) {
        __m128i& next = s.w[(G + 1) % 4];
        next = _mm_add_epi32(next, _mm_alignr_epi8(w, s.w[(G + 3) % 4], 4));
        next = _mm_sha256msg2_epu32(next, w);
    }
    msg = _mm_shuffle_epi32(msg, 0x0e);
    s.abef = _mm_sha256rnds2_epu32(s.abef, s.cdgh, msg);
    if constexpr (G >= 1 && G <= 12) {
        __m128i& prev = s.w[(G + 3) % 4];
        prev = _mm_sha256msg1_epu32(prev, w);
    }
}

template <int... G>
[[gnu::always_inline]] inline void all_rounds(Lanes& s, const uint8_t* block, __m128i byteswap,
                                              std::integer_sequence<int, G...>) {
    (rounds<G>(s, block, byteswap), ...);
}

} // namespace

void sha256_blocks_shani(uint32_t state[8], const uint8_t* blocks, size_t count) {
    const __m128i byteswap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);

    // A..H -> ABEF and CDGH, each with its first word in the highest lane.
    __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
    __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4));
    const __m128i cdab = _mm_shuffle_epi32(dcba, 0xb1);
    const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1b);
    Lanes s{};
    s.abef = _mm_alignr_epi8(cdab, efgh, 8);
    s.cdgh = _mm_blend_epi16(efgh, cdab, 0xf0);

    for (; count > 0; --count, blocks += 64) {
        const __m128i abef_in = s.abef;
        const __m128i cdgh_in = s.cdgh;
        all_rounds(s, blocks, byteswap, std::make_integer_sequence<int, 16>{});
        s.abef = _mm_add_epi32(s.abef, abef_in);
        s.cdgh = _mm_add_epi32(s.cdgh, cdgh_in);
    }

    const __m128i feba = _mm_shuffle_epi32(s.abef, 0x1b);
    const __m128i dchg = _mm_shuffle_epi32(s.cdgh, 0xb1);
    dcba = _mm_blend_epi16(feba, dchg, 0xf0);
    hgfe = _mm_alignr_epi8(dchg, feba, 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), dcba);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), hgfe);
}
