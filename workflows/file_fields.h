// The one file both checksum tabs work on. The workflows hold it as one record: the text
// StringCreateFile and StringCheckFile both show, and the file system's own name of it, byte for
// byte where the name came as bytes (command line, drop, dialog), since such a name may show as
// text that encodes to other bytes. The fields only show the text; Generate and Check open the
// record's name.
#pragma once

#include <filesystem>
#include <string>

#include "ui/ids.h"

struct ShownFile {
    std::u16string text;          // what both file fields show
    std::filesystem::path native; // the name to open; empty: no file
};

// The file both tabs work on now.
const ShownFile& CurrentFile();
// Makes `text`, standing for the file named `native` (empty: no file), the file of both tabs and
// writes it into both file fields, once each.
void ShowFilePath(const std::u16string& text, const std::filesystem::path& native);
// The user edited one file field (typed, pasted, cut, undone): its text replaces the file, named
// as the toolkit's file classes name a typed path; the other field follows, and a verdict about
// the previous file no longer holds. The program's own writes raise no such edit.
void OnFileFieldEdited(WidgetId field);
