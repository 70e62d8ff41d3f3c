// BLAKE3's many inputs sixteen at a time in the 32-bit lanes of 512-bit registers (AVX-512F, with
// its rotate instruction); fewer than sixteen left go to the eight-lane AVX2 routine.
#include "digest/arch/x86/blake3_lanes_x86.h"
#include "digest/arch/x86/x86_routines.h"

namespace {

struct Lanes16 {
    using T = __m512i;
    static constexpr int N = 16;
    static T load(const uint32_t* p) { return _mm512_load_si512(p); }
    static void store(uint32_t* p, T v) { _mm512_store_si512(p, v); }
    static T set1(uint32_t v) { return _mm512_set1_epi32(static_cast<int>(v)); }
    static T add(T a, T b) { return _mm512_add_epi32(a, b); }
    static T xor2(T a, T b) { return _mm512_xor_si512(a, b); }
    // Rotations, unpacks and lane shuffles in their masked form with every lane taken: GCC 12
    // warns of the unmasked form's undefined pass-through operand as if it were read.
    static T rot16(T x) { return _mm512_mask_ror_epi32(x, 0xffff, x, 16); }
    static T rot12(T x) { return _mm512_mask_ror_epi32(x, 0xffff, x, 12); }
    static T rot8(T x) { return _mm512_mask_ror_epi32(x, 0xffff, x, 8); }
    static T rot7(T x) { return _mm512_mask_ror_epi32(x, 0xffff, x, 7); }
    static T unpacklo32(T a, T b) { return _mm512_mask_unpacklo_epi32(a, 0xffff, a, b); }
    static T unpackhi32(T a, T b) { return _mm512_mask_unpackhi_epi32(a, 0xffff, a, b); }
    static T unpacklo64(T a, T b) { return _mm512_mask_unpacklo_epi64(a, 0xff, a, b); }
    static T unpackhi64(T a, T b) { return _mm512_mask_unpackhi_epi64(a, 0xff, a, b); }
    template <int imm> static T shuffle128(T a, T b) {
        return _mm512_mask_shuffle_i32x4(a, 0xffff, a, b, imm);
    }
    // Words 0 to 15 of the block at `offset` of each of the sixteen inputs: a 4x4 transpose in
    // each 128-bit lane of each group of four rows, then a 4x4 transpose of the 128-bit lanes.
    static void load_message(const uint8_t* const inputs[], size_t offset, T m[16]) {
        T rows[16];
        for (int lane = 0; lane < 16; ++lane)
            rows[lane] = _mm512_loadu_si512(inputs[lane] + offset);
        T u[4][4];
        for (int group = 0; group < 4; ++group)
            blake3_lanes::transpose4<Lanes16>(rows + 4 * group, u[group]);
        for (int w = 0; w < 4; ++w) {
            const T x0 = shuffle128<0x44>(u[0][w], u[1][w]);
            const T x1 = shuffle128<0xee>(u[0][w], u[1][w]);
            const T y0 = shuffle128<0x44>(u[2][w], u[3][w]);
            const T y1 = shuffle128<0xee>(u[2][w], u[3][w]);
            m[w] = shuffle128<0x88>(x0, y0);
            m[4 + w] = shuffle128<0xdd>(x0, y0);
            m[8 + w] = shuffle128<0x88>(x1, y1);
            m[12 + w] = shuffle128<0xdd>(x1, y1);
        }
    }
};

} // namespace

void blake3_hash_many_avx512(const uint8_t* const inputs[], size_t count, size_t blocks,
                             const uint32_t key[8], uint64_t counter, bool increment_counter,
                             uint8_t flags, uint8_t flags_start, uint8_t flags_end, uint8_t* out) {
    for (; count >= 16; count -= 16, inputs += 16, out += 16 * 32) {
        blake3_lanes::hash_lanes<Lanes16>(inputs, blocks, key, counter, increment_counter, flags,
                                          flags_start, flags_end, out);
        if (increment_counter)
            counter += 16;
    }
    blake3_hash_many_avx2(inputs, count, blocks, key, counter, increment_counter, flags,
                          flags_start, flags_end, out);
}
