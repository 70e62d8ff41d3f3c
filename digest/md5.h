// MD5 (RFC 1321), registered under DIGEST_MD5. The state records are visible so that tests can
// inspect them (the wipe after the digest is taken); no other code reads them.
#pragma once

#include "digest/registry.h"

#include <cstdint>

struct Md5State {
    uint32_t state[4];  // the chaining values A, B, C, D
    uint32_t count[2];  // message length in bits modulo 2^64, low word first
    uint8_t buffer[64]; // pending bytes of the block not yet compressed: (count[0] / 8) mod 64
};

struct Md5Context {
    DigestContext head;
    Md5State state;
};

void md5_init(Md5State* state);
// Never writes into `input`.
void md5_update(Md5State* state, const uint8_t* input, uint32_t length);
// Writes the 16 digest bytes, then sets the whole state to zero.
void md5_final(uint8_t digest[16], Md5State* state);
// Compresses one 64-byte block through the routine the last register_md5 chose.
void md5_transform(Md5State* state, const uint8_t block[64]);
