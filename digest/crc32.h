// CRC-32/ISO-HDLC (the CRC of zlib, gzip and PNG), registered under DIGEST_CRC32. The state
// record is visible so that tests can inspect it; no other code reads it.
#pragma once

#include "digest/registry.h"

#include <cstdint>

// Always a finished CRC (already inverted), so updates chain like a running CRC function.
struct Crc32State {
    uint32_t crc; // the CRC-32 of all bytes so far; 0 for no bytes
};

struct Crc32Context {
    DigestContext head;
    Crc32State state;
};

// The CRC-32 of the bytes behind `crc` followed by `length` bytes at `data`; `crc` unchanged
// when `data` is absent. Goes through the routine the last register_crc32 chose.
uint32_t crc32_update(const uint8_t* data, uint32_t length, uint32_t crc);
