// Internal to the digest engine: the types of the block routines, which every variant of a
// routine shares (digest/arch/generic for any CPU, digest/arch/<cpu> for particular CPUs).
#pragma once

#include <cstddef>
#include <cstdint>

// Each compresses `count` whole blocks from `blocks` into the chaining state. They are chosen
// by the kernel table (digest/dispatch.h) and called through a pointer in their algorithm's
// unit.
using Md5BlocksFn = void (*)(uint32_t state[4], const uint8_t* blocks, size_t count);
// The portable SHA-1 routine keeps its message schedule in the block it compresses: in
// `workspace` (a 64-byte copy per block) when one is given, otherwise in the input itself.
using Sha1BlocksFn = void (*)(uint32_t state[5], uint8_t* blocks, size_t count, uint8_t* workspace);
using Sha256BlocksFn = void (*)(uint32_t state[8], const uint8_t* blocks, size_t count);
using Sha512BlocksFn = void (*)(uint64_t state[8], const uint8_t* blocks, size_t count);
// XORs `rate` bytes of each block into the lanes and runs Keccak-f[1600] after each.
using KeccakAbsorbFn = void (*)(uint64_t lanes[25], const uint8_t* blocks, size_t count,
                                uint32_t rate);
// The running CRC-32 (already inverted, 0 for no bytes) after `length` more bytes.
using Crc32UpdateFn = uint32_t (*)(const uint8_t* data, size_t length, uint32_t crc);

// BLAKE3's compression of one 64-byte block of which `block_len` bytes are message (the rest
// zeros), at chunk `counter` with the domain `flags`: the chaining value `cv` is replaced by the
// first half of the output, which is all a 256-bit digest needs (also of the root).
using Blake3CompressFn = void (*)(uint32_t cv[8], const uint8_t block[64], uint32_t block_len,
                                  uint64_t counter, uint8_t flags);
// BLAKE3's many inputs side by side: each of the `count` inputs is `blocks` whole 64-byte blocks
// (a 1 KiB chunk, or a parent node's one block of two chaining values), compressed in turn from
// `key` with `flags`, adding `flags_start` on the first block and `flags_end` on the last. Input i
// runs at counter + i when `increment_counter`, else at `counter`. Its chaining value goes to
// out + 32 * i, little-endian. The inputs are only read and need no alignment.
using Blake3HashManyFn = void (*)(const uint8_t* const inputs[], size_t count, size_t blocks,
                                  const uint32_t key[8], uint64_t counter, bool increment_counter,
                                  uint8_t flags, uint8_t flags_start, uint8_t flags_end,
                                  uint8_t* out);

// Fused routines: several digests of the same bytes in one pass (digest/fused.h has the
// contexts that feed them). Each compresses `count` blocks into two chaining states at once:
// MD5's and SHA-1's, or two SHA-256 states (SHA-224's and SHA-256's), or two SHA-512 states
// (SHA-384's and SHA-512's).
using Md5Sha1BlocksFn = void (*)(uint32_t md5_state[4], uint32_t sha1_state[5],
                                 const uint8_t* blocks, size_t count);
using Sha256x2BlocksFn = void (*)(uint32_t state_a[8], uint32_t state_b[8], const uint8_t* blocks,
                                  size_t count);
using Sha512x2BlocksFn = void (*)(uint64_t state_a[8], uint64_t state_b[8], const uint8_t* blocks,
                                  size_t count);

// Absorbs into up to KECCAK_MULTI_MAX Keccak states at once (two for the two-lane routines,
// four for the four-lane ones). State j (25 words, lane (x, y) at word x + 5y, as in
// Sha3State) absorbs count[j] blocks of rate[j] bytes each (a multiple of 8, at most 168) from
// blocks[j] onwards, running Keccak-f[1600] after each block. The states run in step; a state
// whose blocks are done sits idle while the others go on, so a call costs as many vector
// permutations as the largest count. A state with count 0 is neither read nor written (its
// pointers may be null). The blocks are only read and need no alignment.
inline constexpr size_t KECCAK_MULTI_MAX = 4;
using KeccakMultiAbsorbFn = void (*)(uint64_t* const states[], const uint8_t* const blocks[],
                                     const size_t count[], const uint32_t rate[]);

// The rate of SHA3-`bits` (224, 256, 384 or 512): the bytes absorbed per permutation.
constexpr uint32_t sha3_rate(uint32_t bits) {
    return (1600 - 2 * bits) / 8;
}
