/*
 * Runs the checksum modes that need no window: checking sums files and writing sums lines for the
 * files and folders given. CommandOutput wraps standard output and records the first write error.
 * It also raises a stop flag, which out.Stop() hands to the verification and digest passes so they
 * can end early once output has failed. RunSumsCommandLine registers the digests and dispatches to
 * check or sums mode. It turns memory exhaustion into status 1, and through FinishCommandOutput it
 * closes standard output, reporting any write failure and giving 1.
 */
#include "app/sums_command.h"

#include "app/command_line.h"
#include "app/text_output.h"
#include "app/version.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>

#include "digest/registry.h"

#include "workflows/file_digest.h"
#include "workflows/sums_line.h"
#include "workflows/sums_verify.h"
#include "workflows/sums_write.h"

namespace {

// Diagnostics on stderr go straight through WriteText, outside CommandOutput's error tracking.
void Print(std::FILE* stream, const std::string& text) {
    WriteText(stream, text);
}

// A name as coreutils' -c prints it: a name holding a line feed is escaped, with a backslash
// before the line.
std::string ShownName(const std::string& name, std::string* prefix) {
    prefix->clear();
    // A name without a line feed is printed raw, backslashes included, and keeps an empty prefix.
    if (name.find('\n') == std::string::npos)
        return name;
    bool escaped = false;
    *prefix = "\\";
    return EscapeSumsName(name, &escaped);
}

// A file found under a folder given on the command line, named from the folder as given: "."
// adds nothing, and "link/.." is kept as it is, since it names the folder above the link's
// target.
std::string NameUnder(const std::string& given, const std::string& name) {
    // With given "src", a found name "a.txt" joins as src/a.txt before WithoutDotElements and
    // SumsNameOfPath shape it; a found "." names the folder itself.
    if (given == ".")
        return name;
    if (name == ".")
        return SumsNameOfPath(PathOfUtf8(given));
    return SumsNameOfPath(WithoutDotElements(PathOfUtf8(given) / PathOfUtf8(name)));
}

// Lines of a sums file read and checked together: enough to keep every core busy, few enough
// that a list of millions costs a few MiB.
constexpr std::size_t kCheckSlice = 4096;

} // namespace

void CommandOutput::Fail() {
    // Only the first error is kept, read from errno before another call can change it; EIO is used
    // when the failing call set none.
    if (error_ == 0)
        error_ = errno != 0 ? errno : EIO;
    // Raised on every failure so the passes holding the flag stop computing output that can no
    // longer be written.
    stop_.store(true);
}

void CommandOutput::Write(std::string_view text) {
    // After a failure every write is dropped, keeping the first error the reported one; text that
    // WrittenByFrontEnd reports as written is not written to the stream here.
    if (error_ != 0 || text.empty() || WrittenByFrontEnd(stream_, text))
        return;
    // Cleared so that Fail can tell whether fwrite itself set errno.
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stream_) != text.size())
        Fail();
}

void CommandOutput::Flush() {
    if (error_ != 0)
        return;
    errno = 0;
    // ferror also catches an error indicator left on the stream by an earlier write.
    if (std::fflush(stream_) != 0 || std::ferror(stream_))
        Fail();
}

void CommandOutput::Close() {
    Flush();
    errno = 0;
    // Closed even after a failure, so that nothing is tried again at exit.
    if (std::fclose(stream_) != 0 && error_ == 0)
        Fail();
}

// The given status passes through unless a write, flush or close failed; then the error text goes
// to err and the result is 1, so status 0 with a failed close becomes 1.
int FinishCommandOutput(const char* program, CommandOutput& out, std::FILE* err, int status) {
    out.Close();
    if (!out.Failed())
        return status;
    std::fprintf(err, "%s: write error: %s\n", program, std::strerror(out.Error()));
    return 1;
}

std::filesystem::path StandardOutputFile() {
    // Linux names every open descriptor's file under /proc; elsewhere nothing is known.
    std::error_code error;
    const std::filesystem::path file = std::filesystem::read_symlink("/proc/self/fd/1", error);
    // A pipe or terminal reads back as a non-absolute name such as pipe:[...], or as no regular
    // file, and gives the empty path, so nothing is excluded.
    if (error || !file.is_absolute() || !std::filesystem::is_regular_file(file, error))
        return {};
    return file;
}

