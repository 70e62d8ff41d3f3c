// The kernel table and its chooser. Every CPU-specific row against the portable row of its
// operation, directly at the routine level where the plugin tests cannot steer: the CRC-32
// folding routines at every length through their thresholds (wide folds, narrow folds, the
// table tail) and every start alignment; the block routines over several blocks per call from
// an arbitrary chaining state (the two-block schedule of SHA-512 must carry the state across
// pairs and an odd last block; Keccak must absorb exactly `rate` bytes per block at each of the
// four rates); BLAKE3's many-inputs routines at every count of inputs. A row the CPU cannot run is
// skipped with a message. Then the chooser: each row is reachable, and the costs it reports per
// digest are measured and ordered.
#include "digest/dispatch.h"
#include "digest_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> random_block_bytes(size_t size, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> bytes(size);
    for (auto& b : bytes)
        b = static_cast<uint8_t>(rng());
    return bytes;
}

// The single routines' rows (fused_test.cpp checks the fused ones).
std::vector<const KernelRow*> rows_where(bool cpu_specific) {
    std::vector<const KernelRow*> rows;
    for (const KernelRow& row : kernel_table) {
        if ((row.features != 0) == cpu_specific && !kernel_op_fused(row.op))
            rows.push_back(&row);
    }
    return rows;
}

const KernelRow& portable(KernelOp op) {
    return kernel_best(op, 0);
}

// ---- CRC-32 -------------------------------------------------------------------------------

// Lengths up to 800 pass every threshold of the widest routine (two 256-byte steps, then
// 64-, 16-byte and table tails); each start offset within a cache line, and running CRCs
// that are 0 (no bytes yet), all ones and arbitrary. Then a long run chained over uneven
// pieces equals one pass of the table.
void check_crc32(const KernelRow& row) {
    const Crc32UpdateFn fn = kernel_fn<KernelOp::Crc32Update>(row);
    const Crc32UpdateFn want_fn = kernel_fn<KernelOp::Crc32Update>(portable(row.op));
    const std::vector<uint8_t> bytes = random_block_bytes(64 + 800, 3);
    for (size_t offset = 0; offset < 64; ++offset) {
        for (size_t length = 0; length <= 800; ++length) {
            const uint32_t crc = length % 3 == 0   ? 0u
                                 : length % 3 == 1 ? 0xffffffffu
                                                   : static_cast<uint32_t>(length * 2654435761u);
            const uint8_t* p = bytes.data() + offset;
            ASSERT_EQ(fn(p, length, crc), want_fn(p, length, crc))
                << row.name << " offset " << offset << " length " << length;
        }
    }

    const std::vector<uint8_t> long_run = random_block_bytes(1 << 20, 5);
    const uint32_t want = want_fn(long_run.data(), long_run.size(), 0);
    uint32_t crc = 0;
    size_t at = 0;
    for (size_t piece : {size_t{1}, size_t{255}, size_t{4096 + 7}, size_t{65536}, size_t{300001}}) {
        crc = fn(long_run.data() + at, piece, crc);
        at += piece;
    }
    crc = fn(long_run.data() + at, long_run.size() - at, crc);
    EXPECT_EQ(crc, want) << row.name << " over pieces";
}

// ---- Block routines -----------------------------------------------------------------------

// 0 to 9 blocks from an odd address, from a random chaining state: the state must carry from
// block to block inside one call exactly as the portable routine carries it, and the input
// must stay as it was.
template <typename Word, size_t N, typename Run, typename Reference>
void compare_blocks(const KernelRow& row, size_t block_size, Run run, Reference reference) {
    const std::vector<uint8_t> storage = random_block_bytes(1 + 9 * block_size, 9);
    std::mt19937_64 rng(11);
    for (size_t count = 0; count <= 9; ++count) {
        Word start[N];
        for (auto& w : start)
            w = static_cast<Word>(rng());
        Word ours[N], want[N];
        std::memcpy(ours, start, sizeof start);
        std::memcpy(want, start, sizeof start);
        std::vector<uint8_t> input(storage);
        run(ours, input.data() + 1, count);
        reference(want, storage.data() + 1, count);
        EXPECT_EQ(0, std::memcmp(ours, want, sizeof ours))
            << row.name << ", " << count << " blocks";
        EXPECT_EQ(input, storage) << row.name << " wrote into its input";
    }
}

