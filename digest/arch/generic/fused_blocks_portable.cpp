// The portable rows of the fused operations: the members one after the other through the portable
// singles: what a CPU without the fused routines' instructions would run, and what the fused
// routines are tested against.
#include "digest/arch/generic/generic_routines.h"

void md5sha1_blocks_portable(uint32_t md5_state[4], uint32_t sha1_state[5], const uint8_t* blocks,
                             size_t count) {
    md5_blocks_portable(md5_state, blocks, count);
    // With a workspace the portable SHA-1 routine copies each block and never writes `blocks`.
    uint8_t workspace[64];
    sha1_blocks_portable(sha1_state, const_cast<uint8_t*>(blocks), count, workspace);
}

void sha256x2_blocks_portable(uint32_t state_a[8], uint32_t state_b[8], const uint8_t* blocks,
                              size_t count) {
    sha256_blocks_portable(state_a, blocks, count);
    sha256_blocks_portable(state_b, blocks, count);
}

void sha512x2_blocks_portable(uint64_t state_a[8], uint64_t state_b[8], const uint8_t* blocks,
                              size_t count) {
    sha512_blocks_portable(state_a, blocks, count);
    sha512_blocks_portable(state_b, blocks, count);
}

namespace {

void keccak_lanes_portable(size_t lanes, uint64_t* const states[], const uint8_t* const blocks[],
                           const size_t count[], const uint32_t rate[]) {
    for (size_t j = 0; j < lanes; ++j) {
        if (count[j] > 0) {
            keccak_absorb_portable(states[j], blocks[j], count[j], rate[j]);
        }
    }
}

} // namespace

void keccakx4_absorb_portable(uint64_t* const states[], const uint8_t* const blocks[],
                              const size_t count[], const uint32_t rate[]) {
    keccak_lanes_portable(4, states, blocks, count, rate);
}

void keccakx2_absorb_portable(uint64_t* const states[], const uint8_t* const blocks[],
                              const size_t count[], const uint32_t rate[]) {
    keccak_lanes_portable(2, states, blocks, count, rate);
}
