// SHA-1's portable compression, which keeps its message schedule in the block it
// compresses (or in the caller's workspace), for any CPU.
#include "digest/arch/generic/generic_routines.h"
#include "digest/byte_order.h"

#include <bit>
#include <cstring>

namespace {

// Schedule words are kept in the block in the machine's own byte order.
inline uint32_t load32(const uint8_t* p) {
    uint32_t v;
    // memcpy allows an unaligned block pointer. There is no byte swap, since SHA1_W0 has already
    // stored each word in host order.
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The stored value is returned so that the schedule macros can be used directly as a term of the
// round sum.
inline uint32_t store32(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, sizeof v);
    return v;
}

} // namespace

// ---- Compression --------------------------------------------------------------------------

// Word i of the schedule, read from the block (steps 0-15) or made from the four words 3, 8,
// 14 and 16 steps back, which lie in the same 16-word window; either way it is written back
// over the window slot it replaces.
#define SHA1_W0(i) store32(w + 4 * (i), load32_be(w + 4 * (i)))
// Slot i & 15 still holds word i - 16, and slots (i + 13), (i + 8) and (i + 2) & 15 hold words i -
// 3, i - 8 and i - 14. For i = 16 that is slots 13, 8, 2 and 0, and the result goes into slot 0.
#define SHA1_W(i)                                                                                  \
    store32(w + 4 * ((i)&15),                                                                      \
            std::rotl(load32(w + 4 * (((i) + 13) & 15)) ^ load32(w + 4 * (((i) + 8) & 15)) ^       \
                          load32(w + 4 * (((i) + 2) & 15)) ^ load32(w + 4 * ((i)&15)),             \
                      1))

// One step with e as the accumulator; the callers rotate the roles of a to e.
#define SHA1_R0(a, b, c, d, e, i)                                                                  \
    e += ((b & (c ^ d)) ^ d) + SHA1_W0(i) + 0x5A827999 + std::rotl(a, 5);                          \
    b = std::rotl(b, 30)
// Steps 16-19 use the same choose function as R0, but their words come from the extended schedule
// instead of the block.
#define SHA1_R1(a, b, c, d, e, i)                                                                  \
    e += ((b & (c ^ d)) ^ d) + SHA1_W(i) + 0x5A827999 + std::rotl(a, 5);                           \
    b = std::rotl(b, 30)
#define SHA1_R2(a, b, c, d, e, i)                                                                  \
    e += (b ^ c ^ d) + SHA1_W(i) + 0x6ED9EBA1 + std::rotl(a, 5);                                   \
    b = std::rotl(b, 30)
// ((b | c) & d) | (b & c) is the bitwise majority of b, c and d. For b = 1, c = 0, d = 1 it gives
// 1.
#define SHA1_R3(a, b, c, d, e, i)                                                                  \
    e += (((b | c) & d) | (b & c)) + SHA1_W(i) + 0x8F1BBCDC + std::rotl(a, 5);                     \
    b = std::rotl(b, 30)
#define SHA1_R4(a, b, c, d, e, i)                                                                  \
    e += (b ^ c ^ d) + SHA1_W(i) + 0xCA62C1D6 + std::rotl(a, 5);                                   \
    b = std::rotl(b, 30)

