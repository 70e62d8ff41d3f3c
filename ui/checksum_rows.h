// The ten checksum rows of the "Create Checksum" tab, in the one fixed order of the result
// fields, the check boxes, the report lines and the drag arrows. The event routes, the workflows
// and the tests all read this table; where the rows' widgets stand is the window table's.
#pragma once

#include <array>
#include <cstdint>

#include "digest/registry.h"
#include "ui/ids.h"

// One row: its three widgets, the label of its report line, and what the digest engine is asked
// for to fill the result field.
struct ChecksumRow {
    WidgetId check;
    WidgetId result;
    WidgetId dragImage;
    const char* reportLabel;
    DigestAlgorithm algorithm;
    int32_t bits; // 0 for the algorithms with a single size
};

// clang-format off
inline constexpr std::array<ChecksumRow, 10> CHECKSUM_ROWS{{
    // check box,  result field,         drag arrow,         report label,  algorithm,   bits
    {CheckMd5,      StringResultMd5,      ImageDragMd5,      "MD5:  ",      DIGEST_MD5,  0},
    {CheckSha1,     StringResultSha1,     ImageDragSha1,     "SHA1: ",      DIGEST_SHA1, 0},
    {CheckSha2_224, StringResultSha2_224, ImageDragSha2_224, "SHA-2 224: ", DIGEST_SHA2, 224},
    {CheckSha2_256, StringResultSha2_256, ImageDragSha2_256, "SHA-2 256: ", DIGEST_SHA2, 256},
    {CheckSha2_384, StringResultSha2_384, ImageDragSha2_384, "SHA-2 384: ", DIGEST_SHA2, 384},
    {CheckSha2_512, StringResultSha2_512, ImageDragSha2_512, "SHA-2 512: ", DIGEST_SHA2, 512},
    {CheckSha3_224, StringResultSha3_224, ImageDragSha3_224, "SHA-3 224: ", DIGEST_SHA3, 224},
    {CheckSha3_256, StringResultSha3_256, ImageDragSha3_256, "SHA-3 256: ", DIGEST_SHA3, 256},
    {CheckSha3_384, StringResultSha3_384, ImageDragSha3_384, "SHA-3 384: ", DIGEST_SHA3, 384},
    {CheckSha3_512, StringResultSha3_512, ImageDragSha3_512, "SHA-3 512: ", DIGEST_SHA3, 512},
}};
// clang-format on

// The row whose drag arrow is `image`, or nullptr when `image` is no drag arrow.
constexpr const ChecksumRow* ChecksumRowByDragImage(WidgetId image) {
    for (const ChecksumRow& row : CHECKSUM_ROWS) {
        if (row.dragImage == image)
            return &row;
    }
    return nullptr;
}
