// Internal to the digest engine: routines that compute several digests of the same bytes in
// one pass, and the contexts that feed them piece by piece.
//
// SHA-224 and SHA-256 compress the same blocks with the same message schedule and differ only
// in their initial hash value; so do SHA-384 and SHA-512. Each single chain is bound by the
// latency of its rounds, so two interleaved chains sharing one schedule cost far less than two
// passes. The SHA-3 sizes run the same permutation on different states: up to four states sit
// in the 64-bit lanes of one vector register and are permuted together.
//
// Every digest made here equals the single unit's: the contexts buffer like the single units
// and finish through their padding (sha256_final, sha512_final, sha3_final).
#pragma once

#include "digest/dispatch.h"
#include "digest/md5.h"
#include "digest/sha1.h"
#include "digest/sha2.h"
#include "digest/sha3.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// ---- Contexts -----------------------------------------------------------------------------

// MD5 and SHA-1 of the same bytes. Each member keeps its own count and buffer; the routine
// takes the whole blocks both have in step.
struct FusedMd5Sha1 {
    Md5State md5;
    Sha1State sha1;
    Md5Sha1BlocksFn blocks;
};

void fused_md5_sha1_init(FusedMd5Sha1* pair, Md5Sha1BlocksFn blocks);
void fused_md5_sha1_update(FusedMd5Sha1* pair, const uint8_t* bytes, uint64_t length);
// Writes the MD5 digest (16 bytes) and the SHA-1 digest (20 bytes); then the states hold
// nothing of the message, as after md5_final and sha1_final.
void fused_md5_sha1_final(FusedMd5Sha1* pair, uint8_t md5[16], uint8_t sha1[20]);

// SHA-224 and SHA-256 (or SHA-384 and SHA-512) of the same bytes. `first` is the SHA-224
// (SHA-384) state, `second` the SHA-256 (SHA-512) one; while bytes arrive, `first` holds the
// buffer and the byte count for both.
struct FusedSha256Pair {
    Sha256State first;
    Sha256State second;
    Sha256x2BlocksFn blocks;
};

struct FusedSha512Pair {
    Sha512State first;
    Sha512State second;
    Sha512x2BlocksFn blocks;
};

void fused_sha256_pair_init(FusedSha256Pair* pair, Sha256x2BlocksFn blocks);
void fused_sha256_pair_update(FusedSha256Pair* pair, const uint8_t* bytes, uint64_t length);
// Writes the SHA-224 digest (28 bytes) and the SHA-256 digest (32 bytes); either may be null.
void fused_sha256_pair_final(FusedSha256Pair* pair, uint8_t* sha224, uint8_t* sha256);

void fused_sha512_pair_init(FusedSha512Pair* pair, Sha512x2BlocksFn blocks);
void fused_sha512_pair_update(FusedSha512Pair* pair, const uint8_t* bytes, uint64_t length);
// Writes the SHA-384 digest (48 bytes) and the SHA-512 digest (64 bytes); either may be null.
void fused_sha512_pair_final(FusedSha512Pair* pair, uint8_t* sha384, uint8_t* sha512);

// Up to four SHA-3 sizes of the same bytes; member j is the SHA-3 state of bits[j]. Each
// member buffers its own incomplete block.
struct FusedSha3 {
    Sha3State member[KECCAK_MULTI_MAX];
    uint32_t members;
    KeccakMultiAbsorbFn absorb;
    uint32_t lanes; // the states `absorb` takes at once
};

// `bits` holds `members` sizes (224, 256, 384, 512; 1 to 4 of them; more are ignored).
// `absorb` takes `lanes` states at once (2 or 4); with more members than lanes it runs once
// for each group of `lanes` members.
void fused_sha3_init(FusedSha3* fused, const uint32_t bits[], uint32_t members,
                     KeccakMultiAbsorbFn absorb, uint32_t lanes);
void fused_sha3_update(FusedSha3* fused, const uint8_t* bytes, uint64_t length);
// Pads member j's last block and writes its digest (100 - rate / 2 bytes) to `destination`.
void fused_sha3_final(FusedSha3* fused, uint32_t j, uint8_t* destination);

// ---- The one-pass job ---------------------------------------------------------------------

// The fused operations digest_file_multi runs for `requests` under the installed kernels, one
// per fused group: a group is fused when all its members are asked for and the installed fused
// routine runs it (kernel_fuses). For tests and benchmarks.
std::vector<KernelOp> digest_multi_fused_ops(std::span<const DigestRequest> requests);
