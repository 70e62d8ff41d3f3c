// libFuzzer target for digest_file_multi and the file layer beneath it. Each input chooses a
// file (mostly a few KiB within the first read piece, so that thousands of cases run a minute;
// one input in 32 a length around a multiple of the piece, up to beyond the ring), its bytes, a
// set of requests (so that the fused rows are taken in every combination), a CPU feature limit,
// and a change made through the file layer's test hook at a chosen read or before the final
// check, with writers shut out or with only the file's status to go by. The pass must end done
// with every digest equal to its plugin's one-shot digest of the same bytes (and digest_file's)
// when nothing changed, and must never end done when something did.
#include "digest/dispatch.h"
#include "digest/file_io_test_hook.h"
#include "digest/registry.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Digest {
    const char* name;
    DigestAlgorithm algorithm;
    int32_t bits;
};

constexpr Digest DIGESTS[] = {
    {"crc32", DIGEST_CRC32, 0},     {"md5", DIGEST_MD5, 0},         {"sha1", DIGEST_SHA1, 0},
    {"sha224", DIGEST_SHA2, 224},   {"sha256", DIGEST_SHA2, 256},   {"sha384", DIGEST_SHA2, 384},
    {"sha512", DIGEST_SHA2, 512},   {"sha3-224", DIGEST_SHA3, 224}, {"sha3-256", DIGEST_SHA3, 256},
    {"sha3-384", DIGEST_SHA3, 384}, {"sha3-512", DIGEST_SHA3, 512},
};

constexpr uint32_t SHA_PCLMUL = CPU_SSSE3 | CPU_SSE41 | CPU_PCLMUL | CPU_SHA;
constexpr uint32_t AVX2 = SHA_PCLMUL | CPU_AVX | CPU_AVX2 | CPU_BMI1 | CPU_BMI2 | CPU_VPCLMUL;
constexpr uint32_t TIERS[] = {0, CPU_BMI1, SHA_PCLMUL, AVX2, ~0u};

// What the hook does to the file, and when.
enum Change : uint8_t {
    NONE,
    TRUNCATE, // to a chosen length
    APPEND,   // a chosen count of bytes
    REWRITE,  // one byte at a chosen offset, flipped
    REOPEN,   // opened for writing, nothing written
    CHANGE_KINDS
};

std::filesystem::path g_path;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

std::string one_shot(const Digest& digest, const std::vector<uint8_t>& bytes) {
    const DigestPlugin* plugin = digest_lookup(digest.algorithm);
    DigestContext* context = plugin->create(digest.bits, 1);
    if (context == nullptr) {
        fail(std::string(digest.name) + ": no context");
    }
    // keep_input 1: the bytes are only read.
    plugin->update(context, const_cast<uint8_t*>(bytes.data()),
                   static_cast<uint32_t>(bytes.size()));
    plugin->finish(context);
    std::string text = digest_to_hex(context);
    plugin->destroy(context);
    return text;
}

void write_whole(const std::vector<uint8_t>& bytes) {
    const int fd = ::open(g_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        fail("cannot write " + g_path.string());
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote <= 0) {
            fail("short write to " + g_path.string());
        }
        done += static_cast<size_t>(wrote);
    }
    ::close(fd);
}

