// SHA-2's portable compression functions, for any CPU: SHA-256's (also SHA-224's) and
// SHA-512's (also SHA-384's).
#include "digest/arch/generic/generic_routines.h"
#include "digest/byte_order.h"
#include "digest/round_constants.h"

#include <bit>

namespace {

// ---- Constant tables ----------------------------------------------------------------------

// Round constants (digest/round_constants.h). Rounds 0 to 15 carry theirs as immediates in
// the transforms; the later passes read them from the tables.
constexpr const uint32_t (&K256)[64] = SHA256_ROUND_CONSTANTS;
// This is a reference to the shared table, not a copy. It has 80 entries because SHA-512 runs 80
// rounds against SHA-256's 64.
constexpr const uint64_t (&K512)[80] = SHA512_ROUND_CONSTANTS;

// ---- Round functions ----------------------------------------------------------------------

inline uint32_t big_sigma0_32(uint32_t x) {
    return std::rotr(x, 2) ^ std::rotr(x, 13) ^ std::rotr(x, 22);
}
inline uint32_t big_sigma1_32(uint32_t x) {
    return std::rotr(x, 6) ^ std::rotr(x, 11) ^ std::rotr(x, 25);
}
inline uint32_t small_sigma0_32(uint32_t x) {
    // The small sigmas feed only the schedule extension. Their last term is a plain shift rather
    // than a rotation, so high bits are dropped, not wrapped.
    return std::rotr(x, 7) ^ std::rotr(x, 18) ^ (x >> 3);
}
inline uint32_t small_sigma1_32(uint32_t x) {
    return std::rotr(x, 17) ^ std::rotr(x, 19) ^ (x >> 10);
}

inline uint64_t big_sigma0_64(uint64_t x) {
    return std::rotr(x, 28) ^ std::rotr(x, 34) ^ std::rotr(x, 39);
}
inline uint64_t big_sigma1_64(uint64_t x) {
    return std::rotr(x, 14) ^ std::rotr(x, 18) ^ std::rotr(x, 41);
}
inline uint64_t small_sigma0_64(uint64_t x) {
    return std::rotr(x, 1) ^ std::rotr(x, 8) ^ (x >> 7);
}
inline uint64_t small_sigma1_64(uint64_t x) {
    return std::rotr(x, 19) ^ std::rotr(x, 61) ^ (x >> 6);
}

// Ch and Maj in the forms with the fewest operations.
template <typename T> inline T ch(T e, T f, T g) {
    // Where a bit of e is 1, this gives g ^ f ^ g = f; where it is 0, it gives g. For e = 1, f =
    // 0, g = 1 the result is 0.
    return g ^ (e & (f ^ g));
}
template <typename T> inline T maj(T a, T b, T c) {
    // This gives 1 where at least two of the inputs are 1: for a = 1, b = 0, c = 1 it is (0) | (1
    // & 1) = 1.
    return (a & b) | (c & (a | b));
}

} // namespace

// ---- Transforms ---------------------------------------------------------------------------

// One round on the working variables, named in their rotated order so that no values move.
#define R256(a, b, c, d, e, f, g, h, i, k)                                                         \
    do {                                                                                           \
        const uint32_t t1 = h + big_sigma1_32(e) + ch(e, f, g) + (k) + w[i];                       \
        d += t1;                                                                                   \
        h = t1 + big_sigma0_32(a) + maj(a, b, c);                                                  \
    } while (0)

// A later round: extend the 16-word schedule window in place, then run the round.
#define R256_PASS(a, b, c, d, e, f, g, h, i)                                                       \
    do {                                                                                           \
        w[i] += small_sigma1_32(w[((i) + 14) & 15]) + w[((i) + 9) & 15] +                          \
                small_sigma0_32(w[((i) + 1) & 15]);                                                \
        R256(a, b, c, d, e, f, g, h, i, k[i]);                                                     \
    } while (0)

