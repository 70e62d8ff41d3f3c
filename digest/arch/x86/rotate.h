// Rotations for the files compiled with CPU-specific flags. They are static on purpose: an
// inline function with external linkage, such as std::rotl, may be emitted by such a file as a
// shared copy compiled for that file's CPU (unoptimised builds do), and the linker may then keep
// that copy for the portable code too, which would run it on any CPU.
#pragma once

#include <cstdint>

static inline uint64_t rotate_left64(uint64_t x, int n) {
    return (x << (n & 63)) | (x >> ((64 - n) & 63));
}

static inline uint64_t rotate_right64(uint64_t x, int n) {
    return (x >> (n & 63)) | (x << ((64 - n) & 63));
}
