// The command line's sums-file commands, without a window: --check reads sums files and prints
// one line per checked file as coreutils' -c does, --sums prints sums lines for files.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "workflows/verify_attempts.h"

struct SumsCommandOptions {
    bool quiet = false;  // --check: no line for a file that is OK
    bool strict = false; // --check: a line that cannot be read fails the check
    bool tag = false;    // --sums: the BSD form
};

// Checks each sums file in turn. Names are relative to the current folder, as coreutils reads
// them, so scripts can switch. Prints "name: OK", "name: FAILED" or "name: FAILED open or read"
// on `out` for each checksum line, the reasons and a closing summary on `err`. Returns 0 when
// every line checked is OK, 1 when any failed or could not be read, a sums file could not be
// read or held no checksum line (and, with `strict`, when a line could not be read).
int RunCheckCommand(const char* program, const std::vector<std::string>& sumsFiles,
                    const SumsCommandOptions& options, std::FILE* out, std::FILE* err);

// Prints a sums line per algorithm for each file (all digests of a file from one read); a
// folder stands for every file under it, sorted, symbolic links not followed. Files that
// cannot be read are reported on `err` and make the result 1.
int RunSumsCommand(const char* program, const std::vector<VerifyAttempt>& algorithms,
                   const std::vector<std::string>& files, const SumsCommandOptions& options,
                   std::FILE* out, std::FILE* err);

// "sha256,sha3-512,md5" as attempts; nothing, and what is wrong in `error`, for a name that is
// no digest of ours.
std::optional<std::vector<VerifyAttempt>> ParseAlgorithmList(std::string_view list,
                                                             std::string* error);

struct CommandLine;
// Runs the --check or --sums command the command line asks for; the process's exit status.
// Starts the digest engine itself.
int RunSumsCommandLine(const CommandLine& command);
