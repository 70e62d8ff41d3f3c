// SHA-1: the buffering and padding, the portable compression that keeps its message schedule
// in the block it compresses, and the plugin registered under DIGEST_SHA1.
#include "digest/sha1.h"

#include "digest/dispatch.h"
#include "digest/heap.h"

#include <bit>
#include <cstring>

namespace {

inline uint32_t load32_be(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
}

inline void store32_be(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// Schedule words are kept in the block in the machine's own byte order.
inline uint32_t load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline uint32_t store32(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, sizeof v);
    return v;
}

// A wipe of a local that the compiler may not drop as a dead store.
void wipe(void* bytes, size_t size) {
    auto* p = static_cast<volatile uint8_t*>(bytes);
    while (size-- > 0) {
        *p++ = 0;
    }
}

} // namespace

// ---- Compression --------------------------------------------------------------------------

// Word i of the schedule, read from the block (steps 0-15) or made from the four words 3, 8,
// 14 and 16 steps back, which lie in the same 16-word window; either way it is written back
// over the window slot it replaces.
#define SHA1_W0(i) store32(w + 4 * (i), load32_be(w + 4 * (i)))
#define SHA1_W(i)                                                                                  \
    store32(w + 4 * ((i)&15),                                                                      \
            std::rotl(load32(w + 4 * (((i) + 13) & 15)) ^ load32(w + 4 * (((i) + 8) & 15)) ^       \
                          load32(w + 4 * (((i) + 2) & 15)) ^ load32(w + 4 * ((i)&15)),             \
                      1))

// One step with e as the accumulator; the callers rotate the roles of a to e.
#define SHA1_R0(a, b, c, d, e, i)                                                                  \
    e += ((b & (c ^ d)) ^ d) + SHA1_W0(i) + 0x5A827999 + std::rotl(a, 5);                          \
    b = std::rotl(b, 30)
#define SHA1_R1(a, b, c, d, e, i)                                                                  \
    e += ((b & (c ^ d)) ^ d) + SHA1_W(i) + 0x5A827999 + std::rotl(a, 5);                           \
    b = std::rotl(b, 30)
#define SHA1_R2(a, b, c, d, e, i)                                                                  \
    e += (b ^ c ^ d) + SHA1_W(i) + 0x6ED9EBA1 + std::rotl(a, 5);                                   \
    b = std::rotl(b, 30)
#define SHA1_R3(a, b, c, d, e, i)                                                                  \
    e += (((b | c) & d) | (b & c)) + SHA1_W(i) + 0x8F1BBCDC + std::rotl(a, 5);                     \
    b = std::rotl(b, 30)
#define SHA1_R4(a, b, c, d, e, i)                                                                  \
    e += (b ^ c ^ d) + SHA1_W(i) + 0xCA62C1D6 + std::rotl(a, 5);                                   \
    b = std::rotl(b, 30)

