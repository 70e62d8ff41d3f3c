// Helpers shared by the digest engine's tests: the eleven digests, reference digests from
// a reference library (OpenSSL, or libgcrypt on Windows) and zlib, hexadecimal text, and the CPU
// tiers every kernel test runs under.
#pragma once

#include "digest/dispatch.h"
#include "digest/file_io_test_hook.h"
#include "digest/registry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using Bytes = std::vector<uint8_t>;

// One of the eleven digests the engine offers: an algorithm and the bits given to create.
struct DigestCase {
    const char* name;
    DigestAlgorithm algorithm;
    int32_t bits;
};

inline constexpr DigestCase ALL_DIGESTS[] = {
    {"crc32", DIGEST_CRC32, 0},     {"md5", DIGEST_MD5, 0},         {"sha1", DIGEST_SHA1, 0},
    {"sha224", DIGEST_SHA2, 224},   {"sha256", DIGEST_SHA2, 256},   {"sha384", DIGEST_SHA2, 384},
    {"sha512", DIGEST_SHA2, 512},   {"sha3-224", DIGEST_SHA3, 224}, {"sha3-256", DIGEST_SHA3, 256},
    {"sha3-384", DIGEST_SHA3, 384}, {"sha3-512", DIGEST_SHA3, 512},
};

// The digest by name ("md5", "sha3-256", ...); fails the test for an unknown name.
const DigestCase& digest_case(std::string_view name);

std::string to_hex(const uint8_t* bytes, size_t size);
Bytes from_hex(std::string_view hex);
Bytes random_bytes(size_t size, uint64_t seed);

// The digest of `size` bytes made by the reference library of the platform (OpenSSL; libgcrypt
// on Windows, which has no OpenSSL to build against), by its name in kAllDigests other than
// "crc32"; false when it cannot make it. One definition per library (oracle_*.cpp).
bool oracle_digest(std::string_view name, const uint8_t* bytes, size_t size, Bytes* out);

// The digest of `size` bytes as lowercase hex, made by the reference library (zlib for CRC-32).
std::string reference_hex(const DigestCase& digest, const uint8_t* bytes, size_t size);
inline std::string reference_hex(const DigestCase& digest, const Bytes& bytes) {
    return reference_hex(digest, bytes.data(), bytes.size());
}

// The digest through the plugin interface in one update (of a copy: keep_input 0 may
// overwrite it); empty text when there is no plugin or no context.
std::string plugin_hex(DigestAlgorithm algorithm, int32_t bits, const uint8_t* bytes, size_t size);

// The folder of official vectors: $ORVANE_VECTORS_DIR, else the one the build was configured
// with.
std::filesystem::path vectors_dir();

// The seed for randomised tests: $ORVANE_TEST_SEED when set, otherwise a fresh one.
uint64_t test_seed();

// A fresh folder named `prefix` and a random suffix in the system's folder for temporary files.
std::filesystem::path make_temp_dir(std::string_view prefix);

// Writes `bytes` to `path`, replacing what was there.
void write_bytes(const std::filesystem::path& path, const Bytes& bytes);

// A fresh temporary folder for each test, removed with all it holds afterwards.
class TempDirTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Writes `bytes` to a file of that name in the folder and returns its path.
    std::filesystem::path write_file(const std::string& name, const Bytes& bytes);

    std::filesystem::path dir_;
};

// Installs a file-layer hook (file_io_test_hook.h) for the life of the scope.
class ScopedDigestIoHook {
  public:
    explicit ScopedDigestIoHook(DigestIoTestHook hook) { digest_io_set_test_hook(std::move(hook)); }
    ~ScopedDigestIoHook() { digest_io_set_test_hook({}); }
    ScopedDigestIoHook(const ScopedDigestIoHook&) = delete;
    ScopedDigestIoHook& operator=(const ScopedDigestIoHook&) = delete;
};

// Turns the file layer's shutting out of writers off (or on) for the life of the scope.
class ScopedShutOutWriters {
  public:
    explicit ScopedShutOutWriters(bool shut_out) { digest_io_set_test_shut_out_writers(shut_out); }
    ~ScopedShutOutWriters() { digest_io_set_test_shut_out_writers(true); }
    ScopedShutOutWriters(const ScopedShutOutWriters&) = delete;
    ScopedShutOutWriters& operator=(const ScopedShutOutWriters&) = delete;
};

// Whether a file in `dir` takes a read lease, by which the file layer shuts writers out; false
// on file systems without leases.
bool leases_available(const std::filesystem::path& dir);

// ---- CPU tiers ----------------------------------------------------------------------------

// "<operation>_<variant>" of a kernel table row, as a test name ("crc32_vpclmul_avx2").
std::string kernel_row_label(const KernelRow& row);

struct CpuTier {
    std::string name;
    uint32_t required; // features the CPU must have for the tier to run
    uint32_t allowed;  // the limit handed to cpu_features_limit
};

// Read from the kernel table: "portable" (no features), then one tier per distinct set of
// features a CPU-specific row needs, limited to exactly that set and named after the first row
// needing it (so each row is the one chosen for its operation in at least one tier), and last
// "native", everything this CPU has, as the program runs.
std::vector<CpuTier> cpu_tiers();

// Names the tier in test listings.
void PrintTo(const CpuTier& tier, std::ostream* out);

// Runs each test with the kernels the tier allows: skips a tier the CPU lacks, re-registers
// every algorithm under the tier's limit and prints the kernels chosen; afterwards lifts
// the limit again.
class TierTest : public ::testing::TestWithParam<CpuTier> {
  protected:
    void SetUp() override;
    void TearDown() override;
};

std::string tier_test_name(const ::testing::TestParamInfo<CpuTier>& info);
