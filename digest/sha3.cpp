// SHA3-224 to SHA3-512: the sponge's buffering and padding and the plugin registered under
// DIGEST_SHA3. Keccak-f[1600] and the absorbing routines are in digest/arch.
#include "digest/sha3.h"

#include "digest/dispatch.h"
#include "digest/heap.h"

#include <cstring>

// ---- Sponge -------------------------------------------------------------------------------

void sha3_init(Sha3State* state, uint32_t bits) {
    std::memset(state, 0, sizeof *state);
    state->rate = sha3_rate(bits);
}

void sha3_absorb_block(Sha3State* state, const uint8_t* block, uint32_t rate) {
    kernel<KernelOp::KeccakAbsorb>()(state->lanes, block, 1, rate);
}

void sha3_update(Sha3State* state, const uint8_t* bytes, uint64_t length) {
    if ((state->pending & SHA3_FINISHED) != 0 || length == 0) {
        return;
    }
    const uint32_t rate = state->rate;
    uint8_t* buffer = reinterpret_cast<uint8_t*>(state->buffer);
    const uint32_t old = state->pending;
    state->pending = static_cast<uint32_t>((old + length) % rate);

    // complete a block left over from an earlier call
    if (old > 0) {
        const uint32_t fill = rate - old;
        if (length < fill) {
            std::memcpy(buffer + old, bytes, static_cast<size_t>(length));
            return;
        }
        std::memcpy(buffer + old, bytes, fill);
        sha3_absorb_block(state, buffer, rate);
        bytes += fill;
        length -= fill;
    }

    // whole blocks: straight from the caller's bytes when they are 8-byte aligned
    const uint64_t whole = length / rate;
    if (whole > 0) {
        if (reinterpret_cast<uintptr_t>(bytes) % 8 == 0) {
            kernel<KernelOp::KeccakAbsorb>()(state->lanes, bytes, static_cast<size_t>(whole), rate);
        } else {
            for (uint64_t i = 0; i < whole; ++i) {
                std::memcpy(buffer, bytes + i * rate, rate);
                sha3_absorb_block(state, buffer, rate);
            }
        }
        bytes += whole * rate;
        length -= whole * rate;
    }

    // keep the tail for the next call
    if (length > 0) {
        std::memcpy(buffer, bytes, static_cast<size_t>(length));
    }
}

void sha3_final(Sha3State* state, uint8_t* destination) {
    const uint32_t rate = state->rate;
    if ((state->pending & SHA3_FINISHED) == 0) {
        uint8_t* buffer = reinterpret_cast<uint8_t*>(state->buffer);
        const uint32_t pending = state->pending;
        std::memset(buffer + pending, 0, rate - pending);
        buffer[pending] |= 0x06;  // domain bits 01, then the first 1 of pad10*1
        buffer[rate - 1] |= 0x80; // the last 1 of pad10*1
        sha3_absorb_block(state, buffer, rate);
        state->pending = SHA3_FINISHED;
    }
    // one squeeze: the digest is always shorter than the rate
    if (destination != nullptr) {
        const uint32_t digest_bytes = 100 - rate / 2;
        for (uint32_t i = 0; i < digest_bytes; ++i) {
            destination[i] = static_cast<uint8_t>(state->lanes[i / 8] >> (8 * (i % 8)));
        }
    }
}

// ---- Plugin -------------------------------------------------------------------------------

namespace {

Sha3Context* as_sha3(DigestContext* context) {
    return reinterpret_cast<Sha3Context*>(context);
}

DigestContext* sha3_create(int32_t bits, int32_t /*keep_input: the input is never written*/) {
    if (bits == 0) {
        bits = 256;
    }
    if (bits != 224 && bits != 256 && bits != 384 && bits != 512) {
        return nullptr;
    }
    auto* context = static_cast<Sha3Context*>(digest_alloc(sizeof(Sha3Context)));
    if (context == nullptr) {
        return nullptr;
    }
    context->head.bits = bits;
    sha3_init(&context->state, static_cast<uint32_t>(bits));
    return &context->head;
}

void sha3_plugin_update(DigestContext* context, uint8_t* bytes, uint32_t length) {
    sha3_update(&as_sha3(context)->state, bytes, length);
}

void sha3_plugin_finish(DigestContext* context) {
    sha3_final(&as_sha3(context)->state, context->digest);
}

void sha3_destroy(DigestContext* context) {
    digest_free(context);
}

} // namespace

int register_sha3() {
    // Choose the permutation routine before claiming the entry, so that a repeated
    // registration (refused as a duplicate) still installs what the features now allow.
    kernels_choose(cpu_features());

    if (DigestPlugin* plugin = digest_register(DIGEST_SHA3)) {
        plugin->create = sha3_create;
        plugin->update = sha3_plugin_update;
        plugin->finish = sha3_plugin_finish;
        plugin->destroy = sha3_destroy;
    }
    return 1;
}
