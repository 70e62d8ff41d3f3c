// BLAKE3 in its default hash mode with a 256-bit digest, registered under DIGEST_BLAKE3. The
// message is cut into 1 KiB chunks, the leaves of a binary tree whose parents each hash their
// two children's chaining values; long runs of whole chunks go many at a time through the
// installed many-inputs routine. A message can also be hashed in stretches on several threads,
// each stretch a run of whole subtrees, and the stretches appended in order.
#pragma once

#include "digest/registry.h"

#include <cstddef>
#include <cstdint>

// A tree of 2^64 bytes is 54 levels of chunks above the leaves; the stack holds one more
// chaining value, as the merge of the last two waits until it is known that more input follows.
inline constexpr uint32_t BLAKE3_STACK_DEPTH = 55;

struct Blake3State {
    uint32_t chunk_cv[8];                   // the chaining value of the chunk being filled
    uint64_t chunk_counter;                 // its index: whole chunks before it
    uint8_t block[64];                      // its last block so far, not yet compressed
    uint8_t block_len;                      // bytes in `block`
    uint8_t blocks_compressed;              // blocks of the chunk already compressed
    uint8_t stack_len;                      // chaining values on the stack
    uint8_t stack[BLAKE3_STACK_DEPTH * 32]; // subtrees not yet merged, oldest first
};

struct Blake3Context {
    DigestContext head;
    Blake3State state;
};

void blake3_init(Blake3State* state);
// Never writes into `input`.
void blake3_update(Blake3State* state, const uint8_t* input, size_t length);
// Writes the 32 digest bytes; the state is left as it was.
void blake3_final(const Blake3State* state, uint8_t digest[32]);

// ---- Stretches ----------------------------------------------------------------------------

// A stretch of a message hashed apart from the rest: the chaining values of its whole
// subtrees in order, with the chunk index of each, and what is left of its last chunk when the
// stretch ends the message. At most 2 per subtree, and a stretch of up to 4 GiB holds at most
// 23 subtrees.
struct Blake3Stretch {
    static constexpr uint32_t MAX_CVS = 48;
    uint8_t cvs[MAX_CVS][32];
    uint64_t counters[MAX_CVS];
    uint32_t cv_count;
    uint64_t end_chunk; // the chunk index after the stretch's whole subtrees
    uint8_t tail[1024]; // the message's last bytes (a stretch that ends it only)
    uint32_t tail_len;
};

// Hashes `length` bytes that begin at chunk `first_chunk` of the message. A stretch that may
// not end the message (`last` false) is all whole subtrees: its length a multiple of 1024, and
// at least 2048 when it starts the message, since a message of one chunk is its own root. One
// that ends it keeps its last chunk (or less) as the tail, so the root is known only at the end.
// A stretch taken as not last may still end the message when an empty last one follows.
void blake3_hash_stretch(const uint8_t* input, uint32_t length, uint64_t first_chunk, bool last,
                         Blake3Stretch* stretch);
// Appends a stretch to a state that has taken every byte before it and stops at a chunk
// boundary: a state fed only whole stretches, in order, from the start.
void blake3_append_stretch(Blake3State* state, const Blake3Stretch* stretch);
