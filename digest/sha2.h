// SHA-224, SHA-256, SHA-384 and SHA-512 (FIPS 180-4), registered as one plugin under
// DIGEST_SHA2; the digest length given to create picks the member. The state records are
// visible so that tests can look at the buffering; no other code reads them.
#pragma once

#include "digest/registry.h"

#include <cstdint>

// The 32-bit engine (SHA-224, SHA-256): 64-byte blocks, 64 rounds.
struct Sha256State {
    uint32_t buffer[16];    // the current incomplete block, input bytes in arrival order
    uint64_t byte_count;    // bytes absorbed so far
    uint32_t hash_value[8]; // H0 to H7
    uint32_t digest_bytes;  // 28 or 32
};

// The 64-bit engine (SHA-384, SHA-512): 128-byte blocks, 80 rounds.
struct Sha512State {
    uint64_t buffer[16];
    uint64_t byte_count;
    uint64_t hash_value[8];
    uint32_t digest_bytes; // 48 or 64
};

// One heap block: the common head, then the engine chosen by head.bits.
struct Sha2Context {
    DigestContext head;
    union {
        Sha256State s256;
        Sha512State s512;
    };
};

void sha224_init(Sha256State* state);
void sha256_init(Sha256State* state);
void sha384_init(Sha512State* state);
void sha512_init(Sha512State* state);

void sha256_update(Sha256State* state, const uint8_t* bytes, uint64_t length);
void sha512_update(Sha512State* state, const uint8_t* bytes, uint64_t length);

// Pads, compresses the last block or blocks and, when `destination` is given, writes
// digest_bytes bytes of the hash value there, each word most significant byte first.
void sha256_final(Sha256State* state, uint8_t* destination);
void sha512_final(Sha512State* state, uint8_t* destination);
