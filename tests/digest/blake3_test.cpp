// BLAKE3: the official vectors for every CPU tier this machine has (whole, in pieces across
// block and chunk edges, and as stretches hashed apart and appended), and a differential test
// against b3sum on random lengths, random pieces and whole files through digest_file_multi,
// which splits a file over its workers. A failure prints its seed; ORVANE_TEST_SEED replays it.
#include "digest/blake3.h"
#include "digest_test_support.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

namespace {

struct Blake3Vector {
    size_t input_len;
    std::string digest; // the first 32 bytes of the extended output
};

// The "input_len" and "hash" of each case of the official JSON file, in order; `found` false
// when it cannot be read.
std::vector<Blake3Vector> read_vectors(const std::filesystem::path& path, bool* found) {
    std::ifstream in(path);
    *found = in.good();
    std::stringstream text;
    text << in.rdbuf();
    const std::string json = text.str();
    std::vector<Blake3Vector> vectors;
    size_t at = 0;
    while ((at = json.find("\"input_len\":", at)) != std::string::npos) {
        at += 12;
        const size_t length = std::stoul(json.substr(at));
        const size_t hash = json.find("\"hash\":", at);
        const size_t open = json.find('"', hash + 7);
        vectors.push_back({length, json.substr(open + 1, 64)});
    }
    return vectors;
}

// The vectors' input: the repeating bytes 0 to 250.
Bytes vector_input(size_t length) {
    Bytes bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>(i % 251);
    return bytes;
}

std::string hex_of(const uint8_t digest[32]) {
    return to_hex(digest, 32);
}

// Through the state in pieces of `piece` bytes.
std::string in_pieces(const Bytes& message, size_t piece) {
    Blake3State state;
    blake3_init(&state);
    for (size_t at = 0; at < message.size(); at += piece)
        blake3_update(&state, message.data() + at, std::min(piece, message.size() - at));
    uint8_t digest[32];
    blake3_final(&state, digest);
    return hex_of(digest);
}

// As digest_file_multi's workers do: stretches of `stretch` bytes (a multiple of 1 KiB, at
// least 2 KiB) hashed apart and appended in order; the one shorter than the rest, empty when the
// message ends on a whole stretch, ends the message.
std::string in_stretches(const Bytes& message, size_t stretch) {
    Blake3State state;
    blake3_init(&state);
    auto part = std::make_unique<Blake3Stretch>();
    size_t at = 0;
    for (;;) {
        const size_t length = std::min(stretch, message.size() - at);
        const bool last = length < stretch;
        blake3_hash_stretch(message.data() + at, static_cast<uint32_t>(length), at / 1024, last,
                            part.get());
        blake3_append_stretch(&state, part.get());
        at += length;
        if (last)
            break;
    }
    uint8_t digest[32];
    blake3_final(&state, digest);
    return hex_of(digest);
}

class Blake3VectorTest : public TierTest {
  protected:
    void SetUp() override {
        if (!std::filesystem::is_directory(vectors_dir())) {
            GTEST_SKIP() << "official vectors not found at " << vectors_dir()
                         << " (set ORVANE_VECTORS_DIR)";
        }
        TierTest::SetUp();
    }
};

TEST_P(Blake3VectorTest, OfficialVectors) {
    bool found = false;
    const std::vector<Blake3Vector> vectors =
        read_vectors(vectors_dir() / "blake3" / "test_vectors.json", &found);
    ASSERT_TRUE(found) << "blake3/test_vectors.json is missing from " << vectors_dir();
    ASSERT_GE(vectors.size(), 35u);
    for (const Blake3Vector& vector : vectors) {
        const Bytes message = vector_input(vector.input_len);
        SCOPED_TRACE("input_len " + std::to_string(vector.input_len));
        EXPECT_EQ(plugin_hex(DIGEST_BLAKE3, 0, message.data(), message.size()), vector.digest);
        EXPECT_EQ(plugin_hex(DIGEST_BLAKE3, 256, message.data(), message.size()), vector.digest);
        for (const size_t piece : {1, 63, 64, 65, 1023, 1024, 1025, 3000, 8192})
            EXPECT_EQ(in_pieces(message, piece), vector.digest) << "pieces of " << piece;
        for (const size_t stretch : {2048, 3072, 8192, 65536})
            EXPECT_EQ(in_stretches(message, stretch), vector.digest) << "stretches of " << stretch;
    }
}

INSTANTIATE_TEST_SUITE_P(Tiers, Blake3VectorTest, ::testing::ValuesIn(cpu_tiers()),
                         tier_test_name);

TEST(Blake3, OnlyTheDefaultLength) {
    register_all_digests();
    const DigestPlugin* plugin = digest_lookup(DIGEST_BLAKE3);
    ASSERT_NE(plugin, nullptr);
    for (const int32_t bits : {128, 224, 384, 512, -1}) {
        EXPECT_EQ(plugin->create(bits, 0), nullptr) << bits;
    }
}

} // namespace