void check_md5(const KernelRow& row) {
    compare_blocks<uint32_t, 4>(row, 64, kernel_fn<KernelOp::Md5Blocks>(row),
                                kernel_fn<KernelOp::Md5Blocks>(portable(row.op)));
}

void check_sha1(const KernelRow& row) {
    const Sha1BlocksFn fn = kernel_fn<KernelOp::Sha1Blocks>(row);
    const Sha1BlocksFn want_fn = kernel_fn<KernelOp::Sha1Blocks>(portable(row.op));
    compare_blocks<uint32_t, 5>(
        row, 64,
        [fn](uint32_t* s, uint8_t* p, size_t n) {
            uint8_t workspace[64];
            fn(s, p, n, workspace);
        },
        [want_fn](uint32_t* s, const uint8_t* p, size_t n) {
            // The portable routine writes its schedule into the workspace copy.
            std::vector<uint8_t> copy(p, p + 64 * n);
            uint8_t workspace[64];
            want_fn(s, copy.data(), n, workspace);
        });
}

void check_sha256(const KernelRow& row) {
    compare_blocks<uint32_t, 8>(row, 64, kernel_fn<KernelOp::Sha256Blocks>(row),
                                kernel_fn<KernelOp::Sha256Blocks>(portable(row.op)));
}

void check_sha512(const KernelRow& row) {
    compare_blocks<uint64_t, 8>(row, 128, kernel_fn<KernelOp::Sha512Blocks>(row),
                                kernel_fn<KernelOp::Sha512Blocks>(portable(row.op)));
}

// Each rate of SHA3-224 to SHA3-512, 0 to 4 blocks per call, from an odd address and an
// arbitrary state whose lanes beyond the rate must be permuted but never absorbed into.
void check_keccak(const KernelRow& row) {
    const KeccakAbsorbFn fn = kernel_fn<KernelOp::KeccakAbsorb>(row);
    const KeccakAbsorbFn want_fn = kernel_fn<KernelOp::KeccakAbsorb>(portable(row.op));
    const std::vector<uint8_t> storage = random_block_bytes(1 + 4 * 144, 7);
    std::mt19937_64 rng(23);
    for (const uint32_t rate : {144u, 136u, 104u, 72u}) {
        for (size_t count = 0; count <= 4; ++count) {
            uint64_t ours[25], want[25];
            for (auto& lane : want)
                lane = rng();
            std::memcpy(ours, want, sizeof want);
            std::vector<uint8_t> input(storage);
            fn(ours, input.data() + 1, count, rate);
            want_fn(want, storage.data() + 1, count, rate);
            EXPECT_EQ(0, std::memcmp(ours, want, sizeof ours))
                << row.name << ", rate " << rate << ", " << count << " blocks";
            EXPECT_EQ(input, storage) << row.name << " wrote into its input";
        }
    }
}

