// The official vectors (RFC 1321's suite, the CRC-32 check values, NIST CAVP ShortMsg, LongMsg
// and Monte Carlo files) through the plugin interface, for every CPU tier this machine has.
#include "digest_test_support.h"

#include "digest/fused.h"

#include <cstring>
#include <fstream>
#include <map>
#include <memory>

namespace {

struct MessageVector {
    Bytes message;
    std::string digest;
    size_t line;
};

// What one vector file holds: message/digest pairs, or a Monte Carlo seed and checkpoints.
struct VectorFile {
    bool found = false;
    std::vector<MessageVector> messages;
    Bytes seed;
    std::vector<std::string> checkpoints;
};

std::string trim(std::string text) {
    const auto first = text.find_first_not_of(" \t\r");
    const auto last = text.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// "message-hex digest-hex" lines ('-' for the empty message), '#' comments.
VectorFile parse_pairs(const std::filesystem::path& path) {
    VectorFile file;
    std::ifstream in(path);
    file.found = in.good();
    std::string line;
    for (size_t number = 1; std::getline(in, line); ++number) {
        line = trim(line);
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const auto space = line.find(' ');
        const std::string message = line.substr(0, space);
        file.messages.push_back(
            {message == "-" ? Bytes() : from_hex(message), trim(line.substr(space + 1)), number});
    }
    return file;
}

// NIST CAVP response files: "Len = bits" / "Msg = hex" / "MD = hex" records, or "Seed = hex"
// followed by one "MD = hex" per Monte Carlo checkpoint.
VectorFile parse_rsp(const std::filesystem::path& path) {
    VectorFile file;
    std::ifstream in(path);
    file.found = in.good();
    std::string line;
    size_t bits = 0;
    for (size_t number = 1; std::getline(in, line); ++number) {
        line = trim(line);
        const auto equals = line.find(" = ");
        if (line.empty() || line[0] == '#' || line[0] == '[' || equals == std::string::npos) {
            continue;
        }
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 3);
        if (key == "Len") {
            bits = std::stoul(value);
        } else if (key == "Msg") {
            Bytes message = from_hex(value);
            message.resize(bits / 8); // the empty message is written as "00"
            file.messages.push_back({std::move(message), {}, number});
        } else if (key == "Seed") {
            file.seed = from_hex(value);
        } else if (key == "MD") {
            if (!file.seed.empty()) {
                file.checkpoints.push_back(value);
            } else if (!file.messages.empty()) {
                file.messages.back().digest = value;
            }
        }
    }
    return file;
}

// Each file is read once per process, however many tiers run.
const VectorFile& load(const std::string& name) {
    static std::map<std::string, std::unique_ptr<VectorFile>> cache;
    auto& slot = cache[name];
    if (!slot) {
        const std::filesystem::path path = vectors_dir() / name;
        slot = std::make_unique<VectorFile>(path.extension() == ".rsp" ? parse_rsp(path)
                                                                       : parse_pairs(path));
    }
    return *slot;
}

// Hashes through the plugin found in the registry, reusing one scratch copy of the input
// (keep_input 0 lets an algorithm overwrite it).
class PluginHasher {
  public:
    PluginHasher(DigestAlgorithm algorithm, int32_t bits)
        : plugin_(digest_lookup(algorithm)), bits_(bits) {}

    std::string hex(const uint8_t* bytes, size_t size) {
        digest(bytes, size);
        return to_hex(out_, out_size_);
    }

    // The digest bytes, valid until the next call.
    const uint8_t* digest(const uint8_t* bytes, size_t size) {
        scratch_.assign(bytes, bytes + size);
        out_size_ = 0;
        DigestContext* context = plugin_ != nullptr ? plugin_->create(bits_, 0) : nullptr;
        if (context != nullptr) {
            plugin_->update(context, scratch_.data(), static_cast<uint32_t>(size));
            plugin_->finish(context);
            out_size_ = static_cast<size_t>(context->bits / 8);
            std::memcpy(out_, context->digest, out_size_);
            plugin_->destroy(context);
        }
        return out_;
    }

    size_t size() const { return out_size_; }

