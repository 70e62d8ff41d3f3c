// Internal to the digest engine: the block routines of every algorithm and the one place that
// chooses, from the CPU's features, which variant each registration installs.
#pragma once

#include <atomic>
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
using Sha1BlocksFn = void (*)(uint32_t state[5], uint8_t* blocks, size_t count, uint8_t* workspace);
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
void keccak_absorb_portable(uint64_t lanes[25], const uint8_t* blocks, size_t count, uint32_t rate);
uint32_t crc32_update_portable(const uint8_t* data, size_t length, uint32_t crc);

#if defined(__x86_64__) || defined(_M_X64)
// x86-64 variants (digest/arch/x86/<routine>_<isa>.cpp), each compiled for its instruction set
// when the compiler accepts its flags (ORVANE_KERNEL_<ROUTINE>_<ISA> says so) and only called
// when cpu_features() reports what its row in the kernel table needs.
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

// ---- Kernel table -------------------------------------------------------------------------
// Every routine this build holds is one row of one table: the operation it implements, the
// name of its variant, the CPU features it needs and what it costs here. One chooser fills the
// routine of every operation from it; the tests and the benchmark walk the same rows.

// What a row implements. Each operation has its own routine type, held in KernelFn under the
// member of the same name; a new kind of routine (for example one that runs two digests of the
// same bytes at once) is a new operation, a new member and new rows.
enum class KernelOp : uint8_t {
    Crc32Update,
    Md5Blocks,
    Sha1Blocks,
    Sha256Blocks, // SHA-224 and SHA-256
    Sha512Blocks, // SHA-384 and SHA-512
    KeccakAbsorb, // SHA3-224 to SHA3-512
};
inline constexpr size_t KERNEL_OP_COUNT = 6;

// The routine of a row; `op` names the member that holds it.
union KernelFn {
    Crc32UpdateFn crc32_update;
    Md5BlocksFn md5_blocks;
    Sha1BlocksFn sha1_blocks;
    Sha256BlocksFn sha256_blocks;
    Sha512BlocksFn sha512_blocks;
    KeccakAbsorbFn keccak_absorb;
};

struct KernelRow {
    KernelOp op;
    const char* name;  // "portable", "shani", "vpclmul-avx512", ...
    uint32_t features; // CpuFeature bits the routine needs; 0 for the portable rows
    // Nanoseconds per input byte over 1 MiB, measured with `digest_bench --kernels` in a
    // Release build (GCC 12) on an Intel Xeon, family 6 model 167 (AVX-512, SHA-NI,
    // VPCLMULQDQ). Relative costs are what matter: they balance work between digests of the
    // same bytes. Keccak rows give the cost at the SHA3-256 rate of 136 bytes per permutation
    // (KERNEL_KECCAK_COST_RATE).
    double ns_per_byte;
    KernelFn fn;
};
inline constexpr uint32_t KERNEL_KECCAK_COST_RATE = 136;

// The routine type of each operation and the KernelFn member holding it.
template <KernelOp Op> struct KernelOpFn;
template <> struct KernelOpFn<KernelOp::Crc32Update> {
    using type = Crc32UpdateFn;
    static constexpr type KernelFn::*member = &KernelFn::crc32_update;
};
template <> struct KernelOpFn<KernelOp::Md5Blocks> {
    using type = Md5BlocksFn;
    static constexpr type KernelFn::*member = &KernelFn::md5_blocks;
};
template <> struct KernelOpFn<KernelOp::Sha1Blocks> {
    using type = Sha1BlocksFn;
    static constexpr type KernelFn::*member = &KernelFn::sha1_blocks;
};
template <> struct KernelOpFn<KernelOp::Sha256Blocks> {
    using type = Sha256BlocksFn;
    static constexpr type KernelFn::*member = &KernelFn::sha256_blocks;
};
template <> struct KernelOpFn<KernelOp::Sha512Blocks> {
    using type = Sha512BlocksFn;
    static constexpr type KernelFn::*member = &KernelFn::sha512_blocks;
};
template <> struct KernelOpFn<KernelOp::KeccakAbsorb> {
    using type = KeccakAbsorbFn;
    static constexpr type KernelFn::*member = &KernelFn::keccak_absorb;
};

// The routine of `row`, which must implement Op.
template <KernelOp Op> typename KernelOpFn<Op>::type kernel_fn(const KernelRow& row) {
    return row.fn.*KernelOpFn<Op>::member;
}

// Every row of this build: per operation the portable row first, then the CPU-specific ones
// from the least to the most preferred. Variants the compiler could not build are absent.
const KernelRow* kernel_table_begin();
const KernelRow* kernel_table_end();
struct KernelTable {
    const KernelRow* begin() const { return kernel_table_begin(); }
    const KernelRow* end() const { return kernel_table_end(); }
};
inline constexpr KernelTable kernel_table{};

// Lower-case name of an operation: "crc32", "md5", "sha1", "sha256", "sha512", "keccak".
const char* kernel_op_name(KernelOp op);

// The row the chooser takes for `op` under `features`: the last of its rows whose features are
// all present (the portable row when none is).
const KernelRow& kernel_best(KernelOp op, uint32_t features);

// The chooser: installs kernel_best(op, features) for every operation. The one place where a
// CPU-specific routine is picked; each register_* calls it with cpu_features(), so a repeated
// registration installs what the features now allow.
void kernels_choose(uint32_t features);

namespace kernel_detail {
// The installed row per operation; the portable rows until kernels_choose runs.
extern std::atomic<const KernelRow*> chosen[KERNEL_OP_COUNT];
} // namespace kernel_detail

// The installed row of `op`, and its routine (what the algorithm units call).
inline const KernelRow& kernel_chosen(KernelOp op) {
    return *kernel_detail::chosen[static_cast<size_t>(op)].load(std::memory_order_relaxed);
}
template <KernelOp Op> typename KernelOpFn<Op>::type kernel() {
    return kernel_fn<Op>(kernel_chosen(Op));
}

// ---- Per digest ---------------------------------------------------------------------------
// By algorithm id and bits as given to create (SHA-2 and SHA-3: 224, 256, 384, 512, 0 for 256).

// The variant name of the installed routine ("" for an unknown algorithm), for tests and
// benchmarks.
const char* digest_kernel_name(int32_t algorithm, int32_t bits);

// Nanoseconds per input byte of the installed routine, for dividing the work of several digests
// of the same bytes; SHA-3 scales with its rate, 0 for an unknown algorithm.
double digest_cost_per_byte(int32_t algorithm, int32_t bits);
