// Keccak-f[1600] on two or four states at once, one state per 64-bit lane of a vector
// register, for the files keccakx{2,4}_absorb_<isa>.cpp. `V` supplies the vector type and its
// operations for the file's instruction set; everything here is static, so that each file keeps
// its own copy built for its own flags.
#pragma once

#include "digest/round_constants.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace keccak_multi {

// Rho's rotation of lane x + 5y, and where pi moves it: lane (x, y) goes to (y, 2x + 3y).
inline constexpr int RHO[25] = {0,  1,  62, 28, 27, 36, 44, 6,  55, 20, 3,  10, 43,
                                25, 39, 41, 45, 15, 21, 8,  18, 2,  61, 56, 14};
constexpr int pi_target(int i) {
    return (i / 5) + 5 * ((2 * (i % 5) + 3 * (i / 5)) % 5);
}

// The widest rate, SHAKE128's, in words; SHA3-224's is 18.
inline constexpr int MAX_RATE_WORDS = 21;

// The bytes an idle state reads: zeros, so that nothing is read past a caller's blocks.
alignas(64) inline constexpr uint8_t IDLE_BLOCK[8 * MAX_RATE_WORDS] = {};

template <int... I, typename F>
[[gnu::always_inline]] static inline void each(std::integer_sequence<int, I...>, F&& f) {
    (f(std::integral_constant<int, I>{}), ...);
}

template <typename V>
[[gnu::always_inline]] static inline void permute_round(typename V::T a[25], uint64_t rc) {
    using T = typename V::T;
    constexpr auto five = std::make_integer_sequence<int, 5>{};
    T c[5], d[5], b[25];
    each(five,
         [&](auto x) { c[x] = V::xor3(V::xor3(a[x], a[x + 5], a[x + 10]), a[x + 15], a[x + 20]); });
    each(five, [&](auto x) { d[x] = V::xor2(c[(x + 4) % 5], V::template rol<1>(c[(x + 1) % 5])); });
    each(std::make_integer_sequence<int, 25>{},
         [&](auto i) { b[pi_target(i)] = V::template rol<RHO[i]>(V::xor2(a[i], d[i % 5])); });
    each(five, [&](auto y) {
        each(five, [&](auto x) {
            a[5 * y + x] = V::chi(b[5 * y + x], b[5 * y + (x + 1) % 5], b[5 * y + (x + 2) % 5]);
        });
    });
    a[0] = V::xor2(a[0], V::broadcast(rc));
}

// The lanes' read positions for one run of blocks: word i of state j's block is read at
// at[j] + offset[i][j] and kept where mask[i][j] is all ones. Words past a state's rate read
// the state's last word again (so nothing past its block is touched) and are masked off.
template <int N> struct Reader {
    const uint8_t* at[N];
    size_t step[N];
    alignas(64) uint32_t offset[MAX_RATE_WORDS][N];
    alignas(64) uint64_t mask[MAX_RATE_WORDS][N];
    int words; // the widest rate in words
};

template <typename V>
[[gnu::always_inline]] static inline void xor_block(typename V::T a[25], const Reader<V::N>& r) {
    each(std::make_integer_sequence<int, MAX_RATE_WORDS>{}, [&](auto i) {
        if (i < r.words) {
            uint64_t w[V::N];
            for (int j = 0; j < V::N; ++j) {
                std::memcpy(&w[j], r.at[j] + r.offset[i][j], 8);
            }
            a[i] = V::xor2(a[i], V::and2(V::make(w), V::load(r.mask[i])));
        }
    });
}

// `count` blocks from every lane, the state in registers throughout.
template <typename V> static void run(uint64_t work[25][V::N], Reader<V::N>& r, size_t count) {
    typename V::T a[25];
    for (int i = 0; i < 25; ++i) {
        a[i] = V::load(work[i]);
    }
    for (; count > 0; --count) {
        xor_block<V>(a, r);
        for (int j = 0; j < V::N; ++j) {
            r.at[j] += r.step[j];
        }
#pragma GCC unroll 1
        for (int n = 0; n < 24; n += 2) {
            permute_round<V>(a, KECCAK_ROUND_CONSTANTS[n]);
            permute_round<V>(a, KECCAK_ROUND_CONSTANTS[n + 1]);
        }
    }
    for (int i = 0; i < 25; ++i) {
        V::store(work[i], a[i]);
    }
}

// The routine behind each file's entry point (see KeccakMultiAbsorbFn). The states run in
// step until the one with the fewest blocks is done; its state is written back and its lane
// reads zeros from then on, its register lane permuted to no purpose, until the next is done.
template <typename V>
static void absorb(uint64_t* const states[], const uint8_t* const blocks[], const size_t count[],
                   const uint32_t rate[]) {
    constexpr int N = V::N;
    alignas(64) uint64_t work[25][N] = {};
    Reader<N> r;
    r.words = 0;
    size_t most = 0;
    for (int j = 0; j < N; ++j) {
        const int words = count[j] > 0 ? static_cast<int>(rate[j] / 8) : 0;
        r.words = words > r.words ? words : r.words;
        most = count[j] > most ? count[j] : most;
        r.at[j] = count[j] > 0 ? blocks[j] : IDLE_BLOCK;
        r.step[j] = count[j] > 0 ? rate[j] : 0;
        for (int i = 0; i < MAX_RATE_WORDS; ++i) {
            const int last = words > 0 ? words - 1 : 0;
            r.offset[i][j] = static_cast<uint32_t>(8 * (i < words ? i : last));
            r.mask[i][j] = i < words ? ~uint64_t{0} : 0;
        }
        if (count[j] > 0) {
            for (int i = 0; i < 25; ++i) {
                work[i][j] = states[j][i];
            }
        }
    }
    size_t done = 0;
    while (done < most) {
        size_t until = most;
        for (int j = 0; j < N; ++j) {
            if (count[j] > done && count[j] < until) {
                until = count[j];
            }
        }
        run<V>(work, r, until - done);
        done = until;
        for (int j = 0; j < N; ++j) {
            if (count[j] == done) {
                for (int i = 0; i < 25; ++i) {
                    states[j][i] = work[i][j];
                }
                r.at[j] = IDLE_BLOCK;
                r.step[j] = 0;
                for (int i = 0; i < MAX_RATE_WORDS; ++i) {
                    r.mask[i][j] = 0;
                }
            }
        }
    }
}

} // namespace keccak_multi
