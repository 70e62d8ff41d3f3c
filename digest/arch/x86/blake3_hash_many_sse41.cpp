// BLAKE3's many inputs four at a time in the 32-bit lanes of 128-bit registers (SSE4.1, with
// SSSE3's byte shuffle for the rotations by 16 and 8); fewer than four left go one by one
// through the portable compression, as fast as any one-block form on wide cores.
#include "digest/arch/generic/generic_routines.h"
#include "digest/arch/x86/blake3_lanes_x86.h"
#include "digest/arch/x86/x86_routines.h"

namespace {

struct Lanes4 {
    using T = __m128i;
    static constexpr int N = 4;
    static T load(const uint32_t* p) { return _mm_load_si128(reinterpret_cast<const T*>(p)); }
    static void store(uint32_t* p, T v) { _mm_store_si128(reinterpret_cast<T*>(p), v); }
    static T set1(uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
    static T add(T a, T b) { return _mm_add_epi32(a, b); }
    static T xor2(T a, T b) { return _mm_xor_si128(a, b); }
    static T rot16(T x) {
        return _mm_shuffle_epi8(
            x, _mm_setr_epi8(2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13));
    }
    static T rot12(T x) { return _mm_or_si128(_mm_srli_epi32(x, 12), _mm_slli_epi32(x, 20)); }
    static T rot8(T x) {
        return _mm_shuffle_epi8(
            x, _mm_setr_epi8(1, 2, 3, 0, 5, 6, 7, 4, 9, 10, 11, 8, 13, 14, 15, 12));
    }
    static T rot7(T x) { return _mm_or_si128(_mm_srli_epi32(x, 7), _mm_slli_epi32(x, 25)); }
    static T unpacklo32(T a, T b) { return _mm_unpacklo_epi32(a, b); }
    static T unpackhi32(T a, T b) { return _mm_unpackhi_epi32(a, b); }
    static T unpacklo64(T a, T b) { return _mm_unpacklo_epi64(a, b); }
    static T unpackhi64(T a, T b) { return _mm_unpackhi_epi64(a, b); }
    static T loadu(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const T*>(p)); }
    // One group of four rows: its words are whole registers already.
    static void combine(const T u[1][4], T m[4]) {
        for (int w = 0; w < 4; ++w)
            m[w] = u[0][w];
    }
};

} // namespace

void blake3_hash_many_sse41(const uint8_t* const inputs[], size_t count, size_t blocks,
                            const uint32_t key[8], uint64_t counter, bool increment_counter,
                            uint8_t flags, uint8_t flags_start, uint8_t flags_end, uint8_t* out) {
    for (; count >= 4; count -= 4, inputs += 4, out += 4 * 32) {
        blake3_lanes::hash_lanes<Lanes4>(inputs, blocks, key, counter, increment_counter, flags,
                                         flags_start, flags_end, out);
        if (increment_counter)
            counter += 4;
    }
    for (size_t i = 0; i < count; ++i) {
        uint32_t cv[8];
        std::memcpy(cv, key, sizeof cv);
        uint8_t block_flags = flags | flags_start;
        for (size_t b = 0; b < blocks; ++b) {
            if (b + 1 == blocks)
                block_flags |= flags_end;
            blake3_compress_portable(cv, inputs[i] + b * BLAKE3_BLOCK_LEN, BLAKE3_BLOCK_LEN,
                                     counter, block_flags);
            block_flags = flags;
        }
        std::memcpy(out + 32 * i, cv, sizeof cv);
        if (increment_counter)
            ++counter;
    }
}
