// MD5 compression tuned for the length of its dependency chain. Every step waits for the
// previous step's result b; everything that does not depend on b is added to a first, so only
// the round function's b-dependent part, one add, the rotate and the final add remain on the
// chain. The G function (b & d) | (c & ~d) is split into two additions, which is exact because
// its two terms never share a bit, so its c/d half leaves the chain too. Compiled with BMI1 so
// the ~x & y forms are one andn.
#include "digest/arch/x86/md5_steps_bmi1.h"
#include "digest/arch/x86/x86_routines.h"

void md5_blocks_bmi1(uint32_t state[4], const uint8_t* blocks, size_t count) {
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (; count > 0; --count, blocks += 64) {
        // Message words are read where they are used; a copy would only add stores.
        const auto x = [blocks](int i) { return load32_le(blocks + 4 * i); };
        const uint32_t a0 = a, b0 = b, c0 = c, d0 = d;

#define MD5_STEP(n, f, a, b, c, d, i, t, s) STEP_##f(a, b, c, d, x(i), t, s);
        MD5_STEPS(MD5_STEP)
#undef MD5_STEP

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
