// The ten checksum rows of the "Create Checksum" tab, in the one fixed order of the result
// fields, the check boxes, the report lines and the drag arrows. The window's builder, the event
// dispatch, the workflows and the tests all read this table.
#pragma once

#include <array>
#include <cstdint>

#include "digest/registry.h"
#include "ui/ids.h"

// One row: its three widgets and where they stand, the label of its report line, and what the
// digest engine is asked for to fill the result field. The columns the rows share (x, width,
// look, how they follow the window's width) are the widget table's.
struct ChecksumRow {
    WidgetId check;
    const char* checkText; // the check box's caption
    int checkY;
    int checkHeight;
    WidgetId result;
    WidgetId dragImage;
    int fieldY; // of the result field and its arrow
    const char* reportLabel;
    DigestAlgorithm algorithm;
    int32_t bits; // 0 for the algorithms with a single size
};

inline constexpr std::array<ChecksumRow, 10> CHECKSUM_ROWS{{
    // check box, caption, y, height; result field, arrow, y; report label; algorithm, bits
    {CheckMd5, "MD5", 90, 20, StringResultMd5, ImageDragMd5, 90, "MD5:  ", DIGEST_MD5, 0},
    {CheckSha1, "SHA-1", 110, 25, StringResultSha1, ImageDragSha1, 115, "SHA1: ", DIGEST_SHA1, 0},
    {CheckSha2_224, "SHA-2 224 bits", 135, 25, StringResultSha2_224, ImageDragSha2_224, 140,
     "SHA-2 224: ", DIGEST_SHA2, 224},
    {CheckSha2_256, "SHA-2 256 bits", 160, 25, StringResultSha2_256, ImageDragSha2_256, 165,
     "SHA-2 256: ", DIGEST_SHA2, 256},
    {CheckSha2_384, "SHA-2 384 bits", 185, 25, StringResultSha2_384, ImageDragSha2_384, 190,
     "SHA-2 384: ", DIGEST_SHA2, 384},
    {CheckSha2_512, "SHA-2 512 bits", 210, 25, StringResultSha2_512, ImageDragSha2_512, 215,
     "SHA-2 512: ", DIGEST_SHA2, 512},
    {CheckSha3_224, "SHA-3 224 bits", 235, 25, StringResultSha3_224, ImageDragSha3_224, 240,
     "SHA-3 224: ", DIGEST_SHA3, 224},
    {CheckSha3_256, "SHA-3 256 bits", 260, 25, StringResultSha3_256, ImageDragSha3_256, 265,
     "SHA-3 256: ", DIGEST_SHA3, 256},
    {CheckSha3_384, "SHA-3 384 bits", 285, 25, StringResultSha3_384, ImageDragSha3_384, 290,
     "SHA-3 384: ", DIGEST_SHA3, 384},
    {CheckSha3_512, "SHA-3 512 bits", 310, 25, StringResultSha3_512, ImageDragSha3_512, 315,
     "SHA-3 512: ", DIGEST_SHA3, 512},
}};

// The row whose drag arrow is `image`, or nullptr when `image` is no drag arrow.
constexpr const ChecksumRow* ChecksumRowByDragImage(WidgetId image) {
    for (const ChecksumRow& row : CHECKSUM_ROWS) {
        if (row.dragImage == image)
            return &row;
    }
    return nullptr;
}
