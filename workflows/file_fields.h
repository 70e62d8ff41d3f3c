// The one file both checksum tabs work on. StringCreateFile and StringCheckFile show the same
// path, so Generate and Check always act on the file shown on their own tab; each field also
// keeps the file system's name of the path, byte for byte, where it came as bytes.
#pragma once

#include <filesystem>
#include <string>

#include "ui/ids.h"

// Shows `text` in both file fields, standing for the file named `native` (empty: no file).
void ShowFilePath(const std::u16string& text, const std::filesystem::path& native);
// The text of one file field changed, typed or written: the other field follows it, and a
// verdict about the previous text no longer holds.
void OnFileFieldChanged(WidgetId field);
