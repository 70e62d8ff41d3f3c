// CRC-32 by folding with 512-bit carry-less multiplication (VPCLMULQDQ on AVX-512 registers):
// four accumulators of 64 bytes fold 256 bytes per step, which keeps enough independent
// multiplies in flight to hide their latency. The merged 128-bit remainder is finished by the
// PCLMULQDQ routine.
#include "digest/arch/x86/crc32_fold.h"
#include "digest/dispatch.h"

#include <immintrin.h>

namespace {

inline __m512i pair512(const uint64_t (&k)[2]) {
    const auto lo = static_cast<long long>(k[0]);
    const auto hi = static_cast<long long>(k[1]);
    return _mm512_set_epi64(hi, lo, hi, lo, hi, lo, hi, lo);
}

inline __m512i load(const uint8_t* p) { return _mm512_loadu_si512(p); }

// x moved forward by the distance of k (in each 128-bit lane), xored with data in one step.
inline __m512i fold(__m512i x, __m512i k, __m512i data) {
    const __m512i lo = _mm512_clmulepi64_epi128(x, k, 0x00);
    const __m512i hi = _mm512_clmulepi64_epi128(x, k, 0x11);
    return _mm512_ternarylogic_epi64(lo, hi, data, 0x96);
}

inline __m128i fold128(__m128i x, __m128i k, __m128i data) {
    const __m128i lo = _mm_clmulepi64_si128(x, k, 0x00);
    const __m128i hi = _mm_clmulepi64_si128(x, k, 0x11);
    return _mm_ternarylogic_epi64(lo, hi, data, 0x96);
}

} // namespace

uint32_t crc32_update_vpclmul_avx512(const uint8_t* data, size_t length, uint32_t crc) {
    if (length < 256) {
        return crc32_update_pclmul(data, length, crc);
    }
    __m512i x0 = _mm512_xor_si512(load(data), _mm512_castsi128_si512(
                                                   _mm_cvtsi32_si128(static_cast<int>(~crc))));
    __m512i x1 = load(data + 64);
    __m512i x2 = load(data + 128);
    __m512i x3 = load(data + 192);
    data += 256;
    length -= 256;

    const __m512i k2048 = pair512(crc32_fold::k_fold2048);
    while (length >= 256) {
        x0 = fold(x0, k2048, load(data));
        x1 = fold(x1, k2048, load(data + 64));
        x2 = fold(x2, k2048, load(data + 128));
        x3 = fold(x3, k2048, load(data + 192));
        data += 256;
        length -= 256;
    }

    const __m512i k512 = pair512(crc32_fold::k_fold512);
    x1 = fold(x0, k512, x1);
    x2 = fold(x1, k512, x2);
    x3 = fold(x2, k512, x3);
    while (length >= 64) {
        x3 = fold(x3, k512, load(data));
        data += 64;
        length -= 64;
    }

    // The four lanes of the last accumulator lie 16 bytes apart: fold them into the last one.
    const __m128i k128 = _mm_set_epi64x(static_cast<long long>(crc32_fold::k_fold128[1]),
                                        static_cast<long long>(crc32_fold::k_fold128[0]));
    // (Through memory: GCC 12 warns falsely on the lane-extract intrinsics.)
    alignas(64) uint8_t lanes[64];
    _mm512_store_si512(lanes, x3);
    const auto lane = [&](int i) { return _mm_load_si128(reinterpret_cast<const __m128i*>(lanes + 16 * i)); };
    __m128i x = lane(0);
    x = fold128(x, k128, lane(1));
    x = fold128(x, k128, lane(2));
    x = fold128(x, k128, lane(3));

    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), x);
    return crc32_pclmul_finish(lanes, data, length);
}
