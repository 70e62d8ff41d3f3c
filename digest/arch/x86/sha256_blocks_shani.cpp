// SHA-224/256 compression with the SHA extensions (sha256rnds2, sha256msg1, sha256msg2). The
// state stays in two registers, in the ABEF/CDGH order the instructions expect, across all
// blocks of one call; only the entry and the exit convert from and to the usual A..H order.
#include "digest/dispatch.h"

#include <immintrin.h>

#include <utility>

namespace {

alignas(16) constexpr uint32_t k_round[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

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
    __m128i msg = _mm_add_epi32(w, _mm_load_si128(reinterpret_cast<const __m128i*>(k_round + 4 * G)));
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