// BLAKE3's many inputs: every count through the widest lanes and their leftovers, chunks and
// parent nodes, counters that carry into their high word within one call, with and without
// the counter stepping; the inputs at odd addresses and left as they were.
void check_blake3_hash_many(const KernelRow& row) {
    const Blake3HashManyFn fn = kernel_fn<KernelOp::Blake3HashMany>(row);
    const Blake3HashManyFn want_fn = kernel_fn<KernelOp::Blake3HashMany>(portable(row.op));
    constexpr size_t MAX_INPUTS = 37;
    const std::vector<uint8_t> storage = random_block_bytes(1 + MAX_INPUTS * 1024, 19);
    uint32_t key[8];
    std::mt19937 rng(29);
    for (auto& w : key)
        w = rng();
    for (const size_t blocks : {size_t{16}, size_t{1}, size_t{3}}) {
        for (size_t count = 0; count <= MAX_INPUTS; ++count) {
            const bool chunks = blocks == 16;
            const uint64_t counter = count % 3 == 0 ? 0xfffffff9ull : count * 1000003ull;
            const bool increment = chunks || count % 2 == 1;
            std::vector<const uint8_t*> inputs(count);
            for (size_t i = 0; i < count; ++i)
                inputs[i] = storage.data() + 1 + i * blocks * 64;
            std::vector<uint8_t> ours(32 * count + 1, 0xaa), want(32 * count + 1, 0xaa);
            const std::vector<uint8_t> before(storage);
            fn(inputs.data(), count, blocks, key, counter, increment, chunks ? 0 : 4,
               chunks ? 1 : 0, chunks ? 2 : 0, ours.data());
            want_fn(inputs.data(), count, blocks, key, counter, increment, chunks ? 0 : 4,
                    chunks ? 1 : 0, chunks ? 2 : 0, want.data());
            EXPECT_EQ(ours, want) << row.name << ", " << count << " inputs of " << blocks
                                  << " blocks";
            EXPECT_EQ(storage, before) << row.name << " wrote into its input";
        }
    }
}

// ---- Every CPU-specific row ---------------------------------------------------------------

class KernelRowTest : public ::testing::TestWithParam<const KernelRow*> {};

TEST_P(KernelRowTest, MatchesPortable) {
    const KernelRow& row = *GetParam();
    const uint32_t missing = row.features & ~cpu_features();
    if (missing != 0) {
        GTEST_SKIP() << kernel_row_label(row) << ": this CPU lacks its instructions (mask 0x"
                     << std::hex << missing << ")";
    }
    switch (row.op) {
    case KernelOp::Crc32Update:
        check_crc32(row);
        break;
    case KernelOp::Md5Blocks:
        check_md5(row);
        break;
    case KernelOp::Sha1Blocks:
        check_sha1(row);
        break;
    case KernelOp::Sha256Blocks:
        check_sha256(row);
        break;
    case KernelOp::Sha512Blocks:
        check_sha512(row);
        break;
    case KernelOp::KeccakAbsorb:
        check_keccak(row);
        break;
    case KernelOp::Blake3HashMany:
        check_blake3_hash_many(row);
        break;
    case KernelOp::Blake3Compress: // a portable row only
    case KernelOp::Md5Sha1Blocks:
    case KernelOp::Sha256x2Blocks:
    case KernelOp::Sha512x2Blocks:
    case KernelOp::KeccakX4Absorb:
    case KernelOp::KeccakX2Absorb:
        break; // not instantiated here: fused_test.cpp walks the fused rows
    }
}

// A build without CPU-specific rows (another architecture) has nothing to instantiate.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(KernelRowTest);
INSTANTIATE_TEST_SUITE_P(Rows, KernelRowTest, ::testing::ValuesIn(rows_where(true)),
                         [](const auto& info) { return kernel_row_label(*info.param); });

// ---- Chooser ------------------------------------------------------------------------------

// Given exactly the features a row needs, the chooser takes that row: no row is shadowed by an
// earlier, better one, and the rows of an operation grow in what they need. Without features
// every operation falls back to its portable row.
TEST(KernelChooser, ReachesEveryRow) {
    for (const KernelRow& row : kernel_table) {
        EXPECT_EQ(&kernel_best(row.op, row.features), &row) << kernel_row_label(row);
        EXPECT_EQ(kernel_best(row.op, 0).features, 0u) << kernel_row_label(row);
        EXPECT_STREQ(kernel_best(row.op, 0).name, "portable") << kernel_row_label(row);
    }
}

