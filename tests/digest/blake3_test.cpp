// BLAKE3: the official vectors for every CPU tier this machine has (whole, in pieces across
// block and chunk edges, and as stretches hashed apart and appended), and a differential test
// against b3sum on random lengths, random pieces and whole files through digest_file_multi,
// which splits a file over its workers. A failure prints its seed; ORVANE_TEST_SEED replays it.
#include "digest/blake3.h"
#include "digest_test_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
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

INSTANTIATE_TEST_SUITE_P(Tiers, Blake3VectorTest, ::testing::ValuesIn(cpu_tiers()), tier_test_name);

#ifndef _WIN32
// ---- Against b3sum ------------------------------------------------------------------------

// b3sum's digest of each file, run once over all of them; empty when it could not be run.
std::map<std::string, std::string> b3sum_digests(const std::vector<std::filesystem::path>& files) {
    std::string command = "b3sum";
    for (const auto& file : files)
        command.append(" '").append(file.string()).append("'");
    std::map<std::string, std::string> digests;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return digests;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        if (text.size() > 66)
            digests[text.substr(66)] = text.substr(0, 64);
    }
    pclose(pipe);
    return digests;
}

// Random lengths (most within a few chunks, some across the pieces of digest_file_multi), each
// through the plugin in random pieces, through digest_file and through digest_file_multi, all
// against b3sum on the same file.
TEST(Blake3, MatchesB3sum) {
    if (std::system("b3sum --version > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "b3sum not found (Debian package b3sum, installed by scripts/deps.sh)";
    }
    register_all_digests();
    const uint64_t seed = test_seed();
    std::printf("seed %llu\n", static_cast<unsigned long long>(seed));
    SCOPED_TRACE("seed " + std::to_string(seed) +
                 " (replay: ORVANE_TEST_SEED=" + std::to_string(seed) + ")");
    std::mt19937_64 rng(seed);
    const std::filesystem::path dir = make_temp_dir("blake3_test");
    std::vector<std::filesystem::path> files;
    std::vector<Bytes> messages;
    for (int i = 0; i < 48; ++i) {
        size_t length = 0;
        switch (i % 4) {
        case 0:
            length = rng() % 200;
            break;
        case 1:
            length = (rng() % 40) * 1024 + rng() % 3 - 1; // around a chunk's edge
            break;
        case 2:
            length = rng() % (256 * 1024);
            break;
        default:
            length = rng() % (3 * DIGEST_READ_CHUNK + 5000);
            break;
        }
        length = std::min<size_t>(length, 3 * DIGEST_READ_CHUNK + 5000);
        messages.push_back(random_bytes(length, rng()));
        files.push_back(dir / std::to_string(i));
        write_bytes(files.back(), messages.back());
    }
    const std::map<std::string, std::string> want = b3sum_digests(files);
    ASSERT_EQ(want.size(), files.size()) << "b3sum did not digest every file";

    const DigestPlugin* plugin = digest_lookup(DIGEST_BLAKE3);
    ASSERT_NE(plugin, nullptr);
    const std::vector<DigestRequest> request = {{DIGEST_BLAKE3, 0}};
    for (size_t i = 0; i < files.size(); ++i) {
        const Bytes& message = messages[i];
        const std::string& expected = want.at(files[i].string());
        SCOPED_TRACE(std::to_string(message.size()) + " bytes");
        DigestContext* context = plugin->create(0, 0);
        ASSERT_NE(context, nullptr);
        Bytes copy(message);
        std::string cuts;
        for (size_t at = 0; at < copy.size();) {
            const size_t piece =
                std::min<size_t>(copy.size() - at, rng() % 3 == 0 ? rng() % 70 : rng() % 9000);
            plugin->update(context, copy.data() + at, static_cast<uint32_t>(piece));
            at += piece;
            cuts.append(" ").append(std::to_string(at));
        }
        plugin->finish(context);
        EXPECT_EQ(digest_to_hex(context), expected) << "pieces ending at" << cuts;
        plugin->destroy(context);
        EXPECT_EQ(digest_file(files[i], DIGEST_BLAKE3), expected);
        const DigestMultiResult multi = digest_file_multi(files[i], request);
        ASSERT_EQ(multi.digests.size(), 1u);
        EXPECT_EQ(multi.digests[0], expected);
    }
    std::filesystem::remove_all(dir);
}
#endif

TEST(Blake3, OnlyTheDefaultLength) {
    register_all_digests();
    const DigestPlugin* plugin = digest_lookup(DIGEST_BLAKE3);
    ASSERT_NE(plugin, nullptr);
    for (const int32_t bits : {128, 224, 384, 512, -1}) {
        EXPECT_EQ(plugin->create(bits, 0), nullptr) << bits;
    }
}

} // namespace
