// The body of the wide CRC-32 folding routines, shared by the 256-bit (AVX2) and 512-bit
// (AVX-512) files: four accumulators of one register each fold four registers per step, which
// keeps enough independent carry-less multiplies in flight to hide their latency; then the
// accumulators merge into one, which folds any whole registers left, its 128-bit lanes merge
// into one, and the PCLMULQDQ routine finishes. Each including file supplies the register
// operations, compiled for its own instruction set; everything here has internal linkage, so
// no copy compiled for one set can stand in for another's.
#pragma once

#include "digest/arch/x86/crc32_fold.h"
#include "digest/arch/x86/x86_routines.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace {

// Wide supplies:
//   Vec                                   the register type, BYTES bytes (32 or 64)
//   STEP, ONE                             the fold constants for 4 * BYTES and BYTES bytes
//   Vec pair(const uint64_t (&k)[2])      k in every 128-bit lane
//   Vec load(const uint8_t*)              unaligned load
//   Vec with_crc(Vec, uint32_t crc)       xor the 32-bit value into the lowest bytes
//   Vec fold(Vec x, Vec k, Vec data)      x moved forward by k's distance, xored with data
//   __m128i fold128(__m128i x, __m128i k, __m128i data)
//   void store(uint8_t*, Vec)             aligned store
template <typename Wide>
inline uint32_t crc32_fold_wide(const uint8_t* data, size_t length, uint32_t crc) {
    using Vec = typename Wide::Vec;
    constexpr size_t bytes = Wide::BYTES;
    if (length < 4 * bytes) {
        return crc32_update_pclmul(data, length, crc);
    }
    Vec x0 = Wide::with_crc(Wide::load(data), ~crc);
    Vec x1 = Wide::load(data + bytes);
    Vec x2 = Wide::load(data + 2 * bytes);
    Vec x3 = Wide::load(data + 3 * bytes);
    data += 4 * bytes;
    length -= 4 * bytes;

    const Vec step = Wide::pair(Wide::STEP);
    while (length >= 4 * bytes) {
        x0 = Wide::fold(x0, step, Wide::load(data));
        x1 = Wide::fold(x1, step, Wide::load(data + bytes));
        x2 = Wide::fold(x2, step, Wide::load(data + 2 * bytes));
        x3 = Wide::fold(x3, step, Wide::load(data + 3 * bytes));
        data += 4 * bytes;
        length -= 4 * bytes;
    }

    const Vec one = Wide::pair(Wide::ONE);
    x1 = Wide::fold(x0, one, x1);
    x2 = Wide::fold(x1, one, x2);
    x3 = Wide::fold(x2, one, x3);
    while (length >= bytes) {
        x3 = Wide::fold(x3, one, Wide::load(data));
        data += bytes;
        length -= bytes;
    }

    // The 128-bit lanes of the last accumulator lie 16 bytes apart: fold them into the last
    // one. (Through memory: GCC 12 warns falsely on the 512-bit lane-extract intrinsics.)
    const __m128i k128 = _mm_set_epi64x(static_cast<long long>(crc32_fold::FOLD_128[1]),
                                        static_cast<long long>(crc32_fold::FOLD_128[0]));
    alignas(64) uint8_t lanes[bytes];
    Wide::store(lanes, x3);
    __m128i x = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes));
    for (size_t i = 16; i < bytes; i += 16) {
        x = Wide::fold128(x, k128, _mm_load_si128(reinterpret_cast<const __m128i*>(lanes + i)));
    }
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), x);
    return crc32_pclmul_finish(lanes, data, length);
}

} // namespace