// A registration installs the best row the feature limit allows for every operation, which
// digest_kernel_name reports per digest, and lifting the limit installs the rows again.
TEST(KernelChooser, RegistrationInstallsTheBestRowUnderTheLimit) {
    for (const KernelRow& row : kernel_table) {
        cpu_features_limit(row.features);
        register_all_digests();
        const uint32_t features = cpu_features();
        EXPECT_EQ(&kernel_chosen(row.op), &kernel_best(row.op, features)) << kernel_row_label(row);
        if ((features & row.features) == row.features) {
            EXPECT_EQ(&kernel_chosen(row.op), &row) << kernel_row_label(row);
        }
    }
    cpu_features_limit(~0u);
    register_all_digests();
    for (const DigestCase& digest : ALL_DIGESTS) {
        EXPECT_STRNE(digest_kernel_name(digest.algorithm, digest.bits), "") << digest.name;
    }
    EXPECT_STREQ(digest_kernel_name(DIGEST_BLAKE3, 0),
                 kernel_chosen(KernelOp::Blake3HashMany).name);
    EXPECT_STREQ(digest_kernel_name(DIGEST_SHA2, 224), digest_kernel_name(DIGEST_SHA2, 256));
    EXPECT_STREQ(digest_kernel_name(DIGEST_SHA2, 384), digest_kernel_name(DIGEST_SHA2, 512));
    EXPECT_STREQ(digest_kernel_name(0, 0), "");
}

// Every row carries a measured cost, and the rows of an operation grow cheaper in the order the
// chooser prefers them. Per digest the cost is the installed row's; SHA-3 costs more per byte the
// more bits it gives (a permutation absorbs fewer bytes), under the installed rows and the
// portable ones alike.
TEST(KernelChooser, CostPerByteFollowsTheRowsAndTheRate) {
    const KernelRow* previous = nullptr;
    for (const KernelRow& row : kernel_table) {
        EXPECT_GT(row.ns_per_byte(), 0.0) << kernel_row_label(row);
        if (previous != nullptr && previous->op == row.op) {
            EXPECT_LT(row.ns_per_byte(), previous->ns_per_byte()) << kernel_row_label(row);
        }
        previous = &row;
    }
    for (const uint32_t limit : {0u, ~0u}) {
        cpu_features_limit(limit);
        register_all_digests();
        for (const DigestCase& digest : ALL_DIGESTS) {
            EXPECT_GT(digest_cost_per_byte(digest.algorithm, digest.bits), 0.0) << digest.name;
        }
        EXPECT_EQ(digest_cost_per_byte(DIGEST_MD5, 0),
                  kernel_chosen(KernelOp::Md5Blocks).ns_per_byte());
        EXPECT_EQ(digest_cost_per_byte(DIGEST_BLAKE3, 0),
                  kernel_chosen(KernelOp::Blake3HashMany).ns_per_byte());
        EXPECT_DOUBLE_EQ(digest_cost_per_byte(DIGEST_SHA3, 256),
                         kernel_chosen(KernelOp::KeccakAbsorb).ns_per_byte());
        EXPECT_DOUBLE_EQ(digest_cost_per_byte(DIGEST_SHA3, 0),
                         digest_cost_per_byte(DIGEST_SHA3, 256));
        // Rates 144, 104 and 72 bytes against 136.
        EXPECT_DOUBLE_EQ(digest_cost_per_byte(DIGEST_SHA3, 512) * 72,
                         digest_cost_per_byte(DIGEST_SHA3, 224) * 144);
        EXPECT_LT(digest_cost_per_byte(DIGEST_SHA3, 224), digest_cost_per_byte(DIGEST_SHA3, 256));
        EXPECT_LT(digest_cost_per_byte(DIGEST_SHA3, 384), digest_cost_per_byte(DIGEST_SHA3, 512));
        EXPECT_EQ(digest_cost_per_byte(DIGEST_SHA2, 384), digest_cost_per_byte(DIGEST_SHA2, 512));
    }
    EXPECT_EQ(digest_cost_per_byte(0, 0), 0.0);
    cpu_features_limit(~0u);
    register_all_digests();
}

} // namespace
