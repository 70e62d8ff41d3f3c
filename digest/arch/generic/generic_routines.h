// Internal to the digest engine: the portable block routines, built for every CPU. Each is the
// portable row of its operation in the kernel table (digest/dispatch.h) and what the
// CPU-specific variants are tested against.
#pragma once

#include "digest/block_routines.h"

#include <cstddef>
#include <cstdint>

void md5_blocks_portable(uint32_t state[4], const uint8_t* blocks, size_t count);
void sha1_blocks_portable(uint32_t state[5], uint8_t* blocks, size_t count, uint8_t* workspace);
void sha256_blocks_portable(uint32_t state[8], const uint8_t* blocks, size_t count);
void sha512_blocks_portable(uint64_t state[8], const uint8_t* blocks, size_t count);
void keccak_absorb_portable(uint64_t lanes[25], const uint8_t* blocks, size_t count, uint32_t rate);
uint32_t crc32_update_portable(const uint8_t* data, size_t length, uint32_t crc);
void blake3_compress_portable(uint32_t cv[8], const uint8_t block[64], uint32_t block_len,
                              uint64_t counter, uint8_t flags);
void blake3_hash_many_portable(const uint8_t* const inputs[], size_t count, size_t blocks,
                               const uint32_t key[8], uint64_t counter, bool increment_counter,
                               uint8_t flags, uint8_t flags_start, uint8_t flags_end, uint8_t* out);
// The fused operations' portable rows run the portable single routines one after the other:
// they cost what the members apart cost, so the one-pass job never prefers them to the singles.
void md5sha1_blocks_portable(uint32_t md5_state[4], uint32_t sha1_state[5], const uint8_t* blocks,
                             size_t count);
void sha256x2_blocks_portable(uint32_t state_a[8], uint32_t state_b[8], const uint8_t* blocks,
                              size_t count);
void sha512x2_blocks_portable(uint64_t state_a[8], uint64_t state_b[8], const uint8_t* blocks,
                              size_t count);
void keccakx4_absorb_portable(uint64_t* const states[], const uint8_t* const blocks[],
                              const size_t count[], const uint32_t rate[]);
void keccakx2_absorb_portable(uint64_t* const states[], const uint8_t* const blocks[],
                              const size_t count[], const uint32_t rate[]);

// CRC-32's byte table: byte i run through eight steps of the reflected polynomial 0xEDB88320.
extern const uint32_t CRC32_TABLE[256];
// The compression functions on one 64- or 128-byte block, which is only read.
void sha256_transform(uint32_t hash_value[8], const uint8_t* block);
void sha512_transform(uint64_t hash_value[8], const uint8_t* block);
// Keccak-f[1600], in place.
void keccak_f1600(uint64_t lanes[25]);
