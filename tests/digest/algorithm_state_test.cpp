// What each algorithm leaves in its state and in the caller's bytes: MD5 and SHA-1 wipe their
// state after the digest is taken, SHA-1 with keep_input 0 compresses in the caller's bytes,
// SHA-3 stays finished.
#include "digest_test_support.h"

#include "digest/dispatch.h"
#include "digest/md5.h"
#include "digest/sha1.h"

#include <openssl/evp.h>
#include <sys/mman.h>

#include <algorithm>
#include <memory>

namespace {

bool all_zero(const void* bytes, size_t size) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    return std::all_of(p, p + size, [](uint8_t b) { return b == 0; });
}

class AlgorithmStateTest : public ::testing::Test {
  protected:
    void SetUp() override { register_all_digests(); }
    void TearDown() override {
        cpu_features_limit(~0u);
        register_all_digests();
    }
};

TEST_F(AlgorithmStateTest, Md5StateIsZeroAfterFinish) {
    const DigestPlugin* plugin = digest_lookup(DIGEST_MD5);
    ASSERT_NE(plugin, nullptr);
    for (const size_t size : {0, 3, 55, 64, 100}) {
        Bytes message = random_bytes(size, size);
        DigestContext* context = plugin->create(0, 0);
        ASSERT_NE(context, nullptr);
        plugin->update(context, message.data(), static_cast<uint32_t>(size));
        plugin->finish(context);
        EXPECT_EQ(digest_to_hex(context), reference_hex(digest_case("md5"), message)) << size;
        const Md5State& state = reinterpret_cast<Md5Context*>(context)->state;
        EXPECT_TRUE(all_zero(&state, sizeof state)) << size << " bytes";
        plugin->destroy(context);
    }
}

// The portable compression keeps its schedule in the block it works on. With keep_input 0 the
// first 64 bytes of a fresh context's input go through the buffer and stay as they were, the
// second 64 are compressed in place; with keep_input 1 nothing is written. Both digest alike.
TEST_F(AlgorithmStateTest, Sha1KeepInput) {
    cpu_features_limit(0);
    register_sha1();
    ASSERT_STREQ(digest_kernel_name(DIGEST_SHA1, 0), "portable");
    const DigestPlugin* plugin = digest_lookup(DIGEST_SHA1);
    ASSERT_NE(plugin, nullptr);

    const Bytes original = random_bytes(128, 128);
    const std::string want = reference_hex(digest_case("sha1"), original);
    for (const int32_t keep_input : {1, 0}) {
        Bytes input = original;
        DigestContext* context = plugin->create(0, keep_input);
        ASSERT_NE(context, nullptr);
        plugin->update(context, input.data(), static_cast<uint32_t>(input.size()));
        if (keep_input != 0) {
            EXPECT_EQ(input, original);
        } else {
            EXPECT_TRUE(std::equal(input.begin(), input.begin() + 64, original.begin()));
            for (size_t word = 16; word < 32; ++word) {
                EXPECT_FALSE(std::equal(input.begin() + 4 * word, input.begin() + 4 * word + 4,
                                        original.begin() + 4 * word))
                    << "schedule word " << word - 16 << " not written";
            }
        }
        plugin->finish(context);
        EXPECT_EQ(digest_to_hex(context), want) << "keep_input " << keep_input;

        const Sha1State& state = reinterpret_cast<Sha1Context*>(context)->state;
        EXPECT_TRUE(all_zero(state.state, sizeof state.state));
        EXPECT_TRUE(all_zero(state.count, sizeof state.count));
        EXPECT_TRUE(all_zero(state.buffer, sizeof state.buffer));
        EXPECT_TRUE(all_zero(state.workspace, sizeof state.workspace));
        EXPECT_EQ(state.keep_input, keep_input);
        plugin->destroy(context);
    }
}

// One update of nearly 4 GiB behind 63 pending bytes: the pending count plus the length passes
// 2^32, which must still complete the pending block and compress the rest, not be taken for a
// short input and copied whole into the 64-byte buffer. The input is a read-only mapping of
// zero pages, so it costs no memory; huge pages, where the system has them, save most of the
// page faults.
TEST_F(AlgorithmStateTest, Sha1UpdateNear4GiBBehindPendingBytes) {
    const DigestPlugin* plugin = digest_lookup(DIGEST_SHA1);
    ASSERT_NE(plugin, nullptr);
    constexpr uint32_t PENDING = 63;
    constexpr uint32_t LENGTH = UINT32_MAX - PENDING + 1; // PENDING + LENGTH == 2^32
    constexpr size_t HUGE_PAGE = size_t{2} << 20;
    constexpr size_t MAPPED = size_t{LENGTH} + 2 * HUGE_PAGE;
    void* mapped =
        ::mmap(nullptr, MAPPED, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapped == MAP_FAILED) {
        GTEST_SKIP() << "cannot map " << MAPPED << " bytes";
    }
    const uintptr_t aligned =
        (reinterpret_cast<uintptr_t>(mapped) + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    auto* zeros = reinterpret_cast<uint8_t*>(aligned);
    ::madvise(zeros, (size_t{LENGTH} + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1), MADV_HUGEPAGE);
    Bytes head = random_bytes(PENDING, 63);

    DigestContext* context = plugin->create(0, 1); // keep_input: the mapping is read-only
    ASSERT_NE(context, nullptr);
    plugin->update(context, head.data(), PENDING);
    plugin->update(context, zeros, LENGTH);
    plugin->finish(context);
    const std::string got = digest_to_hex(context);
    plugin->destroy(context);

    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> reference(EVP_MD_CTX_new(),
                                                                      EVP_MD_CTX_free);
    uint8_t want[20];
    unsigned int want_size = 0;
    ASSERT_TRUE(reference && EVP_DigestInit_ex(reference.get(), EVP_sha1(), nullptr) == 1 &&
                EVP_DigestUpdate(reference.get(), head.data(), head.size()) == 1 &&
                EVP_DigestUpdate(reference.get(), zeros, LENGTH) == 1 &&
                EVP_DigestFinal_ex(reference.get(), want, &want_size) == 1);
    ::munmap(mapped, MAPPED);
    EXPECT_EQ(got, to_hex(want, want_size));
}

// A finished SHA-3 state ignores further updates, and a second finish gives the same digest.
TEST_F(AlgorithmStateTest, Sha3FinishTwiceAndUpdateAfterFinish) {
    const DigestPlugin* plugin = digest_lookup(DIGEST_SHA3);
    ASSERT_NE(plugin, nullptr);
    const Bytes message = random_bytes(150, 150);
    for (const int32_t bits : {224, 256, 384, 512}) {
        Bytes input = message;
        DigestContext* context = plugin->create(bits, 0);
        ASSERT_NE(context, nullptr);
        plugin->update(context, input.data(), static_cast<uint32_t>(input.size()));
        plugin->finish(context);
        const std::string first = digest_to_hex(context);
        EXPECT_EQ(first, reference_hex(digest_case("sha3-" + std::to_string(bits)), message));
        plugin->finish(context);
        EXPECT_EQ(digest_to_hex(context), first) << bits << ": second finish";
        Bytes more = random_bytes(300, 300);
        plugin->update(context, more.data(), static_cast<uint32_t>(more.size()));
        plugin->finish(context);
        EXPECT_EQ(digest_to_hex(context), first) << bits << ": update after finish";
        plugin->destroy(context);
    }
}

} // namespace
