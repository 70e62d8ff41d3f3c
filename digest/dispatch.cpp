// The kernel table of every routine this build holds, and the chooser that installs for each
// operation the best row the CPU can run: the one place where a CPU-specific variant is picked.
#include "digest/dispatch.h"

#include "digest/arch/generic/generic_routines.h"
#include "digest/registry.h"

#if defined(__x86_64__) || defined(_M_X64)
#include "digest/arch/x86/x86_routines.h"
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <mutex>
#include <vector>

// ---- Kernel table -------------------------------------------------------------------------

namespace {

// Costs: ns per byte over 1 MiB from `digest_bench --kernels` on the two CPUs of KernelRow.
// Whether a fused row runs its group (the last column) follows from them: its cost against its
// members' single rows apart, on each CPU.
// clang-format off
constexpr KernelRow KERNELS[] = {
    // op                      name              features                                        Intel    AMD     routine
    {KernelOp::Crc32Update,    "portable",       0,                                              2.28,    2.34,   {.crc32_update = crc32_update_portable}},
#if ORVANE_KERNEL_CRC32_PCLMUL
    // Each wider CRC-32 routine hands short inputs to the PCLMULQDQ one, so each needs that
    // one's features too; the AVX-512 one is compiled with -mavx512f, which implies AVX2.
    {KernelOp::Crc32Update,    "pclmul",         CPU_PCLMUL | CPU_SSE41,                         0.039,   0.073,  {.crc32_update = crc32_update_pclmul}},
#if ORVANE_KERNEL_CRC32_VPCLMUL_AVX2
    {KernelOp::Crc32Update,    "vpclmul-avx2",   CPU_PCLMUL | CPU_SSE41 | CPU_VPCLMUL | CPU_AVX2, 0.018,   0.037,  {.crc32_update = crc32_update_vpclmul_avx2}},
#endif
#if ORVANE_KERNEL_CRC32_VPCLMUL_AVX512
    {KernelOp::Crc32Update,    "vpclmul-avx512", CPU_PCLMUL | CPU_SSE41 | CPU_VPCLMUL | CPU_AVX2 | CPU_AVX512F | CPU_AVX512VL,
                                                                                                 0.014,   0.019,  {.crc32_update = crc32_update_vpclmul_avx512}},
#endif
#endif

    {KernelOp::Md5Blocks,      "portable",       0,                                              1.47,    1.47,   {.md5_blocks = md5_blocks_portable}},
#if ORVANE_KERNEL_MD5_BMI1
    {KernelOp::Md5Blocks,      "bmi1",           CPU_BMI1,                                       1.33,    1.30,   {.md5_blocks = md5_blocks_bmi1}},
#endif

    {KernelOp::Sha1Blocks,     "portable",       0,                                              1.33,    1.03,   {.sha1_blocks = sha1_blocks_portable}},
#if ORVANE_KERNEL_SHA1_SHANI
    {KernelOp::Sha1Blocks,     "shani",          CPU_SHA | CPU_SSSE3 | CPU_SSE41,                0.61,    0.56,   {.sha1_blocks = sha1_blocks_shani}},
#endif

    {KernelOp::Sha256Blocks,   "portable",       0,                                              3.24,    2.35,   {.sha256_blocks = sha256_blocks_portable}},
#if ORVANE_KERNEL_SHA256_SHANI
    {KernelOp::Sha256Blocks,   "shani",          CPU_SHA | CPU_SSSE3 | CPU_SSE41,                0.58,    0.59,   {.sha256_blocks = sha256_blocks_shani}},
#endif

    {KernelOp::Sha512Blocks,   "portable",       0,                                              2.06,    1.54,   {.sha512_blocks = sha512_blocks_portable}},
#if ORVANE_KERNEL_SHA512_AVX2
    {KernelOp::Sha512Blocks,   "avx2",           CPU_AVX | CPU_AVX2 | CPU_BMI1 | CPU_BMI2,       1.44,    1.03,   {.sha512_blocks = sha512_blocks_avx2}},
#endif
#if ORVANE_KERNEL_SHA512_AVX512
    {KernelOp::Sha512Blocks,   "avx512",         CPU_AVX | CPU_AVX2 | CPU_BMI1 | CPU_BMI2 | CPU_AVX512F | CPU_AVX512VL,
                                                                                                 1.27,    0.92,   {.sha512_blocks = sha512_blocks_avx512}},
#endif

    {KernelOp::KeccakAbsorb,   "portable",       0,                                              3.04,    2.75,   {.keccak_absorb = keccak_absorb_portable}},
#if ORVANE_KERNEL_KECCAK_BMI1
    {KernelOp::KeccakAbsorb,   "bmi1",           CPU_BMI1,                                       1.89,    1.76,   {.keccak_absorb = keccak_absorb_bmi1}},
#endif

    // BLAKE3: the compression of one block (the last chunk of a message, the parent nodes, a
    // message of one chunk), and many chunks side by side, which is nearly all of a long message.
    // The AVX2 routine hands what is left over to the SSE4.1 one, so it needs its features too;
    // the AVX-512 one has 256- and 128-bit forms of its own. A compression of one block in 128-bit rows (four G functions in step, then
    // the diagonals) ran at 2.30 ns per byte against the portable 1.44 on the AMD CPU, whose
    // scalar units run the four G functions side by side as well: there is no such row. Measured
    // on the AMD CPU only so far, while the machine was busy: the Intel column repeats its
    // figures.
    {KernelOp::Blake3Compress, "portable",       0,                                              1.44,    1.44,   {.blake3_compress = blake3_compress_portable}},
    {KernelOp::Blake3HashMany, "portable",       0,                                              1.60,    1.60,   {.blake3_hash_many = blake3_hash_many_portable}},
#if ORVANE_KERNEL_BLAKE3_HASH_MANY_SSE41
    {KernelOp::Blake3HashMany, "sse41",          BLAKE3_SSE41_FEATURES,                          0.88,    0.88,   {.blake3_hash_many = blake3_hash_many_sse41}},
#endif
#if ORVANE_KERNEL_BLAKE3_HASH_MANY_AVX2
    {KernelOp::Blake3HashMany, "avx2",           BLAKE3_AVX2_FEATURES,                           0.44,    0.44,   {.blake3_hash_many = blake3_hash_many_avx2}},
#endif
#if ORVANE_KERNEL_BLAKE3_HASH_MANY_AVX512
    {KernelOp::Blake3HashMany, "avx512",         BLAKE3_AVX512_FEATURES,                         0.145,   0.145,  {.blake3_hash_many = blake3_hash_many_avx512}},
#endif

    // Fused rows. The portable ones run the portable singles in turn and cost their sum.
    {KernelOp::Md5Sha1Blocks,  "portable",       0,                                              2.80,    2.48,   {.md5sha1_blocks = md5sha1_blocks_portable}},
#if ORVANE_KERNEL_MD5SHA1_SHANI
    {KernelOp::Md5Sha1Blocks,  "shani",          MD5SHA1_SHANI_FEATURES,                         1.42,    1.32,   {.md5sha1_blocks = md5sha1_blocks_shani}, Fuse::Always},
#endif

    {KernelOp::Sha256x2Blocks, "portable",       0,                                              6.48,    4.66,   {.sha256x2_blocks = sha256x2_blocks_portable}},
#if ORVANE_KERNEL_SHA256X2_SHANI
    {KernelOp::Sha256x2Blocks, "shani",          SHA256X2_SHANI_FEATURES,                        0.93,    0.78,   {.sha256x2_blocks = sha256x2_blocks_shani}, Fuse::Always},
#endif

    // The pair rows beat two singles on the Intel CPU but not on the AMD one, whose scalar units
    // run a single SHA-512 chain far faster: each CPU finds out for itself.
    {KernelOp::Sha512x2Blocks, "portable",       0,                                              4.12,    3.08,   {.sha512x2_blocks = sha512x2_blocks_portable}},
#if ORVANE_KERNEL_SHA512X2_AVX2
    {KernelOp::Sha512x2Blocks, "avx2",           SHA512X2_AVX2_FEATURES,                         2.42,    3.86,   {.sha512x2_blocks = sha512x2_blocks_avx2}, Fuse::Measured},
#endif
#if ORVANE_KERNEL_SHA512X2_AVX512
    {KernelOp::Sha512x2Blocks, "avx512",         SHA512X2_AVX512_FEATURES,                       1.48,    2.02,   {.sha512x2_blocks = sha512x2_blocks_avx512}, Fuse::Measured},
#endif

    // Per group of SHA-3 sizes: four lanes for three or four sizes, two for two (digest_file_multi
    // takes the two-lane routine for two where it fuses: it was the faster on both CPUs). The
    // two-lane avx2 row ran at 0.92 to 0.95 of two bmi1 singles on the Intel CPU (its row gives
    // the higher), 0.89 on the AMD one.
    {KernelOp::KeccakX4Absorb, "portable",       0,                                              12.16,   10.98,  {.keccak_multi_absorb = keccakx4_absorb_portable}},
#if ORVANE_KERNEL_KECCAKX4_AVX2
    {KernelOp::KeccakX4Absorb, "avx2",           KECCAK_MULTI_AVX2_FEATURES,                     3.72,    3.18,   {.keccak_multi_absorb = keccakx4_absorb_avx2}, Fuse::Always},
#endif
#if ORVANE_KERNEL_KECCAKX4_AVX512VL
    {KernelOp::KeccakX4Absorb, "avx512vl",       KECCAK_MULTI_AVX512VL_FEATURES,                 1.87,    1.97,   {.keccak_multi_absorb = keccakx4_absorb_avx512vl}, Fuse::Always},
#endif

    {KernelOp::KeccakX2Absorb, "portable",       0,                                              6.08,    5.43,   {.keccak_multi_absorb = keccakx2_absorb_portable}},
#if ORVANE_KERNEL_KECCAKX2_AVX2
    {KernelOp::KeccakX2Absorb, "avx2",           KECCAK_MULTI_AVX2_FEATURES,                     3.60,    3.12,   {.keccak_multi_absorb = keccakx2_absorb_avx2}, Fuse::Always},
#endif
#if ORVANE_KERNEL_KECCAKX2_AVX512VL
    {KernelOp::KeccakX2Absorb, "avx512vl",       KECCAK_MULTI_AVX512VL_FEATURES,                 1.78,    1.81,   {.keccak_multi_absorb = keccakx2_absorb_avx512vl}, Fuse::Always},
#endif
};
// clang-format on

constexpr const char* OP_NAMES[KERNEL_OP_COUNT] = {
    "crc32",      "md5",     "sha1",     "sha256",   "sha512",   "keccak",  "blake3compress",
    "blake3many", "md5sha1", "sha256x2", "sha512x2", "keccakx4", "keccakx2"};

// The portable row of each operation, found while the table is compiled.
constexpr const KernelRow* portable_row(KernelOp op) {
    for (const KernelRow& row : KERNELS) {
        if (row.op == op && row.features == 0)
            return &row;
    }
    return nullptr;
}

constexpr bool every_op_has_a_portable_row() {
    for (size_t op = 0; op < KERNEL_OP_COUNT; ++op) {
        if (portable_row(static_cast<KernelOp>(op)) == nullptr)
            return false;
    }
    return true;
}
static_assert(every_op_has_a_portable_row(), "the chooser falls back to a portable row");

// Only a CPU-specific fused row runs its group, and only the pair rows of one algorithm can be
// timed against their single row.
constexpr bool fuse_rules_fit_the_rows() {
    for (const KernelRow& row : KERNELS) {
        if (row.fuse != Fuse::Never && (!kernel_op_fused(row.op) || row.features == 0))
            return false;
        if (row.fuse == Fuse::Measured && row.op != KernelOp::Sha256x2Blocks &&
            row.op != KernelOp::Sha512x2Blocks)
            return false;
    }
    return true;
}
static_assert(fuse_rules_fit_the_rows(), "a fused row's rule does not fit it");

// The operation and SHA-3 rate (bytes per permutation) of a digest; false when unknown.
bool digest_op(int32_t algorithm, int32_t bits, KernelOp* op, uint32_t* rate) {
    const int32_t size = bits == 0 ? 256 : bits;
    *rate = 0;
    switch (algorithm) {
    case DIGEST_MD5:
        *op = KernelOp::Md5Blocks;
        return true;
    case DIGEST_CRC32:
        *op = KernelOp::Crc32Update;
        return true;
    case DIGEST_SHA1:
        *op = KernelOp::Sha1Blocks;
        return true;
    case DIGEST_SHA2:
        *op = (size == 384 || size == 512) ? KernelOp::Sha512Blocks : KernelOp::Sha256Blocks;
        return true;
    case DIGEST_SHA3:
        if (size != 224 && size != 256 && size != 384 && size != 512)
            return false;
        *op = KernelOp::KeccakAbsorb;
        *rate = sha3_rate(static_cast<uint32_t>(size));
        return true;
    case DIGEST_BLAKE3:
        *op = KernelOp::Blake3HashMany;
        return true;
    default:
        return false;
    }
}

} // namespace

