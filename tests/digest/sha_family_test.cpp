// SHA-2 and SHA-3 specifics through the plugin, under every CPU tier: neither family writes
// into the caller's bytes, on the direct path or the copying one. (Their CPU-specific routines
// meet the portable ones directly in the kernel table's tests.)
#include "digest_test_support.h"

#include <gtest/gtest.h>

// ---- Caller's bytes -----------------------------------------------------------------------

namespace {

class ShaFamilyTier : public TierTest {};

// Block boundaries fall at word-aligned addresses when the message starts at one (direct path)
// and at none when it starts one byte later (copying path); pieces of 0, 3, 253, 301 and 843
// bytes also complete buffered blocks. The bytes must be unchanged and the digest right.
TEST_P(ShaFamilyTier, LeavesCallersBytesUnchanged) {
    const Bytes message = random_bytes(1400, 31);
    for (const DigestCase& digest : ALL_DIGESTS) {
        if (digest.algorithm != DIGEST_SHA2 && digest.algorithm != DIGEST_SHA3)
            continue;
        const DigestPlugin* plugin = digest_lookup(digest.algorithm);
        ASSERT_NE(plugin, nullptr);
        for (const size_t start : {size_t{0}, size_t{1}}) {
            Bytes storage(start, 0);
            storage.insert(storage.end(), message.begin(), message.end());
            const Bytes before(storage);
            DigestContext* context = plugin->create(digest.bits, 0);
            ASSERT_NE(context, nullptr);
            size_t at = start;
            for (const size_t piece : {0, 3, 253, 301, 843}) {
                plugin->update(context, storage.data() + at, static_cast<uint32_t>(piece));
                at += piece;
            }
            ASSERT_EQ(at, storage.size());
            plugin->finish(context);
            EXPECT_EQ(digest_to_hex(context), reference_hex(digest, message))
                << digest.name << ", start " << start;
            plugin->destroy(context);
            EXPECT_EQ(storage, before) << digest.name << " wrote into the caller's bytes";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tiers, ShaFamilyTier, ::testing::ValuesIn(cpu_tiers()), tier_test_name);

} // namespace
