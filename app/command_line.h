// The command line, read before the toolkit starts so that --help and --version work without a
// display and no argument ever reaches Qt's own option parser.
#pragma once

#include <string>
#include <vector>

enum class CommandLineAction {
    Run,     // open the window, with the file at file_index when there is one
    Help,    // print text on standard output, exit 0
    Version, // print text on standard output, exit 0
    Error,   // print text on standard error, exit 2
    Check,   // --check: check the sums files in `files`, no window
    Sums,    // --sums: print sums lines for `files` by `algorithms`, no window
};

struct CommandLine {
    CommandLineAction action = CommandLineAction::Run;
    int file_index = 0; // index into argv of the file to checksum at start-up; 0 for none
    std::string text;   // what Help, Version and Error print, ending in a newline
    // Check and Sums: the files named, the algorithms of --sums as given ("sha256,md5"), and
    // the options that go with them.
    std::vector<std::string> files = {};
    std::string algorithms = {};
    bool quiet = false;
    bool strict = false;
    bool tag = false;
};

// Tells whether a path names an existing file (of any kind); an argument that looks like an
// option but names one is taken as a file.
using FileExistsFunction = bool (*)(const char* path);
bool PathExists(const char* path);

// Options are recognised anywhere before "--"; the first of --help, -h, --version or an unknown
// option decides. The first other argument, or the first one after "--", is the file; further
// files are ignored, as they always were. With --check (-c) or --sums ALGO[,ALGO...] every
// other argument is a file for them; --quiet and --strict go with --check, --tag with --sums.
CommandLine ParseCommandLine(int argc, const char* const* argv,
                             FileExistsFunction exists = PathExists);
