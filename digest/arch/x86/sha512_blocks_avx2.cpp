// SHA-384/512 compression for CPUs with AVX2, BMI1 and BMI2: the message schedule of two blocks
// at a time in 256-bit registers (each 128-bit half holds two words of one block), the rounds
// in scalar registers, where rorx does the rotations and andn half of Ch without destroying a
// source. The scalar units are the limit, so the vector units build the next two blocks'
// schedule while the rounds of the current two run.
#include "digest/arch/x86/sha512_x86.h"
#include "digest/arch/x86/x86_routines.h"

#include <immintrin.h>

#include <cstring>

namespace {

// One round. Ch(e, f, g) = (e & f) + (~e & g), whose terms share no bit, is added to h term by
// term. Maj(a, b, c) = b ^ ((a ^ b) & (b ^ c)): this round's a ^ b is the next round's b ^ c,
// so it is carried in `bc` instead of being recomputed.
#define ROUND(a, b, c, d, e, f, g, h, i)                                                           \
    do {                                                                                           \
        h += wk[4 * ((i) >> 1) + ((i)&1)];                                                         \
        h += (e & f);                                                                              \
        h += (~e & g);                                                                             \
        h += big_sigma1(e);                                                                        \
        d += h;                                                                                    \
        const uint64_t ab = a ^ b;                                                                 \
        h += big_sigma0(a);                                                                        \
        h += b ^ (ab & bc);                                                                        \
        bc = ab;                                                                                   \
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

// The 80 rounds of one block whose W + K values are wk[4*j + (i & 1)], with steps first_step
// to first_step + 19 of the next two blocks' schedule spread over them, two per eight rounds.
// first_step is a template argument so that every index into the schedule registers is a
// constant and they stay in registers.
template <int first_step>
[[gnu::always_inline]] inline void rounds(uint64_t state[8], const uint64_t* wk, Schedule& next) {
    uint64_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint64_t e = state[4], f = state[5], g = state[6], h = state[7];
    uint64_t bc = b ^ c;
#pragma GCC unroll 10
    for (int i = 0; i < 80; i += 8) {
        schedule_step(next, first_step + i / 4);
        schedule_step(next, first_step + i / 4 + 1);
        EIGHT_ROUNDS(i);
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

#undef EIGHT_ROUNDS
#undef ROUND

} // namespace

// Aligned so that the long run of round code always falls the same way on the decoded-
// instruction cache: without it the speed swung by a factor of two with where the linker
// happened to place the function.
[[gnu::aligned(64)]] void sha512_blocks_avx2(uint64_t state[8], const uint8_t* blocks,
                                             size_t count) {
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
        // After the last pair the schedule work is repeated on it, into the idle buffer, so
        // that the round code needs no copy without it.
        if (count > 0) {
            next.first = blocks;
            next.second = count >= 2 ? blocks + 128 : blocks;
        }
        next.wk = wk[current ^ 1];
        rounds<0>(state, wk[current], next);
        if (taken == 2) {
            rounds<20>(state, wk[current] + 2, next);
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
