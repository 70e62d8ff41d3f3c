// CRC-32 by folding with 512-bit carry-less multiplication (VPCLMULQDQ on AVX-512 registers):
// four accumulators of 64 bytes fold 256 bytes per step, each fold's two products and the new
// data merged by one three-way xor.
#include "digest/arch/x86/crc32_fold_wide.h"

namespace {

struct Avx512 {
    using Vec = __m512i;
    static constexpr size_t BYTES = 64;
    static constexpr const uint64_t (&STEP)[2] = crc32_fold::FOLD_2048;
    static constexpr const uint64_t (&ONE)[2] = crc32_fold::FOLD_512;

    static Vec pair(const uint64_t (&k)[2]) {
        const auto lo = static_cast<long long>(k[0]);
        const auto hi = static_cast<long long>(k[1]);
        return _mm512_set_epi64(hi, lo, hi, lo, hi, lo, hi, lo);
    }
    static Vec load(const uint8_t* p) { return _mm512_loadu_si512(p); }
    static Vec with_crc(Vec x, uint32_t crc) {
        return _mm512_xor_si512(x,
                                _mm512_castsi128_si512(_mm_cvtsi32_si128(static_cast<int>(crc))));
    }
    static Vec fold(Vec x, Vec k, Vec data) {
        const Vec lo = _mm512_clmulepi64_epi128(x, k, 0x00);
        const Vec hi = _mm512_clmulepi64_epi128(x, k, 0x11);
        return _mm512_ternarylogic_epi64(lo, hi, data, 0x96);
    }
    static __m128i fold128(__m128i x, __m128i k, __m128i data) {
        const __m128i lo = _mm_clmulepi64_si128(x, k, 0x00);
        const __m128i hi = _mm_clmulepi64_si128(x, k, 0x11);
        return _mm_ternarylogic_epi64(lo, hi, data, 0x96);
    }
    static void store(uint8_t* p, Vec x) { _mm512_store_si512(p, x); }
};

} // namespace

uint32_t crc32_update_vpclmul_avx512(const uint8_t* data, size_t length, uint32_t crc) {
    return crc32_fold_wide<Avx512>(data, length, crc);
}
