// The command line, read before the toolkit starts so that --help and --version work without a
// display and no argument ever reaches Qt's own option parser.
#pragma once

#include <string>

enum class CommandLineAction {
    Run,     // open the window, with the file at file_index when there is one
    Help,    // print text on standard output, exit 0
    Version, // print text on standard output, exit 0
    Error,   // print text on standard error, exit 2
};

struct CommandLine {
    CommandLineAction action = CommandLineAction::Run;
    int file_index = 0; // index into argv of the file to checksum at start-up; 0 for none
    std::string text;   // what Help, Version and Error print, ending in a newline
};

// Tells whether a path names an existing file (of any kind); an argument that looks like an
// option but names one is taken as a file.
using FileExistsFunction = bool (*)(const char* path);
bool PathExists(const char* path);

// Options are recognised anywhere before "--"; the first of --help, -h, --version or an unknown
// option decides. The first other argument, or the first one after "--", is the file; further
// files are ignored, as they always were.
CommandLine ParseCommandLine(int argc, const char* const* argv,
                             FileExistsFunction exists = PathExists);
