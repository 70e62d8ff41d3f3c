// SHA-2 and SHA-3 specifics. Through the plugin, under every CPU tier: neither family writes
// into the caller's bytes, on the direct path or the copying one. Directly, the SHA-384/512 and
// Keccak routines for particular CPUs against the portable ones: the two-block schedule of the
// SHA-512 routine must carry the chaining state across pairs and an odd last block, and the
// Keccak routine must absorb exactly `rate` bytes per block at each of the four rates. A
// routine the CPU cannot run is skipped with a message.
#include "digest/dispatch.h"
#include "digest_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

// ---- Caller's bytes -----------------------------------------------------------------------

namespace {

class ShaFamilyTier : public TierTest {};

// Block boundaries fall at word-aligned addresses when the message starts at one (direct path)
// and at none when it starts one byte later (copying path); pieces of 0, 3, 253, 301 and 843
// bytes also complete buffered blocks. The bytes must be unchanged and the digest right.
TEST_P(ShaFamilyTier, LeavesCallersBytesUnchanged) {
    const Bytes message = random_bytes(1400, 31);
    for (const DigestCase& digest : kAllDigests) {
        if (digest.algorithm != DIGEST_SHA2 && digest.algorithm != DIGEST_SHA3) continue;
        const DigestPlugin* plugin = digest_lookup(digest.algorithm);
        ASSERT_NE(plugin, nullptr);
        for (const size_t start : {size_t{0}, size_t{1}}) {
            Bytes storage(start, 0);
            storage.insert(storage.end(), message.begin(), message.end());
            const Bytes before(storage);
            DigestContext* context = plugin->create(digest.bits, 0);
            ASSERT_NE(context, nullptr);
            size_t at = start;
            for (const size_t piece : {0, 3, 253, 301, 843}) {
                plugin->update(context, storage.data() + at, static_cast<uint32_t>(piece));
                at += piece;
            }
            ASSERT_EQ(at, storage.size());
            plugin->finish(context);
            EXPECT_EQ(digest_to_hex(context), reference_hex(digest, message))
                << digest.name << ", start " << start;
            plugin->destroy(context);
            EXPECT_EQ(storage, before) << digest.name << " wrote into the caller's bytes";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tiers, ShaFamilyTier, ::testing::ValuesIn(kCpuTiers), tier_test_name);

} // namespace

#if defined(__x86_64__) || defined(_M_X64)

namespace {

bool cpu_has(uint32_t required) { return (cpu_features() & required) == required; }

// ---- SHA-384/512 --------------------------------------------------------------------------

struct Sha512Variant {
    const char* name;
    Sha512BlocksFn fn;
    uint32_t required;
};

const Sha512Variant k_sha512_variants[] = {
    {"avx2", sha512_blocks_avx2, CPU_AVX | CPU_AVX2 | CPU_BMI1 | CPU_BMI2},
    {"avx512", sha512_blocks_avx512,
     CPU_AVX | CPU_AVX2 | CPU_BMI1 | CPU_BMI2 | CPU_AVX512F | CPU_AVX512VL},
};

void PrintTo(const Sha512Variant& v, std::ostream* os) { *os << v.name; }

class Sha512Blocks : public ::testing::TestWithParam<Sha512Variant> {};

// 0 to 9 blocks (one pair, several pairs, an odd block after pairs) from an odd address and an
// arbitrary chaining state; the input must stay as it was.
TEST_P(Sha512Blocks, MatchPortableForEveryBlockCount) {
    const Sha512Variant& v = GetParam();
    if (!cpu_has(v.required)) GTEST_SKIP() << v.name << ": this CPU lacks its instructions";
    const std::vector<uint8_t> storage = random_bytes(1 + 9 * 128, 5);
    {
        std::mt19937_64 rng(17);
        for (size_t count = 0; count <= 9; ++count) {
            uint64_t start[8];
            for (auto& w : start) w = rng();
            uint64_t ours[8], want[8];
            std::memcpy(ours, start, sizeof start);
            std::memcpy(want, start, sizeof start);
            std::vector<uint8_t> input(storage);
            v.fn(ours, input.data() + 1, count);
            sha512_blocks_portable(want, storage.data() + 1, count);
            EXPECT_EQ(0, std::memcmp(ours, want, sizeof ours)) << v.name << ", " << count
                                                               << " blocks";
            EXPECT_EQ(input, storage) << v.name << " wrote into its input";
        }
    }
}

// ---- Keccak -------------------------------------------------------------------------------

struct KeccakVariant {
    const char* name;
    KeccakAbsorbFn fn;
    uint32_t required;
};

const KeccakVariant k_keccak_variants[] = {
    {"bmi1", keccak_absorb_bmi1, CPU_BMI1},
};

void PrintTo(const KeccakVariant& v, std::ostream* os) { *os << v.name; }

class KeccakAbsorb : public ::testing::TestWithParam<KeccakVariant> {};

// Each rate of SHA3-224 to SHA3-512, 0 to 4 blocks per call, from an odd address and an
// arbitrary state whose lanes beyond the rate must be permuted but never absorbed into.
TEST_P(KeccakAbsorb, MatchesPortableAtEveryRate) {
    const KeccakVariant& v = GetParam();
    if (!cpu_has(v.required)) GTEST_SKIP() << v.name << ": this CPU lacks its instructions";
    const std::vector<uint8_t> storage = random_bytes(1 + 4 * 144, 7);
    {
        std::mt19937_64 rng(23);
        for (const uint32_t rate : {144u, 136u, 104u, 72u}) {
            for (size_t count = 0; count <= 4; ++count) {
                uint64_t ours[25], want[25];
                for (auto& lane : want) lane = rng();
                std::memcpy(ours, want, sizeof want);
                std::vector<uint8_t> input(storage);
                v.fn(ours, input.data() + 1, count, rate);
                keccak_absorb_portable(want, storage.data() + 1, count, rate);
                EXPECT_EQ(0, std::memcmp(ours, want, sizeof ours))
                    << v.name << ", rate " << rate << ", " << count << " blocks";
                EXPECT_EQ(input, storage) << v.name << " wrote into its input";
            }
        }
    }
}

template <typename V> std::string variant_name(const ::testing::TestParamInfo<V>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Variants, Sha512Blocks, ::testing::ValuesIn(k_sha512_variants),
                         variant_name<Sha512Variant>);
INSTANTIATE_TEST_SUITE_P(Variants, KeccakAbsorb, ::testing::ValuesIn(k_keccak_variants),
                         variant_name<KeccakVariant>);

} // namespace

#endif
