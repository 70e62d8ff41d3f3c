// Reference digests, hex helpers and the CPU tier fixture of the digest engine's tests.
#include "digest_test_support.h"

#include "digest/dispatch.h"

#include <zlib.h>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <csignal>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>

// Searches ALL_DIGESTS in order for an exact name match. An unknown name records a non-fatal
// failure and returns the first entry, so the caller still gets a valid case and the test keeps
// running.
const DigestCase& digest_case(std::string_view name) {
    for (const DigestCase& digest : ALL_DIGESTS) {
        if (name == digest.name) {
            return digest;
        }
    }
    ADD_FAILURE() << "no digest named " << name;
    return ALL_DIGESTS[0];
}

std::string to_hex(const uint8_t* bytes, size_t size) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        // Writes the high nibble first, so the byte 0xa5 becomes "a5" and the text is always twice
        // the input size.
        text += DIGITS[bytes[i] >> 4];
        text += DIGITS[bytes[i] & 15];
    }
    return text;
}

Bytes from_hex(std::string_view hex) {
    auto nibble = [](char c) -> uint8_t {
        if (c >= '0' && c <= '9')
            return static_cast<uint8_t>(c - '0');
        if (c >= 'a' && c <= 'f')
            return static_cast<uint8_t>(c - 'a' + 10);
        if (c >= 'A' && c <= 'F')
            return static_cast<uint8_t>(c - 'A' + 10);
        ADD_FAILURE() << "not a hex digit: " << c;
        return 0;
    };
    // The byte count is the digit count halved, so an odd last digit is dropped: "abc" gives the
    // single byte 0xab. An invalid digit is read as 0 after the failure is recorded.
    Bytes bytes(hex.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(nibble(hex[2 * i]) << 4 | nibble(hex[2 * i + 1]));
    }
    return bytes;
}

Bytes random_bytes(size_t size, uint64_t seed) {
    // The same seed always gives the same bytes. Each byte is the low eight bits of one 64-bit
    // draw.
    std::mt19937_64 rng(seed);
    Bytes bytes(size);
    for (uint8_t& b : bytes) {
        b = static_cast<uint8_t>(rng());
    }
    return bytes;
}

std::string reference_hex(const DigestCase& digest, const uint8_t* bytes, size_t size) {
    if (digest.algorithm == DIGEST_CRC32) {
        uLong crc = crc32(0L, Z_NULL, 0);
        // zlib takes a 32-bit length per call
        for (size_t done = 0; done < size;) {
            // Caps each piece at 1<<30 bytes so it fits in uInt. For example, 3·2^30+5 bytes take
            // four calls, the last one of 5 bytes.
            const uInt piece = static_cast<uInt>(std::min<size_t>(size - done, 1u << 30));
            crc = crc32(crc, bytes + done, piece);
            done += piece;
        }
        char text[9];
        // Pads to eight lowercase digits, so a CRC of 0xabc prints as "00000abc" and matches the
        // fixed-width hex the plugins give.
        std::snprintf(text, sizeof text, "%08lx", static_cast<unsigned long>(crc));
        return text;
    }
    Bytes out;
    if (!oracle_digest(digest.name, bytes, size, &out)) {
        ADD_FAILURE() << "the reference library cannot make " << digest.name;
        return {};
    }
    return to_hex(out.data(), out.size());
}

std::string plugin_hex(DigestAlgorithm algorithm, int32_t bits, const uint8_t* bytes, size_t size) {
    const DigestPlugin* plugin = digest_lookup(algorithm);
    if (plugin == nullptr) {
        return {};
    }
    DigestContext* context = plugin->create(bits, 0);
    if (context == nullptr) {
        return {};
    }
    Bytes scratch(bytes, bytes + size);
    plugin->update(context, scratch.data(), static_cast<uint32_t>(scratch.size()));
    // The text is taken before destroy, so the returned string does not depend on the context
    // after it is freed.
    plugin->finish(context);
    std::string text = digest_to_hex(context);
    plugin->destroy(context);
    return text;
}

std::filesystem::path vectors_dir() {
    // A set but empty variable counts as unset and falls back to the path fixed at build time.
    if (const char* dir = std::getenv("ORVANE_VECTORS_DIR"); dir != nullptr && *dir != '\0') {
        return dir;
    }
    return ORVANE_VECTORS_DIR;
}

std::filesystem::path make_temp_dir(std::string_view prefix) {
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    // create_directory returns false when the name already exists, so a folder is returned only if
    // this call made it. The error_code keeps failures from throwing. After 100 clashes the result
    // is an empty path, which TempDirTest::SetUp asserts against.
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%08x", static_cast<unsigned>(random()));
        const std::filesystem::path dir = base / (std::string(prefix) + suffix);
        std::error_code error;
        if (std::filesystem::create_directory(dir, error)) {
            return dir;
        }
    }
    ADD_FAILURE() << "no fresh folder could be made in " << base;
    return {};
}

