// Internal to the digest engine: the x86-64 block routines (digest/arch/x86/<routine>_<isa>.cpp),
// each compiled for its instruction set when the compiler accepts its flags
// (ORVANE_KERNEL_<ROUTINE>_<ISA> says so) and only called when cpu_features() reports what its
// row in the kernel table (digest/dispatch.h) needs.
#pragma once

#include "digest/block_routines.h"
#include "digest/cpu_features.h"

#include <cstddef>
#include <cstdint>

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
void blake3_hash_many_sse41(const uint8_t* const inputs[], size_t count, size_t blocks,
                            const uint32_t key[8], uint64_t counter, bool increment_counter,
                            uint8_t flags, uint8_t flags_start, uint8_t flags_end, uint8_t* out);
void blake3_hash_many_avx2(const uint8_t* const inputs[], size_t count, size_t blocks,
                           const uint32_t key[8], uint64_t counter, bool increment_counter,
                           uint8_t flags, uint8_t flags_start, uint8_t flags_end, uint8_t* out);
void blake3_hash_many_avx512(const uint8_t* const inputs[], size_t count, size_t blocks,
                             const uint32_t key[8], uint64_t counter, bool increment_counter,
                             uint8_t flags, uint8_t flags_start, uint8_t flags_end, uint8_t* out);
void md5sha1_blocks_shani(uint32_t md5_state[4], uint32_t sha1_state[5], const uint8_t* blocks,
                          size_t count);
void sha256x2_blocks_shani(uint32_t state_a[8], uint32_t state_b[8], const uint8_t* blocks,
                           size_t count);
void sha512x2_blocks_avx2(uint64_t state_a[8], uint64_t state_b[8], const uint8_t* blocks,
                          size_t count);
void sha512x2_blocks_avx512(uint64_t state_a[8], uint64_t state_b[8], const uint8_t* blocks,
                            size_t count);
void keccakx4_absorb_avx2(uint64_t* const states[], const uint8_t* const blocks[],
                          const size_t count[], const uint32_t rate[]);
void keccakx4_absorb_avx512vl(uint64_t* const states[], const uint8_t* const blocks[],
                              const size_t count[], const uint32_t rate[]);
void keccakx2_absorb_avx2(uint64_t* const states[], const uint8_t* const blocks[],
                          const size_t count[], const uint32_t rate[]);
void keccakx2_absorb_avx512vl(uint64_t* const states[], const uint8_t* const blocks[],
                              const size_t count[], const uint32_t rate[]);

// The features of the BLAKE3 rows: the AVX2 routine hands its leftover inputs to the SSE4.1
// one; the AVX-512 routine's narrower forms are AVX-512VL's.
inline constexpr uint32_t BLAKE3_SSE41_FEATURES = CPU_SSSE3 | CPU_SSE41;
inline constexpr uint32_t BLAKE3_AVX2_FEATURES = BLAKE3_SSE41_FEATURES | CPU_AVX | CPU_AVX2;
inline constexpr uint32_t BLAKE3_AVX512_FEATURES = CPU_AVX | CPU_AVX2 | CPU_AVX512F | CPU_AVX512VL;

// The features each fused routine needs, as its row gives them.
inline constexpr uint32_t MD5SHA1_SHANI_FEATURES = CPU_SHA | CPU_SSSE3 | CPU_SSE41 | CPU_BMI1;
inline constexpr uint32_t SHA256X2_SHANI_FEATURES = CPU_SHA | CPU_SSSE3 | CPU_SSE41;
inline constexpr uint32_t SHA512X2_AVX2_FEATURES = CPU_AVX | CPU_AVX2 | CPU_BMI1 | CPU_BMI2;
inline constexpr uint32_t SHA512X2_AVX512_FEATURES =
    SHA512X2_AVX2_FEATURES | CPU_AVX512F | CPU_AVX512VL;
inline constexpr uint32_t KECCAK_MULTI_AVX2_FEATURES = CPU_AVX | CPU_AVX2;
inline constexpr uint32_t KECCAK_MULTI_AVX512VL_FEATURES =
    CPU_AVX | CPU_AVX2 | CPU_AVX512F | CPU_AVX512VL;
