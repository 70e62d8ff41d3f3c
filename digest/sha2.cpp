// SHA-224, SHA-256, SHA-384 and SHA-512: buffering, padding and the plugin registered under
// DIGEST_SHA2. The compression routines are in digest/arch.
#include "digest/sha2.h"

#include "digest/byte_order.h"
#include "digest/dispatch.h"
#include "digest/heap.h"
#include "digest/sha2_absorb.h"

#include <cstring>

namespace {

// Initial hash values. SHA-224 and SHA-384 have their own; they are not truncated runs of
// SHA-256 and SHA-512.
constexpr uint32_t H224[8] = {
    0xc1059ed8, 0x367cd507, 0x3070dd17, 0xf70e5939, 0xffc00b31, 0x68581511, 0x64f98fa7, 0xbefa4fa4,
};
constexpr uint32_t H256[8] = {
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19,
};
constexpr uint64_t H384[8] = {
    0xcbbb9d5dc1059ed8, 0x629a292a367cd507, 0x9159015a3070dd17, 0x152fecd8f70e5939,
    0x67332667ffc00b31, 0x8eb44a8768581511, 0xdb0c2e0d64f98fa7, 0x47b5481dbefa4fa4,
};
constexpr uint64_t H512[8] = {
    0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b, 0xa54ff53a5f1d36f1,
    0x510e527fade682d1, 0x9b05688c2b3e6c1f, 0x1f83d9abfb41bd6b, 0x5be0cd19137e2179,
};

} // namespace

// ---- Buffering and padding ----------------------------------------------------------------

namespace {

// The padding of both engines; they differ only in word type, block size, the width of the
// length field and the compression routine. The buffering is in digest/sha2_absorb.h.
template <typename Word, typename State, typename BlocksFn>
void sha2_pad(State* state, uint8_t* destination, BlocksFn blocks) {
    constexpr size_t block_bytes = 16 * sizeof(Word);
    // The length field is the last two words: 64 bits for SHA-224/256, 128 for SHA-384/512.
    constexpr size_t length_start = 14;
    uint8_t* buffer = reinterpret_cast<uint8_t*>(state->buffer);
    const size_t p = static_cast<size_t>(state->byte_count % block_bytes);

    // add the padding bit after the waiting bytes and clear the rest of its word
    const size_t word = p / sizeof(Word);
    buffer[p] = 0x80;
    for (size_t i = p + 1; i < (word + 1) * sizeof(Word); ++i) {
        buffer[i] = 0;
    }

    if (word >= length_start) {
        // no room for the length field: compress this block and pad a fresh one
        for (size_t i = word + 1; i < 16; ++i) {
            state->buffer[i] = 0;
        }
        blocks(state->hash_value, buffer, 1);
        for (size_t i = 0; i < length_start; ++i) {
            state->buffer[i] = 0;
        }
    } else {
        for (size_t i = word + 1; i < length_start; ++i) {
            state->buffer[i] = 0;
        }
    }

    // message length in bits, big-endian, in the last 8 bytes (the high half, if any, is 0)
    if constexpr (sizeof(Word) == 8) {
        state->buffer[14] = 0;
    }
    store64_be(buffer + block_bytes - 8, state->byte_count * 8);
    blocks(state->hash_value, buffer, 1);

    if (destination != nullptr) {
        for (uint32_t i = 0; i < state->digest_bytes; ++i) {
            const Word v = state->hash_value[i / sizeof(Word)];
            const unsigned shift = 8 * (sizeof(Word) - 1 - i % sizeof(Word));
            destination[i] = static_cast<uint8_t>(v >> shift);
        }
    }
}

} // namespace

void sha224_init(Sha256State* state) {
    state->byte_count = 0;
    std::memcpy(state->hash_value, H224, sizeof H224);
    state->digest_bytes = 28;
}

void sha256_init(Sha256State* state) {
    state->byte_count = 0;
    std::memcpy(state->hash_value, H256, sizeof H256);
    state->digest_bytes = 32;
}

void sha384_init(Sha512State* state) {
    state->byte_count = 0;
    std::memcpy(state->hash_value, H384, sizeof H384);
    state->digest_bytes = 48;
}

void sha512_init(Sha512State* state) {
    state->byte_count = 0;
    std::memcpy(state->hash_value, H512, sizeof H512);
    state->digest_bytes = 64;
}

void sha256_update(Sha256State* state, const uint8_t* bytes, uint64_t length) {
    sha2_absorb<uint32_t>(state, bytes, length, kernel<KernelOp::Sha256Blocks>());
}

void sha512_update(Sha512State* state, const uint8_t* bytes, uint64_t length) {
    sha2_absorb<uint64_t>(state, bytes, length, kernel<KernelOp::Sha512Blocks>());
}

void sha256_final(Sha256State* state, uint8_t* destination) {
    sha2_pad<uint32_t>(state, destination, kernel<KernelOp::Sha256Blocks>());
}

void sha512_final(Sha512State* state, uint8_t* destination) {
    sha2_pad<uint64_t>(state, destination, kernel<KernelOp::Sha512Blocks>());
}

// ---- Plugin -------------------------------------------------------------------------------

namespace {

Sha2Context* as_sha2(DigestContext* context) {
    return reinterpret_cast<Sha2Context*>(context);
}

bool is_32bit_engine(const DigestContext* context) {
    return context->bits == 224 || context->bits == 256;
}

DigestContext* sha2_create(int32_t bits, int32_t /*keep_input: the input is never written*/) {
    if (bits == 0) {
        bits = 256;
    }
    if (bits != 224 && bits != 256 && bits != 384 && bits != 512) {
        return nullptr;
    }
    auto* context = static_cast<Sha2Context*>(digest_alloc(sizeof(Sha2Context)));
    if (context == nullptr) {
        return nullptr;
    }
    context->head.bits = bits;
    switch (bits) {
    case 224:
        sha224_init(&context->s256);
        break;
    case 256:
        sha256_init(&context->s256);
        break;
    case 384:
        sha384_init(&context->s512);
        break;
    default:
        sha512_init(&context->s512);
        break;
    }
    return &context->head;
}

void sha2_update(DigestContext* context, uint8_t* bytes, uint32_t length) {
    if (is_32bit_engine(context)) {
        sha256_update(&as_sha2(context)->s256, bytes, length);
    } else {
        sha512_update(&as_sha2(context)->s512, bytes, length);
    }
}

void sha2_finish(DigestContext* context) {
    if (is_32bit_engine(context)) {
        sha256_final(&as_sha2(context)->s256, context->digest);
    } else {
        sha512_final(&as_sha2(context)->s512, context->digest);
    }
}

void sha2_destroy(DigestContext* context) {
    digest_free(context);
}

} // namespace

int register_sha2() {
    // Choose the compression routines before claiming the entry, so that a repeated
    // registration (refused as a duplicate) still installs what the features now allow.
    kernels_choose(cpu_features());

    if (DigestPlugin* plugin = digest_register(DIGEST_SHA2)) {
        plugin->create = sha2_create;
        plugin->update = sha2_update;
        plugin->finish = sha2_finish;
        plugin->destroy = sha2_destroy;
    }
    return 1;
}
