// The fused routines, which compute several digests of the same bytes in one pass, against the
// single routines and units (which the vector tests hold to the official digests): every fused
// row of the kernel table from arbitrary states over several blocks, and the contexts over every
// length up to a few blocks past each rate at every alignment and over many pieces of random sizes.
// A routine the CPU cannot run is skipped with a message. Then which groups the one-pass job fuses.
#include "digest/fused.h"

#include "digest/arch/generic/generic_routines.h"
#include "digest_test_support.h"

#if defined(__x86_64__) || defined(_M_X64)
#include "digest/arch/x86/x86_routines.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

bool cpu_has(uint32_t required) {
    return (cpu_features() & required) == required;
}

std::string seed_trace(uint64_t seed) {
    return "seed " + std::to_string(seed) + " (replay: ORVANE_TEST_SEED=" + std::to_string(seed) +
           ")";
}

// ---- Routines -----------------------------------------------------------------------------
// Every fused row of the kernel table, the portable ones (the singles in turn) included.

std::vector<const KernelRow*> fused_rows() {
    std::vector<const KernelRow*> rows;
    for (const KernelRow& row : kernel_table) {
        if (kernel_op_fused(row.op))
            rows.push_back(&row);
    }
    return rows;
}

// Skips (with a message) a row whose instructions this CPU lacks.
#define SKIP_WITHOUT_FEATURES(row)                                                                 \
    if (!cpu_has((row).features))                                                                  \
    GTEST_SKIP() << kernel_row_label(row) << ": this CPU lacks its instructions"

// 0 to 9 blocks from an odd address into two random states: each must come out as the single
// portable routine leaves it, and the input must stay as it was.
template <typename Word, typename Fused, typename Single>
void compare_pair(Fused fused, Single single, size_t block_bytes) {
    const Bytes storage = random_bytes(1 + 9 * block_bytes, 21);
    std::mt19937_64 rng(23);
    for (size_t count = 0; count <= 9; ++count) {
        Word a[8], b[8];
        for (auto& w : a)
            w = static_cast<Word>(rng());
        for (auto& w : b)
            w = static_cast<Word>(rng());
        Word want_a[8], want_b[8];
        std::memcpy(want_a, a, sizeof a);
        std::memcpy(want_b, b, sizeof b);
        Bytes input(storage);
        fused(a, b, input.data() + 1, count);
        single(want_a, storage.data() + 1, count);
        single(want_b, storage.data() + 1, count);
        EXPECT_EQ(0, std::memcmp(a, want_a, sizeof a)) << "first state, " << count << " blocks";
        EXPECT_EQ(0, std::memcmp(b, want_b, sizeof b)) << "second state, " << count << " blocks";
        EXPECT_EQ(input, storage) << "wrote into its input";
    }
}

void compare_md5_sha1(Md5Sha1BlocksFn fused) {
    const Bytes storage = random_bytes(1 + 9 * 64, 25);
    std::mt19937 rng(27);
    for (size_t count = 0; count <= 9; ++count) {
        uint32_t md5[4], sha1[5];
        for (auto& w : md5)
            w = rng();
        for (auto& w : sha1)
            w = rng();
        uint32_t want_md5[4], want_sha1[5];
        std::memcpy(want_md5, md5, sizeof md5);
        std::memcpy(want_sha1, sha1, sizeof sha1);
        Bytes input(storage);
        fused(md5, sha1, input.data() + 1, count);
        md5_blocks_portable(want_md5, storage.data() + 1, count);
        Bytes copy(storage);
        uint8_t workspace[64];
        sha1_blocks_portable(want_sha1, copy.data() + 1, count, workspace);
        EXPECT_EQ(0, std::memcmp(md5, want_md5, sizeof md5)) << "md5, " << count << " blocks";
        EXPECT_EQ(0, std::memcmp(sha1, want_sha1, sizeof sha1)) << "sha1, " << count << " blocks";
        EXPECT_EQ(input, storage) << "wrote into its input";
    }
}

