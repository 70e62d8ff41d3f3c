// The contexts that feed the fused routines piece by piece. They buffer as the single units do
// and finish through the single units' padding, so each member's digest is the single unit's.
#include "digest/fused.h"

#include "digest/sha2_absorb.h"

#include <cstring>

// ---- MD5 with SHA-1 ---------------------------------------------------------------------

namespace {

// Adds `bytes` to a message length kept in bits, modulo 2^64, as two words (low first).
void add_to_bit_count(uint32_t count[2], uint64_t bytes) {
    const uint64_t bits = ((uint64_t{count[1]} << 32) | count[0]) + bytes * 8;
    count[0] = static_cast<uint32_t>(bits);
    count[1] = static_cast<uint32_t>(bits >> 32);
}

// Both members through their own units, for bytes that do not fill the buffered block.
void update_apart(FusedMd5Sha1* pair, const uint8_t* bytes, uint32_t length) {
    md5_update(&pair->md5, bytes, length);
    // Kept input: SHA-1 copies each block it compresses and never writes into `bytes`.
    sha1_update(&pair->sha1, const_cast<uint8_t*>(bytes), length);
}

} // namespace

void fused_md5_sha1_init(FusedMd5Sha1* pair, Md5Sha1BlocksFn blocks) {
    md5_init(&pair->md5);
    sha1_init(&pair->sha1, 1);
    pair->blocks = blocks;
}

// The members' buffers fill and empty in step: a block left over from an earlier piece is
// completed through each unit (one block each), the whole blocks after it go through the fused
// routine, and the tail is buffered by each unit again.
void fused_md5_sha1_update(FusedMd5Sha1* pair, const uint8_t* bytes, uint64_t length) {
    const uint32_t index = (pair->md5.count[0] >> 3) & 63;
    if (index > 0) {
        const uint32_t head = static_cast<uint32_t>(length < 64 - index ? length : 64 - index);
        update_apart(pair, bytes, head);
        bytes += head;
        length -= head;
    }
    const uint64_t whole = length / 64;
    if (whole > 0) {
        pair->blocks(pair->md5.state, pair->sha1.state, bytes, static_cast<size_t>(whole));
        add_to_bit_count(pair->md5.count, whole * 64);
        add_to_bit_count(pair->sha1.count, whole * 64);
        bytes += whole * 64;
        length -= whole * 64;
    }
    if (length > 0) {
        update_apart(pair, bytes, static_cast<uint32_t>(length));
    }
}

void fused_md5_sha1_final(FusedMd5Sha1* pair, uint8_t md5[16], uint8_t sha1[20]) {
    md5_final(md5, &pair->md5);
    sha1_final(sha1, &pair->sha1);
}

// ---- SHA-224 with SHA-256, SHA-384 with SHA-512 ------------------------------------------

void fused_sha256_pair_init(FusedSha256Pair* pair, Sha256x2BlocksFn blocks) {
    sha224_init(&pair->first);
    sha256_init(&pair->second);
    pair->blocks = blocks;
}

void fused_sha256_pair_update(FusedSha256Pair* pair, const uint8_t* bytes, uint64_t length) {
    // The first member's buffer and byte count serve both; its hash value is the first chain.
    sha2_absorb<uint32_t>(&pair->first, bytes, length,
                          [pair](uint32_t* first, const uint8_t* blocks, size_t count) {
                              pair->blocks(first, pair->second.hash_value, blocks, count);
                          });
}

void fused_sha256_pair_final(FusedSha256Pair* pair, uint8_t* sha224, uint8_t* sha256) {
    std::memcpy(pair->second.buffer, pair->first.buffer, sizeof pair->first.buffer);
    pair->second.byte_count = pair->first.byte_count;
    sha256_final(&pair->first, sha224);
    sha256_final(&pair->second, sha256);
}

void fused_sha512_pair_init(FusedSha512Pair* pair, Sha512x2BlocksFn blocks) {
    sha384_init(&pair->first);
    sha512_init(&pair->second);
    pair->blocks = blocks;
}

void fused_sha512_pair_update(FusedSha512Pair* pair, const uint8_t* bytes, uint64_t length) {
    sha2_absorb<uint64_t>(&pair->first, bytes, length,
                          [pair](uint64_t* first, const uint8_t* blocks, size_t count) {
                              pair->blocks(first, pair->second.hash_value, blocks, count);
                          });
}

