// SHA-384/512 compression for CPUs with AVX-512 (F and VL), AVX2, BMI1 and BMI2. Like the AVX2
// routine, the message schedule of two blocks at a time is built in 256-bit registers while
// the scalar rounds of the previous two run; what differs:
// - vprorq and vpternlogq make each small sigma three operations deep instead of five, and
//   the 32 vector registers keep the whole schedule ring out of memory;
// - each round is arranged so that both of its serial chains are four operations long (see
//   ROUND), at the cost of two more integer operations;
// - the round code exists once (80 rounds), used for both blocks of a pair, so that it stays
//   in the decoded-instruction cache.
#include "digest/arch/x86/sha512_x86.h"
#include "digest/arch/x86/x86_routines.h"
#include "digest/round_constants.h"

#include <immintrin.h>

#include <utility>

namespace {

constexpr const uint64_t (&K512)[80] = SHA512_ROUND_CONSTANTS;

// Each pair of round constants twice, so that adding them to a schedule pair of both blocks
// takes a memory operand instead of a broadcast.
struct alignas(32) KPairs {
    uint64_t k[160];
};
constexpr KPairs K_PAIRS = [] {
    KPairs p{};
    for (int j = 0; j < 40; ++j) {
        p.k[4 * j] = p.k[4 * j + 2] = K512[2 * j];
        p.k[4 * j + 1] = p.k[4 * j + 3] = K512[2 * j + 1];
    }
    return p;
}();

// Pair j of a schedule is stored with K added at wk[4*j]: wk[4*j + 0..1] serve the first
// block's rounds 2j and 2j+1, wk[4*j + 2..3] the second block's.
[[gnu::always_inline]] inline void store_pair(__m256i pair, uint64_t* wk, int j) {
    const __m256i k = _mm256_load_si256(reinterpret_cast<const __m256i*>(K_PAIRS.k + 4 * j));
    _mm256_store_si256(reinterpret_cast<__m256i*>(wk + 4 * j), _mm256_add_epi64(pair, k));
}

[[gnu::always_inline]] inline void load_step(__m256i x[8], uint64_t* wk, const uint8_t* first,
                                             const uint8_t* second, int j) {
    x[j] = load_pair(first, second, j);
    store_pair(x[j], wk, j);
}

// Pair j (8 to 39) from the ring. `ring_j` equals j modulo 8 and is a constant, so that the
// ring stays in registers even when j is only known at run time.
template <int ring_j>
[[gnu::always_inline]] inline void extend_step(__m256i x[8], uint64_t* wk, int j) {
    x[ring_j & 7] = next_pair(x, ring_j);
    store_pair(x[ring_j & 7], wk, j);
}

// One round, written so that no serial chain is longer than four operations:
//   e' = d + h + WK + Ch(e, f, g) + S1(e), where d + h + WK does not wait for e, and
//        Ch = (e & f) + (~e & g) (the two terms share no bit) is added while S1 is computed;
//   a' = T1 + S0(a) + Maj(a, b, c) = e' - d + S0(a) + Maj(a, b, c), with
//        Maj = (a & (b ^ c)) + (b & c) (again no shared bit), so the only terms that wait for
//        a are a & (b ^ c) and S0(a). The next round's b ^ c and (b & c) - d are this round's
//        a ^ b and (a & b) - c, carried in `bc` and `band_d`; carrying the difference rather
//        than a & b saves instructions, which measured faster here.
// The new e lands in d's variable and the new a in h's, so the names rotate instead of moving.
#define ROUND(a, b, c, d, e, f, g, h, i)                                                           \
    do {                                                                                           \
        uint64_t t = d + h;                                                                        \
        t += wk[4 * ((i) >> 1) + ((i)&1)];                                                         \
        t += (e & f);                                                                              \
        t += (~e & g);                                                                             \
        d = t + big_sigma1(e);                                                                     \
        const uint64_t u = band_d + (a & bc);                                                      \
        bc = a ^ b;                                                                                \
        band_d = (a & b) - c;                                                                      \
        h = (d + u) + big_sigma0(a);                                                               \
    } while (0)

// Rounds 8n to 8n + 7 of one block, after one or two steps of the next pair's schedule:
// 16 steps (pairs 8 + s, s = 0..15, for the first block; 24 + s for the second) spread over
// the ten groups of eight rounds. Both ranges start at a multiple of eight, so the ring
// indices are the same constants for either block.
template <int n>
[[gnu::always_inline]] inline void eight_rounds(uint64_t& a, uint64_t& b, uint64_t& c, uint64_t& d,
                                                uint64_t& e, uint64_t& f, uint64_t& g, uint64_t& h,
                                                uint64_t& bc, uint64_t& band_d, const uint64_t* wk,
                                                __m256i x[8], uint64_t* next, int first_pair) {
    if constexpr (n < 6) {
        extend_step<2 * n>(x, next, first_pair + 2 * n);
        extend_step<2 * n + 1>(x, next, first_pair + 2 * n + 1);
    } else {
        extend_step<12 + (n - 6)>(x, next, first_pair + 12 + (n - 6));
    }
    wk += 16 * n;
    ROUND(a, b, c, d, e, f, g, h, 0);
    ROUND(h, a, b, c, d, e, f, g, 1);
    ROUND(g, h, a, b, c, d, e, f, 2);
    ROUND(f, g, h, a, b, c, d, e, 3);
    ROUND(e, f, g, h, a, b, c, d, 4);
    ROUND(d, e, f, g, h, a, b, c, 5);
    ROUND(c, d, e, f, g, h, a, b, 6);
    ROUND(b, c, d, e, f, g, h, a, 7);
}

#undef ROUND

template <int... J>
[[gnu::always_inline]] inline void extend_all(__m256i x[8], uint64_t* wk,
                                              std::integer_sequence<int, J...>) {
    (extend_step<J>(x, wk, 8 + J), ...);
}

// The 80 rounds of one block from its W + K values at wk[4*j + (i & 1)], with 16 steps of
// the next pair's schedule (pairs first_pair to first_pair + 15) spread over them.
template <int... N>
[[gnu::always_inline]] inline void block(uint64_t state[8], const uint64_t* wk, __m256i x[8],
                                         uint64_t* next, int first_pair,
                                         std::integer_sequence<int, N...>) {
    uint64_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint64_t e = state[4], f = state[5], g = state[6], h = state[7];
    uint64_t bc = b ^ c, band_d = (b & c) - d;
    // Start the round code on a 64-byte boundary: its speed depends on how it falls on fetch
    // blocks, and this placement measured fastest here. The padding runs once per block.
    asm volatile(".p2align 6");
    (eight_rounds<N>(a, b, c, d, e, f, g, h, bc, band_d, wk, x, next, first_pair), ...);
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

} // namespace

// Aligned so that the round loop always falls the same way on the decoded-instruction cache.
[[gnu::aligned(64)]] void sha512_blocks_avx512(uint64_t state[8], const uint8_t* blocks,
                                               size_t count) {
    if (count == 0) {
        return;
    }
    // Two schedule buffers: the rounds read one while the next pair's schedule fills the
    // other. An odd last block is scheduled as both blocks of its pair; the copy is ignored.
    alignas(32) uint64_t wk[2][160];
    __m256i x[8];
    {
        const uint8_t* first = blocks;
        const uint8_t* second = count >= 2 ? blocks + 128 : blocks;
#pragma GCC unroll 8
        for (int j = 0; j < 8; ++j) {
            load_step(x, wk[0], first, second, j);
        }
        extend_all(x, wk[0], std::make_integer_sequence<int, 32>{});
    }
    int current = 0;
    for (;;) {
        const size_t taken = count >= 2 ? 2 : 1;
        blocks += 128 * taken;
        count -= taken;
        // After the last pair the schedule work runs on the last block again, into the idle
        // buffer, so that the round code needs no branch for it.
        const uint8_t* first = count > 0 ? blocks : blocks - 128;
        const uint8_t* second = count >= 2 ? first + 128 : first;
        uint64_t* next = wk[current ^ 1];
#pragma GCC unroll 8
        for (int j = 0; j < 8; ++j) {
            load_step(x, next, first, second, j);
        }
        for (size_t i = 0; i < taken; ++i) {
            block(state, wk[current] + 2 * i, x, next, 8 + 16 * static_cast<int>(i),
                  std::make_integer_sequence<int, 10>{});
        }
        if (count == 0) {
            return;
        }
        current ^= 1;
    }
}
