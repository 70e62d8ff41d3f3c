// Internal to the digest engine: the CPU features the block routines may need, detected once.
#pragma once

#include <cstdint>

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