  private:
    const DigestPlugin* plugin_;
    int32_t bits_;
    Bytes scratch_;
    uint8_t out_[64] = {};
    size_t out_size_ = 0;
};

constexpr int MAX_REPORTED = 3;

void check_messages(const std::string& name, DigestAlgorithm algorithm, int32_t bits) {
    const VectorFile& file = load(name);
    ASSERT_TRUE(file.found) << name << " is missing from " << vectors_dir();
    ASSERT_FALSE(file.messages.empty()) << "no vectors read from " << name;
    PluginHasher hasher(algorithm, bits);
    int failures = 0;
    for (const MessageVector& vector : file.messages) {
        const std::string got = hasher.hex(vector.message.data(), vector.message.size());
        if (got != vector.digest && ++failures <= MAX_REPORTED) {
            ADD_FAILURE() << name << " line " << vector.line << " (" << vector.message.size()
                          << " bytes): got " << got << ", want " << vector.digest;
        }
    }
    EXPECT_EQ(failures, 0) << name;
}

// SHA-1 and SHA-2: each checkpoint is the last of 1000 digests, each of the three before it.
void check_monte_sha2(const std::string& name, DigestAlgorithm algorithm, int32_t bits) {
    const VectorFile& file = load(name);
    ASSERT_TRUE(file.found) << name << " is missing from " << vectors_dir();
    ASSERT_FALSE(file.seed.empty() || file.checkpoints.empty()) << "no checkpoints in " << name;
    PluginHasher hasher(algorithm, bits);
    const size_t n = file.seed.size();
    Bytes window(3 * n); // MD[i-3] || MD[i-2] || MD[i-1]
    Bytes seed = file.seed;
    for (size_t j = 0; j < file.checkpoints.size(); ++j) {
        for (size_t k = 0; k < 3; ++k) {
            std::memcpy(&window[k * n], seed.data(), n);
        }
        for (int i = 3; i < 1003; ++i) {
            const uint8_t* md = hasher.digest(window.data(), window.size());
            ASSERT_EQ(hasher.size(), n) << name;
            std::memmove(window.data(), window.data() + n, 2 * n);
            std::memcpy(&window[2 * n], md, n);
        }
        seed.assign(window.end() - static_cast<ptrdiff_t>(n), window.end());
        ASSERT_EQ(to_hex(seed.data(), n), file.checkpoints[j]) << name << " checkpoint " << j;
    }
}

// SHA-3: each checkpoint is the 1000th digest of the digest before.
void check_monte_sha3(const std::string& name, int32_t bits) {
    const VectorFile& file = load(name);
    ASSERT_TRUE(file.found) << name << " is missing from " << vectors_dir();
    ASSERT_FALSE(file.seed.empty() || file.checkpoints.empty()) << "no checkpoints in " << name;
    PluginHasher hasher(DIGEST_SHA3, bits);
    Bytes md = file.seed;
    for (size_t j = 0; j < file.checkpoints.size(); ++j) {
        for (int i = 0; i < 1000; ++i) {
            const uint8_t* out = hasher.digest(md.data(), md.size());
            ASSERT_EQ(hasher.size() * 8, static_cast<size_t>(bits)) << name;
            md.assign(out, out + hasher.size());
        }
        ASSERT_EQ(to_hex(md.data(), md.size()), file.checkpoints[j]) << name << " checkpoint " << j;
    }
}

class VectorTest : public TierTest {
  protected:
    void SetUp() override {
        if (!std::filesystem::is_directory(vectors_dir())) {
            GTEST_SKIP() << "official vectors not found at " << vectors_dir()
                         << " (set ORVANE_VECTORS_DIR)";
        }
        TierTest::SetUp();
    }
};

TEST_P(VectorTest, Crc32) {
    check_messages("crc32.txt", DIGEST_CRC32, 0);
}

TEST_P(VectorTest, Md5) {
    check_messages("md5_rfc1321.txt", DIGEST_MD5, 0);
}

TEST_P(VectorTest, Sha1) {
    check_messages("cavp/SHA1ShortMsg.rsp", DIGEST_SHA1, 0);
    check_messages("cavp/SHA1LongMsg.rsp", DIGEST_SHA1, 0);
    check_monte_sha2("cavp/SHA1Monte.rsp", DIGEST_SHA1, 0);
}

TEST_P(VectorTest, Sha2) {
    for (const int32_t bits : {224, 256, 384, 512}) {
        const std::string prefix = "cavp/SHA" + std::to_string(bits);
        check_messages(prefix + "ShortMsg.rsp", DIGEST_SHA2, bits);
        check_messages(prefix + "LongMsg.rsp", DIGEST_SHA2, bits);
        check_monte_sha2(prefix + "Monte.rsp", DIGEST_SHA2, bits);
    }
}

TEST_P(VectorTest, Sha3) {
    for (const int32_t bits : {224, 256, 384, 512}) {
        const std::string prefix = "cavp/SHA3_" + std::to_string(bits);
        check_messages(prefix + "ShortMsg.rsp", DIGEST_SHA3, bits);
        check_messages(prefix + "LongMsg.rsp", DIGEST_SHA3, bits);
        check_monte_sha3(prefix + "Monte.rsp", bits);
    }
}

INSTANTIATE_TEST_SUITE_P(Tiers, VectorTest, ::testing::ValuesIn(cpu_tiers()), tier_test_name);

// ---- Through the one-pass entry with the fused groups requested ---------------------------

// Each message of the ShortMsg and LongMsg files as a file, through digest_file_multi with its
// whole group requested under this CPU's kernels, so that the fused routines it has compute
// them: the member the file is for must give the official digest, the others what their plugin
// gives alone.
class OnePassVectors : public TempDirTest {
  protected:
    void SetUp() override {
        if (!std::filesystem::is_directory(vectors_dir())) {
            GTEST_SKIP() << "official vectors not found at " << vectors_dir()
                         << " (set ORVANE_VECTORS_DIR)";
        }
        TempDirTest::SetUp();
        cpu_features_limit(~0u);
        register_all_digests();
    }

