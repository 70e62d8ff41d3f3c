// BLAKE3 on several inputs at once, one input per 32-bit lane of a vector register, for the
// files blake3_hash_many_<isa>.cpp: word i of every input's state sits in register i, so each
// step of the compression runs for all lanes in one instruction and no lane waits for another.
// The message is loaded a few rows at a time and transposed in registers. `V` supplies the
// vector type and its operations for the file's instruction set; everything here is static, so
// that each file keeps its own copy built for its own flags.
#pragma once

#include "digest/round_constants.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace blake3_lanes {

template <int... I, typename F>
[[gnu::always_inline]] static inline void each(std::integer_sequence<int, I...>, F&& f) {
    (f(std::integral_constant<int, I>{}), ...);
}

// The four columns, then the four diagonals, of the 4x4 state.
inline constexpr int COLUMNS[4][4] = {{0, 4, 8, 12}, {1, 5, 9, 13}, {2, 6, 10, 14}, {3, 7, 11, 15}};
inline constexpr int DIAGONALS[4][4] = {
    {0, 5, 10, 15}, {1, 6, 11, 12}, {2, 7, 8, 13}, {3, 4, 9, 14}};

// Four G functions side by side, interleaved step by step so that they overlap; `words` are the
// message words of the four (x at 2j, y at 2j + 1 of the round's order from `first`).
template <typename V, const int (&G)[4][4], int R, int FIRST>
[[gnu::always_inline]] static inline void quarter_rounds(typename V::T v[16],
                                                         const typename V::T m[16]) {
    constexpr auto four = std::make_integer_sequence<int, 4>{};
    constexpr const uint8_t* s = BLAKE3_SCHEDULE.words[R];
    each(four,
         [&](auto j) { v[G[j][0]] = V::add(V::add(v[G[j][0]], m[s[FIRST + 2 * j]]), v[G[j][1]]); });
    each(four, [&](auto j) { v[G[j][3]] = V::rot16(V::xor2(v[G[j][3]], v[G[j][0]])); });
    each(four, [&](auto j) { v[G[j][2]] = V::add(v[G[j][2]], v[G[j][3]]); });
    each(four, [&](auto j) { v[G[j][1]] = V::rot12(V::xor2(v[G[j][1]], v[G[j][2]])); });
    each(four, [&](auto j) {
        v[G[j][0]] = V::add(V::add(v[G[j][0]], m[s[FIRST + 2 * j + 1]]), v[G[j][1]]);
    });
    each(four, [&](auto j) { v[G[j][3]] = V::rot8(V::xor2(v[G[j][3]], v[G[j][0]])); });
    each(four, [&](auto j) { v[G[j][2]] = V::add(v[G[j][2]], v[G[j][3]]); });
    each(four, [&](auto j) { v[G[j][1]] = V::rot7(V::xor2(v[G[j][1]], v[G[j][2]])); });
}

// Words 4j + w of four rows (a 4x4 block per 128-bit lane j) as four registers: u[w] holds in
// its lane j word 4j + w of rows 0 to 3.
template <typename V>
[[gnu::always_inline]] static inline void transpose4(const typename V::T rows[4],
                                                     typename V::T u[4]) {
    const auto t0 = V::unpacklo32(rows[0], rows[1]);
    const auto t1 = V::unpackhi32(rows[0], rows[1]);
    const auto t2 = V::unpacklo32(rows[2], rows[3]);
    const auto t3 = V::unpackhi32(rows[2], rows[3]);
    u[0] = V::unpacklo64(t0, t2);
    u[1] = V::unpackhi64(t0, t2);
    u[2] = V::unpacklo64(t1, t3);
    u[3] = V::unpackhi64(t1, t3);
}

// Words 0 to 15 of the block at `offset` of each of the V::N inputs, one register per word:
// rows of 4 * N bytes loaded per input, a 4x4 transpose in each 128-bit lane of each group of
// four rows, then V::combine gathers the lanes of the groups into whole registers.
template <typename V>
[[gnu::always_inline]] static inline void load_message(const uint8_t* const inputs[], size_t offset,
                                                       typename V::T m[16]) {
    using T = typename V::T;
    constexpr int N = V::N;
    for (int k = 0; k < 16 / N; ++k) {
        T rows[N];
        for (int lane = 0; lane < N; ++lane)
            rows[lane] = V::loadu(inputs[lane] + offset + 4 * N * k);
        T u[N / 4][4];
        for (int group = 0; group < N / 4; ++group)
            transpose4<V>(rows + 4 * group, u[group]);
        V::combine(u, m + N * k);
    }
}

// Compresses `blocks` blocks of V::N inputs side by side and writes their chaining values.
template <typename V>
[[gnu::always_inline]] static inline void
hash_lanes(const uint8_t* const inputs[], size_t blocks, const uint32_t key[8], uint64_t counter,
           bool increment_counter, uint8_t flags, uint8_t flags_start, uint8_t flags_end,
           uint8_t* out) {
    using T = typename V::T;
    constexpr int N = V::N;
    T h[8];
    for (int i = 0; i < 8; ++i)
        h[i] = V::set1(key[i]);
    alignas(64) uint32_t low[N], high[N];
    for (int lane = 0; lane < N; ++lane) {
        const uint64_t c = counter + (increment_counter ? static_cast<uint64_t>(lane) : 0);
        low[lane] = static_cast<uint32_t>(c);
        high[lane] = static_cast<uint32_t>(c >> 32);
    }
    const T counter_low = V::load(low);
    const T counter_high = V::load(high);
    const T block_len = V::set1(BLAKE3_BLOCK_LEN);

    uint8_t block_flags = flags | flags_start;
    for (size_t b = 0; b < blocks; ++b) {
        if (b + 1 == blocks)
            block_flags |= flags_end;
        T m[16];
        load_message<V>(inputs, b * BLAKE3_BLOCK_LEN, m);
        T v[16] = {h[0],
                   h[1],
                   h[2],
                   h[3],
                   h[4],
                   h[5],
                   h[6],
                   h[7],
                   V::set1(BLAKE3_IV[0]),
                   V::set1(BLAKE3_IV[1]),
                   V::set1(BLAKE3_IV[2]),
                   V::set1(BLAKE3_IV[3]),
                   counter_low,
                   counter_high,
                   block_len,
                   V::set1(block_flags)};
        each(std::make_integer_sequence<int, BLAKE3_ROUNDS>{}, [&](auto r) {
            quarter_rounds<V, COLUMNS, r, 0>(v, m);
            quarter_rounds<V, DIAGONALS, r, 8>(v, m);
        });
        for (int i = 0; i < 8; ++i)
            h[i] = V::xor2(v[i], v[i + 8]);
        block_flags = flags;
    }

    // Back to one chaining value per input: a few stores, then words picked from memory.
    alignas(64) uint32_t words[8][N];
    for (int i = 0; i < 8; ++i)
        V::store(words[i], h[i]);
    for (int lane = 0; lane < N; ++lane) {
        for (int i = 0; i < 8; ++i) {
            const uint32_t w = words[i][lane]; // x86 is little-endian, as the output is
            std::memcpy(out + 32 * lane + 4 * i, &w, 4);
        }
    }
}

} // namespace blake3_lanes
