// The "Create Checksum" tab: fill the ten result fields from the file named in StringCreateFile.
#pragma once

#include <QStringList>

// Computes the ten checksums of the file named by StringCreateFile into their fields, in row
// order, then enables "To Clipboard". An empty path does nothing.
void OnGenerate();
// Clears the verdict, both the file and the expected-checksum fields and the ten results.
void OnNewChecksum();
// Lets the user pick the file, then generates.
void OnBrowseCreateFile();
// Start-up: the first argument after the program name, when there is one, is the file to
// checksum at once. `arguments` includes the program name first.
void GenerateFromArguments(const QStringList& arguments);
