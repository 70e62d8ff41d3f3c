// The program's start and end, as far as no toolkit is involved. The process first reads its
// command line and hands it to RunWithoutWindow; when a window is to open, a front end starts its
// toolkit, installs its FrontEnd (front_end.h), calls PrepareProgram, builds its windows, calls
// RunStartupFile for a file named on the command line, posts the first size event and runs its
// event loop; ExitProgram ends the program from any event.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "app/command_line.h"

// Prepares the process and does what the command line asks that needs no window: prints the help,
// the version or an error, or runs --check or --sums. Gives the exit status, or nothing when the
// window is to open.
std::optional<int> RunWithoutWindow(const CommandLine& command);

// Registers the digest algorithms and composes the application texts.
void PrepareProgram();
// What start-up does with the file named on the command line, given as the file system names it:
// it becomes the file of both tabs and its checksums are generated. A file whose name says it is a
// sums file (files.sha256, SHA256SUMS: the rule of a drop on the checksum field) is checked in a
// results window instead, and its own checksums are a press of Generate away.
void RunStartupFile(const std::filesystem::path& file);
// Several files named on the command line (a file manager's Send To with several files): as a
// drop of several files, the fields show every name, nothing is computed (one file at a time),
// and the status text says so. One file is RunStartupFile's.
void RunStartupFiles(const std::vector<std::filesystem::path>& files);

// Cancels a checksum pass without waiting for it, has the front end close every window and
// release its resources, and ends the process with status 0.
void ExitProgram();
// Tests replace the final process exit to observe it; nullptr restores the real exit.
using ExitFunction = void (*)(int status);
void SetExitFunction(ExitFunction function);
