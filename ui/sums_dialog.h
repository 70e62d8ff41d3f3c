// The Create Sums File dialog: which files or folder, which digests, which form, and
// where to save. The workflow says what a choice holds and where it would be saved by default;
// the dialog only asks.
#pragma once

#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ui/algorithms.h"

struct SumsCreateRequest {
    std::vector<std::filesystem::path> chosen;     // files, or one folder
    std::array<bool, ALGORITHMS.size()> digests{}; // by the algorithm table's rows
    bool tagged = false;                           // BSD lines instead of GNU ones
    std::filesystem::path output;                  // the sums file to write
};

struct SumsCreateHelp {
    // "1,234 files in 56 folders; 2 left out", for the count shown before it starts. It only
    // reads the file system, so a dialog may call it on a worker; raising `stop` (may be null)
    // ends a long walk early with empty text, for a choice the user has moved on from.
    std::function<std::u16string(const std::vector<std::filesystem::path>& chosen,
                                 const std::atomic<bool>* stop)>
        count;
    // Where the sums file goes unless the user says otherwise.
    std::function<std::filesystem::path(const SumsCreateRequest& request)> defaultOutput;
};

// Shows the dialog, modal on the main window, starting from `request`; false when cancelled.
bool AskSumsCreation(SumsCreateRequest* request, const SumsCreateHelp& help);
