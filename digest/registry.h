// The digest engine's one public header: algorithm identifiers, the plugin record and registry,
// the five registration operations, and digest_file, which turns a file (or a byte range of it)
// into lowercase hexadecimal text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// Identifiers under which the algorithms are registered. -1 is not an algorithm: to
// digest_lookup it means "the first registered one".
enum DigestAlgorithm : int32_t {
    DIGEST_MD5 = 1,
    DIGEST_CRC32 = 2,
    DIGEST_SHA1 = 3,
    DIGEST_SHA2 = 4,
    DIGEST_SHA3 = 5,
};

inline constexpr int32_t DIGEST_REGISTRY_CAPACITY = 64;

// Size of digest_file's read buffer and of every full read.
inline constexpr uint32_t DIGEST_READ_CHUNK = 0x100000;

// The head every algorithm's context begins with. The algorithm's private state follows it in
// the same allocation; nothing outside the algorithm's own unit reads that state.
struct DigestContext {
    int32_t bits;        // digest length in bits: 32, 128, 160, 224, 256, 384 or 512
    uint8_t digest[64];  // after finish: the first bits/8 bytes, in standard output order
};

// One registry entry: an algorithm as an identifier and four operations.
struct DigestPlugin {
    int32_t id;
    // A new context for a digest of `bits` bits, or nullptr when `bits` is not supported or
    // memory is exhausted. keep_input 0 lets update use the caller's bytes as scratch space.
    DigestContext* (*create)(int32_t bits, int32_t keep_input);
    // Appends `length` bytes (0 allowed). May overwrite them when keep_input was 0.
    void (*update)(DigestContext* context, uint8_t* bytes, uint32_t length);
    // Completes the message and writes the digest into context->digest.
    void (*finish)(DigestContext* context);
    // Releases the context and everything it owns.
    void (*destroy)(DigestContext* context);
};

// The process-wide, append-only table of registered algorithms.
struct DigestRegistry {
    int32_t count;
    DigestPlugin entries[DIGEST_REGISTRY_CAPACITY];
};

// Claims the next registry entry for `id` (only `id` set), or nullptr when the claim is refused:
// a duplicate id, -1 while the registry is not empty, or a full registry.
DigestPlugin* digest_register(int32_t id);

// The plugin registered under `id` (-1: the first registered one), or nullptr.
const DigestPlugin* digest_lookup(int32_t id);

// Two lowercase hexadecimal digits per digest byte; empty text for nullptr or bits/8 <= 0.
std::string digest_to_hex(const DigestContext* context);

// The digest of the file at `path` from `offset` (0 and below: the start) for `length` bytes
// (-1: to the end), as lowercase hexadecimal text; empty text when no digest could be made.
std::string digest_file(const std::filesystem::path& path, DigestAlgorithm algorithm,
                        int32_t bits = 0, int64_t offset = 0, int64_t length = -1);

// Each registers its algorithm and returns 1, also when the registry refused it.
int register_crc32();
int register_md5();
int register_sha1();
int register_sha2();
int register_sha3();
