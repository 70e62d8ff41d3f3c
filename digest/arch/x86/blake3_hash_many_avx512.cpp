// BLAKE3's many inputs sixteen at a time in the 32-bit lanes of 512-bit registers (AVX-512F),
// then eight and four at a time in 256- and 128-bit ones (AVX-512VL), all with the rotate
// instruction; fewer than four left go one by one through the portable compression.
#include "digest/arch/generic/generic_routines.h"
#include "digest/arch/x86/blake3_lanes_x86.h"
#include "digest/arch/x86/x86_routines.h"

namespace {

// Rotations, unpacks and lane shuffles are written in their masked form with every lane taken:
// GCC 12 warns of the unmasked form's undefined pass-through operand as if it were read.

struct Lanes16 {
    using T = __m512i;
    // With sixteen lanes, load_message reads a single row of 64 bytes from each input per block.
    static constexpr int N = 16;
    // Aligned forms, used only on hash_lanes' alignas(64) arrays.
    static T load(const uint32_t* p) { return _mm512_load_si512(p); }
    static T loadu(const uint8_t* p) { return _mm512_loadu_si512(p); }
    static void store(uint32_t* p, T v) { _mm512_store_si512(p, v); }
    static T set1(uint32_t v) { return _mm512_set1_epi32(static_cast<int>(v)); }
    static T add(T a, T b) { return _mm512_add_epi32(a, b); }
    static T xor2(T a, T b) { return _mm512_xor_si512(a, b); }
    // One rotate instruction per rotation; with all 16 mask bits set, every lane takes the rotated
    // value and none keeps x.
    static T rot16(T x) { return _mm512_mask_ror_epi32(x, 0xffff, x, 16); }
    static T rot12(T x) { return _mm512_mask_ror_epi32(x, 0xffff, x, 12); }
    static T rot8(T x) { return _mm512_mask_ror_epi32(x, 0xffff, x, 8); }
    static T rot7(T x) { return _mm512_mask_ror_epi32(x, 0xffff, x, 7); }
    static T unpacklo32(T a, T b) { return _mm512_mask_unpacklo_epi32(a, 0xffff, a, b); }
    static T unpackhi32(T a, T b) { return _mm512_mask_unpackhi_epi32(a, 0xffff, a, b); }
    // The 64-bit forms have eight elements, so 0xff is the full mask.
    static T unpacklo64(T a, T b) { return _mm512_mask_unpacklo_epi64(a, 0xff, a, b); }
    static T unpackhi64(T a, T b) { return _mm512_mask_unpackhi_epi64(a, 0xff, a, b); }
    // imm has four 2-bit fields: the lower two pick the result's 128-bit lanes 0 and 1 from a, the
    // upper two pick lanes 2 and 3 from b.
    template <int imm> static T shuffle128(T a, T b) {
        return _mm512_mask_shuffle_i32x4(a, 0xffff, a, b, imm);
    }
    // Four groups of four rows: a 4x4 transpose of their 128-bit lanes, per word.
    static void combine(const T u[4][4], T m[16]) {
        for (int w = 0; w < 4; ++w) {
            // 0x44 picks lanes 0,1,0,1: x0 is lanes 0 and 1 of group 0, then lanes 0 and 1 of
            // group 1; 0xee below picks lanes 2 and 3 alike.
            const T x0 = shuffle128<0x44>(u[0][w], u[1][w]);
            const T x1 = shuffle128<0xee>(u[0][w], u[1][w]);
            const T y0 = shuffle128<0x44>(u[2][w], u[3][w]);
            const T y1 = shuffle128<0xee>(u[2][w], u[3][w]);
            // 0x88 picks lanes 0,2,0,2, which is lane 0 of groups 0 to 3 in order, so m[w] is word
            // w of inputs 0 to 15.
            m[w] = shuffle128<0x88>(x0, y0);
            // 0xdd picks lanes 1,3,1,3, the lane-1 parts, which hold word 4 + w; from x1 and y1
            // the same picks give words 8 + w and 12 + w.
            m[4 + w] = shuffle128<0xdd>(x0, y0);
            m[8 + w] = shuffle128<0x88>(x1, y1);
            m[12 + w] = shuffle128<0xdd>(x1, y1);
        }
    }
};

// The same layout as the AVX2 file, but each rotation is a single AVX-512VL rotate on 256-bit
// registers, without byte shuffles or shifts.
struct Lanes8 {
    using T = __m256i;
    static constexpr int N = 8;
    static T load(const uint32_t* p) { return _mm256_load_si256(reinterpret_cast<const T*>(p)); }
    static T loadu(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const T*>(p)); }
    static void store(uint32_t* p, T v) { _mm256_store_si256(reinterpret_cast<T*>(p), v); }
    static T set1(uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
    static T add(T a, T b) { return _mm256_add_epi32(a, b); }
    static T xor2(T a, T b) { return _mm256_xor_si256(a, b); }
    // Eight lanes, so 0xff selects all of them.
    static T rot16(T x) { return _mm256_mask_ror_epi32(x, 0xff, x, 16); }
    static T rot12(T x) { return _mm256_mask_ror_epi32(x, 0xff, x, 12); }
    static T rot8(T x) { return _mm256_mask_ror_epi32(x, 0xff, x, 8); }
    static T rot7(T x) { return _mm256_mask_ror_epi32(x, 0xff, x, 7); }
    static T unpacklo32(T a, T b) { return _mm256_unpacklo_epi32(a, b); }
    static T unpackhi32(T a, T b) { return _mm256_unpackhi_epi32(a, b); }
    static T unpacklo64(T a, T b) { return _mm256_unpacklo_epi64(a, b); }
    static T unpackhi64(T a, T b) { return _mm256_unpackhi_epi64(a, b); }
    static void combine(const T u[2][4], T m[8]) {
        for (int w = 0; w < 4; ++w) {
            m[w] = _mm256_permute2x128_si256(u[0][w], u[1][w], 0x20);
            m[4 + w] = _mm256_permute2x128_si256(u[0][w], u[1][w], 0x31);
        }
    }
};

// Four lanes in 128-bit registers, with the AVX-512VL rotate under the full four-bit mask 0xf.
struct Lanes4 {
    using T = __m128i;
    static constexpr int N = 4;
    static T load(const uint32_t* p) { return _mm_load_si128(reinterpret_cast<const T*>(p)); }
    static T loadu(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const T*>(p)); }
    static void store(uint32_t* p, T v) { _mm_store_si128(reinterpret_cast<T*>(p), v); }
    static T set1(uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
    static T add(T a, T b) { return _mm_add_epi32(a, b); }
    static T xor2(T a, T b) { return _mm_xor_si128(a, b); }
    static T rot16(T x) { return _mm_mask_ror_epi32(x, 0xf, x, 16); }
    static T rot12(T x) { return _mm_mask_ror_epi32(x, 0xf, x, 12); }
    static T rot8(T x) { return _mm_mask_ror_epi32(x, 0xf, x, 8); }
    static T rot7(T x) { return _mm_mask_ror_epi32(x, 0xf, x, 7); }
    static T unpacklo32(T a, T b) { return _mm_unpacklo_epi32(a, b); }
    static T unpackhi32(T a, T b) { return _mm_unpackhi_epi32(a, b); }
    static T unpacklo64(T a, T b) { return _mm_unpacklo_epi64(a, b); }
    static T unpackhi64(T a, T b) { return _mm_unpackhi_epi64(a, b); }
    // A single group of four rows: after transpose4 each word already fills a whole register.
    static void combine(const T u[1][4], T m[4]) {
        for (int w = 0; w < 4; ++w)
            m[w] = u[0][w];
    }
};

// As many inputs as fit `V`'s lanes, while that many are left.
template <typename V>
void lanes_while(const uint8_t* const*& inputs, size_t& count, size_t blocks, const uint32_t key[8],
                 uint64_t& counter, bool increment_counter, uint8_t flags, uint8_t flags_start,
                 uint8_t flags_end, uint8_t*& out) {
    // inputs, count, counter and out are references, so the next width starts where this one
    // stopped; with 29 inputs, Lanes16 runs once, then Lanes8 once, Lanes4 once, and one input is
    // left.
    for (; count >= V::N; count -= V::N, inputs += V::N, out += V::N * 32) {
        blake3_lanes::hash_lanes<V>(inputs, blocks, key, counter, increment_counter, flags,
                                    flags_start, flags_end, out);
        // Lane k was given counter + k, so the next group starts N further on.
        if (increment_counter)
            counter += V::N;
    }
}

} // namespace

void blake3_hash_many_avx512(const uint8_t* const inputs[], size_t count, size_t blocks,
                             const uint32_t key[8], uint64_t counter, bool increment_counter,
                             uint8_t flags, uint8_t flags_start, uint8_t flags_end, uint8_t* out) {
    // Widest first: at most one pass each of Lanes8 and Lanes4 can follow, since each narrower
    // width sees fewer inputs than the width before it.
    lanes_while<Lanes16>(inputs, count, blocks, key, counter, increment_counter, flags, flags_start,
                         flags_end, out);
    lanes_while<Lanes8>(inputs, count, blocks, key, counter, increment_counter, flags, flags_start,
                        flags_end, out);
    lanes_while<Lanes4>(inputs, count, blocks, key, counter, increment_counter, flags, flags_start,
                        flags_end, out);
    // The 0 to 3 inputs left are hashed one by one.
    blake3_hash_many_portable(inputs, count, blocks, key, counter, increment_counter, flags,
                              flags_start, flags_end, out);
}
