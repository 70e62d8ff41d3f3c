// SHA-224, SHA-256, SHA-384 and SHA-512: buffering, padding, the portable compression
// functions and the plugin registered under DIGEST_SHA2.
#include "digest/sha2.h"

#include "digest/dispatch.h"
#include "digest/heap.h"
#include "digest/round_constants.h"
#include "digest/sha2_absorb.h"

#include <bit>
#include <cstring>

namespace {

// ---- Constant tables ----------------------------------------------------------------------

// Round constants (digest/round_constants.h). Rounds 0 to 15 carry theirs as immediates in
// the transforms; the later passes read them from the tables.
constexpr const uint32_t (&K256)[64] = SHA256_ROUND_CONSTANTS;
constexpr const uint64_t (&K512)[80] = SHA512_ROUND_CONSTANTS;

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

// ---- Byte order ---------------------------------------------------------------------------

inline uint32_t load32_be(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

inline uint64_t load64_be(const uint8_t* p) {
    return (uint64_t{load32_be(p)} << 32) | load32_be(p + 4);
}

inline void store64_be(uint8_t* p, uint64_t v) {
    for (int i = 7; i >= 0; --i) {
        p[i] = static_cast<uint8_t>(v);
        v >>= 8;
    }
}

// ---- Round functions ----------------------------------------------------------------------

inline uint32_t big_sigma0_32(uint32_t x) {
    return std::rotr(x, 2) ^ std::rotr(x, 13) ^ std::rotr(x, 22);
}
inline uint32_t big_sigma1_32(uint32_t x) {
    return std::rotr(x, 6) ^ std::rotr(x, 11) ^ std::rotr(x, 25);
}
inline uint32_t small_sigma0_32(uint32_t x) {
    return std::rotr(x, 7) ^ std::rotr(x, 18) ^ (x >> 3);
}
inline uint32_t small_sigma1_32(uint32_t x) {
    return std::rotr(x, 17) ^ std::rotr(x, 19) ^ (x >> 10);
}

inline uint64_t big_sigma0_64(uint64_t x) {
    return std::rotr(x, 28) ^ std::rotr(x, 34) ^ std::rotr(x, 39);
}
inline uint64_t big_sigma1_64(uint64_t x) {
    return std::rotr(x, 14) ^ std::rotr(x, 18) ^ std::rotr(x, 41);
}
inline uint64_t small_sigma0_64(uint64_t x) {
    return std::rotr(x, 1) ^ std::rotr(x, 8) ^ (x >> 7);
}
inline uint64_t small_sigma1_64(uint64_t x) {
    return std::rotr(x, 19) ^ std::rotr(x, 61) ^ (x >> 6);
}

// Ch and Maj in the forms with the fewest operations.
template <typename T> inline T ch(T e, T f, T g) {
    return g ^ (e & (f ^ g));
}
template <typename T> inline T maj(T a, T b, T c) {
    return (a & b) | (c & (a | b));
}

} // namespace

// ---- Transforms ---------------------------------------------------------------------------

// One round on the working variables, named in their rotated order so that no values move.
#define R256(a, b, c, d, e, f, g, h, i, k)                                                         \
    do {                                                                                           \
        const uint32_t t1 = h + big_sigma1_32(e) + ch(e, f, g) + (k) + w[i];                       \
        d += t1;                                                                                   \
        h = t1 + big_sigma0_32(a) + maj(a, b, c);                                                  \
    } while (0)

// A later round: extend the 16-word schedule window in place, then run the round.
#define R256_PASS(a, b, c, d, e, f, g, h, i)                                                       \
    do {                                                                                           \
        w[i] += small_sigma1_32(w[((i) + 14) & 15]) + w[((i) + 9) & 15] +                          \
                small_sigma0_32(w[((i) + 1) & 15]);                                                \
        R256(a, b, c, d, e, f, g, h, i, k[i]);                                                     \
    } while (0)

void sha256_transform(uint32_t hash_value[8], const uint8_t* block) {
    uint32_t w[16];
    for (int i = 0; i < 16; ++i) {
        w[i] = load32_be(block + 4 * i);
    }
    uint32_t a = hash_value[0], b = hash_value[1], c = hash_value[2], d = hash_value[3];
    uint32_t e = hash_value[4], f = hash_value[5], g = hash_value[6], h = hash_value[7];

    R256(a, b, c, d, e, f, g, h, 0, 0x428a2f98);
    R256(h, a, b, c, d, e, f, g, 1, 0x71374491);
    R256(g, h, a, b, c, d, e, f, 2, 0xb5c0fbcf);
    R256(f, g, h, a, b, c, d, e, 3, 0xe9b5dba5);
    R256(e, f, g, h, a, b, c, d, 4, 0x3956c25b);
    R256(d, e, f, g, h, a, b, c, 5, 0x59f111f1);
    R256(c, d, e, f, g, h, a, b, 6, 0x923f82a4);
    R256(b, c, d, e, f, g, h, a, 7, 0xab1c5ed5);
    R256(a, b, c, d, e, f, g, h, 8, 0xd807aa98);
    R256(h, a, b, c, d, e, f, g, 9, 0x12835b01);
    R256(g, h, a, b, c, d, e, f, 10, 0x243185be);
    R256(f, g, h, a, b, c, d, e, 11, 0x550c7dc3);
    R256(e, f, g, h, a, b, c, d, 12, 0x72be5d74);
    R256(d, e, f, g, h, a, b, c, 13, 0x80deb1fe);
    R256(c, d, e, f, g, h, a, b, 14, 0x9bdc06a7);
    R256(b, c, d, e, f, g, h, a, 15, 0xc19bf174);

    for (int pass = 1; pass < 4; ++pass) {
        const uint32_t* k = K256 + 16 * pass;
        R256_PASS(a, b, c, d, e, f, g, h, 0);
        R256_PASS(h, a, b, c, d, e, f, g, 1);
        R256_PASS(g, h, a, b, c, d, e, f, 2);
        R256_PASS(f, g, h, a, b, c, d, e, 3);
        R256_PASS(e, f, g, h, a, b, c, d, 4);
        R256_PASS(d, e, f, g, h, a, b, c, 5);
        R256_PASS(c, d, e, f, g, h, a, b, 6);
        R256_PASS(b, c, d, e, f, g, h, a, 7);
        R256_PASS(a, b, c, d, e, f, g, h, 8);
        R256_PASS(h, a, b, c, d, e, f, g, 9);
        R256_PASS(g, h, a, b, c, d, e, f, 10);
        R256_PASS(f, g, h, a, b, c, d, e, 11);
        R256_PASS(e, f, g, h, a, b, c, d, 12);
        R256_PASS(d, e, f, g, h, a, b, c, 13);
        R256_PASS(c, d, e, f, g, h, a, b, 14);
        R256_PASS(b, c, d, e, f, g, h, a, 15);
    }

    hash_value[0] += a;
    hash_value[1] += b;
    hash_value[2] += c;
    hash_value[3] += d;
    hash_value[4] += e;
    hash_value[5] += f;
    hash_value[6] += g;
    hash_value[7] += h;
}

#define R512(a, b, c, d, e, f, g, h, i, k)                                                         \
    do {                                                                                           \
        const uint64_t t1 = h + big_sigma1_64(e) + ch(e, f, g) + (k) + w[i];                       \
        d += t1;                                                                                   \
        h = t1 + big_sigma0_64(a) + maj(a, b, c);                                                  \
    } while (0)

#define R512_PASS(a, b, c, d, e, f, g, h, i)                                                       \
    do {                                                                                           \
        w[i] += small_sigma1_64(w[((i) + 14) & 15]) + w[((i) + 9) & 15] +                          \
                small_sigma0_64(w[((i) + 1) & 15]);                                                \
        R512(a, b, c, d, e, f, g, h, i, k[i]);                                                     \
    } while (0)

void sha512_transform(uint64_t hash_value[8], const uint8_t* block) {
    uint64_t w[16];
    for (int i = 0; i < 16; ++i) {
        w[i] = load64_be(block + 8 * i);
    }
    uint64_t a = hash_value[0], b = hash_value[1], c = hash_value[2], d = hash_value[3];
    uint64_t e = hash_value[4], f = hash_value[5], g = hash_value[6], h = hash_value[7];

    R512(a, b, c, d, e, f, g, h, 0, 0x428a2f98d728ae22);
    R512(h, a, b, c, d, e, f, g, 1, 0x7137449123ef65cd);
    R512(g, h, a, b, c, d, e, f, 2, 0xb5c0fbcfec4d3b2f);
    R512(f, g, h, a, b, c, d, e, 3, 0xe9b5dba58189dbbc);
    R512(e, f, g, h, a, b, c, d, 4, 0x3956c25bf348b538);
    R512(d, e, f, g, h, a, b, c, 5, 0x59f111f1b605d019);
    R512(c, d, e, f, g, h, a, b, 6, 0x923f82a4af194f9b);
    R512(b, c, d, e, f, g, h, a, 7, 0xab1c5ed5da6d8118);
    R512(a, b, c, d, e, f, g, h, 8, 0xd807aa98a3030242);
    R512(h, a, b, c, d, e, f, g, 9, 0x12835b0145706fbe);
    R512(g, h, a, b, c, d, e, f, 10, 0x243185be4ee4b28c);
    R512(f, g, h, a, b, c, d, e, 11, 0x550c7dc3d5ffb4e2);
    R512(e, f, g, h, a, b, c, d, 12, 0x72be5d74f27b896f);
    R512(d, e, f, g, h, a, b, c, 13, 0x80deb1fe3b1696b1);
    R512(c, d, e, f, g, h, a, b, 14, 0x9bdc06a725c71235);
    R512(b, c, d, e, f, g, h, a, 15, 0xc19bf174cf692694);

    for (int pass = 1; pass < 5; ++pass) {
        const uint64_t* k = K512 + 16 * pass;
        R512_PASS(a, b, c, d, e, f, g, h, 0);
        R512_PASS(h, a, b, c, d, e, f, g, 1);
        R512_PASS(g, h, a, b, c, d, e, f, 2);
        R512_PASS(f, g, h, a, b, c, d, e, 3);
        R512_PASS(e, f, g, h, a, b, c, d, 4);
        R512_PASS(d, e, f, g, h, a, b, c, 5);
        R512_PASS(c, d, e, f, g, h, a, b, 6);
        R512_PASS(b, c, d, e, f, g, h, a, 7);
        R512_PASS(a, b, c, d, e, f, g, h, 8);
        R512_PASS(h, a, b, c, d, e, f, g, 9);
        R512_PASS(g, h, a, b, c, d, e, f, 10);
        R512_PASS(f, g, h, a, b, c, d, e, 11);
        R512_PASS(e, f, g, h, a, b, c, d, 12);
        R512_PASS(d, e, f, g, h, a, b, c, 13);
        R512_PASS(c, d, e, f, g, h, a, b, 14);
        R512_PASS(b, c, d, e, f, g, h, a, 15);
    }

    hash_value[0] += a;
    hash_value[1] += b;
    hash_value[2] += c;
    hash_value[3] += d;
    hash_value[4] += e;
    hash_value[5] += f;
    hash_value[6] += g;
    hash_value[7] += h;
}

#undef R256
#undef R256_PASS
#undef R512
#undef R512_PASS

void sha256_blocks_portable(uint32_t state[8], const uint8_t* blocks, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        sha256_transform(state, blocks + 64 * i);
    }
}

void sha512_blocks_portable(uint64_t state[8], const uint8_t* blocks, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        sha512_transform(state, blocks + 128 * i);
    }
}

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