int RunCheckCommand(const char* program, const std::vector<std::string>& sumsFiles,
                    const SumsCommandOptions& options, CommandOutput& out, std::FILE* err) {
    const std::string me = std::string(program) + ": ";
    int status = 0;
    for (const std::string& sumsFile : sumsFiles) {
        SumsFileReader reader;
        std::string error;
        // A sums file that fails to open is reported and sets status 1, but the remaining files
        // are still checked.
        if (!reader.Open(PathOfUtf8(sumsFile), false, &error)) {
            Print(err, me + sumsFile + ": " + error + "\n");
            status = 1;
            continue;
        }
        // lines counts well-formed lines and bad the malformed ones; failed and unreadable count
        // within lines.
        std::size_t lines = 0, bad = 0, failed = 0, unreadable = 0;
        // The lines are read and checked a slice at a time, each result printed as it comes,
        // so that memory stays a slice long whatever the length of the list.
        SumsList list;
        bool more = true;
        try {
            while (more && !out.Failed()) {
                list.entries.clear();
                SumsEntry entry;
                // more becomes false once Next gives no entry, ending the outer loop after this
                // slice; the last slice may be short or even empty.
                while (list.entries.size() < kCheckSlice && (more = reader.Next(&entry, &error)))
                    list.entries.push_back(std::move(entry));
                VerifySums(
                    list,
                    [&](std::size_t index, const SumsResult& result) {
                        // index points into the current slice, so the slice is cleared only after
                        // VerifySums returns.
                        const SumsEntry& entry = list.entries[index];
                        if (result.kind == SumsResultKind::BadLine) {
                            ++bad;
                            Print(err, me + sumsFile + ": " + std::to_string(entry.lineNumber) +
                                           ": improperly formatted checksum line (" +
                                           result.detail + ")\n");
                            return;
                        }
                        ++lines;
                        std::string prefix;
                        const std::string name = ShownName(entry.line.name, &prefix);
                        switch (result.kind) {
                        case SumsResultKind::Ok:
                            if (!options.quiet)
                                out.Write(prefix + name + ": OK\n");
                            break;
                        case SumsResultKind::Failed:
                            ++failed;
                            out.Write(prefix + name + ": FAILED\n");
                            break;
                        case SumsResultKind::NotChecked:
                            break; // only once the output failed
                        default:
                            ++unreadable;
                            // An unreadable file is reported twice: its reason on stderr, and a
                            // FAILED open or read line on stdout.
                            Print(err, me + name + ": " + result.detail + "\n");
                            out.Write(prefix + name + ": FAILED open or read\n");
                            break;
                        }
                        // Flushed after each result, so every verdict shows as it is computed and
                        // a write failure raises the stop flag at once.
                        out.Flush();
                    },
                    {}, out.Stop());
            }
        } catch (const std::bad_alloc&) {
            // Running out of memory ends this sums file with the counts so far; its summary below
            // still runs.
            error = "out of memory";
        }
        if (!error.empty()) {
            Print(err, me + sumsFile + ": " + error + "\n");
            status = 1;
        }
        // Once standard output has failed, the remaining sums files are not checked and the result
        // is 1.
        if (out.Failed())
            return 1;
        // A file with no well-formed line fails, and its warnings are not printed.
        if (lines == 0) {
            Print(err, me + sumsFile + ": no properly formatted checksum lines found\n");
            status = 1;
            continue;
        }
        if (bad > 0)
            Print(err, me + "WARNING: " +
                           CountText(bad, "line is improperly formatted",
                                     "lines are improperly formatted") +
                           "\n");
        if (unreadable > 0)
            Print(err, me + "WARNING: " +
                           CountText(unreadable, "listed file could not be read",
                                     "listed files could not be read") +
                           "\n");
        if (failed > 0)
            Print(err, me + "WARNING: " +
                           CountText(failed, "computed checksum did NOT match",
                                     "computed checksums did NOT match") +
                           "\n");
        // Malformed lines make the status 1 only when options.strict is set; mismatches and
        // unreadable files always do.
        if (failed > 0 || unreadable > 0 || (options.strict && bad > 0))
            status = 1;
    }
    return status;
}

