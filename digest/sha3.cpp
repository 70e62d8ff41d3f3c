// SHA3-224 to SHA3-512: the sponge's buffering and padding, the portable Keccak-f[1600] and
// the plugin registered under DIGEST_SHA3.
#include "digest/sha3.h"

#include "digest/dispatch.h"
#include "digest/heap.h"
#include "digest/round_constants.h"

#include <bit>
#include <cstring>

namespace {

// ---- Constant tables ----------------------------------------------------------------------

// The rho/pi cycle: step i moves the held lane to lane PI_CYCLE[i], rotated by RHO_CYCLE[i],
// starting from lane 1 and visiting every lane but lane 0 once.
constexpr uint8_t PI_CYCLE[24] = {10, 7,  11, 17, 18, 3, 5,  16, 8,  21, 24, 4,
                                  15, 23, 19, 13, 12, 2, 20, 14, 22, 9,  6,  1};
constexpr uint8_t RHO_CYCLE[24] = {1,  3,  6,  10, 15, 21, 28, 36, 45, 55, 2,  14,
                                   27, 41, 56, 8,  25, 43, 62, 18, 39, 61, 20, 44};

inline uint64_t load64_le(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) {
        v = (v << 8) | p[i];
    }
    return v;
}

} // namespace

// ---- Permutation --------------------------------------------------------------------------

// The loops have fixed bounds; unrolling them lets the compiler keep lane indices constant,
// which makes this routine several times faster.
void keccak_f1600(uint64_t lanes[25]) {
    for (const uint64_t round_constant : KECCAK_ROUND_CONSTANTS) {
        // theta
        uint64_t c[5];
#pragma GCC unroll 5
        for (int x = 0; x < 5; ++x) {
            c[x] = lanes[x] ^ lanes[x + 5] ^ lanes[x + 10] ^ lanes[x + 15] ^ lanes[x + 20];
        }
#pragma GCC unroll 5
        for (int x = 0; x < 5; ++x) {
            const uint64_t d = c[(x + 4) % 5] ^ std::rotl(c[(x + 1) % 5], 1);
#pragma GCC unroll 5
            for (int y = 0; y < 25; y += 5) {
                lanes[y + x] ^= d;
            }
        }

        // rho and pi: one cycle through the 24 lanes other than lane 0
        uint64_t held = lanes[1];
#pragma GCC unroll 24
        for (int i = 0; i < 24; ++i) {
            const int target = PI_CYCLE[i];
            const uint64_t next = lanes[target];
            lanes[target] = std::rotl(held, RHO_CYCLE[i]);
            held = next;
        }

        // chi, one row at a time from the row's values before it is written
#pragma GCC unroll 5
        for (int y = 0; y < 25; y += 5) {
            uint64_t row[5];
#pragma GCC unroll 5
            for (int x = 0; x < 5; ++x) {
                row[x] = lanes[y + x];
            }
#pragma GCC unroll 5
            for (int x = 0; x < 5; ++x) {
                lanes[y + x] = row[x] ^ (~row[(x + 1) % 5] & row[(x + 2) % 5]);
            }
        }

        // iota
        lanes[0] ^= round_constant;
    }
}

void keccak_absorb_portable(uint64_t lanes[25], const uint8_t* blocks, size_t count,
                            uint32_t rate) {
    for (size_t b = 0; b < count; ++b) {
        const uint8_t* block = blocks + b * rate;
        for (uint32_t i = 0; i < rate / 8; ++i) {
            lanes[i] ^= load64_le(block + 8 * i);
        }
        keccak_f1600(lanes);
    }
}

// ---- Sponge -------------------------------------------------------------------------------

void sha3_init(Sha3State* state, uint32_t bits) {
    std::memset(state, 0, sizeof *state);
    state->rate = (1600u - 2u * bits) / 8u;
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
