// The ten checksum rows of the "Create Checksum" tab, in the one fixed order of the result
// fields, the check boxes, the report lines and the drag arrows: the algorithm table's Create rows
// with their widgets. The event routes, the workflows and the tests all read this table; where the
// rows' widgets stand is the window table's.
#pragma once

#include <array>
#include <cstdint>

#include "digest/registry.h"
#include "ui/algorithms.h"
#include "ui/ids.h"

// One row: its three widgets, and the digest it shows, whose report label and what the engine is
// asked for come from the algorithm table.
struct ChecksumRow {
    WidgetId check;
    WidgetId result;
    WidgetId dragImage;
    AlgorithmId id;
    const char* reportLabel;
    DigestAlgorithm algorithm;
    int32_t bits; // 0 for the algorithms with a single size

    constexpr ChecksumRow(WidgetId check, WidgetId result, WidgetId dragImage, AlgorithmId id)
        : check(check), result(result), dragImage(dragImage), id(id),
          reportLabel(AlgorithmOf(id).reportLabel), algorithm(AlgorithmOf(id).algorithm),
          bits(AlgorithmOf(id).bits) {}
};

// clang-format off
inline constexpr std::array<ChecksumRow, 10> CHECKSUM_ROWS{{
    // check box,  result field,         drag arrow,         digest
    {CheckMd5,      StringResultMd5,      ImageDragMd5,      AlgorithmId::Md5},
    {CheckSha1,     StringResultSha1,     ImageDragSha1,     AlgorithmId::Sha1},
    {CheckSha2_224, StringResultSha2_224, ImageDragSha2_224, AlgorithmId::Sha2_224},
    {CheckSha2_256, StringResultSha2_256, ImageDragSha2_256, AlgorithmId::Sha2_256},
    {CheckSha2_384, StringResultSha2_384, ImageDragSha2_384, AlgorithmId::Sha2_384},
    {CheckSha2_512, StringResultSha2_512, ImageDragSha2_512, AlgorithmId::Sha2_512},
    {CheckSha3_224, StringResultSha3_224, ImageDragSha3_224, AlgorithmId::Sha3_224},
    {CheckSha3_256, StringResultSha3_256, ImageDragSha3_256, AlgorithmId::Sha3_256},
    {CheckSha3_384, StringResultSha3_384, ImageDragSha3_384, AlgorithmId::Sha3_384},
    {CheckSha3_512, StringResultSha3_512, ImageDragSha3_512, AlgorithmId::Sha3_512},
}};
// clang-format on

// The rows are the table's Create rows, in the table's order.
static_assert([] {
    std::size_t row = 0;
    for (const Algorithm& algorithm : ALGORITHMS) {
        if (!IsCreateRow(algorithm))
            continue;
        if (row >= CHECKSUM_ROWS.size() || CHECKSUM_ROWS[row].id != algorithm.id)
            return false;
        ++row;
    }
    return row == CHECKSUM_ROWS.size();
}());

// The row whose drag arrow is `image`, or nullptr when `image` is no drag arrow.
constexpr const ChecksumRow* ChecksumRowByDragImage(WidgetId image) {
    for (const ChecksumRow& row : CHECKSUM_ROWS) {
        if (row.dragImage == image)
            return &row;
    }
    return nullptr;
}
