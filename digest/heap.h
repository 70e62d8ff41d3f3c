// The engine's allocator: every context and read buffer comes from here, and a failed
// allocation is reported as nullptr rather than thrown.
#pragma once

#include <cstddef>
#include <cstdlib>

inline void* digest_alloc(size_t size) {
    return std::malloc(size);
}
inline void digest_free(void* block) {
    std::free(block);
}