// Reads 64 bytes as big-endian words into a 16-word window and updates hash_value in place; the
// block is never written.
void sha256_transform(uint32_t hash_value[8], const uint8_t* block) {
    uint32_t w[16];
    for (int i = 0; i < 16; ++i) {
        w[i] = load32_be(block + 4 * i);
    }
    uint32_t a = hash_value[0], b = hash_value[1], c = hash_value[2], d = hash_value[3];
    uint32_t e = hash_value[4], f = hash_value[5], g = hash_value[6], h = hash_value[7];

    // Each call names the variables shifted one place to the right. Only d and h are written: d
    // becomes the new e and h the new a. After eight rounds the names line up again, so no values
    // are moved between variables.
    R256(a, b, c, d, e, f, g, h, 0, 0x428a2f98);
    R256(h, a, b, c, d, e, f, g, 1, 0x71374491);
    R256(g, h, a, b, c, d, e, f, 2, 0xb5c0fbcf);
    R256(f, g, h, a, b, c, d, e, 3, 0xe9b5dba5);
    R256(e, f, g, h, a, b, c, d, 4, 0x3956c25b);
    R256(d, e, f, g, h, a, b, c, 5, 0x59f111f1);
    R256(c, d, e, f, g, h, a, b, 6, 0x923f82a4);
    R256(b, c, d, e, f, g, h, a, 7, 0xab1c5ed5);
    R256(a, b, c, d, e, f, g, h, 8, 0xd807aa98);
    R256(h, a, b, c, d, e, f, g, 9, 0x12835b01);
    R256(g, h, a, b, c, d, e, f, 10, 0x243185be);
    R256(f, g, h, a, b, c, d, e, 11, 0x550c7dc3);
    R256(e, f, g, h, a, b, c, d, 12, 0x72be5d74);
    R256(d, e, f, g, h, a, b, c, 13, 0x80deb1fe);
    R256(c, d, e, f, g, h, a, b, 14, 0x9bdc06a7);
    R256(b, c, d, e, f, g, h, a, 15, 0xc19bf174);

    // Three passes of 16 rounds cover rounds 16-63. Sixteen is a multiple of eight, so every pass
    // starts with the variables in their original order.
    for (int pass = 1; pass < 4; ++pass) {
        // Pass 3 points k at entry 48, and k[i] for i from 0 to 15 then reads entries 48-63.
        const uint32_t* k = K256 + 16 * pass;
        // Before its update, w[i] holds schedule word t - 16, while slots (i + 14), (i + 9) and (i
        // + 1) & 15 hold words t - 2, t - 7 and t - 15. The sum therefore replaces the oldest word
        // with the new one.
        R256_PASS(a, b, c, d, e, f, g, h, 0);
        R256_PASS(h, a, b, c, d, e, f, g, 1);
        R256_PASS(g, h, a, b, c, d, e, f, 2);
        R256_PASS(f, g, h, a, b, c, d, e, 3);
        R256_PASS(e, f, g, h, a, b, c, d, 4);
        R256_PASS(d, e, f, g, h, a, b, c, 5);
        R256_PASS(c, d, e, f, g, h, a, b, 6);
        R256_PASS(b, c, d, e, f, g, h, a, 7);
        R256_PASS(a, b, c, d, e, f, g, h, 8);
        R256_PASS(h, a, b, c, d, e, f, g, 9);
        R256_PASS(g, h, a, b, c, d, e, f, 10);
        R256_PASS(f, g, h, a, b, c, d, e, 11);
        R256_PASS(e, f, g, h, a, b, c, d, 12);
        R256_PASS(d, e, f, g, h, a, b, c, 13);
        R256_PASS(c, d, e, f, g, h, a, b, 14);
        R256_PASS(b, c, d, e, f, g, h, a, 15);
    }

    // The feed-forward adds the working variables to the incoming hash value, modulo 2^32.
    hash_value[0] += a;
    hash_value[1] += b;
    hash_value[2] += c;
    hash_value[3] += d;
    hash_value[4] += e;
    hash_value[5] += f;
    hash_value[6] += g;
    hash_value[7] += h;
}

// This is the R256 round on 64-bit words with SHA-512's sigma functions, and its additions wrap
// modulo 2^64.
#define R512(a, b, c, d, e, f, g, h, i, k)                                                         \
    do {                                                                                           \
        const uint64_t t1 = h + big_sigma1_64(e) + ch(e, f, g) + (k) + w[i];                       \
        d += t1;                                                                                   \
        h = t1 + big_sigma0_64(a) + maj(a, b, c);                                                  \
    } while (0)

#define R512_PASS(a, b, c, d, e, f, g, h, i)                                                       \
    do {                                                                                           \
        w[i] += small_sigma1_64(w[((i) + 14) & 15]) + w[((i) + 9) & 15] +                          \
                small_sigma0_64(w[((i) + 1) & 15]);                                                \
        R512(a, b, c, d, e, f, g, h, i, k[i]);                                                     \
    } while (0)