std::atomic<const KernelRow*> kernel_detail::chosen[KERNEL_OP_COUNT] = {
    portable_row(KernelOp::Crc32Update),    portable_row(KernelOp::Md5Blocks),
    portable_row(KernelOp::Sha1Blocks),     portable_row(KernelOp::Sha256Blocks),
    portable_row(KernelOp::Sha512Blocks),   portable_row(KernelOp::KeccakAbsorb),
    portable_row(KernelOp::Blake3Compress), portable_row(KernelOp::Blake3HashMany),
    portable_row(KernelOp::Md5Sha1Blocks),  portable_row(KernelOp::Sha256x2Blocks),
    portable_row(KernelOp::Sha512x2Blocks), portable_row(KernelOp::KeccakX4Absorb),
    portable_row(KernelOp::KeccakX2Absorb),
};

const KernelRow* kernel_table_begin() {
    return std::begin(KERNELS);
}
const KernelRow* kernel_table_end() {
    return std::end(KERNELS);
}

const char* kernel_op_name(KernelOp op) {
    return OP_NAMES[static_cast<size_t>(op)];
}

const KernelRow& kernel_best(KernelOp op, uint32_t features) {
    const KernelRow* best = portable_row(op);
    for (const KernelRow& row : KERNELS) {
        if (row.op == op && (features & row.features) == row.features)
            best = &row;
    }
    return *best;
}

