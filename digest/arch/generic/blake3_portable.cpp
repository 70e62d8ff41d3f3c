// BLAKE3's portable routines: the compression function on words, and many inputs one after the
// other through it.
#include "digest/arch/generic/generic_routines.h"
#include "digest/byte_order.h"
#include "digest/round_constants.h"

#include <bit>

namespace {

// Mixes the four state words at indexes a, b, c and d with two message words, x and then y, and
// touches no other element of v. In each round the four column calls share no index with one
// another, and neither do the four diagonal calls, but the diagonals read what the columns wrote,
// so the columns must run first.
inline void g(uint32_t v[16], int a, int b, int c, int d, uint32_t x, uint32_t y) {
    v[a] = v[a] + v[b] + x;
    v[d] = std::rotr(v[d] ^ v[a], 16);
    v[c] = v[c] + v[d];
    v[b] = std::rotr(v[b] ^ v[c], 12);
    v[a] = v[a] + v[b] + y;
    v[d] = std::rotr(v[d] ^ v[a], 8);
    v[c] = v[c] + v[d];
    v[b] = std::rotr(v[b] ^ v[c], 7);
}

} // namespace

// cv is both the input chaining value and the output. The block is always read as 16 little-endian
// words, so the caller must pass 64 readable bytes even when block_len is smaller; block_len
// itself enters the state only as v[14].
void blake3_compress_portable(uint32_t cv[8], const uint8_t block[64], uint32_t block_len,
                              uint64_t counter, uint8_t flags) {
    uint32_t m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = load32_le(block + 4 * i);
    // The counter is split into low and high halves: counter 0x100000002 gives v[12] = 2 and v[13]
    // = 1.
    uint32_t v[16] = {
        cv[0],
        cv[1],
        cv[2],
        cv[3],
        cv[4],
        cv[5],
        cv[6],
        cv[7],
        BLAKE3_IV[0],
        BLAKE3_IV[1],
        BLAKE3_IV[2],
        BLAKE3_IV[3],
        static_cast<uint32_t>(counter),
        static_cast<uint32_t>(counter >> 32),
        block_len,
        flags,
    };
    // Row r of the schedule gives the order in which the message words are fed to the eight calls:
    // two words per call, sixteen in all.
    for (uint32_t r = 0; r < BLAKE3_ROUNDS; ++r) {
        const uint8_t* s = BLAKE3_SCHEDULE.words[r];
        g(v, 0, 4, 8, 12, m[s[0]], m[s[1]]);
        g(v, 1, 5, 9, 13, m[s[2]], m[s[3]]);
        g(v, 2, 6, 10, 14, m[s[4]], m[s[5]]);
        g(v, 3, 7, 11, 15, m[s[6]], m[s[7]]);
        g(v, 0, 5, 10, 15, m[s[8]], m[s[9]]);
        g(v, 1, 6, 11, 12, m[s[10]], m[s[11]]);
        g(v, 2, 7, 8, 13, m[s[12]], m[s[13]]);
        g(v, 3, 4, 9, 14, m[s[14]], m[s[15]]);
    }
    // Only the two halves of the state are folded together, giving an 8-word result. The old cv is
    // not mixed back in.
    for (int i = 0; i < 8; ++i)
        cv[i] = v[i] ^ v[i + 8];
}

// Each of the count inputs must be blocks * 64 contiguous bytes. Input i starts from key and ends
// as 32 bytes at out + 32 * i. All blocks of one input share the same counter, which moves on
// between inputs only when increment_counter is set.
void blake3_hash_many_portable(const uint8_t* const inputs[], size_t count, size_t blocks,
                               const uint32_t key[8], uint64_t counter, bool increment_counter,
                               uint8_t flags, uint8_t flags_start, uint8_t flags_end,
                               uint8_t* out) {
    for (size_t i = 0; i < count; ++i) {
        uint32_t cv[8];
        for (int w = 0; w < 8; ++w)
            cv[w] = key[w];
        // flags_start goes only on the first block and flags_end only on the last, so a single
        // block carries both. With blocks == 0 the key itself is stored.
        uint8_t block_flags = flags | flags_start;
        for (size_t b = 0; b < blocks; ++b) {
            if (b + 1 == blocks)
                block_flags |= flags_end;
            blake3_compress_portable(cv, inputs[i] + b * BLAKE3_BLOCK_LEN, BLAKE3_BLOCK_LEN,
                                     counter, block_flags);
            // This reset gives the middle blocks only the base flags.
            block_flags = flags;
        }
        for (int w = 0; w < 8; ++w)
            store32_le(out + 32 * i + 4 * w, cv[w]);
        if (increment_counter)
            ++counter;
    }
}
