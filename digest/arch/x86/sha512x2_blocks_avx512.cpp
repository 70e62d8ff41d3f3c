// SHA-384 and SHA-512 of the same bytes for CPUs with AVX-512 (F and VL): the two round chains
// run in the two 64-bit lanes of 128-bit registers, fed by one message schedule made two blocks
// at a time in 256-bit registers. A scalar round takes about twenty instructions and the single
// routine keeps the scalar units nearly full, so a second scalar chain would cost almost as
// much again; in vector lanes, with vprorq for the rotations and vpternlogq for each three-way
// function (Ch, Maj, the sigmas' xor), one round of both chains is sixteen instructions.
#include "digest/arch/x86/sha512_x86.h"
#include "digest/arch/x86/x86_routines.h"

#include <immintrin.h>

namespace {

[[gnu::always_inline]] inline __m128i add(__m128i a, __m128i b) {
    return _mm_add_epi64(a, b);
}

[[gnu::always_inline]] inline __m128i big_sigma0_x2(__m128i x) {
    return _mm_ternarylogic_epi64(_mm_ror_epi64(x, 28), _mm_ror_epi64(x, 34), _mm_ror_epi64(x, 39),
                                  0x96);
}

[[gnu::always_inline]] inline __m128i big_sigma1_x2(__m128i x) {
    return _mm_ternarylogic_epi64(_mm_ror_epi64(x, 14), _mm_ror_epi64(x, 18), _mm_ror_epi64(x, 41),
                                  0x96);
}

// One round of both chains. h + W + K does not wait for this round's e; Ch (0xca: e ? f : g)
// and Maj (0xe8) are one instruction each. The new e lands in d's variable and the new a in
// h's, so the names rotate instead of moving.
#define ROUND(a, b, c, d, e, f, g, h, i)                                                           \
    do {                                                                                           \
        const __m128i w = _mm_set1_epi64x(static_cast<long long>(wk[4 * ((i) >> 1) + ((i)&1)]));   \
        const __m128i t1 =                                                                         \
            add(add(add(h, w), _mm_ternarylogic_epi64(e, f, g, 0xca)), big_sigma1_x2(e));          \
        d = add(d, t1);                                                                            \
        h = add(add(t1, big_sigma0_x2(a)), _mm_ternarylogic_epi64(a, b, c, 0xe8));                 \
    } while (0)

#define EIGHT_ROUNDS(i)                                                                            \
    ROUND(a, b, c, d, e, f, g, h, (i) + 0);                                                        \
    ROUND(h, a, b, c, d, e, f, g, (i) + 1);                                                        \
    ROUND(g, h, a, b, c, d, e, f, (i) + 2);                                                        \
    ROUND(f, g, h, a, b, c, d, e, (i) + 3);                                                        \
    ROUND(e, f, g, h, a, b, c, d, (i) + 4);                                                        \
    ROUND(d, e, f, g, h, a, b, c, (i) + 5);                                                        \
    ROUND(c, d, e, f, g, h, a, b, (i) + 6);                                                        \
    ROUND(b, c, d, e, f, g, h, a, (i) + 7)

// The 80 rounds of one block on both chains, from W + K at wk[4*j + (i & 1)], with steps
// first_step to first_step + 19 of the next two blocks' schedule spread over them.
template <int first_step>
[[gnu::always_inline]] inline void rounds(__m128i s[8], const uint64_t* wk, Schedule& next) {
    __m128i a = s[0], b = s[1], c = s[2], d = s[3], e = s[4], f = s[5], g = s[6], h = s[7];
#pragma GCC unroll 10
    for (int i = 0; i < 80; i += 8) {
        schedule_step(next, first_step + i / 4);
        schedule_step(next, first_step + i / 4 + 1);
        EIGHT_ROUNDS(i);
    }
    s[0] = add(s[0], a);
    s[1] = add(s[1], b);
    s[2] = add(s[2], c);
    s[3] = add(s[3], d);
    s[4] = add(s[4], e);
    s[5] = add(s[5], f);
    s[6] = add(s[6], g);
    s[7] = add(s[7], h);
}

#undef EIGHT_ROUNDS
#undef ROUND

} // namespace

[[gnu::aligned(64)]] void sha512x2_blocks_avx512(uint64_t state_a[8], uint64_t state_b[8],
                                                 const uint8_t* blocks, size_t count) {
    if (count == 0) {
        return;
    }
    // Word k of both states in one register: state_a's in the low lane.
    __m128i s[8];
    for (int k = 0; k < 8; ++k) {
        s[k] =
            _mm_set_epi64x(static_cast<long long>(state_b[k]), static_cast<long long>(state_a[k]));
    }
    // Two schedule buffers: the rounds read one while the next blocks' schedule fills the
    // other. An odd last block is scheduled as both blocks of its pair; the copy is ignored.
    alignas(32) uint64_t wk[2][160];
    Schedule next;
    next.first = blocks;
    next.second = count >= 2 ? blocks + 128 : blocks;
    next.wk = wk[0];
#pragma GCC unroll 40
    for (int j = 0; j < 40; ++j) {
        schedule_step(next, j);
    }
    int current = 0;
    for (;;) {
        const size_t taken = count >= 2 ? 2 : 1;
        blocks += 128 * taken;
        count -= taken;
        if (count > 0) {
            next.first = blocks;
            next.second = count >= 2 ? blocks + 128 : blocks;
        }
        next.wk = wk[current ^ 1];
        rounds<0>(s, wk[current], next);
        if (taken == 2) {
            rounds<20>(s, wk[current] + 2, next);
        } else {
#pragma GCC unroll 20
            for (int j = 20; j < 40; ++j) {
                schedule_step(next, j);
            }
        }
        if (count == 0) {
            break;
        }
        current ^= 1;
    }
    for (int k = 0; k < 8; ++k) {
        state_a[k] = static_cast<uint64_t>(_mm_cvtsi128_si64(s[k]));
        state_b[k] = static_cast<uint64_t>(_mm_extract_epi64(s[k], 1));
    }
}
