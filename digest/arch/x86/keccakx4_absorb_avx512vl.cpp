// Four Keccak states in the four 64-bit lanes of 256-bit registers, for CPUs with AVX-512VL:
// vprolq rotates in one instruction and vpternlogq makes theta's five-way parity two
// instructions and chi one. The 32 vector registers hold the whole state.
#include "digest/arch/x86/keccak_multi_x86.h"
#include "digest/arch/x86/x86_routines.h"

namespace {

struct Lanes4 {
    using T = __m256i;
    static constexpr int N = 4;
    static T load(const uint64_t* p) { return _mm256_load_si256(reinterpret_cast<const T*>(p)); }
    // The four lanes' words, built in registers.
    static T make(const uint64_t w[4]) {
        return _mm256_set_epi64x(static_cast<long long>(w[3]), static_cast<long long>(w[2]),
                                 static_cast<long long>(w[1]), static_cast<long long>(w[0]));
    }
    static void store(uint64_t* p, T v) { _mm256_store_si256(reinterpret_cast<T*>(p), v); }
    static T broadcast(uint64_t v) { return _mm256_set1_epi64x(static_cast<long long>(v)); }
    static T xor2(T a, T b) { return _mm256_xor_si256(a, b); }
    static T and2(T a, T b) { return _mm256_and_si256(a, b); }
    static T xor3(T a, T b, T c) { return _mm256_ternarylogic_epi64(a, b, c, 0x96); }
    // a ^ (~b & c)
    static T chi(T a, T b, T c) { return _mm256_ternarylogic_epi64(a, b, c, 0xd2); }
    template <int n> static T rol(T a) {
        if constexpr (n == 0) {
            return a;
        } else {
            return _mm256_rol_epi64(a, n);
        }
    }
};

} // namespace

[[gnu::aligned(64)]] void keccakx4_absorb_avx512vl(uint64_t* const states[],
                                                   const uint8_t* const blocks[],
                                                   const size_t count[], const uint32_t rate[]) {
    keccak_multi::absorb<Lanes4>(states, blocks, count, rate);
}
