// The one list of the program's image files: the PNG file each image id is drawn from (by its
// name without ".png"), "" where the id is unused, and the program icon's. Each front end carries
// these files in its program its own way and finds them by these names.
#pragma once

#include <array>

#include "ui/ids.h"

inline constexpr std::array<const char*, IMAGE_COUNT> IMAGE_FILES = {
    "arrow",     // ImageArrow
    "logo",      // ImageLogo
    "quit",      // ImageQuit
    "new",       // ImageNew
    "",          // 4 is not used
    "clipboard", // ImageClipboard
    "pin",       // ImagePin
    "help",      // ImageHelp
    "about",     // ImageAbout
};
inline constexpr const char* ICON_FILE = "icon";
// The double-size file of an image, for screens with two device pixels to the point, is named
// after it with this suffix.
inline constexpr const char* DOUBLE_IMAGE_SUFFIX = "_2x";
