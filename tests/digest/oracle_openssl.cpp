// The reference digests from OpenSSL.
#include "digest_test_support.h"

#include <openssl/evp.h>

bool oracle_digest(std::string_view name, const uint8_t* bytes, size_t size, Bytes* out) {
    // Any name outside the ten leaves md null, so the call returns false without touching out.
    const EVP_MD* md = nullptr;
    if (name == "md5")
        md = EVP_md5();
    else if (name == "sha1")
        md = EVP_sha1();
    else if (name == "sha224")
        md = EVP_sha224();
    else if (name == "sha256")
        md = EVP_sha256();
    else if (name == "sha384")
        md = EVP_sha384();
    else if (name == "sha512")
        md = EVP_sha512();
    else if (name == "sha3-224")
        md = EVP_sha3_224();
    else if (name == "sha3-256")
        md = EVP_sha3_256();
    else if (name == "sha3-384")
        md = EVP_sha3_384();
    else if (name == "sha3-512")
        md = EVP_sha3_512();
    // EVP_MAX_MD_SIZE fits the largest digest, and digest_size receives the real length, for
    // example 28 bytes for sha224.
    uint8_t digest[EVP_MAX_MD_SIZE];
    unsigned int digest_size = 0;
    if (md == nullptr || EVP_Digest(bytes, size, digest, &digest_size, md, nullptr) != 1) {
        return false;
    }
    // Only the digest_size bytes written are copied out.
    out->assign(digest, digest + digest_size);
    return true;
}