void kernels_choose(uint32_t features) {
    for (size_t op = 0; op < KERNEL_OP_COUNT; ++op) {
        kernel_detail::chosen[op].store(&kernel_best(static_cast<KernelOp>(op), features),
                                        std::memory_order_relaxed);
    }
}

const char* digest_kernel_name(int32_t algorithm, int32_t bits) {
    KernelOp op;
    uint32_t rate;
    return digest_op(algorithm, bits, &op, &rate) ? kernel_chosen(op).name : "";
}

double digest_cost_per_byte(int32_t algorithm, int32_t bits) {
    KernelOp op;
    uint32_t rate;
    if (!digest_op(algorithm, bits, &op, &rate))
        return 0.0;
    const double cost = kernel_chosen(op).ns_per_byte();
    // A permutation costs the same whatever the rate; a smaller rate takes more per byte.
    return rate == 0 ? cost : cost * KERNEL_KECCAK_COST_RATE / rate;
}

double fused_cost_per_byte(KernelOp op, uint32_t smallest_rate) {
    const double cost = kernel_chosen(op).ns_per_byte();
    if (kernel_keccak_lanes(op) == 0 || smallest_rate == 0)
        return cost;
    return cost * KERNEL_KECCAK_COST_RATE / smallest_rate;
}

// ---- Fusing -------------------------------------------------------------------------------