void write_bytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    // The stream is closed before the check so that errors from the final flush also show in its
    // state.
    EXPECT_TRUE(out.good()) << path;
}

#ifndef _WIN32
bool leases_available(const std::filesystem::path& dir) {
    const auto probe = dir / ".lease-probe";
    std::ofstream(probe) << "probe";
    // The lease is taken on a read-only descriptor, and closing it gives the lease up. If the open
    // fails, taken stays false.
    const int fd = ::open(probe.c_str(), O_RDONLY | O_CLOEXEC);
    // The signal stands in until the owner is gone, as in the file layer.
    const bool taken =
        fd >= 0 && ::fcntl(fd, F_SETSIG, SIGURG) == 0 && ::fcntl(fd, F_SETLEASE, F_RDLCK) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    std::filesystem::remove(probe);
    return taken;
}
#endif

void TempDirTest::SetUp() {
    dir_ = make_temp_dir("digest_test");
    ASSERT_FALSE(dir_.empty());
}

void TempDirTest::TearDown() {
    std::error_code ignored;
    // Gives the owner full rights again first, so that files or folders a test stripped of
    // permissions can still be removed. Errors are ignored on purpose.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(dir_, ignored);
}

std::filesystem::path TempDirTest::write_file(const std::string& name, const Bytes& bytes) {
    const std::filesystem::path path = dir_ / name;
    write_bytes(path, bytes);
    return path;
}

uint64_t test_seed() {
    if (const char* text = std::getenv("ORVANE_TEST_SEED"); text != nullptr && *text != '\0') {
        // Base 0 accepts decimal, 0x-prefixed hex, or octal with a leading 0.
        return std::strtoull(text, nullptr, 0);
    }
    // Multiplying by 0x100000001 copies one 32-bit draw into both halves, and a second draw is
    // XORed in. For example, 5 becomes 0x500000005 before the XOR.
    return std::random_device{}() * 0x100000001ull ^ std::random_device{}();
}

// ---- CPU tiers ----------------------------------------------------------------------------

std::string kernel_row_label(const KernelRow& row) {
    // Hyphens become underscores so the label can serve as a test name. A row named "a-b" yields
    // "<op>_a_b".
    std::string label = std::string(kernel_op_name(row.op)) + "_" + row.name;
    for (char& c : label) {
        if (c == '-')
            c = '_';
    }
    return label;
}

std::vector<CpuTier> cpu_tiers() {
    std::vector<CpuTier> tiers{{"portable", 0, 0}};
    for (const KernelRow& row : kernel_table) {
        // Rows needing no features are already covered by the portable tier.
        if (row.features == 0)
            continue;
        bool known = false;
        // Deduplicates on the feature mask, so the first row with a given set names that tier.
        for (const CpuTier& tier : tiers)
            known = known || tier.allowed == row.features;
        if (known)
            continue;
        tiers.push_back({kernel_row_label(row), row.features, row.features});
    }
    // Native requires nothing and allows every bit.
    tiers.push_back({"native", 0, ~0u});
    return tiers;
}

void TierTest::SetUp() {
    const CpuTier& tier = GetParam();
    // Lifting the limit first keeps the required-feature check from being made against the
    // previous tier's limit.
    cpu_features_limit(~0u);
    // The required bits the CPU lacks. For example, required 0b0110 with a CPU mask of 0b0100
    // leaves 0b0010, so the tier is skipped.
    const uint32_t missing = tier.required & ~cpu_features();
    if (missing != 0) {
        GTEST_SKIP() << "this CPU lacks the features of tier " << tier.name << " (mask 0x"
                     << std::hex << missing << ")";
    }
    cpu_features_limit(tier.allowed);
    // Registration happens after the limit is set, so each operation's kernel is chosen under this
    // tier.
    register_all_digests();

    std::string kernels;
    for (size_t op = 0; op < KERNEL_OP_COUNT; ++op) {
        const KernelOp kernel_op = static_cast<KernelOp>(op);
        // Builds space-separated "op=kernel" pairs, which are both printed and recorded as a test
        // property.
        kernels += std::string(kernels.empty() ? "" : " ") + kernel_op_name(kernel_op) + "=" +
                   kernel_chosen(kernel_op).name;
    }
    std::printf("tier %s kernels: %s\n", tier.name.c_str(), kernels.c_str());
    RecordProperty("kernels", kernels);
}

void TierTest::TearDown() {
    // Restores the full limit and re-registers, so code running after this test sees the native
    // kernels again.
    cpu_features_limit(~0u);
    register_all_digests();
}

void PrintTo(const CpuTier& tier, std::ostream* out) {
    *out << tier.name;
}

std::string tier_test_name(const ::testing::TestParamInfo<CpuTier>& info) {
    // Used as the test-name suffix. Row-based tier names already have their hyphens replaced.
    return info.param.name;
}
