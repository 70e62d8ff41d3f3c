// Keccak-f[1600] absorption for CPUs with BMI1: the 25 lanes live in local variables for all
// the blocks of one call, the 24 rounds are written out (alternating between two sets of
// lanes, so no lane is copied), and chi's "not a and b" is one andn instruction.
#include "digest/arch/x86/rotate.h"
#include "digest/arch/x86/x86_routines.h"
#include "digest/round_constants.h"

#include <cstring>

namespace {

// Returns ~a & b with the first argument complemented, so chi's B[x] ^ (~B[x+1] & B[x+2]) is
// written as andn(B[x+1], B[x+2]). For example, lane ba is Ba0 ^ andn(Be0, Bi0).
inline uint64_t andn(uint64_t a, uint64_t b) {
    return ~a & b;
}

// Blocks are read as little-endian words; this file is built only for x86-64.
inline uint64_t load64_le(const uint8_t* p) {
    // A block word at block + 8 * i need not be 8-byte aligned, so it is copied out with memcpy
    // rather than read through a uint64_t pointer.
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

} // namespace

// The lanes by row (b, g, k, m, s for y = 0 to 4) and column (a, e, i, o, u for x = 0 to 4),
// with their index x + 5y in the state.
#define KECCAK_LANES(X)                                                                            \
    X(ba, 0)                                                                                       \
    X(be, 1)                                                                                       \
    X(bi, 2)                                                                                       \
    X(bo, 3)                                                                                       \
    X(bu, 4)                                                                                       \
    X(ga, 5)                                                                                       \
    X(ge, 6)                                                                                       \
    X(gi, 7)                                                                                       \
    X(go, 8)                                                                                       \
    X(gu, 9)                                                                                       \
    X(ka, 10)                                                                                      \
    X(ke, 11)                                                                                      \
    X(ki, 12)                                                                                      \
    X(ko, 13)                                                                                      \
    X(ku, 14)                                                                                      \
    X(ma, 15)                                                                                      \
    X(me, 16)                                                                                      \
    X(mi, 17)                                                                                      \
    X(mo, 18)                                                                                      \
    X(mu, 19)                                                                                      \
    X(sa, 20)                                                                                      \
    X(se, 21)                                                                                      \
    X(si, 22)                                                                                      \
    X(so, 23)                                                                                      \
    X(su, 24)

// One round from lanes A.. into lanes E..: theta's column parities and differences, then row
// by row the rho rotations and pi moves (each B is the lane that pi brings to that place) and
// chi; iota on the first lane.
#define KECCAK_ROUND(A, E, rc)                                                                     \
    do {                                                                                           \
        const uint64_t Ca = A##ba ^ A##ga ^ A##ka ^ A##ma ^ A##sa;                                 \
        const uint64_t Ce = A##be ^ A##ge ^ A##ke ^ A##me ^ A##se;                                 \
        const uint64_t Ci = A##bi ^ A##gi ^ A##ki ^ A##mi ^ A##si;                                 \
        const uint64_t Co = A##bo ^ A##go ^ A##ko ^ A##mo ^ A##so;                                 \
        const uint64_t Cu = A##bu ^ A##gu ^ A##ku ^ A##mu ^ A##su;                                 \
        const uint64_t Da = Cu ^ rotate_left64(Ce, 1);                                             \
        const uint64_t De = Ca ^ rotate_left64(Ci, 1);                                             \
        const uint64_t Di = Ce ^ rotate_left64(Co, 1);                                             \
        const uint64_t Do = Ci ^ rotate_left64(Cu, 1);                                             \
        const uint64_t Du = Co ^ rotate_left64(Ca, 1);                                             \
        const uint64_t Ba0 = A##ba ^ Da;                                                           \
        const uint64_t Be0 = rotate_left64(A##ge ^ De, 44);                                        \
        const uint64_t Bi0 = rotate_left64(A##ki ^ Di, 43);                                        \
        const uint64_t Bo0 = rotate_left64(A##mo ^ Do, 21);                                        \
        const uint64_t Bu0 = rotate_left64(A##su ^ Du, 14);                                        \
        E##ba = Ba0 ^ andn(Be0, Bi0) ^ (rc);                                                       \
        E##be = Be0 ^ andn(Bi0, Bo0);                                                              \
        E##bi = Bi0 ^ andn(Bo0, Bu0);                                                              \
        E##bo = Bo0 ^ andn(Bu0, Ba0);                                                              \
        E##bu = Bu0 ^ andn(Ba0, Be0);                                                              \
        const uint64_t Ba1 = rotate_left64(A##bo ^ Do, 28);                                        \
        const uint64_t Be1 = rotate_left64(A##gu ^ Du, 20);                                        \
        const uint64_t Bi1 = rotate_left64(A##ka ^ Da, 3);                                         \
        const uint64_t Bo1 = rotate_left64(A##me ^ De, 45);                                        \
        const uint64_t Bu1 = rotate_left64(A##si ^ Di, 61);                                        \
        E##ga = Ba1 ^ andn(Be1, Bi1);                                                              \
        E##ge = Be1 ^ andn(Bi1, Bo1);                                                              \
        E##gi = Bi1 ^ andn(Bo1, Bu1);                                                              \
        E##go = Bo1 ^ andn(Bu1, Ba1);                                                              \
        E##gu = Bu1 ^ andn(Ba1, Be1);                                                              \
        const uint64_t Ba2 = rotate_left64(A##be ^ De, 1);                                         \
        const uint64_t Be2 = rotate_left64(A##gi ^ Di, 6);                                         \
        const uint64_t Bi2 = rotate_left64(A##ko ^ Do, 25);                                        \
        const uint64_t Bo2 = rotate_left64(A##mu ^ Du, 8);                                         \
        const uint64_t Bu2 = rotate_left64(A##sa ^ Da, 18);                                        \
        E##ka = Ba2 ^ andn(Be2, Bi2);                                                              \
        E##ke = Be2 ^ andn(Bi2, Bo2);                                                              \
        E##ki = Bi2 ^ andn(Bo2, Bu2);                                                              \
        E##ko = Bo2 ^ andn(Bu2, Ba2);                                                              \
        E##ku = Bu2 ^ andn(Ba2, Be2);                                                              \
        const uint64_t Ba3 = rotate_left64(A##bu ^ Du, 27);                                        \
        const uint64_t Be3 = rotate_left64(A##ga ^ Da, 36);                                        \
        const uint64_t Bi3 = rotate_left64(A##ke ^ De, 10);                                        \
        const uint64_t Bo3 = rotate_left64(A##mi ^ Di, 15);                                        \
        const uint64_t Bu3 = rotate_left64(A##so ^ Do, 56);                                        \
        E##ma = Ba3 ^ andn(Be3, Bi3);                                                              \
        E##me = Be3 ^ andn(Bi3, Bo3);                                                              \
        E##mi = Bi3 ^ andn(Bo3, Bu3);                                                              \
        E##mo = Bo3 ^ andn(Bu3, Ba3);                                                              \
        E##mu = Bu3 ^ andn(Ba3, Be3);                                                              \
        const uint64_t Ba4 = rotate_left64(A##bi ^ Di, 62);                                        \
        const uint64_t Be4 = rotate_left64(A##go ^ Do, 55);                                        \
        const uint64_t Bi4 = rotate_left64(A##ku ^ Du, 39);                                        \
        const uint64_t Bo4 = rotate_left64(A##ma ^ Da, 41);                                        \
        const uint64_t Bu4 = rotate_left64(A##se ^ De, 2);                                         \
        E##sa = Ba4 ^ andn(Be4, Bi4);                                                              \
        E##se = Be4 ^ andn(Bi4, Bo4);                                                              \
        E##si = Bi4 ^ andn(Bo4, Bu4);                                                              \
        E##so = Bo4 ^ andn(Bu4, Ba4);                                                              \
        E##su = Bu4 ^ andn(Ba4, Be4);                                                              \
    } while (0)

// Aligned so that its speed does not depend on where the linker places it.
[[gnu::aligned(64)]] void keccak_absorb_bmi1(uint64_t lanes[25], const uint8_t* blocks,
                                             size_t count, uint32_t rate) {
// Each A lane starts from the caller's state. The E lanes are only the destination of the even
// rounds: the first KECCAK_ROUND writes all 25 of them before any is read, so their zero start
// value never reaches the result.
#define KECCAK_DECLARE(n, i) uint64_t A##n = lanes[i], E##n = 0;
    KECCAK_LANES(KECCAK_DECLARE)
#undef KECCAK_DECLARE
    const uint32_t words = rate / 8;
    // Block b starts rate bytes after block b - 1. With count 0 the loop does not run, and the
    // lanes are stored back unchanged.
    for (size_t b = 0; b < count; ++b) {
        const uint8_t* block = blocks + b * rate;
// Only the first rate / 8 lanes take message words, in lane order. For example, rate 136 gives 17
// words, so lanes 0 to 16 (ba through me) are xored and the other 8 keep their value, which is the
// capacity.
#define KECCAK_XOR_IN(n, i)                                                                        \
    if ((i) < words) {                                                                             \
        A##n ^= load64_le(block + 8 * (i));                                                        \
    }
        // Expands to 25 guarded xors, one per lane, each with its own constant index.
        KECCAK_LANES(KECCAK_XOR_IN)
#undef KECCAK_XOR_IN
#pragma GCC unroll 12
        for (int round = 0; round < 24; round += 2) {
            KECCAK_ROUND(A, E, KECCAK_ROUND_CONSTANTS[round]);
            // This odd round reads the lanes the even round just wrote and writes A again. Because
            // 24 is even, the state ends each block in A, where the next block is xored in and
            // from which it is stored.
            KECCAK_ROUND(E, A, KECCAK_ROUND_CONSTANTS[round + 1]);
        }
    }
// Only A is written back. The E lanes hold the state from before the last round and are dropped.
#define KECCAK_STORE(n, i) lanes[i] = A##n;
    KECCAK_LANES(KECCAK_STORE)
#undef KECCAK_STORE
}

#undef KECCAK_ROUND
#undef KECCAK_LANES
