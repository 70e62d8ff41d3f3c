// Keccak-f[1600] and the portable absorption of SHA-3 blocks, for any CPU.
#include "digest/arch/generic/generic_routines.h"
#include "digest/byte_order.h"
#include "digest/round_constants.h"

#include <bit>

namespace {

// ---- Constant tables ----------------------------------------------------------------------

// The rho/pi cycle: step i moves the held lane to lane PI_CYCLE[i], rotated by RHO_CYCLE[i],
// starting from lane 1 and visiting every lane but lane 0 once.
constexpr uint8_t PI_CYCLE[24] = {10, 7,  11, 17, 18, 3, 5,  16, 8,  21, 24, 4,
                                  15, 23, 19, 13, 12, 2, 20, 14, 22, 9,  6,  1};
constexpr uint8_t RHO_CYCLE[24] = {1,  3,  6,  10, 15, 21, 28, 36, 45, 55, 2,  14,
                                   27, 41, 56, 8,  25, 43, 62, 18, 39, 61, 20, 44};

} // namespace

// ---- Permutation --------------------------------------------------------------------------

// The loops have fixed bounds; unrolling them lets the compiler keep lane indices constant,
// which makes this routine several times faster.
void keccak_f1600(uint64_t lanes[25]) {
    for (const uint64_t round_constant : KECCAK_ROUND_CONSTANTS) {
        // theta
        uint64_t c[5];
#pragma GCC unroll 5
        for (int x = 0; x < 5; ++x) {
            c[x] = lanes[x] ^ lanes[x + 5] ^ lanes[x + 10] ^ lanes[x + 15] ^ lanes[x + 20];
        }
#pragma GCC unroll 5
        for (int x = 0; x < 5; ++x) {
            const uint64_t d = c[(x + 4) % 5] ^ std::rotl(c[(x + 1) % 5], 1);
#pragma GCC unroll 5
            for (int y = 0; y < 25; y += 5) {
                lanes[y + x] ^= d;
            }
        }

        // rho and pi: one cycle through the 24 lanes other than lane 0
        uint64_t held = lanes[1];
#pragma GCC unroll 24
        for (int i = 0; i < 24; ++i) {
            const int target = PI_CYCLE[i];
            const uint64_t next = lanes[target];
            lanes[target] = std::rotl(held, RHO_CYCLE[i]);
            held = next;
        }

        // chi, one row at a time from the row's values before it is written
#pragma GCC unroll 5
        for (int y = 0; y < 25; y += 5) {
            uint64_t row[5];
#pragma GCC unroll 5
            for (int x = 0; x < 5; ++x) {
                row[x] = lanes[y + x];
            }
#pragma GCC unroll 5
            for (int x = 0; x < 5; ++x) {
                lanes[y + x] = row[x] ^ (~row[(x + 1) % 5] & row[(x + 2) % 5]);
            }
        }

        // iota
        lanes[0] ^= round_constant;
    }
}

void keccak_absorb_portable(uint64_t lanes[25], const uint8_t* blocks, size_t count,
                            uint32_t rate) {
    for (size_t b = 0; b < count; ++b) {
        const uint8_t* block = blocks + b * rate;
        for (uint32_t i = 0; i < rate / 8; ++i) {
            lanes[i] ^= load64_le(block + 8 * i);
        }
        keccak_f1600(lanes);
    }
}