// Makes the change; true when the file's bytes or length changed, or when the open for
// writing was refused: while writers are shut out it does not wait but fails, and the attempt
// alone is what the reader must see.
bool make_change(Change change, int64_t amount) {
    const int fd = ::open(g_path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return true;
    }
    struct stat info {};
    ::fstat(fd, &info);
    const auto size = static_cast<int64_t>(info.st_size);
    bool changed = false;
    switch (change) {
    case TRUNCATE:
        changed = amount < size;
        if (changed && ::ftruncate(fd, amount) != 0) {
            fail("ftruncate");
        }
        break;
    case APPEND: {
        const std::vector<uint8_t> more(static_cast<size_t>(amount % 70 + 1), 0x5a);
        if (::pwrite(fd, more.data(), more.size(), size) != static_cast<ssize_t>(more.size())) {
            fail("append");
        }
        changed = true;
        break;
    }
    case REWRITE: {
        uint8_t byte = 0;
        const off_t at = size > 0 ? static_cast<off_t>(amount % size) : 0;
        if (::pread(fd, &byte, 1, at) == 1) {
            byte ^= 0xff;
            if (::pwrite(fd, &byte, 1, at) != 1) {
                fail("rewrite");
            }
            changed = true;
        }
        break;
    }
    default: // REOPEN: opened for writing and closed again, which changes nothing
        break;
    }
    ::close(fd);
    return changed;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    register_all_digests();
    char pattern[] = "/tmp/digest_file_fuzz.XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        fail("no temporary folder");
    }
    g_path = std::filesystem::path(pattern) / "file";
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(g_path.parent_path(), ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider provider(data, size);
    // Writing a file of several pieces costs more than all the rest of a case, so most files are
    // small (every block edge of every digest lies within the first few KiB); one in 32 is long:
    // near a multiple of the piece, 1 to 5 pieces (the ring holds 4), give or take.
    const bool long_file = provider.ConsumeIntegralInRange<int>(0, 31) == 0;
    const int64_t pieces = provider.ConsumeIntegralInRange<int64_t>(1, 5);
    const int64_t near = provider.ConsumeIntegralInRange<int64_t>(-130, 130);
    const int64_t short_length = provider.ConsumeIntegralInRange<int64_t>(0, 4500);
    const int64_t length =
        long_file ? std::max<int64_t>(0, pieces * DIGEST_READ_CHUNK + near) : short_length;
    const uint16_t wanted = provider.ConsumeIntegral<uint16_t>(); // a bit per digest
    const uint32_t tier = TIERS[provider.ConsumeIntegralInRange<size_t>(0, std::size(TIERS) - 1)];
    const auto change =
        static_cast<Change>(provider.ConsumeIntegralInRange<int>(0, CHANGE_KINDS - 1));
    const int at_read = provider.ConsumeIntegralInRange<int>(1, 7); // 7: before the check
    const int64_t amount = provider.ConsumeIntegralInRange<int64_t>(0, length + 200);
    const bool shut_out = provider.ConsumeBool();
    const std::vector<uint8_t> pattern = provider.ConsumeRemainingBytes<uint8_t>();

    // The pattern repeated, each round of it varied, so that no two pieces are alike.
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    const size_t period = std::max<size_t>(pattern.size(), 1);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint8_t from = pattern.empty() ? 0 : pattern[i % period];
        bytes[i] = static_cast<uint8_t>(from ^ (i / period + 1) * 0x9d);
    }
    write_whole(bytes);

    std::vector<DigestRequest> requests;
    for (size_t d = 0; d < std::size(DIGESTS); ++d) {
        if ((wanted >> d) & 1) {
            requests.push_back({DIGESTS[d].algorithm, DIGESTS[d].bits});
        }
    }
    cpu_features_limit(tier);
    register_all_digests();

    bool changed = false;
    int reads = 0;
    digest_io_set_test_shut_out_writers(shut_out);
    digest_io_set_test_hook([&](DigestIoTestPoint point) {
        if (change == NONE || changed) {
            return;
        }
        if ((point == DIGEST_IO_BEFORE_READ && ++reads == at_read) ||
            (point == DIGEST_IO_BEFORE_CHECK && at_read == 7)) {
            changed = make_change(change, amount);
        }
    });
    const DigestMultiResult result = digest_file_multi(g_path, requests);
    digest_io_set_test_hook({});
    digest_io_set_test_shut_out_writers(true);

    const std::string what = std::to_string(length) + " bytes, change " + std::to_string(change) +
                             " at " + std::to_string(at_read) +
                             (shut_out ? ", writers shut out" : ", status only") + ", tier 0x" +
                             std::to_string(tier);
    if (changed) {
        if (result.outcome == DIGEST_DONE) {
            fail("a change reported as done: " + what);
        }
        for (const std::string& digest : result.digests) {
            if (!digest.empty()) {
                fail("a digest after a change: " + what);
            }
        }
    } else {
        if (result.outcome != DIGEST_DONE) {
            fail("outcome " + std::to_string(result.outcome) + " without a change: " + what);
        }
        // Without a request nothing is read.
        if (result.bytes_read != (requests.empty() ? 0 : length)) {
            fail("read " + std::to_string(result.bytes_read) + ": " + what);
        }
        size_t r = 0;
        for (size_t d = 0; d < std::size(DIGESTS); ++d) {
            if (!((wanted >> d) & 1)) {
                continue;
            }
            const std::string expected = one_shot(DIGESTS[d], bytes);
            if (result.digests[r] != expected) {
                fail(std::string(DIGESTS[d].name) + " " + result.digests[r] + ", one-shot " +
                     expected + ": " + what);
            }
            ++r;
        }
        // digest_file reads the same file piece by piece on its own.
        if (!requests.empty() &&
            digest_file(g_path, requests[0].algorithm, requests[0].bits) != result.digests[0]) {
            fail("digest_file differs: " + what);
        }
    }
    cpu_features_limit(~0u);
    register_all_digests();
    return 0;
}
