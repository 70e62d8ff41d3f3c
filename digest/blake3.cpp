// BLAKE3: the chunk state, the stack of subtree chaining values with its lazy merge, the tree of
// whole chunks hashed many at a time, stretches for hashing on several threads, and the plugin
// registered under DIGEST_BLAKE3. The compression routines are in digest/arch.
#include "digest/blake3.h"

#include "digest/byte_order.h"
#include "digest/dispatch.h"
#include "digest/heap.h"
#include "digest/round_constants.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// Chunks hashed side by side in one call before their parents are: 64 KiB, so that the widest
// routine runs full (16 lanes) for the chunks and for the first two levels of parents, while the
// chaining values stay on the stack.
constexpr uint64_t BATCH_CHUNKS = 64;

// memcpy of `size` bytes that may be 0 from a source that may then be null (an empty update).
void copy_bytes(uint8_t* to, const uint8_t* from, size_t size) {
    if (size > 0)
        std::memcpy(to, from, size);
}

void store_cv(uint8_t out[32], const uint32_t cv[8]) {
    for (int i = 0; i < 8; ++i)
        store32_le(out + 4 * i, cv[i]);
}

// A node whose chaining value (or, at the root, digest) is one compression away.
struct Node {
    uint32_t cv[8];
    uint8_t block[64];
    uint32_t block_len;
    uint64_t counter;
    uint8_t flags;

    void chaining_value(uint8_t out[32]) const {
        uint32_t words[8];
        std::memcpy(words, cv, sizeof words);
        kernel<KernelOp::Blake3Compress>()(words, block, block_len, counter, flags);
        store_cv(out, words);
    }
    void root(uint8_t out[32]) const {
        uint32_t words[8];
        std::memcpy(words, cv, sizeof words);
        // The first (and for 32 bytes only) output block is block 0.
        kernel<KernelOp::Blake3Compress>()(words, block, block_len, 0, flags | BLAKE3_ROOT);
        store_cv(out, words);
    }
};

Node parent_node(const uint8_t children[64]) {
    Node node;
    std::memcpy(node.cv, BLAKE3_IV, sizeof node.cv);
    std::memcpy(node.block, children, 64);
    node.block_len = 64;
    node.counter = 0;
    node.flags = BLAKE3_PARENT;
    return node;
}

void parent_cv(const uint8_t children[64], uint8_t out[32]) {
    parent_node(children).chaining_value(out);
}

// ---- Chunk state --------------------------------------------------------------------------

uint32_t chunk_len(const Blake3State* s) {
    return 64u * s->blocks_compressed + s->block_len;
}

uint8_t start_flag(const Blake3State* s) {
    return s->blocks_compressed == 0 ? BLAKE3_CHUNK_START : 0;
}

void chunk_reset(Blake3State* s, uint64_t counter) {
    std::memcpy(s->chunk_cv, BLAKE3_IV, sizeof s->chunk_cv);
    s->chunk_counter = counter;
    s->block_len = 0;
    s->blocks_compressed = 0;
}

// Takes at most what is left of the chunk. A block is compressed only once more bytes follow
// it, since the chunk's last block is compressed with CHUNK_END.
void chunk_update(Blake3State* s, const uint8_t* input, size_t length) {
    const Blake3CompressFn compress = kernel<KernelOp::Blake3Compress>();
    if (s->block_len > 0) {
        const size_t take = std::min<size_t>(64u - s->block_len, length);
        copy_bytes(s->block + s->block_len, input, take);
        s->block_len = static_cast<uint8_t>(s->block_len + take);
        input += take;
        length -= take;
        if (length == 0)
            return;
        compress(s->chunk_cv, s->block, 64, s->chunk_counter, start_flag(s));
        ++s->blocks_compressed;
        s->block_len = 0;
    }
    while (length > 64) {
        compress(s->chunk_cv, input, 64, s->chunk_counter, start_flag(s));
        ++s->blocks_compressed;
        input += 64;
        length -= 64;
    }
    copy_bytes(s->block, input, length);
    s->block_len = static_cast<uint8_t>(length);
}

Node chunk_node(const Blake3State* s) {
    Node node;
    std::memcpy(node.cv, s->chunk_cv, sizeof node.cv);
    std::memset(node.block, 0, sizeof node.block);
    std::memcpy(node.block, s->block, s->block_len);
    node.block_len = s->block_len;
    node.counter = s->chunk_counter;
    node.flags = static_cast<uint8_t>(start_flag(s) | BLAKE3_CHUNK_END);
    return node;
}

// ---- The stack ----------------------------------------------------------------------------

