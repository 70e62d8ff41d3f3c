/*
 * Turns chosen files and folders into a plan, digests the planned files in one DigestBatch run,
 * and writes a file atomically. PlanSumsWrite walks folders with a stack of its own. It returns
 * files sorted and deduplicated by name, together with the skipped and excluded lists. MakeSums
 * reads only plan.files and their names, turning each file's digests into GNU or tagged lines.
 * WriteWholeFile is meant for each resulting text. The walk hook and the rename serial are the
 * only state shared between calls.
 */
#include "workflows/sums_write.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <system_error>

#include "workflows/file_digest.h"
#include "workflows/sums_line.h"

namespace {

// Read by every folder walk without a lock; only SetSumsWalkTestHook changes it.
SumsWalkTestHook g_walk_hook;

// When absolute() fails, the path is kept as given. Either way its "." elements go but its ".."
// stay, so exclusion checks and NameOf compare paths of one form.
std::filesystem::path Absolute(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return WithoutDotElements(error ? path : absolute);
}

// A folder ending in "/" has an empty last element and no filename, so its parent (the same folder
// without the slash) is used; the root "/" has no relative path and is kept. Example: folder
// "/data/" and file "/data/x/y.iso" give "x/y.iso". An empty relative path (no common root) falls
// back to the file's own path.
std::string NameOf(const std::filesystem::path& file, const std::filesystem::path& folder) {
    const std::filesystem::path relative = file.lexically_relative(
        folder.has_filename() || !folder.has_relative_path() ? folder : folder.parent_path());
    return SumsNameOfPath(relative.empty() ? file : relative);
}

// A file being written that the walk may meet under another path: a link to it, or a way
// through "..". Looked at only when the last names agree, so a walk pays nothing for it.
struct Excluded {
    std::filesystem::path path;
    std::filesystem::path filename;
};

// The exact match is cheap and tried first. equivalent() is tried only when the last names agree;
// its error (a path that does not exist) counts as no match.
bool IsExcluded(const std::vector<Excluded>& excluded, const std::filesystem::path& file) {
    for (const Excluded& candidate : excluded) {
        if (candidate.path == file)
            return true;
        std::error_code error;
        if (candidate.filename == file.filename() &&
            std::filesystem::equivalent(candidate.path, file, error) && !error)
            return true;
    }
    return false;
}

} // namespace

// Example: "a/./b/" has the elements "a", ".", "b" and "", which give "a/b". The last element was
// empty, so it becomes "a/b/". "./." leaves nothing and becomes "."; "/" stays "/".
std::filesystem::path WithoutDotElements(const std::filesystem::path& path) {
    std::filesystem::path result = path.root_path();
    bool folderMeant = false; // ends in "/" or "/.", which follows a link to a folder
    for (const std::filesystem::path& element : path.relative_path()) {
        folderMeant = element.empty() || element == ".";
        if (!folderMeant)
            result /= element;
    }
    if (result.empty())
        return path.empty() ? result : std::filesystem::path(".");
    if (folderMeant && result.has_relative_path())
        result /= "";
    return result;
}

void SetSumsWalkTestHook(SumsWalkTestHook hook) {
    g_walk_hook = std::move(hook);
}

SumsWritePlan PlanSumsWrite(const std::vector<std::filesystem::path>& chosen,
                            const std::filesystem::path& sumsFolder,
                            const std::vector<std::filesystem::path>& exclude,
                            const std::atomic<bool>* cancel, const SumsFoundReport& found) {
    SumsWritePlan plan;
    // Latches: once the flag is seen raised, every later check reports stopped, even if the flag
    // is lowered.
    const auto stopped = [&] {
        if (cancel != nullptr && cancel->load())
            plan.cancelled = true;
        return plan.cancelled;
    };
    const std::filesystem::path folder = Absolute(sumsFolder);
    std::vector<Excluded> excluded;
    for (const std::filesystem::path& path : exclude)
        excluded.push_back({Absolute(path), Absolute(path).filename()});
    const auto add = [&](const std::filesystem::path& file) {
        if (!excluded.empty() && IsExcluded(excluded, file)) {
            plan.excluded.push_back({file, NameOf(file, folder)});
            return;
        }
        plan.files.push_back({file, NameOf(file, folder)});
        // Often enough to show a walk moving, seldom enough to cost nothing beside it.
        if (found && plan.files.size() % 256 == 0)
            found(plan.files.size());
    };
    const auto skip = [&](const std::filesystem::path& path, std::string reason, bool failed) {
        plan.skipped.push_back({NameOf(path, folder), std::move(reason), failed});
    };
    for (const std::filesystem::path& given : chosen) {
        if (stopped())
            break;
        const std::filesystem::path path = Absolute(given);
        std::error_code error;
        // symlink_status does not follow a link, so a chosen link to a folder is added as a file.
        // A path whose status cannot be read is also added, and the digest pass reports why it
        // fails.
        if (!std::filesystem::is_directory(std::filesystem::symlink_status(path, error))) {
            // A file chosen by name is taken as it is; reading it tells whether it can be.
            add(path);
            continue;
        }
        // Folder by folder, so that one that cannot be read costs only what is inside it.
        std::vector<std::filesystem::path> folders{path};
        // Folders are taken last-in first-out; the walk order does not matter, since the list is
        // sorted at the end.
        while (!folders.empty() && !stopped()) {
            const std::filesystem::path current = std::move(folders.back());
            folders.pop_back();
            std::filesystem::directory_iterator walk(current, error);
            if (error) {
                skip(current, error.message(), true);
                error.clear();
                continue;
            }
            // An error from increment ends this folder's loop. The folder is then recorded below
            // as failed, unless the walk was cancelled.
            for (; walk != std::filesystem::directory_iterator(); walk.increment(error)) {
                if (error || stopped())
                    break;
                const std::filesystem::directory_entry& entry = *walk;
                if (g_walk_hook)
                    g_walk_hook(entry.path(), cancel);
                // An error looking at the entry makes every test false, so it lands in "not a
                // regular file".
                std::error_code kind;
                if (entry.is_symlink(kind)) {
                    skip(entry.path(), "symbolic link, not followed", false);
                } else if (entry.is_directory(kind)) {
                    folders.push_back(entry.path());
                } else if (entry.is_regular_file(kind)) {
                    add(entry.path());
                } else {
                    skip(entry.path(), "not a regular file", false);
                }
            }
            if (error && !plan.cancelled)
                skip(current, error.message(), true);
            error.clear();
        }
    }
    // The final count is reported only for a walk that finished.
    if (found && !plan.cancelled)
        found(plan.files.size());
    std::sort(plan.files.begin(), plan.files.end(),
              [](const SumsWriteFile& a, const SumsWriteFile& b) { return a.name < b.name; });
    // After sorting, equal names lie together. A file chosen twice, or both by name and through a
    // chosen folder, keeps a single entry; which path survives is not fixed, because std::sort is
    // not stable.
    plan.files.erase(std::unique(plan.files.begin(), plan.files.end(),
                                 [](const SumsWriteFile& a, const SumsWriteFile& b) {
                                     return a.name == b.name;
                                 }),
                     plan.files.end());
    std::sort(plan.skipped.begin(), plan.skipped.end(),
              [](const SumsWriteSkip& a, const SumsWriteSkip& b) { return a.name < b.name; });
    return plan;
}

