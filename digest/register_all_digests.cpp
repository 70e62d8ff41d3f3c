// The one routine that starts the engine: every algorithm's registration, in the order that
// makes CRC-32 the registry's first entry.
#include "digest/registry.h"

void register_all_digests() {
    register_crc32();
    register_md5();
    register_sha1();
    register_sha2();
    register_sha3();
    register_blake3();
}