// Merges the stack down to one chaining value per 1 bit of `total_chunks`, the chunks before
// the one that follows. Called only when more input is known to follow, so that the root is
// never merged as an inner node.
void merge_stack(Blake3State* s, uint64_t total_chunks) {
    const uint32_t keep = static_cast<uint32_t>(std::popcount(total_chunks));
    while (s->stack_len > keep) {
        uint8_t* pair = s->stack + 32 * (s->stack_len - 2);
        parent_cv(pair, pair);
        --s->stack_len;
    }
}

void push_cv(Blake3State* s, const uint8_t cv[32], uint64_t chunk_counter) {
    merge_stack(s, chunk_counter);
    std::memcpy(s->stack + 32 * s->stack_len, cv, 32);
    ++s->stack_len;
}

// ---- Whole subtrees -----------------------------------------------------------------------

// The chaining values of `chunks` (a power of two, at least 2) whole chunks from chunk
// `counter` on, reduced to the two children of the subtree's root: through the many-inputs
// routine a batch at a time, the parents of a batch level by level, and above a batch by
// halves.
void subtree_halves(const uint8_t* input, uint64_t chunks, uint64_t counter, uint8_t out[64]) {
    if (chunks > BATCH_CHUNKS) {
        uint8_t halves[64];
        const uint64_t half = chunks / 2;
        subtree_halves(input, half, counter, halves);
        parent_cv(halves, out);
        subtree_halves(input + half * BLAKE3_CHUNK_LEN, half, counter + half, halves);
        parent_cv(halves, out + 32);
        return;
    }
    const Blake3HashManyFn hash_many = kernel<KernelOp::Blake3HashMany>();
    const uint8_t* inputs[BATCH_CHUNKS] = {};
    uint8_t cvs[2][BATCH_CHUNKS * 32];
    for (uint64_t i = 0; i < chunks; ++i)
        inputs[i] = input + i * BLAKE3_CHUNK_LEN;
    hash_many(inputs, chunks, BLAKE3_CHUNK_LEN / BLAKE3_BLOCK_LEN, BLAKE3_IV, counter, true, 0,
              BLAKE3_CHUNK_START, BLAKE3_CHUNK_END, cvs[0]);
    int from = 0;
    for (uint64_t n = chunks; n > 2; n /= 2) {
        for (uint64_t i = 0; i < n / 2; ++i)
            inputs[i] = cvs[from] + 64 * i;
        hash_many(inputs, n / 2, 1, BLAKE3_IV, 0, false, BLAKE3_PARENT, 0, 0, cvs[1 - from]);
        from = 1 - from;
    }
    std::memcpy(out, cvs[from], 64);
}

// The largest power of two not above `x` (> 0).
uint64_t floor_pow2(uint64_t x) {
    return uint64_t{1} << (63 - std::countl_zero(x));
}

// The whole subtree that starts at chunk `counter` and takes as much of `length` bytes as it
// can: a power of two of chunks that the chunks before it are a multiple of.
uint64_t subtree_len(uint64_t length, uint64_t counter) {
    uint64_t len = floor_pow2(length);
    while (((len - 1) & (counter * BLAKE3_CHUNK_LEN)) != 0)
        len /= 2;
    return len;
}

// The chaining value of one whole chunk that is not the root.
void whole_chunk_cv(const uint8_t* input, uint64_t counter, uint8_t out[32]) {
    const uint8_t* inputs[1] = {input};
    kernel<KernelOp::Blake3HashMany>()(inputs, 1, BLAKE3_CHUNK_LEN / BLAKE3_BLOCK_LEN, BLAKE3_IV,
                                       counter, true, 0, BLAKE3_CHUNK_START, BLAKE3_CHUNK_END, out);
}

} // namespace

// ---- Hashing ------------------------------------------------------------------------------

void blake3_init(Blake3State* state) {
    chunk_reset(state, 0);
    state->stack_len = 0;
}

void blake3_update(Blake3State* s, const uint8_t* input, size_t length) {
    // First whatever completes the chunk in hand; it is pushed once more input is known to follow.
    if (chunk_len(s) > 0) {
        const size_t take = std::min<size_t>(BLAKE3_CHUNK_LEN - chunk_len(s), length);
        chunk_update(s, input, take);
        input += take;
        length -= take;
        if (length == 0)
            return;
        uint8_t cv[32];
        chunk_node(s).chaining_value(cv);
        push_cv(s, cv, s->chunk_counter);
        chunk_reset(s, s->chunk_counter + 1);
    }
    // Then whole subtrees, as large as the position allows, while more than a chunk is left:
    // the last chunk of what was given stays in the chunk state, as it may be the root.
    while (length > BLAKE3_CHUNK_LEN) {
        const uint64_t len = subtree_len(length, s->chunk_counter);
        const uint64_t chunks = len / BLAKE3_CHUNK_LEN;
        if (chunks == 1) {
            uint8_t cv[32];
            whole_chunk_cv(input, s->chunk_counter, cv);
            push_cv(s, cv, s->chunk_counter);
        } else {
            uint8_t halves[64];
            subtree_halves(input, chunks, s->chunk_counter, halves);
            push_cv(s, halves, s->chunk_counter);
            push_cv(s, halves + 32, s->chunk_counter + chunks / 2);
        }
        chunk_reset(s, s->chunk_counter + chunks);
        input += len;
        length -= len;
    }
    if (length > 0) {
        chunk_update(s, input, length);
        merge_stack(s, s->chunk_counter);
    }
}

