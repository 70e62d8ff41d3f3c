// Digests of many files in one run, for checking and writing sums files: the files are taken in
// order by one worker per core; a small file is read and digested by its worker alone, and a
// large one with several digests (or BLAKE3, whose tree splits) goes through digest_file_multi,
// which spreads them over the cores. Memory stays a few read buffers per core whatever the
// count of files.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "digest/registry.h"

// One file and the digests wanted of it. An item without requests is passed over (its outcome
// is DIGEST_DONE with no digests), so a list may keep places for lines that name no file.
struct BatchItem {
    std::filesystem::path path;
    std::vector<DigestRequest> requests;
};

// Where a run stands, for a progress display.
struct BatchProgress {
    std::size_t itemsDone = 0;
    std::size_t items = 0;
    int64_t bytesDone = 0;
    int64_t bytesTotal = -1; // -1 while unknown; for a long list, reckoned from the files done
    double seconds = 0;      // since the run began
};

using BatchDone = std::function<void(std::size_t index, DigestMultiResult&& result)>;
using BatchProgressReport = std::function<void(const BatchProgress& progress)>;

// Digests every item. `done` is called on the calling thread once per item, in the items'
// order, as soon as the item and all before it are finished; `progress` (when given) on the
// calling thread about ten times a second. Once `cancel` is set, no further file is opened, a
// file being read stops within a piece, and the items not finished get DIGEST_CANCELLED. A file
// that changed while it was read gets DIGEST_CHANGED and no digests, as from digest_file_multi.
// `workers` 0 means one per core.
void DigestBatch(std::span<const BatchItem> items, const BatchDone& done,
                 const BatchProgressReport& progress = {},
                 const std::atomic<bool>* cancel = nullptr, unsigned workers = 0);

// Files at least this long with more than one digest wanted, or a digest the engine splits over
// the cores by itself (BLAKE3), go through digest_file_multi.
inline constexpr int64_t BATCH_LARGE_FILE = 4 * int64_t(DIGEST_READ_CHUNK);
