// libFuzzer target for the digest engine. Each input is a message and a seed: every digest,
// under every CPU tier this machine has, is fed the message in pieces of random lengths at
// random alignments and must equal the one-shot digest of the portable routines, which in turn
// must equal OpenSSL's (zlib's for CRC-32) where those are built in (BLAKE3 has no such
// reference in the process: the vectors and b3sum pin its portable routines in the tests).
// BLAKE3 is also hashed in stretches of random whole chunks, appended as digest_file_multi's
// workers append them. A mismatch, or a plugin writing into input it was told to keep, aborts
// with the details.
#include "digest/blake3.h"
#include "digest/dispatch.h"
#include "digest/registry.h"

#include <fuzzer/FuzzedDataProvider.h>

#ifdef ORVANE_FUZZ_OPENSSL
#include <openssl/evp.h>
#endif
#ifdef ORVANE_FUZZ_ZLIB
#include <zlib.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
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
    {"sha3-384", DIGEST_SHA3, 384}, {"sha3-512", DIGEST_SHA3, 512}, {"blake3", DIGEST_BLAKE3, 0},
};

// Feature limits from portable code up to everything this CPU has; a tier beyond the CPU
// falls back to what it has, which only repeats a lower one.
constexpr uint32_t SHA_PCLMUL = CPU_SSSE3 | CPU_SSE41 | CPU_PCLMUL | CPU_SHA;
constexpr uint32_t AVX2 = SHA_PCLMUL | CPU_AVX | CPU_AVX2 | CPU_BMI1 | CPU_BMI2 | CPU_VPCLMUL;
constexpr uint32_t TIERS[] = {0, CPU_BMI1, SHA_PCLMUL, AVX2, ~0u};

// A small generator for the shape of the feeding, seeded from the input.
struct SplitMix {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
};

std::string hex(const uint8_t* bytes, size_t size) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        text += DIGITS[bytes[i] >> 4];
        text += DIGITS[bytes[i] & 15];
    }
    return text;
}

[[noreturn]] void fail(const Digest& digest, uint32_t tier, const std::string& what) {
    std::fprintf(stderr, "%s, feature limit 0x%x (kernel %s): %s\n", digest.name, tier,
                 digest_kernel_name(digest.algorithm, digest.bits), what.c_str());
    std::abort();
}

// The message through the registered plugin, in the given pieces, each copied to `alignment`
// bytes into a buffer of its own.
std::string feed(const Digest& digest, uint32_t tier, const std::vector<uint8_t>& message,
                 const std::vector<size_t>& pieces, SplitMix& rng) {
    const DigestPlugin* plugin = digest_lookup(digest.algorithm);
    if (plugin == nullptr) {
        fail(digest, tier, "not registered");
    }
    const int32_t keep_input = static_cast<int32_t>(rng.next() & 1);
    DigestContext* context = plugin->create(digest.bits, keep_input);
    if (context == nullptr) {
        fail(digest, tier, "no context");
    }
    // Only SHA-1 may use the caller's bytes as scratch space, and only when allowed to.
    const bool may_write = digest.algorithm == DIGEST_SHA1 && keep_input == 0;
    size_t position = 0;
    for (const size_t piece : pieces) {
        const size_t alignment = rng.next() % 64;
        std::vector<uint8_t> buffer(alignment + piece);
        uint8_t* start = buffer.data() + alignment;
        std::copy_n(message.begin() + static_cast<ptrdiff_t>(position), piece, start);
        plugin->update(context, start, static_cast<uint32_t>(piece));
        if (!may_write &&
            !std::equal(start, start + piece, message.begin() + static_cast<ptrdiff_t>(position))) {
            fail(digest, tier, "update wrote into input it was told to keep");
        }
        position += piece;
    }
    plugin->finish(context);
    std::string text = digest_to_hex(context);
    plugin->destroy(context);
    return text;
}

// Piece lengths adding up to `size`: often empty, often near a block, sometimes long.
std::vector<size_t> random_pieces(size_t size, SplitMix& rng) {
    std::vector<size_t> pieces;
    size_t left = size;
    while (left > 0) {
        size_t piece = 0;
        switch (rng.next() % 8) {
        case 0:
            break;
        case 1:
        case 2:
        case 3:
            piece = rng.next() % 290;
            break;
        default:
            piece = rng.next() % (left + 1);
            break;
        }
        piece = std::min(piece, left);
        pieces.push_back(piece);
        left -= piece;
    }
    if (rng.next() % 2 == 0) {
        pieces.push_back(0);
    }
    return pieces;
}

