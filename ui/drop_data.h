// What a drop on the main window carried.
#pragma once

#include <string>
#include <vector>

// The local file paths in the order offered (empty when none) and the plain text (empty when
// none). The drop handler decides which one counts.
struct DropData {
    std::vector<std::u16string> files;
    std::u16string text;
};
