// MD5's 64 steps for the files compiled with BMI1: the step macros of the single routine,
// tuned for the length of its dependency chain, and the list of steps, so that a routine that
// runs other work between MD5's steps (the fused MD5 and SHA-1 routine) runs exactly these.
// Static, so each file keeps its own copy built for its own flags.
#pragma once

#include <cstdint>
#include <cstring>

namespace {

// s must lie in 1 to 31, because s = 0 would shift x right by 32, which C++ does not define. The
// shifts in MD5_STEPS are 4 to 23, so every call is in range.
inline uint32_t rotl(uint32_t x, int s) {
    return (x << s) | (x >> (32 - s));
}

// Reads message word i of a block at offset 4 * i. memcpy lets the address be unaligned.
inline uint32_t load32_le(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v; // x86-64 is little-endian
}

// The asm barrier pins the order of the additions: the compiler would otherwise reassociate
// them and put the message word back on the chain.
#define MD5_PIN(v) __asm__("" : "+r"(v))

// F is (b & c) | (~b & d), written here as a select: where a bit of b is 1 the result is d ^ c ^ d
// = c, and where it is 0 it is d. c ^ d does not depend on b. So after the pinned x + t add, only
// an and, an xor, the add, the rotate and the add of b wait for the previous step. Only the a
// argument is written; b, c and d are read, b twice, so they must be plain variables.
#define STEP_F(a, b, c, d, x, t, s)                                                                \
    do {                                                                                           \
        a += (x) + (t);                                                                            \
        MD5_PIN(a);                                                                                \
        a += (d) ^ ((b) & ((c) ^ (d)));                                                            \
        a = rotl(a, s) + (b);                                                                      \
    } while (0)

// G is (b & d) | (c & ~d). Each bit of d picks one term, so the terms never overlap and or equals
// addition. The c & ~d half, one andn with BMI1, is added before the pin together with x + t. The
// b & d half is added after it, which leaves an and, an add, the rotate and the add of b on the
// chain. Example: where a bit of d is 1, c & ~d is 0 and only b can set it.
#define STEP_G(a, b, c, d, x, t, s)                                                                \
    do {                                                                                           \
        a += (x) + (t);                                                                            \
        a += (c) & ~(d);                                                                           \
        MD5_PIN(a);                                                                                \
        a += (b) & (d);                                                                            \
        a = rotl(a, s) + (b);                                                                      \
    } while (0)

// H is b ^ c ^ d, grouped so that c ^ d is computed without b. The step then waits for the
// previous result only through one xor, the add, the rotate and the add of b.
#define STEP_H(a, b, c, d, x, t, s)                                                                \
    do {                                                                                           \
        a += (x) + (t);                                                                            \
        MD5_PIN(a);                                                                                \
        a += (b) ^ ((c) ^ (d));                                                                    \
        a = rotl(a, s) + (b);                                                                      \
    } while (0)

#define STEP_I(a, b, c, d, x, t, s)                                                                \
    do {                                                                                           \
        a += (x) + (t);                                                                            \
        MD5_PIN(a);                                                                                \
        a += (c) ^ ((b) | ~(d));                                                                   \
        a = rotl(a, s) + (b);                                                                      \
    } while (0)

} // namespace

