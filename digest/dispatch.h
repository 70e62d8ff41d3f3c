// Internal to the digest engine: the kernel table of every block routine this build holds, and
// the one place that chooses, from the CPU's features, which variant each operation runs.
#pragma once

#include "digest/block_routines.h"
#include "digest/cpu_features.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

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
    Sha256Blocks,   // SHA-224 and SHA-256
    Sha512Blocks,   // SHA-384 and SHA-512
    KeccakAbsorb,   // SHA3-224 to SHA3-512
    Blake3Compress, // BLAKE3, one block
    Blake3HashMany, // BLAKE3, many chunks or parent nodes side by side
    // Fused: several digests of the same bytes at once.
    Md5Sha1Blocks,  // MD5 with SHA-1
    Sha256x2Blocks, // SHA-224 with SHA-256
    Sha512x2Blocks, // SHA-384 with SHA-512
    KeccakX4Absorb, // up to four SHA-3 sizes
    KeccakX2Absorb, // two SHA-3 sizes
};
inline constexpr size_t KERNEL_OP_COUNT = 13;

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
    Blake3CompressFn blake3_compress;
    Blake3HashManyFn blake3_hash_many;
    Md5Sha1BlocksFn md5sha1_blocks;
    Sha256x2BlocksFn sha256x2_blocks;
    Sha512x2BlocksFn sha512x2_blocks;
    KeccakMultiAbsorbFn keccak_multi_absorb; // KeccakX4Absorb and KeccakX2Absorb
};

// Whether a fused row computes its group in place of its members' single routines. The answer
// comes first from the CPU's features (a row the CPU cannot run is never installed) and then
// from measurements on more than one CPU family, never from one CPU's costs alone:
enum class Fuse : uint8_t {
    Never,    // single rows, the portable fused rows, and rows slower than their members apart
              // on an Intel and on an AMD CPU
    Always,   // measured faster than its members apart on an Intel and on an AMD CPU
    Measured, // faster on one family and slower on the other: a short measurement decides,
              // once per process (SHA-256 and SHA-512 pair rows only)
};

struct KernelRow {
    KernelOp op;
    const char* name;  // "portable", "shani", "vpclmul-avx512", ...
    uint32_t features; // CpuFeature bits the routine needs; 0 for the portable rows
    // Nanoseconds per input byte over 1 MiB, measured with `digest_bench --kernels` in a
    // Release build (GCC 12) on two CPU families: an Intel Xeon, family 6 model 167, and an AMD
    // EPYC, family 26 model 2 (Zen 5), both with AVX-512, SHA-NI and VPCLMULQDQ. Relative
    // costs are what matter: they balance work between the workers of digest_file_multi, by
    // their mean (ns_per_byte()), so that neither CPU's figures alone decide; whether a fused
    // routine runs is `fuse`'s part. Keccak rows give
    // the cost at the SHA3-256 rate of 136 bytes per permutation (KERNEL_KECCAK_COST_RATE).
    // A fused row gives the cost of all its members together: both chains of a pair, and for
    // the Keccak ones every lane permuted once per KERNEL_KECCAK_COST_RATE bytes.
    double intel_ns_per_byte;
    double amd_ns_per_byte;
    KernelFn fn;
    Fuse fuse = Fuse::Never;

    constexpr double ns_per_byte() const { return (intel_ns_per_byte + amd_ns_per_byte) / 2; }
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
template <> struct KernelOpFn<KernelOp::Blake3Compress> {
    using type = Blake3CompressFn;
    static constexpr type KernelFn::*member = &KernelFn::blake3_compress;
};
template <> struct KernelOpFn<KernelOp::Blake3HashMany> {
    using type = Blake3HashManyFn;
    static constexpr type KernelFn::*member = &KernelFn::blake3_hash_many;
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
// "blake3compress", "blake3many", "md5sha1", "sha256x2", "sha512x2", "keccakx4", "keccakx2".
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

// Whether the group of the fused operation `op` runs through its installed routine rather than
// through its members' installed single routines apart, as the installed row's `fuse` says; a
// Fuse::Measured row is timed against its single row the first time it is asked about (well
// under a millisecond), and the answer kept for that pair of rows. Safe to call from any thread.
bool kernel_fuses(KernelOp op);

// The lanes a multi-state Keccak operation takes at once (4 or 2; 0 for other operations).
constexpr uint32_t kernel_keccak_lanes(KernelOp op) {
    return op == KernelOp::KeccakX4Absorb ? 4 : op == KernelOp::KeccakX2Absorb ? 2 : 0;
}
