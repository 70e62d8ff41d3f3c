// CRC-32 by folding with 256-bit carry-less multiplication (VPCLMULQDQ on AVX2 registers), for
// CPUs that have it without AVX-512: four accumulators of 32 bytes fold 128 bytes per step.
#include "digest/arch/x86/crc32_fold_wide.h"

namespace {

// Supplies crc32_fold_wide with the vector type, its width in bytes, the two fold distances and
// the operations for 256-bit registers.
struct Avx2 {
    using Vec = __m256i;
    static constexpr size_t BYTES = 32;
    // 1024 bits is the 128 bytes that the four 32-byte accumulators cover together, so each
    // accumulator is moved forward past the other three.
    static constexpr const uint64_t (&STEP)[2] = crc32_fold::FOLD_1024;
    // 256 bits is one register's width. The 16-byte routine merges its lanes with FOLD_128 in the
    // same way.
    static constexpr const uint64_t (&ONE)[2] = crc32_fold::FOLD_256;

    // Both 128-bit halves get the same pair, because the 256-bit carry-less multiply works on each
    // half separately and each half needs the constants.
    static Vec pair(const uint64_t (&k)[2]) {
        return _mm256_broadcastsi128_si256(
            _mm_set_epi64x(static_cast<long long>(k[1]), static_cast<long long>(k[0])));
    }
    static Vec load(const uint8_t* p) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    static Vec with_crc(Vec x, uint32_t crc) {
        return _mm256_xor_si256(x,
                                _mm256_castsi128_si256(_mm_cvtsi32_si128(static_cast<int>(crc))));
    }
    // Selector 0x00 multiplies the low 64-bit words of x and k in each half, and 0x11 the high
    // words. The two products are xored with the data lying that far ahead.
    static Vec fold(Vec x, Vec k, Vec data) {
        const Vec lo = _mm256_clmulepi64_epi128(x, k, 0x00);
        const Vec hi = _mm256_clmulepi64_epi128(x, k, 0x11);
        return _mm256_xor_si256(_mm256_xor_si256(lo, hi), data);
    }
    static __m128i fold128(__m128i x, __m128i k, __m128i data) {
        return _mm_xor_si128(
            _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)),
            data);
    }
    static void store(uint8_t* p, Vec x) { _mm256_store_si256(reinterpret_cast<__m256i*>(p), x); }
};

} // namespace

uint32_t crc32_update_vpclmul_avx2(const uint8_t* data, size_t length, uint32_t crc) {
    return crc32_fold_wide<Avx2>(data, length, crc);
}
