// SHA-1 (FIPS 180-4), registered under DIGEST_SHA1. The state records are visible so that
// tests can inspect them (keep_input and the wipe after the digest is taken); no other code
// reads them.
#pragma once

#include "digest/registry.h"

#include <cstdint>

struct Sha1State {
    uint32_t state[5];     // the chaining values H0 to H4
    uint32_t count[2];     // message length in bits modulo 2^64, low word first
    uint8_t buffer[64];    // pending bytes of the block not yet compressed: (count[0] / 8) mod 64
    int32_t keep_input;    // nonzero: blocks are compressed in `workspace`, never in the input
    uint8_t workspace[64]; // the private copy of the block being compressed
};

struct Sha1Context {
    DigestContext head;
    Sha1State state;
};

void sha1_init(Sha1State* state, int32_t keep_input);
// With keep_input 0, the whole blocks compressed straight from `input` are left holding
// message schedule words.
void sha1_update(Sha1State* state, uint8_t* input, uint32_t length);
// Writes the 20 digest bytes, then sets state, count, buffer and workspace to zero.
void sha1_final(uint8_t digest[20], Sha1State* state);
// Compresses one 64-byte block through the routine the last register_sha1 chose; in
// `workspace` when one is given, otherwise in `block` itself.
void sha1_transform(uint32_t state[5], uint8_t block[64], uint8_t* workspace);
