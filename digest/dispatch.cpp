// CPU feature detection and the choice of each algorithm's block routine: the one place where
// a CPU-specific variant is picked. Every choose_* starts from the portable routine and lets
// each guarded block below override it, the best last.
#include "digest/dispatch.h"

#include <atomic>

#if defined(__x86_64__) || defined(_M_X64)
#include <cpuid.h>
#define ORVANE_X86_64_CPU 1
#endif

namespace {

#if ORVANE_X86_64_CPU
uint64_t read_xcr0() {
    uint32_t eax = 0, edx = 0;
    __asm__ volatile("xgetbv" : "=a"(eax), "=d"(edx) : "c"(0));
    return (static_cast<uint64_t>(edx) << 32) | eax;
}

uint32_t detect_features() {
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(0, &eax, &ebx, &ecx, &edx)) {
        return 0;
    }
    const uint32_t max_leaf = eax;
    uint32_t features = 0;

    __cpuid(1, eax, ebx, ecx, edx);
    const bool osxsave = (ecx & (1u << 27)) != 0;
    if (ecx & (1u << 9)) features |= CPU_SSSE3;
    if (ecx & (1u << 19)) features |= CPU_SSE41;
    if (ecx & (1u << 1)) features |= CPU_PCLMUL;
    const bool cpu_avx = (ecx & (1u << 28)) != 0;

    // The OS must save the YMM (and for AVX-512 the opmask and ZMM) registers on a context
    // switch; cpuid alone says only what the processor could do.
    const uint64_t xcr0 = osxsave ? read_xcr0() : 0;
    const bool os_ymm = (xcr0 & 0x6) == 0x6;
    const bool os_zmm = (xcr0 & 0xe6) == 0xe6;
    if (cpu_avx && os_ymm) features |= CPU_AVX;

    if (max_leaf >= 7) {
        __cpuid_count(7, 0, eax, ebx, ecx, edx);
        if (ebx & (1u << 3)) features |= CPU_BMI1;
        if (ebx & (1u << 8)) features |= CPU_BMI2;
        if (ebx & (1u << 29)) features |= CPU_SHA;
        if (os_ymm && (ebx & (1u << 5))) features |= CPU_AVX2;
        if (os_ymm && (ecx & (1u << 10))) features |= CPU_VPCLMUL;
        if (os_zmm && (ebx & (1u << 16))) features |= CPU_AVX512F;
        if (os_zmm && (ebx & (1u << 31))) features |= CPU_AVX512VL;
        if (os_zmm && (ebx & (1u << 30))) features |= CPU_AVX512BW;
    }
    return features;
}
#else
uint32_t detect_features() { return 0; }
#endif

std::atomic<uint32_t> g_allowed{~0u};

} // namespace

uint32_t cpu_features() {
    static const uint32_t detected = detect_features();
    return detected & g_allowed.load(std::memory_order_relaxed);
}

void cpu_features_limit(uint32_t allowed) { g_allowed.store(allowed, std::memory_order_relaxed); }

// ---- Choosers -----------------------------------------------------------------------------

namespace {
[[maybe_unused]] bool has_all(uint32_t features, uint32_t wanted) {
    return (features & wanted) == wanted;
}
} // namespace

DigestKernel<Md5BlocksFn> choose_md5_blocks(uint32_t features) {
    DigestKernel<Md5BlocksFn> kernel{md5_blocks_portable, "portable"};
#if ORVANE_X86_64_CPU
    if (features & CPU_BMI1) kernel = {md5_blocks_bmi1, "bmi1"};
#else
    (void)features;
#endif
    return kernel;
}

DigestKernel<Sha1BlocksFn> choose_sha1_blocks(uint32_t features) {
    DigestKernel<Sha1BlocksFn> kernel{sha1_blocks_portable, "portable"};
#if ORVANE_X86_64_CPU
    if (has_all(features, CPU_SHA | CPU_SSSE3 | CPU_SSE41)) kernel = {sha1_blocks_shani, "shani"};
#else
    (void)features;
#endif
    return kernel;
}

DigestKernel<Sha256BlocksFn> choose_sha256_blocks(uint32_t features) {
    DigestKernel<Sha256BlocksFn> kernel{sha256_blocks_portable, "portable"};
#if ORVANE_X86_64_CPU
    if (has_all(features, CPU_SHA | CPU_SSSE3 | CPU_SSE41)) {
        kernel = {sha256_blocks_shani, "shani"};
    }
#else
    (void)features;
#endif
    return kernel;
}

DigestKernel<Sha512BlocksFn> choose_sha512_blocks(uint32_t features) {
    DigestKernel<Sha512BlocksFn> kernel{sha512_blocks_portable, "portable"};
#if ORVANE_X86_64_CPU
    if (has_all(features, CPU_AVX | CPU_AVX2 | CPU_BMI1 | CPU_BMI2)) {
        kernel = {sha512_blocks_avx2, "avx2"};
        if (has_all(features, CPU_AVX512F | CPU_AVX512VL)) {
            kernel = {sha512_blocks_avx512, "avx512"};
        }
    }
#else
    (void)features;
#endif
    return kernel;
}

DigestKernel<KeccakAbsorbFn> choose_keccak_absorb(uint32_t features) {
    DigestKernel<KeccakAbsorbFn> kernel{keccak_absorb_portable, "portable"};
#if ORVANE_X86_64_CPU
    if (features & CPU_BMI1) kernel = {keccak_absorb_bmi1, "bmi1"};
#else
    (void)features;
#endif
    return kernel;
}

DigestKernel<Crc32UpdateFn> choose_crc32_update(uint32_t features) {
    DigestKernel<Crc32UpdateFn> kernel{crc32_update_portable, "portable"};
#if ORVANE_X86_64_CPU
    // Each wider routine hands short inputs to the PCLMULQDQ one, so each needs its own
    // features and those; the 512-bit one is also compiled for AVX2 (implied by -mavx512f).
    constexpr uint32_t pclmul = CPU_PCLMUL | CPU_SSE41;
    constexpr uint32_t avx2 = pclmul | CPU_VPCLMUL | CPU_AVX2;
    constexpr uint32_t avx512 = avx2 | CPU_AVX512F | CPU_AVX512VL;
    if (has_all(features, pclmul)) kernel = {crc32_update_pclmul, "pclmul"};
    if (has_all(features, avx2)) kernel = {crc32_update_vpclmul_avx2, "vpclmul-avx2"};
    if (has_all(features, avx512)) kernel = {crc32_update_vpclmul_avx512, "vpclmul-avx512"};
#else
    (void)features;
#endif
    return kernel;
}

const char* digest_kernel_name(int32_t algorithm, int32_t bits) {
    switch (algorithm) {
    case 1: return md5_kernel_name();
    case 2: return crc32_kernel_name();
    case 3: return sha1_kernel_name();
    case 4: return (bits == 384 || bits == 512) ? sha512_kernel_name() : sha256_kernel_name();
    case 5: return keccak_kernel_name();
    default: return "";
    }
}
