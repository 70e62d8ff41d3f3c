// BLAKE3's many inputs eight at a time in the 32-bit lanes of 256-bit registers (AVX2); fewer
// than eight left go to the four-lane SSE4.1 routine.
#include "digest/arch/x86/blake3_lanes_x86.h"
#include "digest/arch/x86/x86_routines.h"

namespace {

// The operations hash_lanes needs over eight 32-bit lanes, one input per lane: word i of every
// input's state sits in register i, so each instruction advances all eight compressions at once.
struct Lanes8 {
    using T = __m256i;
    // Inputs per call of hash_lanes; load_message reads 16 / 8 = 2 rows of 32 bytes from each
    // input per block.
    static constexpr int N = 8;
    // Aligned load and store: hash_lanes uses them only on its alignas(64) counter and output
    // arrays.
    static T load(const uint32_t* p) { return _mm256_load_si256(reinterpret_cast<const T*>(p)); }
    static void store(uint32_t* p, T v) { _mm256_store_si256(reinterpret_cast<T*>(p), v); }
    static T set1(uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
    static T add(T a, T b) { return _mm256_add_epi32(a, b); }
    static T xor2(T a, T b) { return _mm256_xor_si256(a, b); }
    static T rot16(T x) {
        // The byte shuffle works within each 128-bit lane, so the 16-byte mask is written twice;
        // in each word it swaps the two 16-bit halves.
        return _mm256_shuffle_epi8(x, _mm256_setr_epi8(2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15,
                                                       12, 13, 2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9,
                                                       14, 15, 12, 13));
    }
    // Twelve isn't a multiple of eight, so a byte shuffle can't do it; two shifts and an or rotate
    // each word.
    static T rot12(T x) {
        return _mm256_or_si256(_mm256_srli_epi32(x, 12), _mm256_slli_epi32(x, 20));
    }
    static T rot8(T x) {
        // Each word's bytes move down by one and its lowest byte goes to the top, a rotation right
        // by 8.
        return _mm256_shuffle_epi8(x, _mm256_setr_epi8(1, 2, 3, 0, 5, 6, 7, 4, 9, 10, 11, 8, 13, 14,
                                                       15, 12, 1, 2, 3, 0, 5, 6, 7, 4, 9, 10, 11, 8,
                                                       13, 14, 15, 12));
    }
    static T rot7(T x) {
        return _mm256_or_si256(_mm256_srli_epi32(x, 7), _mm256_slli_epi32(x, 25));
    }
    static T unpacklo32(T a, T b) { return _mm256_unpacklo_epi32(a, b); }
    static T unpackhi32(T a, T b) { return _mm256_unpackhi_epi32(a, b); }
    static T unpacklo64(T a, T b) { return _mm256_unpacklo_epi64(a, b); }
    static T unpackhi64(T a, T b) { return _mm256_unpackhi_epi64(a, b); }
    // Rows of message bytes are read from input pointers plus an offset, so this load needs no
    // alignment.
    static T loadu(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const T*>(p)); }
    // Two groups of four rows: word w of rows 0-3 is lane 0 of group 0, of rows 4-7 lane 0 of
    // group 1; word 4 + w the same from lane 1.
    static void combine(const T u[2][4], T m[8]) {
        for (int w = 0; w < 4; ++w) {
            // 0x20 joins the low 128-bit lanes of both groups and 0x31 the high ones: lane 0 of
            // u[0][w] and u[1][w] holds word w of inputs 0-3 and 4-7, so m[w] holds word w of all
            // eight.
            m[w] = _mm256_permute2x128_si256(u[0][w], u[1][w], 0x20);
            m[4 + w] = _mm256_permute2x128_si256(u[0][w], u[1][w], 0x31);
        }
    }
};

} // namespace

void blake3_hash_many_avx2(const uint8_t* const inputs[], size_t count, size_t blocks,
                           const uint32_t key[8], uint64_t counter, bool increment_counter,
                           uint8_t flags, uint8_t flags_start, uint8_t flags_end, uint8_t* out) {
    // Each pass hashes eight inputs and moves out past their eight 32-byte chaining values; with
    // 19 inputs, two passes run and three are left.
    for (; count >= 8; count -= 8, inputs += 8, out += 8 * 32) {
        blake3_lanes::hash_lanes<Lanes8>(inputs, blocks, key, counter, increment_counter, flags,
                                         flags_start, flags_end, out);
        // hash_lanes gave lane k the counter plus k, so the next group starts eight further on;
        // without increment_counter every input keeps the same counter.
        if (increment_counter)
            counter += 8;
    }
    // Takes the 0 to 7 inputs left, with counter and out already moved past those done here.
    blake3_hash_many_sse41(inputs, count, blocks, key, counter, increment_counter, flags,
                           flags_start, flags_end, out);
}
