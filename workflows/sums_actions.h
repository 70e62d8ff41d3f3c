// Where sums files come in from the window: File > Verify Sums File..., a sums file dropped on
// the checksum field, and several checksum lines pasted or dropped into it. Each opens a results
// window of its own (ui/results_view.h) and leaves the main window as it was.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ui/sums_dialog.h"

// File > Create Sums File... (Ctrl+Shift+S): asks which files or folder, which digests
// (SHA-256 unless the user picks others), which form and where, then writes the sums file(s)
// in a results window: GNU form, one file per digest (SHA256SUMS, SHA512SUMS, ... beside the
// one the user named); BSD form, every digest in the one file.
void OnCreateSumsFile();
// What the Create dialog shows for a choice: "12 files in 3 folders, 1 left out". It walks the
// folders chosen, so a dialog may call it on a worker: it only reads the file system, and it
// stops early (giving an empty text) once `stop` is raised.
std::u16string SumsCountText(const std::vector<std::filesystem::path>& chosen,
                             const std::atomic<bool>* stop = nullptr);
// Where a choice is saved unless the user says otherwise: in the folder chosen (or the folder
// of the first file chosen), named for the first digest in GNU form (SHA256SUMS), CHECKSUMS in
// BSD form.
std::filesystem::path DefaultSumsOutput(const SumsCreateRequest& request);

// File > Verify Sums File... (Ctrl+O): asks for the sums file and checks it, names relative to
// its folder. A file that cannot be read is said so in the status text.
void OnVerifySumsFile();
// A file dropped on the checksum field is checked as a sums file when it is one: its name says
// so (IsSumsFileName), or it is at most SUMS_SNIFF_LIMIT long and its first lines that say
// something are checksum lines (LooksLikeSums). Returns whether it was taken as one.
bool CheckDroppedSumsFile(const std::filesystem::path& file);
// Text of several lines in the checksum field whose first lines are checksum lines is checked
// as a sums file, names relative to the folder of the Check tab's file (the current folder when
// the field is empty). Returns whether the text was taken as such.
bool CheckSumsLines(const std::u16string& text);

inline constexpr std::uintmax_t SUMS_SNIFF_LIMIT = 1 << 20;