// The 64 steps in order: X(step, function, a, b, c, d, message word, constant, rotation).
#define MD5_STEPS(X)                                                                               \
    X(0, F, a, b, c, d, 0, 0xd76aa478, 7)                                                          \
    X(1, F, d, a, b, c, 1, 0xe8c7b756, 12)                                                         \
    X(2, F, c, d, a, b, 2, 0x242070db, 17)                                                         \
    X(3, F, b, c, d, a, 3, 0xc1bdceee, 22)                                                         \
    X(4, F, a, b, c, d, 4, 0xf57c0faf, 7)                                                          \
    X(5, F, d, a, b, c, 5, 0x4787c62a, 12)                                                         \
    X(6, F, c, d, a, b, 6, 0xa8304613, 17)                                                         \
    X(7, F, b, c, d, a, 7, 0xfd469501, 22)                                                         \
    X(8, F, a, b, c, d, 8, 0x698098d8, 7)                                                          \
    X(9, F, d, a, b, c, 9, 0x8b44f7af, 12)                                                         \
    X(10, F, c, d, a, b, 10, 0xffff5bb1, 17)                                                       \
    X(11, F, b, c, d, a, 11, 0x895cd7be, 22)                                                       \
    X(12, F, a, b, c, d, 12, 0x6b901122, 7)                                                        \
    X(13, F, d, a, b, c, 13, 0xfd987193, 12)                                                       \
    X(14, F, c, d, a, b, 14, 0xa679438e, 17)                                                       \
    X(15, F, b, c, d, a, 15, 0x49b40821, 22)                                                       \
    X(16, G, a, b, c, d, 1, 0xf61e2562, 5)                                                         \
    X(17, G, d, a, b, c, 6, 0xc040b340, 9)                                                         \
    X(18, G, c, d, a, b, 11, 0x265e5a51, 14)                                                       \
    X(19, G, b, c, d, a, 0, 0xe9b6c7aa, 20)                                                        \
    X(20, G, a, b, c, d, 5, 0xd62f105d, 5)                                                         \
    X(21, G, d, a, b, c, 10, 0x02441453, 9)                                                        \
    X(22, G, c, d, a, b, 15, 0xd8a1e681, 14)                                                       \
    X(23, G, b, c, d, a, 4, 0xe7d3fbc8, 20)                                                        \
    X(24, G, a, b, c, d, 9, 0x21e1cde6, 5)                                                         \
    X(25, G, d, a, b, c, 14, 0xc33707d6, 9)                                                        \
    X(26, G, c, d, a, b, 3, 0xf4d50d87, 14)                                                        \
    X(27, G, b, c, d, a, 8, 0x455a14ed, 20)                                                        \
    X(28, G, a, b, c, d, 13, 0xa9e3e905, 5)                                                        \
    X(29, G, d, a, b, c, 2, 0xfcefa3f8, 9)                                                         \
    X(30, G, c, d, a, b, 7, 0x676f02d9, 14)                                                        \
    X(31, G, b, c, d, a, 12, 0x8d2a4c8a, 20)                                                       \
    X(32, H, a, b, c, d, 5, 0xfffa3942, 4)                                                         \
    X(33, H, d, a, b, c, 8, 0x8771f681, 11)                                                        \
    X(34, H, c, d, a, b, 11, 0x6d9d6122, 16)                                                       \
    X(35, H, b, c, d, a, 14, 0xfde5380c, 23)                                                       \
    X(36, H, a, b, c, d, 1, 0xa4beea44, 4)                                                         \
    X(37, H, d, a, b, c, 4, 0x4bdecfa9, 11)                                                        \
    X(38, H, c, d, a, b, 7, 0xf6bb4b60, 16)                                                        \
    X(39, H, b, c, d, a, 10, 0xbebfbc70, 23)                                                       \
    X(40, H, a, b, c, d, 13, 0x289b7ec6, 4)                                                        \
    X(41, H, d, a, b, c, 0, 0xeaa127fa, 11)                                                        \
    X(42, H, c, d, a, b, 3, 0xd4ef3085, 16)                                                        \
    X(43, H, b, c, d, a, 6, 0x04881d05, 23)                                                        \
    X(44, H, a, b, c, d, 9, 0xd9d4d039, 4)                                                         \
    X(45, H, d, a, b, c, 12, 0xe6db99e5, 11)                                                       \
    X(46, H, c, d, a, b, 15, 0x1fa27cf8, 16)                                                       \
    X(47, H, b, c, d, a, 2, 0xc4ac5665, 23)                                                        \
    X(48, I, a, b, c, d, 0, 0xf4292244, 6)                                                         \
    X(49, I, d, a, b, c, 7, 0x432aff97, 10)                                                        \
    X(50, I, c, d, a, b, 14, 0xab9423a7, 15)                                                       \
    X(51, I, b, c, d, a, 5, 0xfc93a039, 21)                                                        \
    X(52, I, a, b, c, d, 12, 0x655b59c3, 6)                                                        \
    X(53, I, d, a, b, c, 3, 0x8f0ccc92, 10)                                                        \
    X(54, I, c, d, a, b, 10, 0xffeff47d, 15)                                                       \
    X(55, I, b, c, d, a, 1, 0x85845dd1, 21)                                                        \
    X(56, I, a, b, c, d, 8, 0x6fa87e4f, 6)                                                         \
    X(57, I, d, a, b, c, 15, 0xfe2ce6e0, 10)                                                       \
    X(58, I, c, d, a, b, 6, 0xa3014314, 15)                                                        \
    X(59, I, b, c, d, a, 13, 0x4e0811a1, 21)                                                       \
    X(60, I, a, b, c, d, 4, 0xf7537e82, 6)                                                         \
    X(61, I, d, a, b, c, 11, 0xbd3af235, 10)                                                       \
    X(62, I, c, d, a, b, 2, 0x2ad7d2bb, 15)                                                        \
    X(63, I, b, c, d, a, 9, 0xeb86d391, 21)
