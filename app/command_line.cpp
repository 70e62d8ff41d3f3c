/*
 * Turns argv into a CommandLine before any toolkit starts. ParseCommandLine walks the arguments
 * once: it returns early for help, version and unknown options, and otherwise collects flags and
 * files. It then checks which flags go together and picks Run, Check or Sums. UsageText builds the
 * help text, with Wrapped fitting CommandNameList's names under the option column. PathExists is
 * the default test that lets an existing path beginning with '-' count as a file.
 */
#include "app/command_line.h"

#include <cstring>

#include <sys/stat.h>

#include "app/version.h"
#include "ui/algorithms.h"

namespace {

// `text` broken at spaces into lines of at most 80 characters, each after `indent` spaces.
std::string Wrapped(const std::string& text, std::size_t indent) {
    std::string out;
    std::string line(indent, ' ');
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(start, end - start);
        // A line that already holds a word is flushed before the next word would take it past 80,
        // so a word longer than that still gets a line of its own. With indent 2, the words "ab"
        // and "cd" give the line "  ab cd".
        if (line.size() > indent && line.size() + 1 + word.size() > 80) {
            out += line + "\n";
            line.assign(indent, ' ');
        }
        line += (line.size() > indent ? " " : "") + word;
        // end + 1 skips the space; after the last word it passes text.size() and ends the loop.
        start = end + 1;
    }
    // The last line is always emitted, so empty text still yields one line of `indent` spaces.
    return out + line + "\n";
}

// The names are wrapped at indent 17, the column where the option descriptions begin.
std::string UsageText() {
    const std::string name = PROGRAM_NAME;
    return "Usage: " + name +
           " [OPTION]... [FILE]\n"
           "Shows the MD5, SHA-1, SHA-2 and SHA-3 checksums of FILE in a window, verifies a\n"
           "checksum, and converts text to strike-through or ROT13.\n"
           "\n"
           "  -h, --help     show this help and exit\n"
           "      --version  show the version and exit\n"
           "  --             take the next argument as FILE even if it begins with '-'\n"
           "\n"
           "Without a window:\n"
           "  " +
           name +
           " -c, --check [--quiet] [--strict] SUMSFILE...\n"
           "                 check the files a sums file lists (SHA256SUMS, *.md5, BSD tagged\n"
           "                 lines, ...), names relative to the current folder, as\n"
           "                 sha256sum -c does: 'name: OK', 'name: FAILED' or 'name: FAILED\n"
           "                 open or read' on standard output, the reasons and a summary on\n"
           "                 standard error; exit 0 when every file is OK, else 1\n"
           "      --quiet    print nothing for a file that is OK\n"
           "      --strict   a line that cannot be read also fails the check\n"
           "  " +
           name +
           " --sums ALGO[,ALGO...] [--tag] FILE...\n"
           "                 print sums lines for the files (a folder: every file under it),\n"
           "                 all digests of a file from one read; ALGO is one of\n" +
           Wrapped(CommandNameList(), 17) +
           "      --tag      write BSD-style lines: SHA256 (name) = checksum\n";
}

} // namespace

bool PathExists(const char* path) {
    struct stat info {};
    return stat(path, &info) == 0;
}

CommandLine ParseCommandLine(int argc, const char* const* argv, FileExistsFunction exists) {
    CommandLine result;
    bool options_end = false;
    bool check = false;
    bool sums = false;
    // Every Error built here names the program and ends with "(see --help)" and a newline.
    const auto error = [](const std::string& what) {
        return CommandLine{CommandLineAction::Error, 0,
                           std::string(PROGRAM_NAME) + ": " + what + " (see --help)\n"};
    };
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        // After "--", every argument is a file, even "-x". Before it, a lone "-" goes to `exists`
        // like any unknown option.
        if (!options_end && argument[0] == '-') {
            if (std::strcmp(argument, "--") == 0) {
                options_end = true;
                continue;
            }
            if (std::strcmp(argument, "--check") == 0 || std::strcmp(argument, "-c") == 0) {
                check = true;
                continue;
            }
            if (std::strcmp(argument, "--sums") == 0 || std::strncmp(argument, "--sums=", 7) == 0) {
                // argument[6] is '=' only for "--sums=ALGO"; for "--sums" it is the terminator.
                // The spaced form takes the next argument whatever it is, so "--sums --tag" makes
                // "--tag" the list.
                if (argument[6] == '=') {
                    result.algorithms = argument + 7;
                } else if (i + 1 < argc) {
                    result.algorithms = argv[++i];
                } else {
                    return error("option '--sums' needs the algorithms");
                }
                sums = true;
                continue;
            }
            if (std::strcmp(argument, "--quiet") == 0) {
                result.quiet = true;
                continue;
            }
            if (std::strcmp(argument, "--strict") == 0) {
                result.strict = true;
                continue;
            }
            if (std::strcmp(argument, "--tag") == 0) {
                result.tag = true;
                continue;
            }
            // Help and Version return at once, so a conflict such as --check with --sums is never
            // reported alongside them.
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
        // In Run mode only the first file is used, through file_index; later ones are still
        // collected in files.
        if (result.file_index == 0) {
            result.file_index = i;
        }
        result.files.push_back(argument);
    }
    // The pairing checks run after the loop, so option order does not matter. If both --quiet and
    // --strict appear without --check, the message names --quiet.
    if (check && sums)
        return error("--check and --sums go separately");
    if ((result.quiet || result.strict) && !check)
        return error(std::string("option '") + (result.quiet ? "--quiet" : "--strict") +
                     "' goes with --check");
    if (result.tag && !sums)
        return error("option '--tag' goes with --sums");
    if (check || sums) {
        if (result.files.empty())
            return error(check ? "--check needs a sums file" : "--sums needs a file");
        result.action = check ? CommandLineAction::Check : CommandLineAction::Sums;
        // Check and Sums open no window, so no start-up file is passed on.
        result.file_index = 0;
    }
    return result;
}
