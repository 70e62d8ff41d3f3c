// Internal to the digest engine: the block routines of every algorithm and the one place that
// chooses, from the CPU's features, which variant each registration installs.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- CPU features -------------------------------------------------------------------------
// Bits of the mask returned by cpu_features(). Wide-register features are only reported when
// the operating system saves those registers.
enum CpuFeature : uint32_t {
    CPU_SSSE3 = 1u << 0,
    CPU_SSE41 = 1u << 1,
    CPU_PCLMUL = 1u << 2,
    CPU_SHA = 1u << 3,
    CPU_AVX = 1u << 4,
    CPU_AVX2 = 1u << 5,
    CPU_BMI1 = 1u << 6,
    CPU_BMI2 = 1u << 7,
    CPU_AVX512F = 1u << 8,
    CPU_AVX512VL = 1u << 9,
    CPU_AVX512BW = 1u << 10,
    CPU_VPCLMUL = 1u << 11,
};

// The features of this CPU, detected once, limited by cpu_features_limit.
uint32_t cpu_features();

// Test-only switch: the register_* calls that follow may use only the features in `allowed`
// (0: portable code only). Production code never calls it.
void cpu_features_limit(uint32_t allowed);

// ---- Block routines -----------------------------------------------------------------------
// Each compresses `count` whole blocks from `blocks` into the chaining state. They are chosen
// by the registration of their algorithm and called through a pointer in its unit.
using Md5BlocksFn = void (*)(uint32_t state[4], const uint8_t* blocks, size_t count);
// The portable SHA-1 routine keeps its message schedule in the block it compresses: in
// `workspace` (a 64-byte copy per block) when one is given, otherwise in the input itself.
using Sha1BlocksFn = void (*)(uint32_t state[5], uint8_t* blocks, size_t count,
                              uint8_t* workspace);
using Sha256BlocksFn = void (*)(uint32_t state[8], const uint8_t* blocks, size_t count);
using Sha512BlocksFn = void (*)(uint64_t state[8], const uint8_t* blocks, size_t count);
// XORs `rate` bytes of each block into the lanes and runs Keccak-f[1600] after each.
using KeccakAbsorbFn = void (*)(uint64_t lanes[25], const uint8_t* blocks, size_t count,
                                uint32_t rate);
// The running CRC-32 (already inverted, 0 for no bytes) after `length` more bytes.
using Crc32UpdateFn = uint32_t (*)(const uint8_t* data, size_t length, uint32_t crc);

// Portable variants, always built.
void md5_blocks_portable(uint32_t state[4], const uint8_t* blocks, size_t count);
void sha1_blocks_portable(uint32_t state[5], uint8_t* blocks, size_t count, uint8_t* workspace);
void sha256_blocks_portable(uint32_t state[8], const uint8_t* blocks, size_t count);
void sha512_blocks_portable(uint64_t state[8], const uint8_t* blocks, size_t count);
void keccak_absorb_portable(uint64_t lanes[25], const uint8_t* blocks, size_t count,
                            uint32_t rate);
uint32_t crc32_update_portable(const uint8_t* data, size_t length, uint32_t crc);

#if defined(__x86_64__) || defined(_M_X64)
// x86-64 variants (digest/arch/x86/<routine>_<isa>.cpp), each compiled for its instruction set
// and only called when cpu_features() reports it.
uint32_t crc32_update_pclmul(const uint8_t* data, size_t length, uint32_t crc);
uint32_t crc32_update_vpclmul_avx2(const uint8_t* data, size_t length, uint32_t crc);
uint32_t crc32_update_vpclmul_avx512(const uint8_t* data, size_t length, uint32_t crc);
void md5_blocks_bmi1(uint32_t state[4], const uint8_t* blocks, size_t count);
// Reads the blocks only; `workspace` is ignored.
void sha1_blocks_shani(uint32_t state[5], uint8_t* blocks, size_t count, uint8_t* workspace);
void sha256_blocks_shani(uint32_t state[8], const uint8_t* blocks, size_t count);
void sha512_blocks_avx2(uint64_t state[8], const uint8_t* blocks, size_t count);
void sha512_blocks_avx512(uint64_t state[8], const uint8_t* blocks, size_t count);
void keccak_absorb_bmi1(uint64_t lanes[25], const uint8_t* blocks, size_t count, uint32_t rate);
#endif

// A chosen routine with the name of its variant ("portable", "shani", "avx2", ...).
template <typename Fn> struct DigestKernel {
    Fn fn;
    const char* name;
};

// Choose the best variant the given features allow. Called by the register_* operations.
DigestKernel<Md5BlocksFn> choose_md5_blocks(uint32_t features);
DigestKernel<Sha1BlocksFn> choose_sha1_blocks(uint32_t features);
DigestKernel<Sha256BlocksFn> choose_sha256_blocks(uint32_t features);
DigestKernel<Sha512BlocksFn> choose_sha512_blocks(uint32_t features);
DigestKernel<KeccakAbsorbFn> choose_keccak_absorb(uint32_t features);
DigestKernel<Crc32UpdateFn> choose_crc32_update(uint32_t features);

// The variant name each algorithm's last registration installed (for tests and benchmarks).
// Each algorithm unit keeps its own; digest_kernel_name picks by algorithm id and bits.
const char* md5_kernel_name();
const char* crc32_kernel_name();
const char* sha1_kernel_name();
const char* sha256_kernel_name();
const char* sha512_kernel_name();
const char* keccak_kernel_name();
const char* digest_kernel_name(int32_t algorithm, int32_t bits);
