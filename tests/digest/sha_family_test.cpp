// The SHA-384/512 and Keccak routines for particular CPUs against the portable ones, called
// directly: the two-block schedule of the SHA-512 routine must carry the chaining state across
// pairs and an odd last block, and the Keccak routine must absorb exactly `rate` bytes per
// block at each of the four rates. A routine the CPU cannot run is skipped with a message.
#include "digest/dispatch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#if defined(__x86_64__) || defined(_M_X64)

namespace {

bool cpu_has(uint32_t required) { return (cpu_features() & required) == required; }

std::vector<uint8_t> random_bytes(size_t size, uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::vector<uint8_t> bytes(size);
    for (auto& b : bytes) b = static_cast<uint8_t>(rng());
    return bytes;
}

// ---- SHA-384/512 --------------------------------------------------------------------------

struct Sha512Variant {
    const char* name;
    Sha512BlocksFn fn;
    uint32_t required;
};

const Sha512Variant k_sha512_variants[] = {
    {"avx2", sha512_blocks_avx2, CPU_AVX | CPU_AVX2 | CPU_BMI1 | CPU_BMI2},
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
