// Two Keccak states in the two 64-bit lanes of 128-bit registers, for CPUs with AVX2 but
// without AVX-512VL: rotations are two shifts and an or, chi is andnot and xor. The state does
// not fit in the 16 vector registers, so part of it lives on the stack.
#include "digest/arch/x86/keccak_multi_x86.h"
#include "digest/arch/x86/x86_routines.h"

namespace {

struct Lanes2 {
    using T = __m128i;
    static constexpr int N = 2;
    static T load(const uint64_t* p) { return _mm_load_si128(reinterpret_cast<const T*>(p)); }
    // The two lanes' words, built in registers.
    static T make(const uint64_t w[2]) {
        return _mm_set_epi64x(static_cast<long long>(w[1]), static_cast<long long>(w[0]));
    }
    static void store(uint64_t* p, T v) { _mm_store_si128(reinterpret_cast<T*>(p), v); }
    static T broadcast(uint64_t v) { return _mm_set1_epi64x(static_cast<long long>(v)); }
    static T xor2(T a, T b) { return _mm_xor_si128(a, b); }
    static T and2(T a, T b) { return _mm_and_si128(a, b); }
    static T xor3(T a, T b, T c) { return _mm_xor_si128(_mm_xor_si128(a, b), c); }
    // a ^ (~b & c)
    static T chi(T a, T b, T c) { return _mm_xor_si128(a, _mm_andnot_si128(b, c)); }
    template <int n> static T rol(T a) {
        if constexpr (n == 0) {
            return a;
        } else {
            return _mm_or_si128(_mm_slli_epi64(a, n), _mm_srli_epi64(a, 64 - n));
        }
    }
};

} // namespace

[[gnu::aligned(64)]] void keccakx2_absorb_avx2(uint64_t* const states[],
                                               const uint8_t* const blocks[], const size_t count[],
                                               const uint32_t rate[]) {
    keccak_multi::absorb<Lanes2>(states, blocks, count, rate);
}
