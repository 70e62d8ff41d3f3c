// All eleven digests against the reference library (OpenSSL, libgcrypt on Windows; zlib for
// CRC-32): random messages fed whole and in random pieces at random alignments, and every way
// of cutting one message into three updates; for every CPU tier this machine has. A failure
// prints its seed; ORVANE_TEST_SEED replays it.
#include "digest_test_support.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace {

// Feeds `message` through the plugin, from a copy placed `alignment` bytes into a buffer, in
// the given pieces (their sum is the message length), and returns the digest text. Checks on
// the way that the caller's bytes are only written where keep_input 0 allows it (SHA-1).
std::string feed(const DigestCase& digest, const Bytes& message, size_t alignment,
                 int32_t keep_input, const std::vector<size_t>& pieces) {
    const DigestPlugin* plugin = digest_lookup(digest.algorithm);
    if (plugin == nullptr) {
        ADD_FAILURE() << digest.name << " is not registered";
        return {};
    }
    DigestContext* context = plugin->create(digest.bits, keep_input);
    if (context == nullptr) {
        ADD_FAILURE() << digest.name << ": no context";
        return {};
    }
    Bytes buffer(alignment + message.size() + 1);
    uint8_t* start = buffer.data() + alignment;
    std::copy(message.begin(), message.end(), start);
    size_t position = 0;
    for (const size_t piece : pieces) {
        plugin->update(context, start + position, static_cast<uint32_t>(piece));
        position += piece;
    }
    plugin->finish(context);
    std::string text = digest_to_hex(context);
    plugin->destroy(context);

    const bool may_write = digest.algorithm == DIGEST_SHA1 && keep_input == 0;
    if (!may_write && !std::equal(message.begin(), message.end(), start)) {
        ADD_FAILURE() << digest.name << " (keep_input " << keep_input
                      << ") wrote into the caller's bytes";
    }
    return text;
}

// Random piece lengths adding up to `size`: often empty, often around a block, sometimes long.
std::vector<size_t> random_pieces(size_t size, std::mt19937_64& rng) {
    std::vector<size_t> pieces;
    size_t left = size;
    while (left > 0) {
        size_t piece = 0;
        switch (rng() % 8) {
        case 0:
            piece = 0;
            break;
        case 1:
        case 2:
        case 3:
            piece = rng() % 290;
            break;
        default:
            piece = rng() % (left + 1);
            break;
        }
        piece = std::min(piece, left);
        pieces.push_back(piece);
        left -= piece;
    }
    if (rng() % 2 == 0) {
        pieces.push_back(0);
    }
    return pieces;
}

class DifferentialTest : public TierTest {};

TEST_P(DifferentialTest, RandomMessagesWholeAndInPieces) {
    const uint64_t seed = test_seed();
    SCOPED_TRACE("seed " + std::to_string(seed) +
                 " (replay: ORVANE_TEST_SEED=" + std::to_string(seed) + ")");
    std::mt19937_64 rng(seed);

    std::vector<size_t> lengths;
    for (size_t length = 0; length <= 300; ++length) {
        lengths.push_back(length);
    }
    lengths.insert(lengths.end(), {4096 + 7, 100000, (1u << 20) + 61});

    for (const size_t length : lengths) {
        const Bytes message = random_bytes(length, rng());
        for (const DigestCase& digest : ALL_DIGESTS) {
            const std::string want = reference_hex(digest, message);
            const int32_t keep_input = static_cast<int32_t>(rng() % 2);
            const std::string whole = feed(digest, message, rng() % 64, keep_input, {length});
            const std::vector<size_t> pieces = random_pieces(length, rng);
            const std::string cut = feed(digest, message, rng() % 64, keep_input, pieces);
            ASSERT_EQ(whole, want) << digest.name << ", " << length << " bytes in one update";
            ASSERT_EQ(cut, want) << digest.name << ", " << length << " bytes in " << pieces.size()
                                 << " pieces";
        }
    }
}

// Three updates cut at every pair of points, empty pieces included, over a message longer than
// every block size and rate: catches any buffering fault at a block edge.
TEST_P(DifferentialTest, EveryTwoCutPoints) {
    constexpr size_t LENGTH = 150;
    const Bytes message = random_bytes(LENGTH, 0x5eed);
    for (const DigestCase& digest : ALL_DIGESTS) {
        const std::string want = reference_hex(digest, message);
        int failures = 0;
        for (size_t i = 0; i <= LENGTH && failures == 0; ++i) {
            for (size_t j = i; j <= LENGTH; ++j) {
                const std::string got =
                    feed(digest, message, (i + j) % 8, 0, {i, j - i, LENGTH - j});
                if (got != want) {
                    ADD_FAILURE() << digest.name << " cut at " << i << " and " << j << ": got "
                                  << got << ", want " << want;
                    ++failures;
                    break;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tiers, DifferentialTest, ::testing::ValuesIn(cpu_tiers()), tier_test_name);

} // namespace
