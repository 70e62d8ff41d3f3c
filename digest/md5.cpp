// MD5: the buffering and padding of RFC 1321's reference design and the plugin registered
// under DIGEST_MD5. The compression routines are in digest/arch.
#include "digest/md5.h"

#include "digest/byte_order.h"
#include "digest/dispatch.h"
#include "digest/heap.h"

#include <cstring>

namespace {

// The padding: 0x80, then zeros up to the length field.
constexpr uint8_t MD5_PADDING[64] = {0x80};

} // namespace

// ---- Buffering and padding ----------------------------------------------------------------

void md5_init(Md5State* state) {
    state->state[0] = 0x67452301;
    state->state[1] = 0xefcdab89;
    state->state[2] = 0x98badcfe;
    state->state[3] = 0x10325476;
    state->count[0] = 0;
    state->count[1] = 0;
}

void md5_transform(Md5State* state, const uint8_t block[64]) {
    kernel<KernelOp::Md5Blocks>()(state->state, block, 1);
}

void md5_update(Md5State* state, const uint8_t* input, uint32_t length) {
    uint32_t index = (state->count[0] >> 3) & 63;

    // 64-bit bit count in two words; length << 3 drops the top three bits of length, which
    // length >> 29 carries into the high word.
    state->count[0] += length << 3;
    if (state->count[0] < (length << 3)) {
        ++state->count[1];
    }
    state->count[1] += length >> 29;

    const uint32_t room = 64 - index;
    uint32_t i = 0;
    if (length >= room) {
        std::memcpy(&state->buffer[index], input, room);
        kernel<KernelOp::Md5Blocks>()(state->state, state->buffer, 1);
        // every further whole block straight from the caller's bytes, in one call
        const uint32_t whole = (length - room) / 64;
        if (whole > 0) {
            kernel<KernelOp::Md5Blocks>()(state->state, input + room, whole);
        }
        i = room + whole * 64;
        index = 0;
    }
    if (length > i) {
        std::memcpy(&state->buffer[index], input + i, length - i);
    }
}

void md5_final(uint8_t digest[16], Md5State* state) {
    uint8_t bit_count[8];
    store32_le(bit_count, state->count[0]);
    store32_le(bit_count + 4, state->count[1]);

    // pad to 56 mod 64, then the length fills the last block and compresses it
    const uint32_t index = (state->count[0] >> 3) & 63;
    const uint32_t padding = index < 56 ? 56 - index : 120 - index;
    md5_update(state, MD5_PADDING, padding);
    md5_update(state, bit_count, 8);

    for (int i = 0; i < 4; ++i) {
        store32_le(digest + 4 * i, state->state[i]);
    }
    // The state no longer holds anything of the message, only the digest does.
    std::memset(state, 0, sizeof *state);
}

// ---- Plugin -------------------------------------------------------------------------------

namespace {

Md5Context* as_md5(DigestContext* context) {
    return reinterpret_cast<Md5Context*>(context);
}

DigestContext* md5_create(int32_t /*bits*/, int32_t /*keep_input*/) {
    auto* context = static_cast<Md5Context*>(digest_alloc(sizeof(Md5Context)));
    if (context == nullptr) {
        return nullptr;
    }
    context->head.bits = 128;
    md5_init(&context->state);
    return &context->head;
}

void md5_plugin_update(DigestContext* context, uint8_t* bytes, uint32_t length) {
    md5_update(&as_md5(context)->state, bytes, length);
}

void md5_finish(DigestContext* context) {
    md5_final(context->digest, &as_md5(context)->state);
}

void md5_destroy(DigestContext* context) {
    digest_free(context);
}

} // namespace

int register_md5() {
    // Choose the routines before claiming the entry, so that a repeated registration
    // (refused as a duplicate) still installs what the features now allow.
    kernels_choose(cpu_features());

    if (DigestPlugin* plugin = digest_register(DIGEST_MD5)) {
        plugin->create = md5_create;
        plugin->update = md5_plugin_update;
        plugin->finish = md5_finish;
        plugin->destroy = md5_destroy;
    }
    return 1;
}