int RunSumsCommand(const char* program, const std::vector<VerifyAttempt>& algorithms,
                   const std::vector<std::string>& files, const SumsCommandOptions& options,
                   CommandOutput& out, std::FILE* err, const std::filesystem::path& outputPath) {
    const std::string me = std::string(program) + ": ";
    // The regular file that standard output goes to is left out, so a run does not hash its own
    // output as it grows.
    std::vector<std::filesystem::path> exclude;
    if (!outputPath.empty())
        exclude.push_back(outputPath);
    // Files as given; a folder's files under it, named from the folder as given.
    std::vector<SumsWriteFile> list;
    int status = 0;
    for (const std::string& file : files) {
        const std::filesystem::path given = PathOfUtf8(file);
        std::error_code error;
        // symlink_status does not follow links, so a link to a folder is taken as a single file,
        // not walked.
        const bool folder =
            std::filesystem::is_directory(std::filesystem::symlink_status(given, error));
        // Each argument is planned alone, with itself as the base, so found names come relative to
        // it and NameUnder puts the argument back in front as typed.
        const SumsWritePlan plan = PlanSumsWrite({given}, given, exclude);
        for (const SumsWriteFile& excluded : plan.excluded)
            Print(err, me + (folder ? NameUnder(file, excluded.name) : file) +
                           ": left out, the output being written to\n");
        if (!folder) {
            // A single file is listed only when it is not the output being written to.
            if (plan.excluded.empty())
                list.push_back({given, SumsNameOfPath(given)});
            continue;
        }
        for (const SumsWriteSkip& skip : plan.skipped) {
            Print(err, me + NameUnder(file, skip.name) + ": " + skip.reason + "\n");
            // Only skips marked failed set status 1; the others are just reported.
            if (skip.failed)
                status = 1;
        }
        for (const SumsWriteFile& found : plan.files)
            list.push_back({found.path, NameUnder(file, found.name)});
    }
    // Every file is asked for every algorithm in the order given, so result.digests[a] matches
    // algorithms[a] when the lines are written.
    std::vector<BatchItem> items(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        items[i].path = list[i].path;
        for (const VerifyAttempt& attempt : algorithms)
            items[i].requests.push_back({attempt.algorithm, attempt.bits});
    }
    DigestBatch(
        items,
        [&](std::size_t index, DigestMultiResult&& result) {
            const std::string& name = list[index].name;
            // A cancel caused by failed output stays silent; any other outcome that is not
            // DIGEST_DONE is reported and sets status 1.
            if (result.outcome == DIGEST_CANCELLED && out.Failed())
                return;
            if (result.outcome != DIGEST_DONE) {
                Print(err, me + name + ": " + FileFailureText(result) + "\n");
                status = 1;
                return;
            }
            for (std::size_t a = 0; a < algorithms.size(); ++a) {
                out.Write(options.tag ? TaggedSumsLine(algorithms[a], result.digests[a], name)
                                      : GnuSumsLine(result.digests[a], name));
            }
            out.Flush();
        },
        {}, out.Stop());
    // A failed standard output makes the result 1 whatever the per-file outcomes were.
    return out.Failed() ? 1 : status;
}

std::optional<std::vector<VerifyAttempt>> ParseAlgorithmList(std::string_view list,
                                                             std::string* error) {
    std::vector<VerifyAttempt> attempts;
    while (true) {
        // For "x,y", the first pass takes "x" and drops "x,", the second finds no comma, takes all
        // of "y" and returns; one unknown name fails the whole list.
        const std::size_t comma = list.find(',');
        const std::string_view name = list.substr(0, comma);
        const std::optional<VerifyAttempt> attempt = AttemptOfTag(name);
        if (!attempt) {
            *error = "unknown algorithm '" + std::string(name) + "' (" + CommandNameList() + ")";
            return std::nullopt;
        }
        attempts.push_back(*attempt);
        if (comma == std::string_view::npos)
            return attempts;
        list.remove_prefix(comma + 1);
    }
}

namespace {

int RunSumsCommandOnce(const CommandLine& command, const SumsCommandOptions& options,
                       CommandOutput& out) {
    int status = 0;
    if (command.action == CommandLineAction::Check) {
        status = RunCheckCommand(PROGRAM_NAME, command.files, options, out, stderr);
    } else {
        std::string error;
        const std::optional<std::vector<VerifyAttempt>> algorithms =
            ParseAlgorithmList(command.algorithms, &error);
        if (!algorithms) {
            std::fprintf(stderr, "%s: %s\n", PROGRAM_NAME, error.c_str());
            // An unusable algorithm list gives status 2, as a command-line error does in
            // RunWithoutWindow.
            status = 2;
        } else {
            status = RunSumsCommand(PROGRAM_NAME, *algorithms, command.files, options, out, stderr,
                                    StandardOutputFile());
        }
    }
    return status;
}

} // namespace

int RunSumsCommandLine(const CommandLine& command) {
    // Registered here because this path runs without PrepareProgram.
    register_all_digests();
    SumsCommandOptions options;
    options.quiet = command.quiet;
    options.strict = command.strict;
    options.tag = command.tag;
    CommandOutput out(stdout);
    int status = 0;
    try {
        // Memory can run out anywhere in a run, as when building a list of millions of files.
        status = RunSumsCommandOnce(command, options, out);
    } catch (const std::bad_alloc&) {
        // A list of millions of files can outgrow a process's allowance of memory.
        std::fprintf(stderr, "%s: out of memory\n", PROGRAM_NAME);
        status = 1;
    }
    // Standard output is closed even after a bad_alloc, and a write error found there overrides
    // the status with 1.
    return FinishCommandOutput(PROGRAM_NAME, out, stderr, status);
}