void blake3_final(const Blake3State* s, uint8_t digest[32]) {
    if (s->stack_len == 0) {
        chunk_node(s).root(digest);
        return;
    }
    // The chunk in hand (or, when the input ended on a subtree, the last two subtrees) merged
    // with every subtree on the stack, newest first.
    Node node;
    uint32_t remaining;
    if (chunk_len(s) > 0) {
        remaining = s->stack_len;
        node = chunk_node(s);
    } else {
        remaining = s->stack_len - 2u; // the stack then holds at least two
        node = parent_node(s->stack + 32 * remaining);
    }
    while (remaining > 0) {
        --remaining;
        uint8_t children[64];
        std::memcpy(children, s->stack + 32 * remaining, 32);
        node.chaining_value(children + 32);
        node = parent_node(children);
    }
    node.root(digest);
}

// ---- Stretches ----------------------------------------------------------------------------

void blake3_hash_stretch(const uint8_t* input, uint32_t length, uint64_t first_chunk, bool last,
                         Blake3Stretch* stretch) {
    uint64_t counter = first_chunk;
    uint64_t left = length;
    stretch->cv_count = 0;
    // As blake3_update does: a stretch that ends the message keeps its last chunk.
    while (left > (last ? BLAKE3_CHUNK_LEN : 0u)) {
        const uint64_t len = subtree_len(left, counter);
        const uint64_t chunks = len / BLAKE3_CHUNK_LEN;
        uint8_t(*cvs)[32] = stretch->cvs + stretch->cv_count;
        if (chunks == 1) {
            whole_chunk_cv(input, counter, cvs[0]);
            stretch->counters[stretch->cv_count++] = counter;
        } else {
            uint8_t halves[64];
            subtree_halves(input, chunks, counter, halves);
            std::memcpy(cvs[0], halves, 32);
            std::memcpy(cvs[1], halves + 32, 32);
            stretch->counters[stretch->cv_count++] = counter;
            stretch->counters[stretch->cv_count++] = counter + chunks / 2;
        }
        counter += chunks;
        input += len;
        left -= len;
    }
    stretch->end_chunk = counter;
    stretch->tail_len = static_cast<uint32_t>(left);
    copy_bytes(stretch->tail, input, left);
}

void blake3_append_stretch(Blake3State* state, const Blake3Stretch* stretch) {
    for (uint32_t i = 0; i < stretch->cv_count; ++i)
        push_cv(state, stretch->cvs[i], stretch->counters[i]);
    if (stretch->cv_count > 0)
        chunk_reset(state, stretch->end_chunk);
    blake3_update(state, stretch->tail, stretch->tail_len);
}

// ---- Plugin -------------------------------------------------------------------------------

namespace {

Blake3Context* as_blake3(DigestContext* context) {
    return reinterpret_cast<Blake3Context*>(context);
}

DigestContext* blake3_create(int32_t bits, int32_t /*keep_input*/) {
    if (bits != 0 && bits != 256) {
        return nullptr;
    }
    auto* context = static_cast<Blake3Context*>(digest_alloc(sizeof(Blake3Context)));
    if (context == nullptr) {
        return nullptr;
    }
    context->head.bits = 256;
    blake3_init(&context->state);
    return &context->head;
}

void blake3_plugin_update(DigestContext* context, uint8_t* bytes, uint32_t length) {
    blake3_update(&as_blake3(context)->state, bytes, length);
}

void blake3_finish(DigestContext* context) {
    Blake3State* state = &as_blake3(context)->state;
    blake3_final(state, context->digest);
    // The state no longer holds anything of the message, only the digest does.
    std::memset(state, 0, sizeof *state);
}

void blake3_destroy(DigestContext* context) {
    digest_free(context);
}

} // namespace

int register_blake3() {
    // Choose the routines before claiming the entry, so that a repeated registration
    // (refused as a duplicate) still installs what the features now allow.
    kernels_choose(cpu_features());

    if (DigestPlugin* plugin = digest_register(DIGEST_BLAKE3)) {
        plugin->create = blake3_create;
        plugin->update = blake3_plugin_update;
        plugin->finish = blake3_finish;
        plugin->destroy = blake3_destroy;
    }
    return 1;
}
