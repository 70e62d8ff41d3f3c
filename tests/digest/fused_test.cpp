// The fused routines, which compute several digests of the same bytes in one pass, against the
// single routines and units (which the vector tests hold to the official digests): the routines
// from arbitrary states over several blocks, and the contexts over every length up to a few
// blocks past each rate at every alignment and over many pieces of random sizes. A routine the
// CPU cannot run is skipped with a message.
#include "digest/fused.h"

#include "digest_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#if defined(__x86_64__) || defined(_M_X64)

namespace {

bool cpu_has(uint32_t required) {
    return (cpu_features() & required) == required;
}

std::string seed_trace(uint64_t seed) {
    return "seed " + std::to_string(seed) + " (replay: ORVANE_TEST_SEED=" + std::to_string(seed) +
           ")";
}

// ---- Routines -----------------------------------------------------------------------------

// 0 to 9 blocks from an odd address into two random states: each must come out as the single
// routine leaves it, and the input must stay as it was.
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

TEST(FusedKernel, Md5Sha1Shani) {
    if (!cpu_has(MD5SHA1_SHANI_FEATURES))
        GTEST_SKIP() << "this CPU lacks the SHA extensions or BMI1";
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
        md5sha1_blocks_shani(md5, sha1, input.data() + 1, count);
        md5_blocks_portable(want_md5, storage.data() + 1, count);
        Bytes copy(storage);
        uint8_t workspace[64];
        sha1_blocks_portable(want_sha1, copy.data() + 1, count, workspace);
        EXPECT_EQ(0, std::memcmp(md5, want_md5, sizeof md5)) << "md5, " << count << " blocks";
        EXPECT_EQ(0, std::memcmp(sha1, want_sha1, sizeof sha1)) << "sha1, " << count << " blocks";
        EXPECT_EQ(input, storage) << "wrote into its input";
    }
}

TEST(FusedKernel, Sha256x2Shani) {
    if (!cpu_has(SHA256X2_SHANI_FEATURES))
        GTEST_SKIP() << "this CPU lacks the SHA extensions";
    compare_pair<uint32_t>(sha256x2_blocks_shani, sha256_blocks_portable, 64);
}

TEST(FusedKernel, Sha512x2Avx2) {
    if (!cpu_has(SHA512X2_AVX2_FEATURES))
        GTEST_SKIP() << "this CPU lacks AVX2 or BMI2";
    compare_pair<uint64_t>(sha512x2_blocks_avx2, sha512_blocks_portable, 128);
}

TEST(FusedKernel, Sha512x2Avx512) {
    if (!cpu_has(SHA512X2_AVX512_FEATURES))
        GTEST_SKIP() << "this CPU lacks AVX-512VL or BMI2";
    compare_pair<uint64_t>(sha512x2_blocks_avx512, sha512_blocks_portable, 128);
}

struct KeccakVariant {
    const char* name;
    KeccakMultiAbsorbFn fn;
    uint32_t lanes;
    uint32_t required;
};

const KeccakVariant k_keccak_variants[] = {
    {"keccakx4_avx512vl", keccakx4_absorb_avx512vl, 4, KECCAK_MULTI_AVX512VL_FEATURES},
    {"keccakx4_avx2", keccakx4_absorb_avx2, 4, KECCAK_MULTI_AVX2_FEATURES},
    {"keccakx2_avx512vl", keccakx2_absorb_avx512vl, 2, KECCAK_MULTI_AVX512VL_FEATURES},
    {"keccakx2_avx2", keccakx2_absorb_avx2, 2, KECCAK_MULTI_AVX2_FEATURES},
};

void PrintTo(const KeccakVariant& v, std::ostream* os) {
    *os << v.name;
}

class FusedKeccak : public ::testing::TestWithParam<KeccakVariant> {
  protected:
    void SetUp() override {
        if (!cpu_has(GetParam().required)) {
            GTEST_SKIP() << GetParam().name << ": this CPU lacks its instructions";
        }
    }
};