// The temporary name is ".", the file name, ".part-", the steady clock count, "-" and a serial.
// The atomic serial keeps two calls in the same clock tick, or on different threads, apart.
bool WriteWholeFile(const std::filesystem::path& path, std::string_view text, std::string* error) {
    // A name of its own beside the file: the rename then stays on one file system.
    static std::atomic<unsigned> serial{0};
    // Appended piece by piece: GCC 12 misreads `"literal" + std::string&&` as an overlapping copy.
    std::string name = ".";
    name.append(Utf8OfPath(path.filename())).append(".part-");
    name.append(std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    name.append("-").append(std::to_string(serial++));
    const std::filesystem::path temporary = path.parent_path() / PathOfUtf8(name);
    const auto failed = [&](int code) {
        *error = code != 0 ? std::generic_category().message(code) : "write error";
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    };
    // Cleared so that a stream failure that sets no errno reports "write error", not an earlier
    // call's code.
    errno = 0;
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out)
        return failed(errno);
    out.write(text.data(), std::streamsize(text.size()));
    // Flushing before the check surfaces a failed write (a full disk) while the temporary file can
    // still be removed.
    out.flush();
    if (!out)
        return failed(errno);
    out.close();
    if (!out)
        return failed(errno);
    std::error_code code;
    // The rename replaces any file already named `path`; if it fails, `failed` removes the
    // temporary file.
    std::filesystem::rename(temporary, path, code);
    if (code)
        return failed(code.value());
    return true;
}

SumsWriteResult MakeSums(const SumsWritePlan& plan, const std::vector<VerifyAttempt>& algorithms,
                         bool tagged, const BatchProgressReport& progress,
                         const std::atomic<bool>* cancel) {
    SumsWriteResult result;
    result.texts.resize(tagged ? 1 : algorithms.size());
    std::vector<BatchItem> items(plan.files.size());
    // Requests follow the order of `algorithms`, so digests.digests[a] belongs to algorithms[a] in
    // the lines below.
    for (std::size_t i = 0; i < plan.files.size(); ++i) {
        items[i].path = plan.files[i].path;
        for (const VerifyAttempt& attempt : algorithms)
            items[i].requests.push_back({attempt.algorithm, attempt.bits});
    }
    DigestBatch(
        items,
        [&](std::size_t index, DigestMultiResult&& digests) {
            const std::string& name = plan.files[index].name;
            if (digests.outcome == DIGEST_CANCELLED) {
                result.cancelled = true;
                return;
            }
            // A file goes in only when every algorithm gave a digest. No file ever has lines for
            // some algorithms and not others.
            const bool complete =
                digests.outcome == DIGEST_DONE &&
                std::none_of(digests.digests.begin(), digests.digests.end(),
                             [](const std::string& digest) { return digest.empty(); });
            if (!complete) {
                result.unreadable.push_back({name, FileFailureText(digests)});
                return;
            }
            ++result.written;
            for (std::size_t a = 0; a < algorithms.size(); ++a) {
                if (tagged)
                    result.texts[0] += TaggedSumsLine(algorithms[a], digests.digests[a], name);
                else
                    result.texts[a] += GnuSumsLine(digests.digests[a], name);
            }
        },
        progress, cancel);
    // The texts keep their count but are emptied; `written` and `unreadable` still tell what had
    // been done.
    if (result.cancelled)
        result.texts.assign(result.texts.size(), std::string());
    return result;
}
