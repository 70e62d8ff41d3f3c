// SHA-1 compression with the SHA extensions (sha1rnds4, sha1nexte, sha1msg1, sha1msg2). ABCD
// and E stay in registers across all blocks of one call. The message schedule lives in four
// registers, so the input is only read: the workspace the portable routine needs is ignored.
#include "digest/arch/x86/sha1_rounds_shani.h"
#include "digest/arch/x86/x86_routines.h"

void sha1_blocks_shani(uint32_t state[5], uint8_t* blocks, size_t count, uint8_t* /*workspace*/) {
    const __m128i byteswap = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);

    Lanes s{};
    s.abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1b);
    s.e[0] = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);

    for (; count > 0; --count, blocks += 64) {
        const __m128i abcd_in = s.abcd;
        const __m128i e_in = s.e[0];
        all_rounds(s, blocks, byteswap, std::make_integer_sequence<int, 20>{});
        // After the last group the next E sits in e[0]; adding the saved E needs its rotation.
        s.e[0] = _mm_sha1nexte_epu32(s.e[0], e_in);
        s.abcd = _mm_add_epi32(s.abcd, abcd_in);
    }

    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(s.abcd, 0x1b));
    state[4] = static_cast<uint32_t>(_mm_extract_epi32(s.e[0], 3));
}
