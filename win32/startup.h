// The Win32 program's start, event loop and end.
#pragma once

#include <filesystem>
#include <vector>

#include <windows.h>

// Starts the toolkit, the resources and the main window, runs Generate on `file` when it is not
// empty, and runs the event loop; ends through ExitProgram.
int RunApplication(const std::filesystem::path& file, bool has_file,
                   const std::vector<std::filesystem::path>& more = {});
// One turn of the event loop for a message taken from the queue: shortcuts of WindowMain, the
// dialog keys (Tab, Enter, Esc) of the window it is for, then the window itself.
void HandleMessage(MSG& message);
// Everything start-up does before the event loop (tests build the window with it).
void StartProgram(const std::filesystem::path& file, bool has_file,
                  const std::vector<std::filesystem::path>& more = {});