void fused_sha512_pair_final(FusedSha512Pair* pair, uint8_t* sha384, uint8_t* sha512) {
    std::memcpy(pair->second.buffer, pair->first.buffer, sizeof pair->first.buffer);
    pair->second.byte_count = pair->first.byte_count;
    sha512_final(&pair->first, sha384);
    sha512_final(&pair->second, sha512);
}

// ---- SHA-3 sizes ----------------------------------------------------------------------------

void fused_sha3_init(FusedSha3* fused, const uint32_t bits[], uint32_t members,
                     KeccakMultiAbsorbFn absorb, uint32_t lanes) {
    std::memset(fused, 0, sizeof *fused);
    fused->members = members < KECCAK_MULTI_MAX ? members : KECCAK_MULTI_MAX;
    fused->absorb = absorb;
    // Lanes are taken in groups of 1, 2 or 4; the arrays handed to the routine have room for
    // a group that starts at the last member.
    fused->lanes = lanes >= 4 ? 4 : lanes >= 2 ? 2 : 1;
    for (uint32_t j = 0; j < fused->members; ++j) {
        sha3_init(&fused->member[j], bits[j]);
    }
}

namespace {

// The routine on every group of `lanes` members in turn (one group when it takes them all).
void absorb_members(const FusedSha3* fused, uint64_t* const states[], const uint8_t* const blocks[],
                    const size_t count[], const uint32_t rate[]) {
    for (uint32_t first = 0; first < fused->members; first += fused->lanes) {
        fused->absorb(states + first, blocks + first, count + first, rate + first);
    }
}

} // namespace

// Each member takes its own whole blocks from the bytes, at its own rate and from its own
// position: first a member that has bytes waiting completes that block from its buffer (all
// such members in one call of the routine), then every member takes its whole blocks from the
// caller's bytes in place (one call), and keeps what is left for the next piece.
void fused_sha3_update(FusedSha3* fused, const uint8_t* bytes, uint64_t length) {
    if (length == 0) {
        return;
    }
    // Twice the members, so that a group starting at any member has all its lanes (the ones
    // past the members with no blocks).
    uint64_t* states[2 * KECCAK_MULTI_MAX] = {};
    const uint8_t* blocks[2 * KECCAK_MULTI_MAX] = {};
    size_t count[2 * KECCAK_MULTI_MAX] = {};
    uint32_t rate[2 * KECCAK_MULTI_MAX] = {};
    uint64_t taken[KECCAK_MULTI_MAX] = {}; // bytes of this piece already in a member's buffer
    bool active[KECCAK_MULTI_MAX] = {};

    bool completing = false;
    for (uint32_t j = 0; j < fused->members; ++j) {
        Sha3State& m = fused->member[j];
        if ((m.pending & SHA3_FINISHED) != 0) {
            continue;
        }
        states[j] = m.lanes;
        rate[j] = m.rate;
        uint8_t* buffer = reinterpret_cast<uint8_t*>(m.buffer);
        if (m.pending > 0) {
            const uint32_t fill = m.rate - m.pending;
            if (length < fill) {
                std::memcpy(buffer + m.pending, bytes, static_cast<size_t>(length));
                m.pending += static_cast<uint32_t>(length);
                continue;
            }
            std::memcpy(buffer + m.pending, bytes, fill);
            m.pending = 0;
            blocks[j] = buffer;
            count[j] = 1;
            taken[j] = fill;
            completing = true;
        }
        active[j] = true;
    }
    if (completing) {
        absorb_members(fused, states, blocks, count, rate);
    }

    bool whole = false;
    for (uint32_t j = 0; j < fused->members; ++j) {
        count[j] = 0;
        if (active[j]) {
            blocks[j] = bytes + taken[j];
            count[j] = static_cast<size_t>((length - taken[j]) / rate[j]);
            whole = whole || count[j] > 0;
        }
    }
    if (whole) {
        absorb_members(fused, states, blocks, count, rate);
    }

    for (uint32_t j = 0; j < fused->members; ++j) {
        if (active[j]) {
            Sha3State& m = fused->member[j];
            const uint64_t used = taken[j] + uint64_t{count[j]} * rate[j];
            m.pending = static_cast<uint32_t>(length - used);
            std::memcpy(m.buffer, bytes + used, m.pending);
        }
    }
}

void fused_sha3_final(FusedSha3* fused, uint32_t j, uint8_t* destination) {
    sha3_final(&fused->member[j], destination);
}
