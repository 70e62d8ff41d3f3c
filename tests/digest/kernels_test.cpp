// Each CPU-specific routine against the portable one, directly at the routine level, where the
// plugin tests cannot steer: the CRC-32 folding routines at every length through their
// thresholds (wide folds, narrow folds, the table tail) and every start alignment, and the
// block routines over several blocks per call from an arbitrary chaining state. A routine the
// CPU cannot run is skipped with a message.
#include "digest/dispatch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <random>
#include <vector>

#if defined(__x86_64__) || defined(_M_X64)

namespace {

template <typename Fn> struct Variant {
    const char* name;
    Fn fn;
    uint32_t required;
};

std::vector<uint8_t> random_bytes(size_t size, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> bytes(size);
    for (auto& b : bytes) b = static_cast<uint8_t>(rng());
    return bytes;
}

bool cpu_has(uint32_t required) { return (cpu_features() & required) == required; }

// ---- CRC-32 -------------------------------------------------------------------------------

constexpr uint32_t k_pclmul = CPU_PCLMUL | CPU_SSE41;
const Variant<Crc32UpdateFn> k_crc_variants[] = {
    {"pclmul", crc32_update_pclmul, k_pclmul},
    {"vpclmul-avx2", crc32_update_vpclmul_avx2, k_pclmul | CPU_VPCLMUL | CPU_AVX2},
    {"vpclmul-avx512", crc32_update_vpclmul_avx512,
     k_pclmul | CPU_VPCLMUL | CPU_AVX2 | CPU_AVX512F | CPU_AVX512VL},
};

// Test names and failure messages show the variant's name, not the bytes of the record.
template <typename Fn> void PrintTo(const Variant<Fn>& v, std::ostream* os) { *os << v.name; }

class Crc32Kernel : public ::testing::TestWithParam<Variant<Crc32UpdateFn>> {};

// Lengths up to 800 pass every threshold of the widest routine (two 256-byte steps, then
// 64-, 16-byte and table tails); each start offset within a cache line, and running CRCs
// that are 0 (no bytes yet), all ones and arbitrary.
TEST_P(Crc32Kernel, MatchesTableAtEveryLengthAndAlignment) {
    const auto& v = GetParam();
    if (!cpu_has(v.required)) GTEST_SKIP() << v.name << ": this CPU lacks its instructions";
    const std::vector<uint8_t> bytes = random_bytes(64 + 800, 3);
    for (size_t offset = 0; offset < 64; ++offset) {
        for (size_t length = 0; length <= 800; ++length) {
            const uint32_t crc = length % 3 == 0   ? 0u
                                 : length % 3 == 1 ? 0xffffffffu
                                                   : static_cast<uint32_t>(length * 2654435761u);
            const uint8_t* p = bytes.data() + offset;
            ASSERT_EQ(v.fn(p, length, crc), crc32_update_portable(p, length, crc))
                << v.name << " offset " << offset << " length " << length;
        }
    }
}

// A long run chained over uneven pieces equals one pass of the table.
TEST_P(Crc32Kernel, ChainsOverPieces) {
    const auto& v = GetParam();
    if (!cpu_has(v.required)) GTEST_SKIP() << v.name << ": this CPU lacks its instructions";
    const std::vector<uint8_t> bytes = random_bytes(1 << 20, 5);
    const uint32_t want = crc32_update_portable(bytes.data(), bytes.size(), 0);
    uint32_t crc = 0;
    size_t at = 0;
    for (size_t piece : {size_t{1}, size_t{255}, size_t{4096 + 7}, size_t{65536}, size_t{300001}}) {
        crc = v.fn(bytes.data() + at, piece, crc);
        at += piece;
    }
    crc = v.fn(bytes.data() + at, bytes.size() - at, crc);
    EXPECT_EQ(crc, want) << v.name;
}

INSTANTIATE_TEST_SUITE_P(Variants, Crc32Kernel, ::testing::ValuesIn(k_crc_variants),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& c : name) if (c == '-') c = '_';
                             return name;
                         });

// ---- Block routines -----------------------------------------------------------------------

// 0 to 9 blocks from an odd address, from a random chaining state: the state must carry from
// block to block inside one call exactly as the portable routine carries it.
template <typename Word, size_t N, typename Run, typename Reference>
void compare_blocks(const char* name, uint32_t required, Run run, Reference reference) {
    if (!cpu_has(required)) {
        GTEST_SKIP() << name << ": this CPU lacks its instructions";
    }
    const std::vector<uint8_t> storage = random_bytes(1 + 9 * 64, 9);
    std::mt19937_64 rng(11);
    for (size_t count = 0; count <= 9; ++count) {
        Word start[N];
        for (auto& w : start) w = static_cast<Word>(rng());
        Word ours[N], want[N];
        std::memcpy(ours, start, sizeof start);
        std::memcpy(want, start, sizeof start);
        std::vector<uint8_t> input(storage);
        run(ours, input.data() + 1, count);
        reference(want, storage.data() + 1, count);
        EXPECT_EQ(0, std::memcmp(ours, want, sizeof ours)) << name << ", " << count << " blocks";
        EXPECT_EQ(input, storage) << name << " wrote into its input";
    }
}

TEST(BlockKernel, Md5Bmi1) {
    compare_blocks<uint32_t, 4>(
        "md5 bmi1", CPU_BMI1,
        [](uint32_t* s, uint8_t* p, size_t n) { md5_blocks_bmi1(s, p, n); },
        [](uint32_t* s, const uint8_t* p, size_t n) { md5_blocks_portable(s, p, n); });
}

TEST(BlockKernel, Sha1Shani) {
    compare_blocks<uint32_t, 5>(
        "sha1 shani", CPU_SHA | CPU_SSSE3 | CPU_SSE41,
        [](uint32_t* s, uint8_t* p, size_t n) { sha1_blocks_shani(s, p, n, nullptr); },
        [](uint32_t* s, const uint8_t* p, size_t n) {
            // The portable routine writes its schedule into the workspace copy.
            std::vector<uint8_t> copy(p, p + 64 * n);
            uint8_t workspace[64];
            sha1_blocks_portable(s, copy.data(), n, workspace);
        });
}

TEST(BlockKernel, Sha256Shani) {
    compare_blocks<uint32_t, 8>(
        "sha256 shani", CPU_SHA | CPU_SSSE3 | CPU_SSE41,
        [](uint32_t* s, uint8_t* p, size_t n) { sha256_blocks_shani(s, p, n); },
        [](uint32_t* s, const uint8_t* p, size_t n) { sha256_blocks_portable(s, p, n); });
}

} // namespace

#endif