// Random states, each lane with its own rate (every SHA-3 and SHAKE rate), block count (0 to
// 6, so lanes fall idle at different points) and odd start: each state as the single routine
// leaves it; a lane with no blocks is not touched through its null pointers.
TEST_P(FusedKeccak, LanesMatchTheSingleRoutine) {
    const KeccakVariant& v = GetParam();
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
        for (uint32_t j = 0; j < v.lanes; ++j) {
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
        v.fn(state_ptr, block_ptr, count, rate);
        for (uint32_t j = 0; j < v.lanes; ++j) {
            ASSERT_EQ(0, std::memcmp(states[j], want[j], sizeof want[j]))
                << "trial " << trial << ", lane " << j << ": rate " << rate[j] << ", " << count[j]
                << " blocks";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, FusedKeccak, ::testing::ValuesIn(k_keccak_variants),
                         [](const auto& info) { return std::string(info.param.name); });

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

struct GroupCase {
    const char* name;
    uint32_t required;
    std::unique_ptr<Group> (*make)();
};

const GroupCase k_groups[] = {
    {"md5_sha1_shani", MD5SHA1_SHANI_FEATURES,
     [] { return std::unique_ptr<Group>(new Md5Sha1Group(md5sha1_blocks_shani)); }},
    {"sha224_sha256_shani", SHA256X2_SHANI_FEATURES,
     [] { return std::unique_ptr<Group>(new Sha256Group(sha256x2_blocks_shani)); }},
    {"sha384_sha512_avx2", SHA512X2_AVX2_FEATURES,
     [] { return std::unique_ptr<Group>(new Sha512Group(sha512x2_blocks_avx2)); }},
    {"sha384_sha512_avx512", SHA512X2_AVX512_FEATURES,
     [] { return std::unique_ptr<Group>(new Sha512Group(sha512x2_blocks_avx512)); }},
    {"sha3_all_x4_avx512vl", KECCAK_MULTI_AVX512VL_FEATURES,
     [] {
         return std::unique_ptr<Group>(
             new Sha3Group(keccakx4_absorb_avx512vl, 4, {224, 256, 384, 512}));
     }},
    {"sha3_all_x4_avx2", KECCAK_MULTI_AVX2_FEATURES,
     [] {
         return std::unique_ptr<Group>(
             new Sha3Group(keccakx4_absorb_avx2, 4, {512, 384, 256, 224}));
     }},
    {"sha3_three_x4_avx512vl", KECCAK_MULTI_AVX512VL_FEATURES,
     [] {
         return std::unique_ptr<Group>(new Sha3Group(keccakx4_absorb_avx512vl, 4, {384, 224, 512}));
     }},
    {"sha3_two_x2_avx512vl", KECCAK_MULTI_AVX512VL_FEATURES,
     [] {
         return std::unique_ptr<Group>(new Sha3Group(keccakx2_absorb_avx512vl, 2, {256, 224}));
     }},
    {"sha3_two_x2_avx2", KECCAK_MULTI_AVX2_FEATURES,
     [] {
         return std::unique_ptr<Group>(new Sha3Group(keccakx2_absorb_avx2, 2, {512, 384}));
     }},
    {"sha3_all_by_two_x2_avx512vl", KECCAK_MULTI_AVX512VL_FEATURES,
     [] {
         return std::unique_ptr<Group>(
             new Sha3Group(keccakx2_absorb_avx512vl, 2, {224, 512, 256, 384}));
     }},
    {"sha3_three_by_two_x2_avx2", KECCAK_MULTI_AVX2_FEATURES,
     [] {
         return std::unique_ptr<Group>(new Sha3Group(keccakx2_absorb_avx2, 2, {256, 384, 224}));
     }},
    {"sha3_one_x2_avx512vl", KECCAK_MULTI_AVX512VL_FEATURES,
     [] { return std::unique_ptr<Group>(new Sha3Group(keccakx2_absorb_avx512vl, 2, {384})); }},
};

void PrintTo(const GroupCase& g, std::ostream* os) {
    *os << g.name;
}

class FusedContext : public ::testing::TestWithParam<GroupCase> {
  protected:
    void SetUp() override {
        if (!cpu_has(GetParam().required)) {
            GTEST_SKIP() << GetParam().name << ": this CPU lacks its instructions";
        }
    }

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

INSTANTIATE_TEST_SUITE_P(Groups, FusedContext, ::testing::ValuesIn(k_groups),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

#endif
