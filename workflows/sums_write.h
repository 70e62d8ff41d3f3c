// Writing sums files: the files chosen (folders walked recursively, symbolic links not
// followed) are digested in one run, and the lines are written as coreutils writes them, names
// relative to the sums file and sorted, so `sha256sum -c` and our own check read them back.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "workflows/digest_batch.h"
#include "workflows/verify_attempts.h"

struct SumsWriteFile {
    std::filesystem::path path; // what is opened
    std::string name;           // as the sums file names it, relative to its folder
};

// A file that is not in the sums file, and why.
struct SumsWriteSkip {
    std::string name;
    std::string reason;
    // It could not be looked at or read (a folder that would not open): the list is short of
    // what was asked for. Otherwise it was left out on purpose (a symbolic link).
    bool failed = false;
};

struct SumsWritePlan {
    std::vector<SumsWriteFile> files; // sorted by name, byte by byte
    std::vector<SumsWriteSkip> skipped;
    // Files met that are one of `exclude` (the sums files being written): never listed.
    std::vector<SumsWriteFile> excluded;
    bool cancelled = false; // the walk stopped early: the lists are partial
};

// Told how many files a walk has found so far, every few hundred files and at its end.
using SumsFoundReport = std::function<void(std::size_t found)>;

// The files to digest: each chosen file, and every regular file under each chosen folder.
// Symbolic links met in a folder are not followed (and are listed as skipped), nor are other
// files that are not regular; a folder that cannot be read is listed as skipped (failed) and
// the walk goes on beside it. `exclude` (the sums files about to be written) is left out,
// whatever path reaches it. A folder tree can be a whole disk: `cancel`, when raised, stops the
// walk at the next entry. Paths keep their "..": "link/.." is the folder above the link's
// target, as the file system has it, not the folder holding the link.
SumsWritePlan PlanSumsWrite(const std::vector<std::filesystem::path>& chosen,
                            const std::filesystem::path& sumsFolder,
                            const std::vector<std::filesystem::path>& exclude = {},
                            const std::atomic<bool>* cancel = nullptr,
                            const SumsFoundReport& found = {});

// `path` without its "." and empty elements: what lexically_normal does short of folding
// "name/..", which names another folder when `name` is a symbolic link. A path ending in "/"
// or "/." keeps a final "/", which follows a link to a folder where the bare name would not.
std::filesystem::path WithoutDotElements(const std::filesystem::path& path);

// Tests only: called on the walking thread for every entry a folder walk meets, before it is
// looked at, with the walk's cancel flag (null when it has none), so that a test can hold a
// walk at an exact point instead of timing one. Set it while no walk runs; empty removes it.
using SumsWalkTestHook =
    std::function<void(const std::filesystem::path& entry, const std::atomic<bool>* cancel)>;
void SetSumsWalkTestHook(SumsWalkTestHook hook);

struct SumsWriteResult {
    // GNU form: one text per algorithm, in the algorithms' order; tagged form: one text with
    // a line per algorithm for each file.
    std::vector<std::string> texts;
    std::vector<SumsWriteSkip> unreadable; // left out: never an empty or partial digest
    std::size_t written = 0;               // files in the texts
    bool cancelled = false;                // nothing is to be written then
};

// Digests every planned file by every algorithm (one read per file) and writes the lines.
SumsWriteResult MakeSums(const SumsWritePlan& plan, const std::vector<VerifyAttempt>& algorithms,
                         bool tagged, const BatchProgressReport& progress = {},
                         const std::atomic<bool>* cancel = nullptr);

// Writes `text` as the file `path`, whole or not at all: into a temporary file beside it, then
// renamed over it, so that a failed or short write (a full disk) leaves no partial file and any
// file of that name as it was. False, with the reason in `error`, when it could not be written.
bool WriteWholeFile(const std::filesystem::path& path, std::string_view text, std::string* error);

// Why a pass gave no digests, in a few words ("No such file or directory", "changed while it
// was read").
std::string BatchFailureText(const DigestMultiResult& result);