// Random states, each lane with its own rate (every SHA-3 and SHAKE rate), block count (0 to
// 6, so lanes fall idle at different points) and odd start: each state as the single routine
// leaves it; a lane with no blocks is not touched through its null pointers.
void compare_keccak_lanes(KeccakMultiAbsorbFn fn, uint32_t lanes) {
    const uint64_t seed = test_seed();
    SCOPED_TRACE(seed_trace(seed));
    std::mt19937_64 rng(seed);
    const uint32_t rates[] = {144, 136, 104, 72, 168};
    const Bytes storage = random_bytes(7 * 168 * KECCAK_MULTI_MAX + 64, seed);
    for (int trial = 0; trial < 200; ++trial) {
        uint64_t states[KECCAK_MULTI_MAX][25], want[KECCAK_MULTI_MAX][25];
        uint64_t* state_ptr[KECCAK_MULTI_MAX] = {};
        const uint8_t* block_ptr[KECCAK_MULTI_MAX] = {};
        size_t count[KECCAK_MULTI_MAX] = {};
        uint32_t rate[KECCAK_MULTI_MAX] = {};
        for (uint32_t j = 0; j < lanes; ++j) {
            for (auto& w : states[j])
                w = rng();
            std::memcpy(want[j], states[j], sizeof want[j]);
            rate[j] = rates[rng() % 5];
            count[j] = rng() % 7;
            const size_t start = 1 + j * 7 * 168 + rng() % 32;
            if (count[j] > 0) {
                state_ptr[j] = states[j];
                block_ptr[j] = storage.data() + start;
                keccak_absorb_portable(want[j], block_ptr[j], count[j], rate[j]);
            }
        }
        fn(state_ptr, block_ptr, count, rate);
        for (uint32_t j = 0; j < lanes; ++j) {
            ASSERT_EQ(0, std::memcmp(states[j], want[j], sizeof want[j]))
                << "trial " << trial << ", lane " << j << ": rate " << rate[j] << ", " << count[j]
                << " blocks";
        }
    }
}

class FusedKernel : public ::testing::TestWithParam<const KernelRow*> {};

