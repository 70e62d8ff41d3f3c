#include "app/sums_command.h"

#include "app/command_line.h"
#include "app/text_output.h"
#include "app/version.h"

#include <filesystem>

#include "digest/registry.h"

#include "workflows/sums_line.h"
#include "workflows/sums_verify.h"
#include "workflows/sums_write.h"

namespace {

void Print(std::FILE* stream, const std::string& text) {
    WriteText(stream, text);
}

// A name as coreutils' -c prints it: a name holding a line feed is escaped, with a backslash
// before the line.
std::string ShownName(const std::string& name, std::string* prefix) {
    prefix->clear();
    if (name.find('\n') == std::string::npos)
        return name;
    bool escaped = false;
    *prefix = "\\";
    return EscapeSumsName(name, &escaped);
}

std::string Plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

int RunCheckCommand(const char* program, const std::vector<std::string>& sumsFiles,
                    const SumsCommandOptions& options, std::FILE* out, std::FILE* err) {
    const std::string me = std::string(program) + ": ";
    int status = 0;
    for (const std::string& sumsFile : sumsFiles) {
        SumsList list;
        std::string error;
        if (!ReadSumsFile(PathOfUtf8(sumsFile), {}, &list, &error)) {
            Print(err, me + sumsFile + ": " + error + "\n");
            status = 1;
            continue;
        }
        std::size_t lines = 0, bad = 0, failed = 0, unreadable = 0;
        VerifySums(list, [&](std::size_t index, const SumsResult& result) {
            const SumsEntry& entry = list.entries[index];
            if (result.kind == SumsResultKind::BadLine) {
                ++bad;
                Print(err, me + sumsFile + ": " + std::to_string(entry.lineNumber) +
                               ": improperly formatted checksum line (" + result.detail + ")\n");
                return;
            }
            ++lines;
            std::string prefix;
            const std::string name = ShownName(entry.line.name, &prefix);
            switch (result.kind) {
            case SumsResultKind::Ok:
                if (!options.quiet)
                    Print(out, prefix + name + ": OK\n");
                break;
            case SumsResultKind::Failed:
                ++failed;
                Print(out, prefix + name + ": FAILED\n");
                break;
            default:
                ++unreadable;
                Print(err, me + name + ": " +
                               (result.detail.empty() ? "cannot be read" : result.detail) + "\n");
                Print(out, prefix + name + ": FAILED open or read\n");
                break;
            }
            std::fflush(out);
        });
        if (lines == 0) {
            Print(err, me + sumsFile + ": no properly formatted checksum lines found\n");
            status = 1;
            continue;
        }
        if (bad > 0)
            Print(err, me + "WARNING: " +
                           Plural(bad, "line is improperly formatted",
                                  "lines are improperly formatted") +
                           "\n");
        if (unreadable > 0)
            Print(err, me + "WARNING: " +
                           Plural(unreadable, "listed file could not be read",
                                  "listed files could not be read") +
                           "\n");
        if (failed > 0)
            Print(err, me + "WARNING: " +
                           Plural(failed, "computed checksum did NOT match",
                                  "computed checksums did NOT match") +
                           "\n");
        if (failed > 0 || unreadable > 0 || (options.strict && bad > 0))
            status = 1;
    }
    return status;
}

int RunSumsCommand(const char* program, const std::vector<VerifyAttempt>& algorithms,
                   const std::vector<std::string>& files, const SumsCommandOptions& options,
                   std::FILE* out, std::FILE* err) {
    const std::string me = std::string(program) + ": ";
    // Files as given; a folder's files under it, named from the folder as given.
    std::vector<SumsWriteFile> list;
    int status = 0;
    for (const std::string& file : files) {
        const std::filesystem::path given = PathOfUtf8(file);
        std::error_code error;
        if (!std::filesystem::is_directory(std::filesystem::symlink_status(given, error))) {
            list.push_back({given, SumsNameOfPath(given)});
            continue;
        }
        const SumsWritePlan plan = PlanSumsWrite({given}, given);
        for (const SumsWriteSkip& skip : plan.skipped)
            Print(err, me + Utf8OfPath(given / PathOfUtf8(skip.name)) + ": " + skip.reason + "\n");
        for (const SumsWriteFile& found : plan.files)
            list.push_back(
                {found.path,
                 file == "."
                     ? found.name
                     : SumsNameOfPath((given / PathOfUtf8(found.name)).lexically_normal())});
    }
    std::vector<BatchItem> items(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        items[i].path = list[i].path;
        for (const VerifyAttempt& attempt : algorithms)
            items[i].requests.push_back({attempt.algorithm, attempt.bits});
    }
    DigestBatch(items, [&](std::size_t index, DigestMultiResult&& result) {
        const std::string& name = list[index].name;
        if (result.outcome != DIGEST_DONE) {
            Print(err, me + name + ": " + BatchFailureText(result) + "\n");
            status = 1;
            return;
        }
        for (std::size_t a = 0; a < algorithms.size(); ++a) {
            Print(out, options.tag ? TaggedSumsLine(algorithms[a], result.digests[a], name)
                                   : GnuSumsLine(result.digests[a], name));
        }
        std::fflush(out);
    });
    return status;
}

std::optional<std::vector<VerifyAttempt>> ParseAlgorithmList(std::string_view list,
                                                             std::string* error) {
    std::vector<VerifyAttempt> attempts;
    while (true) {
        const std::size_t comma = list.find(',');
        const std::string_view name = list.substr(0, comma);
        const std::optional<VerifyAttempt> attempt = AttemptOfTag(name);
        if (!attempt) {
            *error = "unknown algorithm '" + std::string(name) +
                     "' (md5, sha1, sha224, sha256, sha384, sha512, sha3-224, sha3-256, "
                     "sha3-384, sha3-512, crc32)";
            return std::nullopt;
        }
        attempts.push_back(*attempt);
        if (comma == std::string_view::npos)
            return attempts;
        list.remove_prefix(comma + 1);
    }
}

int RunSumsCommandLine(const CommandLine& command) {
    register_all_digests();
    SumsCommandOptions options;
    options.quiet = command.quiet;
    options.strict = command.strict;
    options.tag = command.tag;
    if (command.action == CommandLineAction::Check)
        return RunCheckCommand(PROGRAM_NAME, command.files, options, stdout, stderr);
    std::string error;
    const std::optional<std::vector<VerifyAttempt>> algorithms =
        ParseAlgorithmList(command.algorithms, &error);
    if (!algorithms) {
        Print(stderr, std::string(PROGRAM_NAME) + ": " + error + "\n");
        return 2;
    }
    return RunSumsCommand(PROGRAM_NAME, *algorithms, command.files, options, stdout, stderr);
}
