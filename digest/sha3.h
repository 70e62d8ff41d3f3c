// SHA3-224, SHA3-256, SHA3-384 and SHA3-512 (FIPS 202), registered as one plugin under
// DIGEST_SHA3; the digest length given to create picks the member. The state record is
// visible so that tests can look at the sponge; no other code reads it.
#pragma once

#include "digest/registry.h"

#include <cstdint>

// Marks, in Sha3State::pending, a state that sha3_final has finished.
inline constexpr uint32_t SHA3_FINISHED = 0x80000000u;

struct Sha3State {
    uint64_t lanes[25];  // the Keccak state; lane (x, y) is word x + 5y
    uint64_t buffer[24]; // an incomplete block; only the first `rate` bytes are used
    uint32_t pending;    // bytes waiting in buffer (below rate), or'ed with SHA3_FINISHED
    uint32_t rate;       // bytes absorbed per block: sha3_rate(bits)
};

struct Sha3Context {
    DigestContext head;
    Sha3State state;
};

// Clears the state and sets the rate for a digest of `bits` (224, 256, 384 or 512).
void sha3_init(Sha3State* state, uint32_t bits);

// Absorbs a run of bytes; ignored once the state is finished.
void sha3_update(Sha3State* state, const uint8_t* bytes, uint64_t length);

// Pads and absorbs the last block (only the first time), then copies the digest,
// 100 - rate / 2 bytes, to `destination` when one is given.
void sha3_final(Sha3State* state, uint8_t* destination);

// XORs one block of `rate` bytes into the lanes and runs the permutation.
void sha3_absorb_block(Sha3State* state, const uint8_t* block, uint32_t rate);
