// Which of the features the block routines need this CPU has, detected once.
#include "digest/cpu_features.h"

#include <atomic>

#if defined(__x86_64__) || defined(_M_X64)
#include <cpuid.h>
#define ORVANE_X86_64_CPU 1
#endif

namespace {

#if ORVANE_X86_64_CPU
// XGETBV with ECX 0 reads XCR0, the register states the OS has enabled; it is only called when
// OSXSAVE is set, since the instruction is otherwise undefined.
uint64_t read_xcr0() {
    uint32_t eax = 0, edx = 0;
    __asm__ volatile("xgetbv" : "=a"(eax), "=d"(edx) : "c"(0));
    return (static_cast<uint64_t>(edx) << 32) | eax;
}

uint32_t detect_features() {
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
    // Leaf 0 gives the highest basic leaf in EAX; without it no feature is reported and only
    // portable routines are chosen.
    if (!__get_cpuid(0, &eax, &ebx, &ecx, &edx)) {
        return 0;
    }
    const uint32_t max_leaf = eax;
    uint32_t features = 0;

    __cpuid(1, eax, ebx, ecx, edx);
    const bool osxsave = (ecx & (1u << 27)) != 0;
    if (ecx & (1u << 9))
        features |= CPU_SSSE3;
    if (ecx & (1u << 19))
        features |= CPU_SSE41;
    if (ecx & (1u << 1))
        features |= CPU_PCLMUL;
    const bool cpu_avx = (ecx & (1u << 28)) != 0;

    // The OS must save the YMM (and for AVX-512 the opmask and ZMM) registers on a context
    // switch; cpuid alone says only what the processor could do.
    const uint64_t xcr0 = osxsave ? read_xcr0() : 0;
    // Both masks must match in full; a partly enabled set leaves the wider features unreported.
    const bool os_ymm = (xcr0 & 0x6) == 0x6;
    const bool os_zmm = (xcr0 & 0xe6) == 0xe6;
    if (cpu_avx && os_ymm)
        features |= CPU_AVX;

    // Leaf 7 holds the newer features and is read only when the CPU reports it.
    if (max_leaf >= 7) {
        __cpuid_count(7, 0, eax, ebx, ecx, edx);
        if (ebx & (1u << 3))
            features |= CPU_BMI1;
        if (ebx & (1u << 8))
            features |= CPU_BMI2;
        if (ebx & (1u << 29))
            features |= CPU_SHA;
        if (os_ymm && (ebx & (1u << 5)))
            features |= CPU_AVX2;
        if (os_ymm && (ecx & (1u << 10)))
            features |= CPU_VPCLMUL;
        if (os_zmm && (ebx & (1u << 16)))
            features |= CPU_AVX512F;
        if (os_zmm && (ebx & (1u << 31)))
            features |= CPU_AVX512VL;
        if (os_zmm && (ebx & (1u << 30)))
            features |= CPU_AVX512BW;
    }
    return features;
}
#else
uint32_t detect_features() {
    return 0;
}
#endif

// All bits are allowed until a test narrows them.
std::atomic<uint32_t> g_allowed{~0u};

} // namespace

uint32_t cpu_features() {
    // Detection runs once, on the first call; the mask is applied on every call, so a limit set
    // later still takes effect: detected SSSE3|AVX2 with allowed 0 gives 0.
    static const uint32_t detected = detect_features();
    return detected & g_allowed.load(std::memory_order_relaxed);
}

void cpu_features_limit(uint32_t allowed) {
    g_allowed.store(allowed, std::memory_order_relaxed);
}