// Without a workspace the schedule overwrites each caller block, which is why blocks is not const.
// With count 0 the state is left unchanged.
void sha1_blocks_portable(uint32_t state[5], uint8_t* blocks, size_t count, uint8_t* workspace) {
    for (; count > 0; --count, blocks += 64) {
        uint8_t* w = blocks;
        if (workspace != nullptr) {
            // Working on a copy leaves the caller's block intact; the workspace must have 64
            // writable bytes.
            std::memcpy(workspace, blocks, 64);
            w = workspace;
        }
        uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];

        // steps 0-19: choose, 0x5A827999
        SHA1_R0(a, b, c, d, e, 0);
        // The roles rotate by one name per step and return to the start every five steps. Since 80
        // is a multiple of five, a to e end in their original roles for the additions below.
        SHA1_R0(e, a, b, c, d, 1);
        SHA1_R0(d, e, a, b, c, 2);
        SHA1_R0(c, d, e, a, b, 3);
        SHA1_R0(b, c, d, e, a, 4);
        SHA1_R0(a, b, c, d, e, 5);
        SHA1_R0(e, a, b, c, d, 6);
        SHA1_R0(d, e, a, b, c, 7);
        SHA1_R0(c, d, e, a, b, 8);
        SHA1_R0(b, c, d, e, a, 9);
        SHA1_R0(a, b, c, d, e, 10);
        SHA1_R0(e, a, b, c, d, 11);
        SHA1_R0(d, e, a, b, c, 12);
        SHA1_R0(c, d, e, a, b, 13);
        SHA1_R0(b, c, d, e, a, 14);
        SHA1_R0(a, b, c, d, e, 15);
        SHA1_R1(e, a, b, c, d, 16);
        SHA1_R1(d, e, a, b, c, 17);
        SHA1_R1(c, d, e, a, b, 18);
        SHA1_R1(b, c, d, e, a, 19);
        // steps 20-39: parity, 0x6ED9EBA1
        SHA1_R2(a, b, c, d, e, 20);
        SHA1_R2(e, a, b, c, d, 21);
        SHA1_R2(d, e, a, b, c, 22);
        SHA1_R2(c, d, e, a, b, 23);
        SHA1_R2(b, c, d, e, a, 24);
        SHA1_R2(a, b, c, d, e, 25);
        SHA1_R2(e, a, b, c, d, 26);
        SHA1_R2(d, e, a, b, c, 27);
        SHA1_R2(c, d, e, a, b, 28);
        SHA1_R2(b, c, d, e, a, 29);
        SHA1_R2(a, b, c, d, e, 30);
        SHA1_R2(e, a, b, c, d, 31);
        SHA1_R2(d, e, a, b, c, 32);
        SHA1_R2(c, d, e, a, b, 33);
        SHA1_R2(b, c, d, e, a, 34);
        SHA1_R2(a, b, c, d, e, 35);
        SHA1_R2(e, a, b, c, d, 36);
        SHA1_R2(d, e, a, b, c, 37);
        SHA1_R2(c, d, e, a, b, 38);
        SHA1_R2(b, c, d, e, a, 39);
        // steps 40-59: majority, 0x8F1BBCDC
        SHA1_R3(a, b, c, d, e, 40);
        SHA1_R3(e, a, b, c, d, 41);
        SHA1_R3(d, e, a, b, c, 42);
        SHA1_R3(c, d, e, a, b, 43);
        SHA1_R3(b, c, d, e, a, 44);
        SHA1_R3(a, b, c, d, e, 45);
        SHA1_R3(e, a, b, c, d, 46);
        SHA1_R3(d, e, a, b, c, 47);
        SHA1_R3(c, d, e, a, b, 48);
        SHA1_R3(b, c, d, e, a, 49);
        SHA1_R3(a, b, c, d, e, 50);
        SHA1_R3(e, a, b, c, d, 51);
        SHA1_R3(d, e, a, b, c, 52);
        SHA1_R3(c, d, e, a, b, 53);
        SHA1_R3(b, c, d, e, a, 54);
        SHA1_R3(a, b, c, d, e, 55);
        SHA1_R3(e, a, b, c, d, 56);
        SHA1_R3(d, e, a, b, c, 57);
        SHA1_R3(c, d, e, a, b, 58);
        SHA1_R3(b, c, d, e, a, 59);
        // steps 60-79: parity, 0xCA62C1D6
        SHA1_R4(a, b, c, d, e, 60);
        SHA1_R4(e, a, b, c, d, 61);
        SHA1_R4(d, e, a, b, c, 62);
        SHA1_R4(c, d, e, a, b, 63);
        SHA1_R4(b, c, d, e, a, 64);
        SHA1_R4(a, b, c, d, e, 65);
        SHA1_R4(e, a, b, c, d, 66);
        SHA1_R4(d, e, a, b, c, 67);
        SHA1_R4(c, d, e, a, b, 68);
        SHA1_R4(b, c, d, e, a, 69);
        SHA1_R4(a, b, c, d, e, 70);
        SHA1_R4(e, a, b, c, d, 71);
        SHA1_R4(d, e, a, b, c, 72);
        SHA1_R4(c, d, e, a, b, 73);
        SHA1_R4(b, c, d, e, a, 74);
        SHA1_R4(a, b, c, d, e, 75);
        SHA1_R4(e, a, b, c, d, 76);
        SHA1_R4(d, e, a, b, c, 77);
        SHA1_R4(c, d, e, a, b, 78);
        SHA1_R4(b, c, d, e, a, 79);

        // The working values are added back into the incoming state, with wraparound modulo 2^32.
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
    }
}

#undef SHA1_R0
#undef SHA1_R1
#undef SHA1_R2
#undef SHA1_R3
#undef SHA1_R4
#undef SHA1_W
#undef SHA1_W0
