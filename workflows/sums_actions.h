// Where sums files come in from the window: File > Verify Sums File..., a sums file dropped on
// the checksum field, and several checksum lines pasted or dropped into it. Each opens a results
// window of its own (ui/results_view.h) and leaves the main window as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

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
