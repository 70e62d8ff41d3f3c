// MD5 and SHA-1 of the same bytes in one loop: MD5's steps run on the scalar units, one long
// dependency chain that leaves them mostly idle, and SHA-1's rounds run in the SHA unit; a
// group of four SHA-1 rounds is placed after every third or fourth MD5 step, so that the
// out-of-order core works on both at once. Needs the SHA extensions and BMI1.
#include "digest/arch/x86/md5_steps_bmi1.h"
#include "digest/arch/x86/sha1_rounds_shani.h"
#include "digest/arch/x86/x86_routines.h"

namespace {

// The SHA-1 group (0 to 19) that follows MD5 step n, or -1: group g after step 16g / 5.
constexpr int sha1_group_after(int n) {
    for (int g = 0; g < 20; ++g) {
        if (16 * g / 5 == n)
            return g;
    }
    return -1;
}

template <int n>
[[gnu::always_inline]] inline void sha1_after(Lanes& s, const uint8_t* block, __m128i byteswap) {
    if constexpr (sha1_group_after(n) >= 0) {
        rounds<sha1_group_after(n)>(s, block, byteswap);
    }
}

} // namespace

[[gnu::aligned(64)]] void md5sha1_blocks_shani(uint32_t md5_state[4], uint32_t sha1_state[5],
                                               const uint8_t* blocks, size_t count) {
    const __m128i byteswap = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
    Lanes s{};
    s.abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sha1_state)), 0x1b);
    s.e[0] = _mm_set_epi32(static_cast<int>(sha1_state[4]), 0, 0, 0);
    uint32_t a = md5_state[0], b = md5_state[1], c = md5_state[2], d = md5_state[3];

    for (; count > 0; --count, blocks += 64) {
        const auto x = [blocks](int i) { return load32_le(blocks + 4 * i); };
        const uint32_t a0 = a, b0 = b, c0 = c, d0 = d;
        const __m128i abcd_in = s.abcd;
        const __m128i e_in = s.e[0];

#define MD5_STEP(n, f, a, b, c, d, i, t, r)                                                        \
    STEP_##f(a, b, c, d, x(i), t, r);                                                              \
    sha1_after<n>(s, blocks, byteswap);
        MD5_STEPS(MD5_STEP)
#undef MD5_STEP

        a += a0;
        b += b0;
        c += c0;
        d += d0;
        s.e[0] = _mm_sha1nexte_epu32(s.e[0], e_in);
        s.abcd = _mm_add_epi32(s.abcd, abcd_in);
    }

    md5_state[0] = a;
    md5_state[1] = b;
    md5_state[2] = c;
    md5_state[3] = d;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sha1_state), _mm_shuffle_epi32(s.abcd, 0x1b));
    sha1_state[4] = static_cast<uint32_t>(_mm_extract_epi32(s.e[0], 3));
}