namespace {

// Times the pair routine of `fused` against its single routine run twice, over the same blocks
// from the same states, and says whether the pair was the faster. The best of a few runs of
// each, interleaved, so that a pause of the thread does not decide.
template <KernelOp PairOp, KernelOp SingleOp, typename Word>
bool pair_measured_faster(const KernelRow& fused, const KernelRow& single) {
    constexpr size_t BLOCK_BYTES = 16 * sizeof(Word);
    constexpr size_t BLOCKS = 256; // 16 KiB for SHA-256, 32 KiB for SHA-512
    constexpr int RUNS = 5;
    const auto pair = kernel_fn<PairOp>(fused);
    const auto one = kernel_fn<SingleOp>(single);
    std::vector<uint8_t> blocks(BLOCK_BYTES * BLOCKS);
    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = static_cast<uint8_t>(i * 131 + 7);
    Word a[8] = {}, b[8] = {};
    using Clock = std::chrono::steady_clock;
    Clock::duration best_pair = Clock::duration::max();
    Clock::duration best_apart = Clock::duration::max();
    for (int run = 0; run < RUNS; ++run) {
        const Clock::time_point start = Clock::now();
        pair(a, b, blocks.data(), BLOCKS);
        const Clock::time_point middle = Clock::now();
        one(a, blocks.data(), BLOCKS);
        one(b, blocks.data(), BLOCKS);
        const Clock::time_point end = Clock::now();
        best_pair = std::min(best_pair, middle - start);
        best_apart = std::min(best_apart, end - middle);
    }
    return best_pair < best_apart;
}

// The answers for Fuse::Measured rows, per pair of fused and single row.
struct MeasuredFuse {
    const KernelRow* fused;
    const KernelRow* single;
    bool faster;
};
std::mutex g_measured_mutex;
std::vector<MeasuredFuse> g_measured;

} // namespace

bool kernel_fuses(KernelOp op) {
    const KernelRow& fused = kernel_chosen(op);
    if (fused.fuse != Fuse::Measured)
        return fused.fuse == Fuse::Always;
    const bool sha256 = op == KernelOp::Sha256x2Blocks;
    const KernelRow& single =
        kernel_chosen(sha256 ? KernelOp::Sha256Blocks : KernelOp::Sha512Blocks);
    std::lock_guard lock(g_measured_mutex);
    for (const MeasuredFuse& measured : g_measured) {
        if (measured.fused == &fused && measured.single == &single)
            return measured.faster;
    }
    const bool faster =
        sha256 ? pair_measured_faster<KernelOp::Sha256x2Blocks, KernelOp::Sha256Blocks, uint32_t>(
                     fused, single)
               : pair_measured_faster<KernelOp::Sha512x2Blocks, KernelOp::Sha512Blocks, uint64_t>(
                     fused, single);
    g_measured.push_back({&fused, &single, faster});
    return faster;
}
