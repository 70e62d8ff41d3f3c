// What a drop on the main window carried.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The local file paths in the order offered (empty when none) and the plain text (empty when
// none). The drop handler decides which one counts. `nativeFiles` names the same files as the
// file system spells them, byte for byte, where the drop gave their names as bytes.
struct DropData {
    std::vector<std::u16string> files;
    std::u16string text;
    std::vector<std::filesystem::path> nativeFiles = {};
    // The drop came down on the Check tab's checksum field, where a sums file is checked as one.
    bool onChecksumField = false;
};
