#include "workflows/sums_write.h"

#include <algorithm>

#include "workflows/sums_line.h"

namespace {

SumsWalkTestHook g_walk_hook;

std::filesystem::path Absolute(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return (error ? path : absolute).lexically_normal();
}

std::string NameOf(const std::filesystem::path& file, const std::filesystem::path& folder) {
    const std::filesystem::path relative = file.lexically_relative(folder);
    return SumsNameOfPath(relative.empty() ? file : relative);
}

} // namespace

void SetSumsWalkTestHook(SumsWalkTestHook hook) {
    g_walk_hook = std::move(hook);
}

SumsWritePlan PlanSumsWrite(const std::vector<std::filesystem::path>& chosen,
                            const std::filesystem::path& sumsFolder,
                            const std::vector<std::filesystem::path>& exclude,
                            const std::atomic<bool>* cancel, const SumsFoundReport& found) {
    SumsWritePlan plan;
    const auto stopped = [&] {
        if (cancel != nullptr && cancel->load())
            plan.cancelled = true;
        return plan.cancelled;
    };
    const std::filesystem::path folder = Absolute(sumsFolder);
    std::vector<std::filesystem::path> excluded;
    for (const std::filesystem::path& path : exclude)
        excluded.push_back(Absolute(path));
    const auto add = [&](const std::filesystem::path& file) {
        if (std::find(excluded.begin(), excluded.end(), file) != excluded.end())
            return;
        plan.files.push_back({file, NameOf(file, folder)});
        // Often enough to show a walk moving, seldom enough to cost nothing beside it.
        if (found && plan.files.size() % 256 == 0)
            found(plan.files.size());
    };
    for (const std::filesystem::path& given : chosen) {
        if (stopped())
            break;
        const std::filesystem::path path = Absolute(given);
        std::error_code error;
        if (!std::filesystem::is_directory(std::filesystem::symlink_status(path, error))) {
            // A file chosen by name is taken as it is; reading it tells whether it can be.
            add(path);
            continue;
        }
        std::filesystem::recursive_directory_iterator walk(path, error);
        if (error) {
            plan.skipped.push_back({NameOf(path, folder), error.message()});
            continue;
        }
        for (; walk != std::filesystem::recursive_directory_iterator(); walk.increment(error)) {
            if (stopped())
                break;
            if (g_walk_hook && !error)
                g_walk_hook(walk->path(), cancel);
            if (error) {
                plan.skipped.push_back({NameOf(walk->path(), folder), error.message()});
                error.clear();
                continue;
            }
            const std::filesystem::directory_entry& entry = *walk;
            std::error_code kind;
            if (entry.is_symlink(kind)) {
                plan.skipped.push_back(
                    {NameOf(entry.path(), folder), "symbolic link, not followed"});
            } else if (entry.is_directory(kind)) {
                continue;
            } else if (entry.is_regular_file(kind)) {
                add(entry.path());
            } else {
                plan.skipped.push_back({NameOf(entry.path(), folder), "not a regular file"});
            }
        }
        if (error && !plan.cancelled)
            plan.skipped.push_back({NameOf(path, folder), error.message()});
    }
    if (found && !plan.cancelled)
        found(plan.files.size());
    std::sort(plan.files.begin(), plan.files.end(),
              [](const SumsWriteFile& a, const SumsWriteFile& b) { return a.name < b.name; });
    plan.files.erase(std::unique(plan.files.begin(), plan.files.end(),
                                 [](const SumsWriteFile& a, const SumsWriteFile& b) {
                                     return a.name == b.name;
                                 }),
                     plan.files.end());
    std::sort(plan.skipped.begin(), plan.skipped.end(),
              [](const SumsWriteSkip& a, const SumsWriteSkip& b) { return a.name < b.name; });
    return plan;
}

std::string BatchFailureText(const DigestMultiResult& result) {
    switch (result.outcome) {
    case DIGEST_DONE:
        return std::string();
    case DIGEST_CANCELLED:
        return "cancelled";
    case DIGEST_CHANGED:
        return "changed while it was read";
    case DIGEST_NOT_A_FILE:
        return "not a file";
    case DIGEST_OPEN_FOR_WRITING:
        return "another program has it open for writing";
    default:
        return result.error_text.empty() ? "cannot be read" : result.error_text;
    }
}

SumsWriteResult MakeSums(const SumsWritePlan& plan, const std::vector<VerifyAttempt>& algorithms,
                         bool tagged, const BatchProgressReport& progress,
                         const std::atomic<bool>* cancel) {
    SumsWriteResult result;
    result.texts.resize(tagged ? 1 : algorithms.size());
    std::vector<BatchItem> items(plan.files.size());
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
            const bool complete =
                digests.outcome == DIGEST_DONE &&
                std::none_of(digests.digests.begin(), digests.digests.end(),
                             [](const std::string& digest) { return digest.empty(); });
            if (!complete) {
                result.unreadable.push_back({name, BatchFailureText(digests)});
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
    if (result.cancelled)
        result.texts.assign(result.texts.size(), std::string());
    return result;
}
