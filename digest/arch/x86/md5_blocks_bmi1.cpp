// MD5 compression tuned for the length of its dependency chain. Every step waits for the
// previous step's result b; everything that does not depend on b is added to a first, so only
// the round function's b-dependent part, one add, the rotate and the final add remain on the
// chain. The G function (b & d) | (c & ~d) is split into two additions, which is exact because
// its two terms never share a bit, so its c/d half leaves the chain too. Compiled with BMI1 so
// the ~x & y forms are one andn.
#include "digest/dispatch.h"

#include <cstring>

namespace {

inline uint32_t rotl(uint32_t x, int s) { return (x << s) | (x >> (32 - s)); }

inline uint32_t load32_le(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v; // x86-64 is little-endian
}

// The asm barrier pins the order of the additions: the compiler would otherwise reassociate
// them and put the message word back on the chain.
#define MD5_PIN(v) __asm__("" : "+r"(v))

#define STEP_F(a, b, c, d, x, t, s)                                                         \
    do {                                                                                    \
        a += (x) + (t);                                                                     \
        MD5_PIN(a);                                                                         \
        a += (d) ^ ((b) & ((c) ^ (d)));                                                     \
        a = rotl(a, s) + (b);                                                               \
    } while (0)

#define STEP_G(a, b, c, d, x, t, s)                                                         \
    do {                                                                                    \
        a += (x) + (t);                                                                     \
        a += (c) & ~(d);                                                                    \
        MD5_PIN(a);                                                                         \
        a += (b) & (d);                                                                     \
        a = rotl(a, s) + (b);                                                               \
    } while (0)

#define STEP_H(a, b, c, d, x, t, s)                                                         \
    do {                                                                                    \
        a += (x) + (t);                                                                     \
        MD5_PIN(a);                                                                         \
        a += (b) ^ ((c) ^ (d));                                                             \
        a = rotl(a, s) + (b);                                                               \
    } while (0)

#define STEP_I(a, b, c, d, x, t, s)                                                         \
    do {                                                                                    \
        a += (x) + (t);                                                                     \
        MD5_PIN(a);                                                                         \
        a += (c) ^ ((b) | ~(d));                                                            \
        a = rotl(a, s) + (b);                                                               \
    } while (0)

} // namespace

