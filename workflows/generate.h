// The "Create Checksum" tab: fill the ten result fields from the file named in StringCreateFile.
#pragma once

#include <filesystem>
#include <string>

// Computes the ten checksums of the file named by StringCreateFile into their fields, in row
// order, then enables "To Clipboard". An empty path does nothing.
void OnGenerate();
// Clears the verdict, both file fields, the expected-checksum field and the ten results.
void OnNewChecksum();
// As New Checksum, with `text` standing for the file `native` as the file of both tabs instead of
// none; each widget is written once.
void StartNewChecksum(const std::u16string& text, const std::filesystem::path& native);
// Lets the user pick the file, then generates.
void OnBrowseCreateFile();