// BLAKE3 in stretches of `stretch` bytes (whole chunks, at least two) hashed apart and appended
// in order, the shorter last one (empty when the message ends on a stretch) ending the message.
std::string blake3_in_stretches(const std::vector<uint8_t>& message, size_t stretch) {
    Blake3State state;
    blake3_init(&state);
    auto part = std::make_unique<Blake3Stretch>();
    for (size_t at = 0;;) {
        const size_t length = std::min(stretch, message.size() - at);
        blake3_hash_stretch(message.data() + at, static_cast<uint32_t>(length), at / 1024,
                            length < stretch, part.get());
        blake3_append_stretch(&state, part.get());
        at += length;
        if (length < stretch)
            break;
    }
    uint8_t digest[32];
    blake3_final(&state, digest);
    return hex(digest, 32);
}

// The reference digest from outside the engine, or empty text when none is built in.
std::string outside_reference(const Digest& digest, const std::vector<uint8_t>& message) {
    if (digest.algorithm == DIGEST_BLAKE3) {
        return {};
    }
    if (digest.algorithm == DIGEST_CRC32) {
#ifdef ORVANE_FUZZ_ZLIB
        const uLong crc =
            crc32(crc32(0L, Z_NULL, 0), message.data(), static_cast<uInt>(message.size()));
        const uint8_t bytes[4] = {static_cast<uint8_t>(crc >> 24), static_cast<uint8_t>(crc >> 16),
                                  static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)};
        return hex(bytes, 4);
#else
        return {};
#endif
    }
#ifdef ORVANE_FUZZ_OPENSSL
    const std::string name = digest.name;
    const EVP_MD* md = name == "md5"        ? EVP_md5()
                       : name == "sha1"     ? EVP_sha1()
                       : name == "sha224"   ? EVP_sha224()
                       : name == "sha256"   ? EVP_sha256()
                       : name == "sha384"   ? EVP_sha384()
                       : name == "sha512"   ? EVP_sha512()
                       : name == "sha3-224" ? EVP_sha3_224()
                       : name == "sha3-256" ? EVP_sha3_256()
                       : name == "sha3-384" ? EVP_sha3_384()
                                            : EVP_sha3_512();
    uint8_t out[EVP_MAX_MD_SIZE];
    unsigned int out_size = 0;
    if (EVP_Digest(message.data(), message.size(), out, &out_size, md, nullptr) != 1) {
        fail(digest, 0, "OpenSSL cannot make it");
    }
    return hex(out, out_size);
#else
    return {};
#endif
}

void register_all(uint32_t limit) {
    cpu_features_limit(limit);
    register_all_digests();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    register_all(~0u); // start-up order, CRC-32 first
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider provider(data, size);
    SplitMix rng{provider.ConsumeIntegral<uint64_t>()};
    const std::vector<uint8_t> message = provider.ConsumeRemainingBytes<uint8_t>();

    // Repeating the registrations only re-chooses each algorithm's routine under the limit.
    register_all(0);
    std::string portable[std::size(DIGESTS)];
    for (size_t i = 0; i < std::size(DIGESTS); ++i) {
        portable[i] = feed(DIGESTS[i], 0, message, {message.size()}, rng);
        const std::string outside = outside_reference(DIGESTS[i], message);
        if (!outside.empty() && portable[i] != outside) {
            fail(DIGESTS[i], 0, "one-shot " + portable[i] + ", reference " + outside);
        }
    }
    for (const uint32_t tier : TIERS) {
        register_all(tier);
        for (size_t i = 0; i < std::size(DIGESTS); ++i) {
            const std::vector<size_t> pieces = random_pieces(message.size(), rng);
            const std::string got = feed(DIGESTS[i], tier, message, pieces, rng);
            if (got != portable[i]) {
                fail(DIGESTS[i], tier,
                     std::to_string(message.size()) + " bytes in " + std::to_string(pieces.size()) +
                         " pieces: " + got + ", portable " + portable[i]);
            }
            if (DIGESTS[i].algorithm == DIGEST_BLAKE3) {
                const size_t stretch = 1024 * (2 + rng.next() % 15);
                const std::string stretched = blake3_in_stretches(message, stretch);
                if (stretched != portable[i]) {
                    fail(DIGESTS[i], tier,
                         std::to_string(message.size()) + " bytes in stretches of " +
                             std::to_string(stretch) + ": " + stretched + ", portable " +
                             portable[i]);
                }
            }
        }
    }
    register_all(~0u);
    return 0;
}
