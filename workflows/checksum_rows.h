// The tables the checksum workflows share: the ten checksum rows of the first tab, the eleven
// verification attempts, the verdict colours, and the one bridge from a widget's path text to the
// digest engine. The handlers, the dispatch entries and the tests all read these.
#pragma once

#include <array>
#include <cstdint>

#include <string>

#include "digest/registry.h"
#include "ui/ids.h"
#include "ui/widget_ops.h"

// One checksum row: the check box, the report label, the result field and the drag arrow of one
// algorithm, and what the engine is asked for to fill the field.
struct ChecksumRow {
    WidgetId check;
    const char* reportLabel;
    WidgetId result;
    WidgetId dragImage;
    DigestAlgorithm algorithm;
    int32_t bits;  // 0 for the algorithms with a single size
};

// In the fixed order of the fields, the check boxes, the report lines and the drag arrows.
inline constexpr std::array<ChecksumRow, 10> CHECKSUM_ROWS{{
    {CheckMd5, "MD5:  ", StringResultMd5, ImageDragMd5, DIGEST_MD5, 0},
    {CheckSha1, "SHA1: ", StringResultSha1, ImageDragSha1, DIGEST_SHA1, 0},
    {CheckSha2_224, "SHA-2 224: ", StringResultSha2_224, ImageDragSha2_224, DIGEST_SHA2, 224},
    {CheckSha2_256, "SHA-2 256: ", StringResultSha2_256, ImageDragSha2_256, DIGEST_SHA2, 256},
    {CheckSha2_384, "SHA-2 384: ", StringResultSha2_384, ImageDragSha2_384, DIGEST_SHA2, 384},
    {CheckSha2_512, "SHA-2 512: ", StringResultSha2_512, ImageDragSha2_512, DIGEST_SHA2, 512},
    {CheckSha3_224, "SHA-3 224: ", StringResultSha3_224, ImageDragSha3_224, DIGEST_SHA3, 224},
    {CheckSha3_256, "SHA-3 256: ", StringResultSha3_256, ImageDragSha3_256, DIGEST_SHA3, 256},
    {CheckSha3_384, "SHA-3 384: ", StringResultSha3_384, ImageDragSha3_384, DIGEST_SHA3, 384},
    {CheckSha3_512, "SHA-3 512: ", StringResultSha3_512, ImageDragSha3_512, DIGEST_SHA3, 512},
}};

// The row whose drag arrow is `image`, or nullptr when `image` is no drag arrow.
const ChecksumRow* ChecksumRowByDragImage(WidgetId image);

// One verification attempt; `name` is what the verdict shows.
struct VerifyAttempt {
    const char* name;
    DigestAlgorithm algorithm;
    int32_t bits;
};

// Tried in this order, cheapest and most common first; the first match ends the series.
inline constexpr std::array<VerifyAttempt, 11> VERIFY_ATTEMPTS{{
    {"CRC32", DIGEST_CRC32, 0},
    {"MD5", DIGEST_MD5, 0},
    {"SHA1", DIGEST_SHA1, 0},
    {"SHA2 224", DIGEST_SHA2, 224},
    {"SHA2 256", DIGEST_SHA2, 256},
    {"SHA2 384", DIGEST_SHA2, 384},
    {"SHA2 512", DIGEST_SHA2, 512},
    {"SHA3 224", DIGEST_SHA3, 224},
    {"SHA3 256", DIGEST_SHA3, 256},
    {"SHA3 384", DIGEST_SHA3, 384},
    {"SHA3 512", DIGEST_SHA3, 512},
}};

// Background of the verdict label.
inline constexpr Colour VERIFY_COLOR_NEUTRAL{183, 219, 255};  // no verdict (also at start-up)
inline constexpr Colour VERIFY_COLOR_MATCH{0, 255, 0};        // an attempt matched
inline constexpr Colour VERIFY_COLOR_MISMATCH{255, 215, 0};   // nothing matched

// The digest of the whole file named by `path` (a widget's text, used unchanged), or empty text
// when none could be made.
std::u16string DigestOfFile(const std::u16string& path, DigestAlgorithm algorithm, int32_t bits);
// The table texts (report labels, attempt names) are ASCII; this is their UTF-16 form.
std::u16string WidenAscii(const char* ascii);
