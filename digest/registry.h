// The digest engine's one public header: algorithm identifiers, the plugin record and registry,
// the six registration operations, digest_file, which turns a file (or a byte range of it)
// into lowercase hexadecimal text, and digest_file_multi, which makes several digests of a
// whole file in one read over all cores.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

// Identifiers under which the algorithms are registered. -1 is not an algorithm: to
// digest_lookup it means "the first registered one".
enum DigestAlgorithm : int32_t {
    DIGEST_MD5 = 1,
    DIGEST_CRC32 = 2,
    DIGEST_SHA1 = 3,
    DIGEST_SHA2 = 4,
    DIGEST_SHA3 = 5,
    DIGEST_BLAKE3 = 6,
};

inline constexpr int32_t DIGEST_REGISTRY_CAPACITY = 64;

// Size of digest_file's read buffer and of every full read.
inline constexpr uint32_t DIGEST_READ_CHUNK = 0x100000;

// The head every algorithm's context begins with. The algorithm's private state follows it in
// the same allocation; nothing outside the algorithm's own unit reads that state.
struct DigestContext {
    int32_t bits;       // digest length in bits: 32, 128, 160, 224, 256, 384 or 512
    uint8_t digest[64]; // after finish: the first bits/8 bytes, in standard output order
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

// ---- Several digests in one pass ----------------------------------------------------------

// One digest wanted from digest_file_multi: an algorithm (or -1) and the bits given to create.
struct DigestRequest {
    DigestAlgorithm algorithm;
    int32_t bits = 0;
};

// How a digest_file_multi call ended. Every outcome but DIGEST_DONE empties every digest.
enum DigestOutcome : int32_t {
    DIGEST_DONE = 0,      // the file was read to its end; every digest that exists is made
    DIGEST_CANCELLED,     // the cancellation flag was seen
    DIGEST_MISSING,       // no file by that name (or a folder on the way is missing)
    DIGEST_NO_PERMISSION, // the system refused access
    DIGEST_NOT_A_FILE,    // a folder, FIFO, socket or character device: nothing with an end
    DIGEST_OPEN_FAILED,   // the file could not be opened for another reason (see error)
    DIGEST_READ_FAILED,   // a read failed part-way (or no memory for the read buffers)
    DIGEST_CHANGED,       // the file changed while it was read, or was swapped as it was opened
    // Another program holds the file open for writing, or opened it for writing while it was
    // read: it could change the contents without a trace. Given only where writers can be
    // shut out (on Linux: the user's own files, or with CAP_LEASE, on local file systems).
    DIGEST_OPEN_FOR_WRITING,
};

// What digest_file_multi returns.
struct DigestMultiResult {
    DigestOutcome outcome = DIGEST_DONE;
    // The system's error number behind the outcome (errno on POSIX, GetLastError's on
    // Windows) and the system's text for it, or 0 and empty text when the system gave none
    // (done, cancelled, not a file).
    int error = 0;
    std::string error_text;
    // One text per request, in the requests' order: what digest_file(path, algorithm, bits)
    // gives, or empty text for an unregistered algorithm, unsupported bits, or an outcome other
    // than DIGEST_DONE.
    std::vector<std::string> digests;
    int64_t bytes_read = 0; // bytes read from the file before the call ended
};

// Progress of digest_file_multi: bytes read so far and the file's length. `total` is the length
// seen at open, or `done` when more than that has been read.
using DigestProgress = std::function<void(int64_t done, int64_t total)>;

// Every requested digest of the whole file at `path`, from one open and one read of it: one
// reader fills a small ring of DIGEST_READ_CHUNK buffers that worker threads (at most one per
// core) digest from, the requests spread over them by each routine's cost (a BLAKE3 request is
// split over all of them instead, each hashing every so many pieces as whole subtrees), so
// memory stays a few pieces whatever the file's size. Repeated requests are computed once.
// `progress`, when given, is called on the calling thread: once with 0 before the first read,
// then between pieces at most about 20 times a second, and once with (total, total) when every
// digest is complete. Should it throw, the pass is abandoned and the exception passes on.
// `cancel`, when given, is polled between pieces: once it is true, no further piece is read,
// every worker stops after the piece in hand, and the call returns DIGEST_CANCELLED. It may be
// set from any thread (the progress callback included).
// Each call owns its threads, buffers and contexts; calls may run concurrently once the
// algorithms are registered.
DigestMultiResult digest_file_multi(const std::filesystem::path& path,
                                    std::span<const DigestRequest> requests,
                                    const DigestProgress& progress = {},
                                    const std::atomic<bool>* cancel = nullptr);

// Whether digest_file_multi spreads one digest of `algorithm` over every core by itself (a tree
// of independent subtrees: BLAKE3), so that a single such request is worth its workers; the
// others go over the cores only as several digests side by side.
bool digest_multi_splits(DigestAlgorithm algorithm);

// Each registers its algorithm and returns 1, also when the registry refused it.
int register_crc32();
int register_md5();
int register_sha1();
int register_sha2();
int register_sha3();
int register_blake3();

// Registers all six algorithms in the order that makes CRC-32 the registry's first entry:
// CRC-32, MD5, SHA-1, SHA-2, SHA-3, BLAKE3. The program, the tests, the benchmarks and the fuzz
// target all start the engine through this one routine. Calling it again only re-chooses the block
// routines for what the CPU features now allow.
void register_all_digests();