void sha1_blocks_portable(uint32_t state[5], uint8_t* blocks, size_t count, uint8_t* workspace) {
    for (; count > 0; --count, blocks += 64) {
        uint8_t* w = blocks;
        if (workspace != nullptr) {
            std::memcpy(workspace, blocks, 64);
            w = workspace;
        }
        uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];

        // steps 0-19: choose, 0x5A827999
        SHA1_R0(a, b, c, d, e, 0);
        SHA1_R0(e, a, b, c, d, 1);
        SHA1_R0(d, e, a, b, c, 2);
        SHA1_R0(c, d, e, a, b, 3);
        SHA1_R0(b, c, d, e, a, 4);
        SHA1_R0(a, b, c, d, e, 5);
        SHA1_R0(e, a, b, c, d, 6);
        SHA1_R0(d, e, a, b, c, 7);
        SHA1_R0(c, d, e, a, b, 8);
        SHA1_R0(b, c, d, e, a, 9);
        SHA1_R0(a, b, c, d, e, 10);
        SHA1_R0(e, a, b, c, d, 11);
        SHA1_R0(d, e, a, b, c, 12);
        SHA1_R0(c, d, e, a, b, 13);
        SHA1_R0(b, c, d, e, a, 14);
        SHA1_R0(a, b, c, d, e, 15);
        SHA1_R1(e, a, b, c, d, 16);
        SHA1_R1(d, e, a, b, c, 17);
        SHA1_R1(c, d, e, a, b, 18);
        SHA1_R1(b, c, d, e, a, 19);
        // steps 20-39: parity, 0x6ED9EBA1
        SHA1_R2(a, b, c, d, e, 20);
        SHA1_R2(e, a, b, c, d, 21);
        SHA1_R2(d, e, a, b, c, 22);
        SHA1_R2(c, d, e, a, b, 23);
        SHA1_R2(b, c, d, e, a, 24);
        SHA1_R2(a, b, c, d, e, 25);
        SHA1_R2(e, a, b, c, d, 26);
        SHA1_R2(d, e, a, b, c, 27);
        SHA1_R2(c, d, e, a, b, 28);
        SHA1_R2(b, c, d, e, a, 29);
        SHA1_R2(a, b, c, d, e, 30);
        SHA1_R2(e, a, b, c, d, 31);
        SHA1_R2(d, e, a, b, c, 32);
        SHA1_R2(c, d, e, a, b, 33);
        SHA1_R2(b, c, d, e, a, 34);
        SHA1_R2(a, b, c, d, e, 35);
        SHA1_R2(e, a, b, c, d, 36);
        SHA1_R2(d, e, a, b, c, 37);
        SHA1_R2(c, d, e, a, b, 38);
        SHA1_R2(b, c, d, e, a, 39);
        // steps 40-59: majority, 0x8F1BBCDC
        SHA1_R3(a, b, c, d, e, 40);
        SHA1_R3(e, a, b, c, d, 41);
        SHA1_R3(d, e, a, b, c, 42);
        SHA1_R3(c, d, e, a, b, 43);
        SHA1_R3(b, c, d, e, a, 44);
        SHA1_R3(a, b, c, d, e, 45);
        SHA1_R3(e, a, b, c, d, 46);
        SHA1_R3(d, e, a, b, c, 47);
        SHA1_R3(c, d, e, a, b, 48);
        SHA1_R3(b, c, d, e, a, 49);
        SHA1_R3(a, b, c, d, e, 50);
        SHA1_R3(e, a, b, c, d, 51);
        SHA1_R3(d, e, a, b, c, 52);
        SHA1_R3(c, d, e, a, b, 53);
        SHA1_R3(b, c, d, e, a, 54);
        SHA1_R3(a, b, c, d, e, 55);
        SHA1_R3(e, a, b, c, d, 56);
        SHA1_R3(d, e, a, b, c, 57);
        SHA1_R3(c, d, e, a, b, 58);
        SHA1_R3(b, c, d, e, a, 59);
        // steps 60-79: parity, 0xCA62C1D6
        SHA1_R4(a, b, c, d, e, 60);
        SHA1_R4(e, a, b, c, d, 61);
        SHA1_R4(d, e, a, b, c, 62);
        SHA1_R4(c, d, e, a, b, 63);
        SHA1_R4(b, c, d, e, a, 64);
        SHA1_R4(a, b, c, d, e, 65);
        SHA1_R4(e, a, b, c, d, 66);
        SHA1_R4(d, e, a, b, c, 67);
        SHA1_R4(c, d, e, a, b, 68);
        SHA1_R4(b, c, d, e, a, 69);
        SHA1_R4(a, b, c, d, e, 70);
        SHA1_R4(e, a, b, c, d, 71);
        SHA1_R4(d, e, a, b, c, 72);
        SHA1_R4(c, d, e, a, b, 73);
        SHA1_R4(b, c, d, e, a, 74);
        SHA1_R4(a, b, c, d, e, 75);
        SHA1_R4(e, a, b, c, d, 76);
        SHA1_R4(d, e, a, b, c, 77);
        SHA1_R4(c, d, e, a, b, 78);
        SHA1_R4(b, c, d, e, a, 79);

        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
    }
}

#undef SHA1_R0
#undef SHA1_R1
#undef SHA1_R2
#undef SHA1_R3
#undef SHA1_R4
#undef SHA1_W
#undef SHA1_W0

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
