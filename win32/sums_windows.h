// The sums results window and the Create Sums File dialog over Win32: what a test or a helper of
// the user finds them and their controls by. Each control's id is its part's value after a base;
// the dialog's Create and Cancel are IDOK and IDCANCEL, which Enter and Esc press.
#pragma once

#include <cstddef>

#include <windows.h>

#include "app/sums_windows_table.h"

inline constexpr wchar_t RESULTS_WINDOW_CLASS[] = L"OrvaneSumsResults";

inline constexpr int RESULTS_CONTROL_BASE = 100;
constexpr int ResultsControlId(ResultsPart part) {
    return RESULTS_CONTROL_BASE + int(part);
}

inline constexpr int CREATE_CONTROL_BASE = 100;
inline constexpr int CREATE_DIGEST_BASE = 200; // and the digest's row in CHECKSUM_ROWS
constexpr int CreateControlId(CreatePart part) {
    const unsigned flags = CREATE_PARTS[part].flags;
    return (flags & PartDefault)  ? IDOK
           : (flags & PartCancel) ? IDCANCEL
                                  : CREATE_CONTROL_BASE + int(part);
}
constexpr int CreateDigestId(std::size_t row) {
    return CREATE_DIGEST_BASE + int(row);
}
