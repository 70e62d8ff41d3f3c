// SHA-384 and SHA-512 of the same bytes for CPUs with AVX2, BMI1 and BMI2: the message schedule
// is made once, two blocks at a time in 256-bit registers as in the single routine, and feeds
// two scalar round chains written side by side. One chain leaves the scalar units idle while
// it waits on its own results; the second chain's independent work fills those waits.
#include "digest/arch/x86/sha512_x86.h"
#include "digest/arch/x86/x86_routines.h"

#include <immintrin.h>

namespace {

// One round of one chain, as in the single routine: Ch as two terms that share no bit, Maj as
// b ^ ((a ^ b) & (b ^ c)) with this round's a ^ b carried as the next round's b ^ c.
#define ROUND(a, b, c, d, e, f, g, h, bc, wk)                                                      \
    do {                                                                                           \
        h += wk;                                                                                   \
        h += (e & f);                                                                              \
        h += (~e & g);                                                                             \
        h += big_sigma1(e);                                                                        \
        d += h;                                                                                    \
        const uint64_t ab = a ^ b;                                                                 \
        h += big_sigma0(a);                                                                        \
        h += b ^ (ab & bc);                                                                        \
        bc = ab;                                                                                   \
    } while (0)

// Round i of both chains.
#define ROUND2(A, B, C, D, E, F, G, H, i)                                                          \
    do {                                                                                           \
        const uint64_t w = wk[4 * ((i) >> 1) + ((i)&1)];                                           \
        ROUND(A##0, B##0, C##0, D##0, E##0, F##0, G##0, H##0, bc0, w);                             \
        ROUND(A##1, B##1, C##1, D##1, E##1, F##1, G##1, H##1, bc1, w);                             \
    } while (0)

#define EIGHT_ROUNDS(i)                                                                            \
    ROUND2(a, b, c, d, e, f, g, h, (i) + 0);                                                       \
    ROUND2(h, a, b, c, d, e, f, g, (i) + 1);                                                       \
    ROUND2(g, h, a, b, c, d, e, f, (i) + 2);                                                       \
    ROUND2(f, g, h, a, b, c, d, e, (i) + 3);                                                       \
    ROUND2(e, f, g, h, a, b, c, d, (i) + 4);                                                       \
    ROUND2(d, e, f, g, h, a, b, c, (i) + 5);                                                       \
    ROUND2(c, d, e, f, g, h, a, b, (i) + 6);                                                       \
    ROUND2(b, c, d, e, f, g, h, a, (i) + 7)

// The 80 rounds of one block on both states, from W + K at wk[4*j + (i & 1)], with steps
// first_step to first_step + 19 of the next two blocks' schedule spread over them.
template <int first_step>
[[gnu::always_inline]] inline void rounds(uint64_t s0[8], uint64_t s1[8], const uint64_t* wk,
                                          Schedule& next) {
    uint64_t a0 = s0[0], b0 = s0[1], c0 = s0[2], d0 = s0[3];
    uint64_t e0 = s0[4], f0 = s0[5], g0 = s0[6], h0 = s0[7];
    uint64_t a1 = s1[0], b1 = s1[1], c1 = s1[2], d1 = s1[3];
    uint64_t e1 = s1[4], f1 = s1[5], g1 = s1[6], h1 = s1[7];
    uint64_t bc0 = b0 ^ c0, bc1 = b1 ^ c1;
#pragma GCC unroll 10
    for (int i = 0; i < 80; i += 8) {
        schedule_step(next, first_step + i / 4);
        schedule_step(next, first_step + i / 4 + 1);
        EIGHT_ROUNDS(i);
    }
    s0[0] += a0;
    s0[1] += b0;
    s0[2] += c0;
    s0[3] += d0;
    s0[4] += e0;
    s0[5] += f0;
    s0[6] += g0;
    s0[7] += h0;
    s1[0] += a1;
    s1[1] += b1;
    s1[2] += c1;
    s1[3] += d1;
    s1[4] += e1;
    s1[5] += f1;
    s1[6] += g1;
    s1[7] += h1;
}

#undef EIGHT_ROUNDS
#undef ROUND2
#undef ROUND

} // namespace

[[gnu::aligned(64)]] void sha512x2_blocks_avx2(uint64_t state_a[8], uint64_t state_b[8],
                                               const uint8_t* blocks, size_t count) {
    if (count == 0) {
        return;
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
        rounds<0>(state_a, state_b, wk[current], next);
        if (taken == 2) {
            rounds<20>(state_a, state_b, wk[current] + 2, next);
        } else {
#pragma GCC unroll 20
            for (int j = 20; j < 40; ++j) {
                schedule_step(next, j);
            }
        }
        if (count == 0) {
            return;
        }
        current ^= 1;
    }
}