// The same flow as sha256_transform, but on a 128-byte block of big-endian 64-bit words and over
// 80 rounds.
void sha512_transform(uint64_t hash_value[8], const uint8_t* block) {
    uint64_t w[16];
    for (int i = 0; i < 16; ++i) {
        w[i] = load64_be(block + 8 * i);
    }
    uint64_t a = hash_value[0], b = hash_value[1], c = hash_value[2], d = hash_value[3];
    uint64_t e = hash_value[4], f = hash_value[5], g = hash_value[6], h = hash_value[7];

    R512(a, b, c, d, e, f, g, h, 0, 0x428a2f98d728ae22);
    R512(h, a, b, c, d, e, f, g, 1, 0x7137449123ef65cd);
    R512(g, h, a, b, c, d, e, f, 2, 0xb5c0fbcfec4d3b2f);
    R512(f, g, h, a, b, c, d, e, 3, 0xe9b5dba58189dbbc);
    R512(e, f, g, h, a, b, c, d, 4, 0x3956c25bf348b538);
    R512(d, e, f, g, h, a, b, c, 5, 0x59f111f1b605d019);
    R512(c, d, e, f, g, h, a, b, 6, 0x923f82a4af194f9b);
    R512(b, c, d, e, f, g, h, a, 7, 0xab1c5ed5da6d8118);
    R512(a, b, c, d, e, f, g, h, 8, 0xd807aa98a3030242);
    R512(h, a, b, c, d, e, f, g, 9, 0x12835b0145706fbe);
    R512(g, h, a, b, c, d, e, f, 10, 0x243185be4ee4b28c);
    R512(f, g, h, a, b, c, d, e, 11, 0x550c7dc3d5ffb4e2);
    R512(e, f, g, h, a, b, c, d, 12, 0x72be5d74f27b896f);
    R512(d, e, f, g, h, a, b, c, 13, 0x80deb1fe3b1696b1);
    R512(c, d, e, f, g, h, a, b, 14, 0x9bdc06a725c71235);
    R512(b, c, d, e, f, g, h, a, 15, 0xc19bf174cf692694);

    // Four passes of 16 rounds cover rounds 16-79, with k advancing 16 entries per pass.
    for (int pass = 1; pass < 5; ++pass) {
        const uint64_t* k = K512 + 16 * pass;
        R512_PASS(a, b, c, d, e, f, g, h, 0);
        R512_PASS(h, a, b, c, d, e, f, g, 1);
        R512_PASS(g, h, a, b, c, d, e, f, 2);
        R512_PASS(f, g, h, a, b, c, d, e, 3);
        R512_PASS(e, f, g, h, a, b, c, d, 4);
        R512_PASS(d, e, f, g, h, a, b, c, 5);
        R512_PASS(c, d, e, f, g, h, a, b, 6);
        R512_PASS(b, c, d, e, f, g, h, a, 7);
        R512_PASS(a, b, c, d, e, f, g, h, 8);
        R512_PASS(h, a, b, c, d, e, f, g, 9);
        R512_PASS(g, h, a, b, c, d, e, f, 10);
        R512_PASS(f, g, h, a, b, c, d, e, 11);
        R512_PASS(e, f, g, h, a, b, c, d, 12);
        R512_PASS(d, e, f, g, h, a, b, c, 13);
        R512_PASS(c, d, e, f, g, h, a, b, 14);
        R512_PASS(b, c, d, e, f, g, h, a, 15);
    }

    hash_value[0] += a;
    hash_value[1] += b;
    hash_value[2] += c;
    hash_value[3] += d;
    hash_value[4] += e;
    hash_value[5] += f;
    hash_value[6] += g;
    hash_value[7] += h;
}

#undef R256
#undef R256_PASS
#undef R512
#undef R512_PASS

// Compresses count consecutive 64-byte blocks into state. There is no padding here, so the caller
// supplies whole blocks, and count 0 changes nothing.
void sha256_blocks_portable(uint32_t state[8], const uint8_t* blocks, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        sha256_transform(state, blocks + 64 * i);
    }
}

// Works like the SHA-256 loop, but steps 128 bytes per block.
void sha512_blocks_portable(uint64_t state[8], const uint8_t* blocks, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        sha512_transform(state, blocks + 128 * i);
    }
}