    // Message k goes through groups[k % groups.size()], which must hold `member`.
    void check(const std::string& name, DigestRequest member,
               const std::vector<std::vector<DigestRequest>>& groups) {
        for (const auto& group : groups) {
            std::string fused;
            for (const KernelOp op : digest_multi_fused_ops(group))
                fused += std::string(" ") + kernel_op_name(op) + "=" + kernel_chosen(op).name;
            std::printf("%s, %zu digests, fused:%s\n", name.c_str(), group.size(),
                        fused.empty() ? " none" : fused.c_str());
        }
        const VectorFile& file = load(name);
        ASSERT_TRUE(file.found) << name << " is missing from " << vectors_dir();
        ASSERT_FALSE(file.messages.empty()) << "no vectors read from " << name;
        int failures = 0;
        for (size_t k = 0; k < file.messages.size(); ++k) {
            const MessageVector& vector = file.messages[k];
            const auto& group = groups[k % groups.size()];
            const DigestMultiResult result =
                digest_file_multi(write_file("message", vector.message), group);
            ASSERT_EQ(result.outcome, DIGEST_DONE) << name << " line " << vector.line;
            for (size_t j = 0; j < group.size(); ++j) {
                const bool is_member =
                    group[j].algorithm == member.algorithm && group[j].bits == member.bits;
                const std::string want =
                    is_member ? vector.digest
                              : plugin_hex(group[j].algorithm, group[j].bits, vector.message.data(),
                                           vector.message.size());
                if (result.digests[j] != want && ++failures <= MAX_REPORTED) {
                    ADD_FAILURE() << name << " line " << vector.line << " ("
                                  << vector.message.size() << " bytes), digest " << j << ": got "
                                  << result.digests[j] << ", want " << want;
                }
            }
        }
        EXPECT_EQ(failures, 0) << name;
    }
};

TEST_F(OnePassVectors, Md5WithSha1) {
    const std::vector<DigestRequest> pair = {{DIGEST_MD5, 0}, {DIGEST_SHA1, 0}};
    check("cavp/SHA1ShortMsg.rsp", {DIGEST_SHA1, 0}, {pair});
    check("cavp/SHA1LongMsg.rsp", {DIGEST_SHA1, 0}, {pair});
}

TEST_F(OnePassVectors, Sha2Pairs) {
    const std::vector<DigestRequest> all = {
        {DIGEST_SHA2, 224}, {DIGEST_SHA2, 256}, {DIGEST_SHA2, 384}, {DIGEST_SHA2, 512}};
    for (const int32_t bits : {224, 256, 384, 512}) {
        const std::string prefix = "cavp/SHA" + std::to_string(bits);
        check(prefix + "ShortMsg.rsp", {DIGEST_SHA2, bits}, {all});
        check(prefix + "LongMsg.rsp", {DIGEST_SHA2, bits}, {all});
    }
}

// Every other message with all four sizes (the four-lane routine), the rest with the file's
// size and one more (the two-lane one).
TEST_F(OnePassVectors, Sha3Sizes) {
    const std::vector<DigestRequest> all = {
        {DIGEST_SHA3, 224}, {DIGEST_SHA3, 256}, {DIGEST_SHA3, 384}, {DIGEST_SHA3, 512}};
    for (const int32_t bits : {224, 256, 384, 512}) {
        const std::vector<DigestRequest> two = {{DIGEST_SHA3, bits == 512 ? 224 : 512},
                                                {DIGEST_SHA3, bits}};
        const std::string prefix = "cavp/SHA3_" + std::to_string(bits);
        check(prefix + "ShortMsg.rsp", {DIGEST_SHA3, bits}, {all, two});
        check(prefix + "LongMsg.rsp", {DIGEST_SHA3, bits}, {all, two});
    }
}

} // namespace
