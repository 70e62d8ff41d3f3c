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

// Fused routines: several digests of the same bytes in one pass (digest/fused.h has the
// contexts that feed them). Each compresses `count` blocks into two chaining states at once:
// MD5's and SHA-1's, or two SHA-256 states (SHA-224's and SHA-256's), or two SHA-512 states
// (SHA-384's and SHA-512's).
using Md5Sha1BlocksFn = void (*)(uint32_t md5_state[4], uint32_t sha1_state[5],
                                 const uint8_t* blocks, size_t count);
using Sha256x2BlocksFn = void (*)(uint32_t state_a[8], uint32_t state_b[8], const uint8_t* blocks,
                                  size_t count);
using Sha512x2BlocksFn = void (*)(uint64_t state_a[8], uint64_t state_b[8], const uint8_t* blocks,
                                  size_t count);

// Absorbs into up to KECCAK_MULTI_MAX Keccak states at once (two for the two-lane routines,
// four for the four-lane ones). State j (25 words, lane (x, y) at word x + 5y, as in
// Sha3State) absorbs count[j] blocks of rate[j] bytes each (a multiple of 8, at most 168) from
// blocks[j] onwards, running Keccak-f[1600] after each block. The states run in step; a state
// whose blocks are done sits idle while the others go on, so a call costs as many vector
// permutations as the largest count. A state with count 0 is neither read nor written (its
// pointers may be null). The blocks are only read and need no alignment.
inline constexpr size_t KECCAK_MULTI_MAX = 4;
using KeccakMultiAbsorbFn = void (*)(uint64_t* const states[], const uint8_t* const blocks[],
                                     const size_t count[], const uint32_t rate[]);

// Portable variants, always built.
void md5_blocks_portable(uint32_t state[4], const uint8_t* blocks, size_t count);
void sha1_blocks_portable(uint32_t state[5], uint8_t* blocks, size_t count, uint8_t* workspace);
void sha256_blocks_portable(uint32_t state[8], const uint8_t* blocks, size_t count);
void sha512_blocks_portable(uint64_t state[8], const uint8_t* blocks, size_t count);
void keccak_absorb_portable(uint64_t lanes[25], const uint8_t* blocks, size_t count, uint32_t rate);
uint32_t crc32_update_portable(const uint8_t* data, size_t length, uint32_t crc);
// The fused operations' portable rows run the portable single routines one after the other:
// they cost what the members apart cost, so the one-pass job never prefers them to the singles.
void md5sha1_blocks_portable(uint32_t md5_state[4], uint32_t sha1_state[5], const uint8_t* blocks,
                             size_t count);
void sha256x2_blocks_portable(uint32_t state_a[8], uint32_t state_b[8], const uint8_t* blocks,
                              size_t count);
void sha512x2_blocks_portable(uint64_t state_a[8], uint64_t state_b[8], const uint8_t* blocks,
                              size_t count);
void keccakx4_absorb_portable(uint64_t* const states[], const uint8_t* const blocks[],
                              const size_t count[], const uint32_t rate[]);
void keccakx2_absorb_portable(uint64_t* const states[], const uint8_t* const blocks[],
                              const size_t count[], const uint32_t rate[]);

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
    // Fused: several digests of the same bytes at once.
    Md5Sha1Blocks,  // MD5 with SHA-1
    Sha256x2Blocks, // SHA-224 with SHA-256
    Sha512x2Blocks, // SHA-384 with SHA-512
    KeccakX4Absorb, // up to four SHA-3 sizes
    KeccakX2Absorb, // two SHA-3 sizes
};
inline constexpr size_t KERNEL_OP_COUNT = 11;

// Whether `op` computes several digests at once (the single routines come first).
constexpr bool kernel_op_fused(KernelOp op) {
    return op >= KernelOp::Md5Sha1Blocks;
}

// The routine of a row; `op` names the member that holds it.
union KernelFn {
    Crc32UpdateFn crc32_update;
    Md5BlocksFn md5_blocks;
    Sha1BlocksFn sha1_blocks;
    Sha256BlocksFn sha256_blocks;
    Sha512BlocksFn sha512_blocks;
    KeccakAbsorbFn keccak_absorb;
    Md5Sha1BlocksFn md5sha1_blocks;
    Sha256x2BlocksFn sha256x2_blocks;
    Sha512x2BlocksFn sha512x2_blocks;
    KeccakMultiAbsorbFn keccak_multi_absorb; // KeccakX4Absorb and KeccakX2Absorb
};

struct KernelRow {
    KernelOp op;
    const char* name;  // "portable", "shani", "vpclmul-avx512", ...
    uint32_t features; // CpuFeature bits the routine needs; 0 for the portable rows
    // Nanoseconds per input byte over 1 MiB, measured with `digest_bench --kernels` in a
    // Release build (GCC 12) on an Intel Xeon, family 6 model 167 (AVX-512, SHA-NI,
    // VPCLMULQDQ). Relative costs are what matter: they balance work between digests of the
    // same bytes and decide whether a fused routine beats its members apart. Keccak rows give
    // the cost at the SHA3-256 rate of 136 bytes per permutation (KERNEL_KECCAK_COST_RATE).
    // A fused row gives the cost of all its members together: both chains of a pair, and for
    // the Keccak ones every lane permuted once per KERNEL_KECCAK_COST_RATE bytes.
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
template <> struct KernelOpFn<KernelOp::Md5Sha1Blocks> {
    using type = Md5Sha1BlocksFn;
    static constexpr type KernelFn::*member = &KernelFn::md5sha1_blocks;
};
template <> struct KernelOpFn<KernelOp::Sha256x2Blocks> {
    using type = Sha256x2BlocksFn;
    static constexpr type KernelFn::*member = &KernelFn::sha256x2_blocks;
};
template <> struct KernelOpFn<KernelOp::Sha512x2Blocks> {
    using type = Sha512x2BlocksFn;
    static constexpr type KernelFn::*member = &KernelFn::sha512x2_blocks;
};
template <> struct KernelOpFn<KernelOp::KeccakX4Absorb> {
    using type = KeccakMultiAbsorbFn;
    static constexpr type KernelFn::*member = &KernelFn::keccak_multi_absorb;
};
template <> struct KernelOpFn<KernelOp::KeccakX2Absorb> {
    using type = KeccakMultiAbsorbFn;
    static constexpr type KernelFn::*member = &KernelFn::keccak_multi_absorb;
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

// Lower-case name of an operation: "crc32", "md5", "sha1", "sha256", "sha512", "keccak",
// "md5sha1", "sha256x2", "sha512x2", "keccakx4", "keccakx2".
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

// Nanoseconds per input byte of the installed routine of the fused operation `op` for all its
// members together. The Keccak lanes run in step, so the lane with the smallest rate (bytes per
// permutation), `smallest_rate`, sets how many permutations run; the other operations ignore it.
double fused_cost_per_byte(KernelOp op, uint32_t smallest_rate);

// The lanes a multi-state Keccak operation takes at once (4 or 2; 0 for other operations).
constexpr uint32_t kernel_keccak_lanes(KernelOp op) {
    return op == KernelOp::KeccakX4Absorb ? 4 : op == KernelOp::KeccakX2Absorb ? 2 : 0;
}