void md5_blocks_bmi1(uint32_t state[4], const uint8_t* blocks, size_t count) {
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (; count > 0; --count, blocks += 64) {
        // Message words are read where they are used; a copy would only add stores.
        const auto x = [blocks](int i) { return load32_le(blocks + 4 * i); };
        const uint32_t a0 = a, b0 = b, c0 = c, d0 = d;

        STEP_F(a, b, c, d, x(0), 0xd76aa478, 7);
        STEP_F(d, a, b, c, x(1), 0xe8c7b756, 12);
        STEP_F(c, d, a, b, x(2), 0x242070db, 17);
        STEP_F(b, c, d, a, x(3), 0xc1bdceee, 22);
        STEP_F(a, b, c, d, x(4), 0xf57c0faf, 7);
        STEP_F(d, a, b, c, x(5), 0x4787c62a, 12);
        STEP_F(c, d, a, b, x(6), 0xa8304613, 17);
        STEP_F(b, c, d, a, x(7), 0xfd469501, 22);
        STEP_F(a, b, c, d, x(8), 0x698098d8, 7);
        STEP_F(d, a, b, c, x(9), 0x8b44f7af, 12);
        STEP_F(c, d, a, b, x(10), 0xffff5bb1, 17);
        STEP_F(b, c, d, a, x(11), 0x895cd7be, 22);
        STEP_F(a, b, c, d, x(12), 0x6b901122, 7);
        STEP_F(d, a, b, c, x(13), 0xfd987193, 12);
        STEP_F(c, d, a, b, x(14), 0xa679438e, 17);
        STEP_F(b, c, d, a, x(15), 0x49b40821, 22);

        STEP_G(a, b, c, d, x(1), 0xf61e2562, 5);
        STEP_G(d, a, b, c, x(6), 0xc040b340, 9);
        STEP_G(c, d, a, b, x(11), 0x265e5a51, 14);
        STEP_G(b, c, d, a, x(0), 0xe9b6c7aa, 20);
        STEP_G(a, b, c, d, x(5), 0xd62f105d, 5);
        STEP_G(d, a, b, c, x(10), 0x02441453, 9);
        STEP_G(c, d, a, b, x(15), 0xd8a1e681, 14);
        STEP_G(b, c, d, a, x(4), 0xe7d3fbc8, 20);
        STEP_G(a, b, c, d, x(9), 0x21e1cde6, 5);
        STEP_G(d, a, b, c, x(14), 0xc33707d6, 9);
        STEP_G(c, d, a, b, x(3), 0xf4d50d87, 14);
        STEP_G(b, c, d, a, x(8), 0x455a14ed, 20);
        STEP_G(a, b, c, d, x(13), 0xa9e3e905, 5);
        STEP_G(d, a, b, c, x(2), 0xfcefa3f8, 9);
        STEP_G(c, d, a, b, x(7), 0x676f02d9, 14);
        STEP_G(b, c, d, a, x(12), 0x8d2a4c8a, 20);

        STEP_H(a, b, c, d, x(5), 0xfffa3942, 4);
        STEP_H(d, a, b, c, x(8), 0x8771f681, 11);
        STEP_H(c, d, a, b, x(11), 0x6d9d6122, 16);
        STEP_H(b, c, d, a, x(14), 0xfde5380c, 23);
        STEP_H(a, b, c, d, x(1), 0xa4beea44, 4);
        STEP_H(d, a, b, c, x(4), 0x4bdecfa9, 11);
        STEP_H(c, d, a, b, x(7), 0xf6bb4b60, 16);
        STEP_H(b, c, d, a, x(10), 0xbebfbc70, 23);
        STEP_H(a, b, c, d, x(13), 0x289b7ec6, 4);
        STEP_H(d, a, b, c, x(0), 0xeaa127fa, 11);
        STEP_H(c, d, a, b, x(3), 0xd4ef3085, 16);
        STEP_H(b, c, d, a, x(6), 0x04881d05, 23);
        STEP_H(a, b, c, d, x(9), 0xd9d4d039, 4);
        STEP_H(d, a, b, c, x(12), 0xe6db99e5, 11);
        STEP_H(c, d, a, b, x(15), 0x1fa27cf8, 16);
        STEP_H(b, c, d, a, x(2), 0xc4ac5665, 23);

        STEP_I(a, b, c, d, x(0), 0xf4292244, 6);
        STEP_I(d, a, b, c, x(7), 0x432aff97, 10);
        STEP_I(c, d, a, b, x(14), 0xab9423a7, 15);
        STEP_I(b, c, d, a, x(5), 0xfc93a039, 21);
        STEP_I(a, b, c, d, x(12), 0x655b59c3, 6);
        STEP_I(d, a, b, c, x(3), 0x8f0ccc92, 10);
        STEP_I(c, d, a, b, x(10), 0xffeff47d, 15);
        STEP_I(b, c, d, a, x(1), 0x85845dd1, 21);
        STEP_I(a, b, c, d, x(8), 0x6fa87e4f, 6);
        STEP_I(d, a, b, c, x(15), 0xfe2ce6e0, 10);
        STEP_I(c, d, a, b, x(6), 0xa3014314, 15);
        STEP_I(b, c, d, a, x(13), 0x4e0811a1, 21);
        STEP_I(a, b, c, d, x(4), 0xf7537e82, 6);
        STEP_I(d, a, b, c, x(11), 0xbd3af235, 10);
        STEP_I(c, d, a, b, x(2), 0x2ad7d2bb, 15);
        STEP_I(b, c, d, a, x(9), 0xeb86d391, 21);

        a += a0;
        b += b0;
        c += c0;
        d += d0;
    }
    state[0] = a;
    state[1] = b;
    state[2] = c;
    state[3] = d;
}
