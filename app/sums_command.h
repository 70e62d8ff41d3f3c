// The command line's sums-file commands, without a window: --check reads sums files and prints
// one line per checked file as coreutils' -c does, --sums prints sums lines for files.
#pragma once

#include <atomic>
#include <cstdio>
#include <filesystem>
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

// Where the commands' results go, every write checked: after the first failed write nothing
// more is written and `Stop()` is raised, since the rest of a run would go nowhere.
class CommandOutput {
  public:
    explicit CommandOutput(std::FILE* stream) : stream_(stream) {}
    void Write(std::string_view text);
    void Flush();
    // Flushes and closes the stream: a network file system may refuse the data only then.
    void Close();
    bool Failed() const { return error_ != 0; }
    int Error() const { return error_; } // the system's error number of the first failure
    const std::atomic<bool>* Stop() const { return &stop_; }

  private:
    void Fail();
    std::FILE* stream_;
    int error_ = 0;
    std::atomic<bool> stop_{false};
};

// Closes `out` and gives the exit status: `status`, or 1 after "write error" and the reason on
// `err` when anything written to `out` did not arrive (a full disk, a closed stream), as
// coreutils' tools do.
int FinishCommandOutput(const char* program, CommandOutput& out, std::FILE* err, int status);

// Checks each sums file in turn. Names are relative to the current folder, as coreutils reads
// them, so scripts can switch. Prints "name: OK", "name: FAILED" or "name: FAILED open or read"
// on `out` for each checksum line, the reasons and a closing summary on `err`. Returns 0 when
// every line checked is OK, 1 when any failed or could not be read, a sums file could not be
// read or held no checksum line (and, with `strict`, when a line could not be read).
int RunCheckCommand(const char* program, const std::vector<std::string>& sumsFiles,
                    const SumsCommandOptions& options, CommandOutput& out, std::FILE* err);

// Prints a sums line per algorithm for each file (all digests of a file from one read); a
// folder stands for every file under it, sorted, symbolic links not followed. Files and
// folders that cannot be read are reported on `err` and make the result 1. The file `out`
// writes to, met among the files, is left out with a note: its lines would describe a file
// still being written. `outputPath` names that file (empty when `out` is no file).
int RunSumsCommand(const char* program, const std::vector<VerifyAttempt>& algorithms,
                   const std::vector<std::string>& files, const SumsCommandOptions& options,
                   CommandOutput& out, std::FILE* err,
                   const std::filesystem::path& outputPath = {});

// The file standard output writes to, where the system tells it and it is a regular file;
// empty otherwise.
std::filesystem::path StandardOutputFile();

// "sha256,sha3-512,md5" as attempts; nothing, and what is wrong in `error`, for a name that is
// no digest of ours.
std::optional<std::vector<VerifyAttempt>> ParseAlgorithmList(std::string_view list,
                                                             std::string* error);

struct CommandLine;
// Runs the --check or --sums command the command line asks for; the process's exit status.
// Starts the digest engine itself, and closes standard output.
int RunSumsCommandLine(const CommandLine& command);
