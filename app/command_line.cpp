#include "app/command_line.h"

#include <cstring>

#include <sys/stat.h>

#include "app/version.h"

namespace {

std::string UsageText() {
    const std::string name = PROGRAM_NAME;
    return "Usage: " + name +
           " [OPTION]... [FILE]\n"
           "Shows the MD5, SHA-1, SHA-2 and SHA-3 checksums of FILE in a window, verifies a\n"
           "checksum, and converts text to strike-through or ROT13.\n"
           "\n"
           "  -h, --help     show this help and exit\n"
           "      --version  show the version and exit\n"
           "  --             take the next argument as FILE even if it begins with '-'\n";
}

} // namespace

bool PathExists(const char* path) {
    struct stat info {};
    return stat(path, &info) == 0;
}

CommandLine ParseCommandLine(int argc, const char* const* argv, FileExistsFunction exists) {
    CommandLine result;
    bool options_end = false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (!options_end && argument[0] == '-') {
            if (std::strcmp(argument, "--") == 0) {
                options_end = true;
                continue;
            }
            if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
                return {CommandLineAction::Help, 0, UsageText()};
            }
            if (std::strcmp(argument, "--version") == 0) {
                return {CommandLineAction::Version, 0,
                        std::string(PROGRAM_NAME) + ' ' + PROGRAM_VERSION + '\n'};
            }
            if (!exists(argument)) {
                return {CommandLineAction::Error, 0,
                        std::string(PROGRAM_NAME) + ": unknown option '" + argument +
                            "' (see --help)\n"};
            }
        }
        if (result.file_index == 0) {
            result.file_index = i;
        }
    }
    return result;
}
