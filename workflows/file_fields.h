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
    bool severalFiles = false;    // the text joins the names of several dropped files
};

// What status field 0 says when several files were dropped, and when Generate or Check is asked
// for them afterwards.
inline constexpr char16_t SEVERAL_FILES_NOTE[] =
    u"Several files dropped: checksums are made for one file at a time";

// The file both tabs work on now.
const ShownFile& CurrentFile();
// Makes `text`, standing for the file named `native` (empty: no file), the file of both tabs and
// writes it into both file fields, once each. When that is another file, a pass running on the
// previous one is cancelled as by Esc and Generate's ten checksums are emptied.
void ShowFilePath(const std::u16string& text, const std::filesystem::path& native);
// The text both fields show now joins the names of several dropped files (ShowFilePath with no
// name to open came first); it stays so until the next ShowFilePath or edit.
void MarkSeveralFiles();
// The user edited one file field (typed, pasted, cut, undone): its text replaces the file, named
// as the toolkit's file classes name a typed path; the other field follows, and a verdict about
// the previous file no longer holds, nor do a pass running on it and its checksums (ShowFilePath).
// The program's own writes raise no such edit.
void OnFileFieldEdited(WidgetId field);