TEST_P(FusedKernel, MatchesTheSingleRoutines) {
    const KernelRow& row = *GetParam();
    SKIP_WITHOUT_FEATURES(row);
    switch (row.op) {
    case KernelOp::Md5Sha1Blocks:
        compare_md5_sha1(kernel_fn<KernelOp::Md5Sha1Blocks>(row));
        break;
    case KernelOp::Sha256x2Blocks:
        compare_pair<uint32_t>(kernel_fn<KernelOp::Sha256x2Blocks>(row), sha256_blocks_portable,
                               64);
        break;
    case KernelOp::Sha512x2Blocks:
        compare_pair<uint64_t>(kernel_fn<KernelOp::Sha512x2Blocks>(row), sha512_blocks_portable,
                               128);
        break;
    case KernelOp::KeccakX4Absorb:
    case KernelOp::KeccakX2Absorb:
        compare_keccak_lanes(row.fn.keccak_multi_absorb, kernel_keccak_lanes(row.op));
        break;
    default:
        FAIL() << kernel_row_label(row) << " is not a fused row";
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, FusedKernel, ::testing::ValuesIn(fused_rows()),
                         [](const auto& info) { return kernel_row_label(*info.param); });

// ---- Contexts -----------------------------------------------------------------------------

// What the fused contexts must give: each member through its single unit.
std::string single_sha2(uint32_t bits, const uint8_t* bytes, size_t size) {
    uint8_t out[64];
    if (bits <= 256) {
        Sha256State s;
        bits == 224 ? sha224_init(&s) : sha256_init(&s);
        sha256_update(&s, bytes, size);
        sha256_final(&s, out);
    } else {
        Sha512State s;
        bits == 384 ? sha384_init(&s) : sha512_init(&s);
        sha512_update(&s, bytes, size);
        sha512_final(&s, out);
    }
    return to_hex(out, bits / 8);
}

std::string single_sha3(uint32_t bits, const uint8_t* bytes, size_t size) {
    Sha3State s;
    sha3_init(&s, bits);
    sha3_update(&s, bytes, size);
    uint8_t out[64];
    sha3_final(&s, out);
    return to_hex(out, bits / 8);
}

// One group under test: its members' sizes, and a context fed by pieces.
struct Group {
    virtual ~Group() = default;
    virtual std::vector<uint32_t> bits() const = 0;
    virtual void update(const uint8_t* bytes, size_t size) = 0;
    virtual std::vector<std::string> finish() = 0;
    virtual std::string single(uint32_t bits, const uint8_t* bytes, size_t size) const = 0;
};

struct Md5Sha1Group : Group {
    FusedMd5Sha1 pair;
    explicit Md5Sha1Group(Md5Sha1BlocksFn fn) { fused_md5_sha1_init(&pair, fn); }
    // 128 stands for MD5, 160 for SHA-1.
    std::vector<uint32_t> bits() const override { return {128, 160}; }
    void update(const uint8_t* bytes, size_t size) override {
        fused_md5_sha1_update(&pair, bytes, size);
    }
    std::vector<std::string> finish() override {
        uint8_t a[16], b[20];
        fused_md5_sha1_final(&pair, a, b);
        return {to_hex(a, sizeof a), to_hex(b, sizeof b)};
    }
    std::string single(uint32_t bits, const uint8_t* bytes, size_t size) const override {
        uint8_t out[20];
        if (bits == 128) {
            Md5State s;
            md5_init(&s);
            md5_update(&s, bytes, static_cast<uint32_t>(size));
            md5_final(out, &s);
            return to_hex(out, 16);
        }
        Sha1State s;
        sha1_init(&s, 1);
        sha1_update(&s, const_cast<uint8_t*>(bytes), static_cast<uint32_t>(size));
        sha1_final(out, &s);
        return to_hex(out, 20);
    }
};

struct Sha256Group : Group {
    FusedSha256Pair pair;
    explicit Sha256Group(Sha256x2BlocksFn fn) { fused_sha256_pair_init(&pair, fn); }
    std::vector<uint32_t> bits() const override { return {224, 256}; }
    void update(const uint8_t* bytes, size_t size) override {
        fused_sha256_pair_update(&pair, bytes, size);
    }
    std::vector<std::string> finish() override {
        uint8_t a[28], b[32];
        fused_sha256_pair_final(&pair, a, b);
        return {to_hex(a, sizeof a), to_hex(b, sizeof b)};
    }
    std::string single(uint32_t bits, const uint8_t* bytes, size_t size) const override {
        return single_sha2(bits, bytes, size);
    }
};

struct Sha512Group : Group {
    FusedSha512Pair pair;
    explicit Sha512Group(Sha512x2BlocksFn fn) { fused_sha512_pair_init(&pair, fn); }
    std::vector<uint32_t> bits() const override { return {384, 512}; }
    void update(const uint8_t* bytes, size_t size) override {
        fused_sha512_pair_update(&pair, bytes, size);
    }
    std::vector<std::string> finish() override {
        uint8_t a[48], b[64];
        fused_sha512_pair_final(&pair, a, b);
        return {to_hex(a, sizeof a), to_hex(b, sizeof b)};
    }
    std::string single(uint32_t bits, const uint8_t* bytes, size_t size) const override {
        return single_sha2(bits, bytes, size);
    }
};

struct Sha3Group : Group {
    FusedSha3 fused;
    std::vector<uint32_t> sizes;
    Sha3Group(KeccakMultiAbsorbFn fn, uint32_t lanes, std::vector<uint32_t> members)
        : sizes(std::move(members)) {
        fused_sha3_init(&fused, sizes.data(), static_cast<uint32_t>(sizes.size()), fn, lanes);
    }
    std::vector<uint32_t> bits() const override { return sizes; }
    void update(const uint8_t* bytes, size_t size) override {
        fused_sha3_update(&fused, bytes, size);
    }
    std::vector<std::string> finish() override {
        std::vector<std::string> out;
        for (uint32_t j = 0; j < sizes.size(); ++j) {
            uint8_t d[64];
            fused_sha3_final(&fused, j, d);
            out.push_back(to_hex(d, sizes[j] / 8));
        }
        return out;
    }
    std::string single(uint32_t bits, const uint8_t* bytes, size_t size) const override {
        return single_sha3(bits, bytes, size);
    }
};

// A fused row fed by its context, with the SHA-3 rows over several sets of sizes: all four,
// three, two, one, and with the two-lane rows more sizes than lanes (in groups of two).
struct GroupCase {
    std::string name;
    const KernelRow* row;
    std::vector<uint32_t> sizes; // SHA-3 members
    std::unique_ptr<Group> make() const {
        switch (row->op) {
        case KernelOp::Md5Sha1Blocks:
            return std::make_unique<Md5Sha1Group>(kernel_fn<KernelOp::Md5Sha1Blocks>(*row));
        case KernelOp::Sha256x2Blocks:
            return std::make_unique<Sha256Group>(kernel_fn<KernelOp::Sha256x2Blocks>(*row));
        case KernelOp::Sha512x2Blocks:
            return std::make_unique<Sha512Group>(kernel_fn<KernelOp::Sha512x2Blocks>(*row));
        default:
            return std::make_unique<Sha3Group>(row->fn.keccak_multi_absorb,
                                               kernel_keccak_lanes(row->op), sizes);
        }
    }
};

std::vector<GroupCase> group_cases() {
    std::vector<GroupCase> cases;
    for (const KernelRow* row : fused_rows()) {
        const std::string label = kernel_row_label(*row);
        if (kernel_keccak_lanes(row->op) == 0) {
            cases.push_back({label, row, {}});
            continue;
        }
        const std::vector<std::vector<uint32_t>> sets = {
            {224, 256, 384, 512}, {384, 224, 512}, {256, 224}, {512}};
        for (const auto& sizes : sets) {
            std::string name = label;
            for (const uint32_t bits : sizes) {
                name += '_';
                name += std::to_string(bits);
            }
            cases.push_back({name, row, sizes});
        }
    }
    return cases;
}

void PrintTo(const GroupCase& g, std::ostream* os) {
    *os << g.name;
}

class FusedContext : public ::testing::TestWithParam<GroupCase> {
  protected:
    void SetUp() override { SKIP_WITHOUT_FEATURES(*GetParam().row); }

    // The fused digests of `size` bytes fed in `pieces`, against each member's single unit.
    void check(const uint8_t* bytes, size_t size, const std::vector<size_t>& pieces,
               const std::string& what) {
        const auto group = GetParam().make();
        size_t at = 0;
        for (const size_t piece : pieces) {
            group->update(bytes + at, piece);
            at += piece;
        }
        ASSERT_EQ(at, size);
        const std::vector<std::string> got = group->finish();
        const std::vector<uint32_t> bits = group->bits();
        for (size_t j = 0; j < bits.size(); ++j) {
            ASSERT_EQ(got[j], group->single(bits[j], bytes, size))
                << what << ": member of " << bits[j] << " bits";
        }
    }
};

// Lengths 0 to three blocks past the widest rate, from every start within a word, in one piece.
TEST_P(FusedContext, EveryLengthAndAlignmentInOnePiece) {
    const Bytes bytes = random_bytes(8 + 4 * 144, 31);
    for (size_t offset = 0; offset < 8; ++offset) {
        for (size_t length = 0; length <= 4 * 144; ++length) {
            check(bytes.data() + offset, length, {length},
                  "offset " + std::to_string(offset) + ", length " + std::to_string(length));
            if (HasFatalFailure())
                return;
        }
    }
}

// Messages cut into many pieces of random sizes, empty ones included, each piece at whatever
// alignment the cut leaves.
TEST_P(FusedContext, ManyPiecesOfRandomSizes) {
    const uint64_t seed = test_seed();
    SCOPED_TRACE(seed_trace(seed));
    std::mt19937_64 rng(seed);
    const Bytes bytes = random_bytes(100000, seed);
    for (int trial = 0; trial < 20; ++trial) {
        const size_t size = rng() % bytes.size();
        std::vector<size_t> pieces;
        // Small pieces (within one block, straddling block ends) and large ones.
        const size_t largest = trial % 2 == 0 ? 300 : 20000;
        for (size_t left = size; left > 0;) {
            const size_t piece = std::min<size_t>(left, rng() % 4 == 0 ? 0 : rng() % largest);
            pieces.push_back(piece);
            left -= piece;
        }
        pieces.push_back(0);
        check(bytes.data(), size, pieces,
              "trial " + std::to_string(trial) + ", " + std::to_string(size) + " bytes in " +
                  std::to_string(pieces.size()) + " pieces");
        if (HasFatalFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Groups, FusedContext, ::testing::ValuesIn(group_cases()),
                         [](const auto& info) { return info.param.name; });

// ---- The one-pass job ---------------------------------------------------------------------

// A fused routine runs its group by its row's rule alone: never the portable rows, always the
// rows measured faster on both CPU families, and for the rest this CPU's own measurement, which
// stays the same once made.
TEST(FusedOnePass, FusingFollowsTheRowsRule) {
    for (const uint32_t limit : {0u, ~0u}) {
        cpu_features_limit(limit);
        register_all_digests();
        for (size_t index = 0; index < KERNEL_OP_COUNT; ++index) {
            const KernelOp op = static_cast<KernelOp>(index);
            if (!kernel_op_fused(op))
                continue;
            const KernelRow& row = kernel_chosen(op);
            const bool fuses = kernel_fuses(op);
            if (row.fuse == Fuse::Measured) {
                EXPECT_EQ(kernel_fuses(op), fuses) << kernel_op_name(op);
            } else {
                EXPECT_EQ(fuses, row.fuse == Fuse::Always) << kernel_op_name(op);
            }
            if (row.features == 0) {
                EXPECT_FALSE(fuses) << kernel_op_name(op);
            }
        }
    }
}

bool has_op(const std::vector<KernelOp>& ops, KernelOp op) {
    return std::find(ops.begin(), ops.end(), op) != ops.end();
}

// Without the instructions (the portable kernels) every digest runs alone; with this CPU's
// kernels each group whose fused routine it can run is one job, and a group with a member
// missing is none. (Whether the texts equal digest_file's is checked by the one-pass tests
// under every tier and by the vectors through the one-pass entry.)
TEST(FusedOnePass, GroupsRunFusedWhereTheCpuHasTheRoutines) {
    // Generate's ten digests.
    const std::vector<DigestRequest> ten = {
        {DIGEST_MD5, 0},    {DIGEST_SHA1, 0},   {DIGEST_SHA2, 224}, {DIGEST_SHA2, 256},
        {DIGEST_SHA2, 384}, {DIGEST_SHA2, 512}, {DIGEST_SHA3, 224}, {DIGEST_SHA3, 256},
        {DIGEST_SHA3, 384}, {DIGEST_SHA3, 512},
    };
    cpu_features_limit(0);
    register_all_digests();
    EXPECT_TRUE(digest_multi_fused_ops(ten).empty()) << "portable kernels";

    cpu_features_limit(~0u);
    register_all_digests();
    const std::vector<KernelOp> ops = digest_multi_fused_ops(ten);
    std::string chosen;
    for (const KernelOp op : ops)
        chosen += std::string(" ") + kernel_op_name(op) + "=" + kernel_chosen(op).name;
    std::printf("fused jobs for the ten digests on this CPU:%s\n", chosen.c_str());
#if defined(__x86_64__) || defined(_M_X64)
    if (cpu_has(SHA256X2_SHANI_FEATURES)) {
        EXPECT_TRUE(has_op(ops, KernelOp::Sha256x2Blocks));
    }
    if (cpu_has(KECCAK_MULTI_AVX512VL_FEATURES)) {
        EXPECT_TRUE(has_op(ops, KernelOp::KeccakX4Absorb));
        const std::vector<KernelOp> two = digest_multi_fused_ops(
            std::vector<DigestRequest>{{DIGEST_SHA3, 512}, {DIGEST_SHA3, 0}});
        EXPECT_EQ(two.size(), 1u) << "two SHA-3 sizes";
    }
#endif
    // The SHA-384+512 pair is fused where this CPU measured its pair routine faster.
    EXPECT_EQ(has_op(ops, KernelOp::Sha512x2Blocks), kernel_fuses(KernelOp::Sha512x2Blocks));
    EXPECT_TRUE(digest_multi_fused_ops(std::vector<DigestRequest>{{DIGEST_SHA2, 224},
                                                                  {DIGEST_SHA2, 384},
                                                                  {DIGEST_SHA3, 224},
                                                                  {DIGEST_MD5, 0}})
                    .empty())
        << "no group complete";
}

} // namespace
