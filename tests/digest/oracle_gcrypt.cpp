// The reference digests from libgcrypt, the reference library of the Windows build.
#include "digest_test_support.h"

#include <gcrypt.h>

#include <mutex>

// Looks the name up among ten fixed names and hashes the whole buffer in one call; an unknown name
// returns false and leaves out untouched.
bool oracle_digest(std::string_view name, const uint8_t* bytes, size_t size, Bytes* out) {
    static std::once_flag started;
    // libgcrypt is initialised once per process before any hashing, and call_once keeps this to a
    // single run even when tests call in from several threads.
    std::call_once(started, [] {
        gcry_check_version(nullptr);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    });
    struct Algorithm {
        std::string_view name;
        int id;
    };
    static constexpr Algorithm kAlgorithms[] = {
        {"md5", GCRY_MD_MD5},           {"sha1", GCRY_MD_SHA1},
        {"sha224", GCRY_MD_SHA224},     {"sha256", GCRY_MD_SHA256},
        {"sha384", GCRY_MD_SHA384},     {"sha512", GCRY_MD_SHA512},
        {"sha3-224", GCRY_MD_SHA3_224}, {"sha3-256", GCRY_MD_SHA3_256},
        {"sha3-384", GCRY_MD_SHA3_384}, {"sha3-512", GCRY_MD_SHA3_512},
    };
    for (const Algorithm& algorithm : kAlgorithms) {
        if (algorithm.name == name) {
            // Sizes out to the algorithm's digest length before the library writes into it; a
            // length of 0 gives false.
            out->resize(gcry_md_get_algo_dlen(algorithm.id));
            gcry_md_hash_buffer(algorithm.id, out->data(), bytes, size);
            return !out->empty();
        }
    }
    return false;
}
