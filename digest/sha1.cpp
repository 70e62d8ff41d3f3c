// SHA-1: the buffering and padding and the plugin registered under DIGEST_SHA1. The
// compression routines are in digest/arch.
#include "digest/sha1.h"

#include "digest/byte_order.h"
#include "digest/dispatch.h"
#include "digest/heap.h"

#include <cstring>

namespace {

// A wipe of a local that the compiler may not drop as a dead store.
void wipe(void* bytes, size_t size) {
    auto* p = static_cast<volatile uint8_t*>(bytes);
    while (size-- > 0) {
        *p++ = 0;
    }
}

} // namespace

// ---- Buffering and padding ----------------------------------------------------------------

void sha1_init(Sha1State* state, int32_t keep_input) {
    state->state[0] = 0x67452301;
    state->state[1] = 0xEFCDAB89;
    state->state[2] = 0x98BADCFE;
    state->state[3] = 0x10325476;
    state->state[4] = 0xC3D2E1F0;
    state->count[0] = 0;
    state->count[1] = 0;
    state->keep_input = keep_input;
}

void sha1_transform(uint32_t state[5], uint8_t block[64], uint8_t* workspace) {
    kernel<KernelOp::Sha1Blocks>()(state, block, 1, workspace);
}

void sha1_update(Sha1State* state, uint8_t* input, uint32_t length) {
    uint32_t j = (state->count[0] >> 3) & 63;

    // 64-bit bit count in two words; length >> 29 carries the bits that length << 3 drops.
    state->count[0] += length << 3;
    if (state->count[0] < (length << 3)) {
        ++state->count[1];
    }
    state->count[1] += length >> 29;

    uint8_t* workspace = state->keep_input != 0 ? state->workspace : nullptr;
    uint32_t i = 0;
    // j + length > 63, written so that a length near 2^32 cannot wrap the sum below 64
    if (length > 63 - j) {
        i = 64 - j;
        std::memcpy(&state->buffer[j], input, i);
        kernel<KernelOp::Sha1Blocks>()(state->state, state->buffer, 1, workspace);
        // every further whole block straight from the caller's bytes, in one call
        const uint32_t whole = (length - i) / 64;
        if (whole > 0) {
            kernel<KernelOp::Sha1Blocks>()(state->state, input + i, whole, workspace);
        }
        i += whole * 64;
        j = 0;
    }
    if (length > i) {
        std::memcpy(&state->buffer[j], input + i, length - i);
    }
}

void sha1_final(uint8_t digest[20], Sha1State* state) {
    uint8_t bit_count[8];
    store32_be(bit_count, state->count[1]);
    store32_be(bit_count + 4, state->count[0]);

    // 0x80, then zero bytes until the length is 56 mod 64; the count fills the last block
    uint8_t pad = 0x80;
    sha1_update(state, &pad, 1);
    while ((state->count[0] & 504) != 448) {
        pad = 0;
        sha1_update(state, &pad, 1);
    }
    sha1_update(state, bit_count, 8);

    for (int i = 0; i < 5; ++i) {
        store32_be(digest + 4 * i, state->state[i]);
    }
    // Nothing of the message stays behind; keep_input is a setting, not message data.
    std::memset(state->state, 0, sizeof state->state);
    std::memset(state->count, 0, sizeof state->count);
    std::memset(state->buffer, 0, sizeof state->buffer);
    std::memset(state->workspace, 0, sizeof state->workspace);
    wipe(bit_count, sizeof bit_count);
}

// ---- Plugin -------------------------------------------------------------------------------

namespace {

Sha1Context* as_sha1(DigestContext* context) {
    return reinterpret_cast<Sha1Context*>(context);
}

DigestContext* sha1_create(int32_t /*bits*/, int32_t keep_input) {
    auto* context = static_cast<Sha1Context*>(digest_alloc(sizeof(Sha1Context)));
    if (context == nullptr) {
        return nullptr;
    }
    context->head.bits = 160;
    sha1_init(&context->state, keep_input);
    return &context->head;
}

void sha1_plugin_update(DigestContext* context, uint8_t* bytes, uint32_t length) {
    sha1_update(&as_sha1(context)->state, bytes, length);
}

void sha1_finish(DigestContext* context) {
    sha1_final(context->digest, &as_sha1(context)->state);
}

void sha1_destroy(DigestContext* context) {
    digest_free(context);
}

} // namespace

int register_sha1() {
    // Choose the routines before claiming the entry, so that a repeated registration
    // (refused as a duplicate) still installs what the features now allow.
    kernels_choose(cpu_features());

    if (DigestPlugin* plugin = digest_register(DIGEST_SHA1)) {
        plugin->create = sha1_create;
        plugin->update = sha1_plugin_update;
        plugin->finish = sha1_finish;
        plugin->destroy = sha1_destroy;
    }
    return 1;
}
