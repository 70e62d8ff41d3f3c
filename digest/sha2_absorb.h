// The buffering of the SHA-2 engines, shared by the single units (digest/sha2.cpp) and the
// fused pairs (digest/fused.cpp), which buffer once for both members of a pair.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Adds `length` bytes to a state with `buffer` (one block), `byte_count` and `hash_value`,
// calling blocks(state->hash_value, block_bytes, count) on every whole block. The engines
// differ only in word type and block size (16 words).
template <typename Word, typename State, typename BlocksFn>
void sha2_absorb(State* state, const uint8_t* bytes, uint64_t length, BlocksFn blocks) {
    constexpr size_t block_bytes = 16 * sizeof(Word);
    if (length == 0) {
        return;
    }
    uint8_t* buffer = reinterpret_cast<uint8_t*>(state->buffer);
    const size_t index = static_cast<size_t>(state->byte_count % block_bytes);
    state->byte_count += length;

    // complete a block left over from an earlier call
    if (index > 0) {
        const size_t fill = block_bytes - index;
        if (length < fill) {
            std::memcpy(buffer + index, bytes, static_cast<size_t>(length));
            return;
        }
        std::memcpy(buffer + index, bytes, fill);
        blocks(state->hash_value, buffer, 1);
        bytes += fill;
        length -= fill;
    }

    // whole blocks: straight from the caller's bytes when they are word-aligned
    const uint64_t whole = length / block_bytes;
    if (whole > 0) {
        if (reinterpret_cast<uintptr_t>(bytes) % sizeof(Word) == 0) {
            blocks(state->hash_value, bytes, static_cast<size_t>(whole));
        } else {
            for (uint64_t i = 0; i < whole; ++i) {
                std::memcpy(buffer, bytes + i * block_bytes, block_bytes);
                blocks(state->hash_value, buffer, 1);
            }
        }
        bytes += whole * block_bytes;
        length -= whole * block_bytes;
    }

    // keep the tail for the next call
    if (length > 0) {
        std::memcpy(buffer, bytes, static_cast<size_t>(length));
    }
}
