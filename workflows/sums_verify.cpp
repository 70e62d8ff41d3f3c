#include "workflows/sums_verify.h"

#include <fstream>
#include <sstream>

#include "workflows/verify_attempts.h"

namespace {

bool StartsWith(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return upper;
}

bool LeavesFolder(const std::string& name) {
    if (!name.empty() && name.front() == '/')
        return true;
    const std::filesystem::path normal = PathOfUtf8(name).lexically_normal();
    return !normal.empty() && *normal.begin() == "..";
}

char FoldHex(char c) {
    return (c >= 'A' && c <= 'F') ? char(c - 'A' + 'a') : c;
}

bool HexEquals(std::string_view given, std::string_view digest) {
    if (digest.empty() || given.size() != digest.size())
        return false;
    for (std::size_t i = 0; i < digest.size(); ++i) {
        if (FoldHex(given[i]) != digest[i])
            return false;
    }
    return true;
}

std::string AttemptNames(const std::vector<VerifyAttempt>& attempts) {
    std::string names;
    for (const VerifyAttempt& attempt : attempts) {
        if (!names.empty())
            names += " or ";
        names += Utf8Of(AlgorithmWrittenName(attempt.algorithm, attempt.bits));
    }
    return names;
}

SumsResult ResultOf(const SumsEntry& entry, const DigestMultiResult& digests) {
    SumsResult result;
    if (entry.bad) {
        result.kind = SumsResultKind::BadLine;
        result.detail = entry.problem;
        return result;
    }
    result.algorithm = AttemptNames(entry.attempts);
    switch (digests.outcome) {
    case DIGEST_DONE:
        for (std::size_t i = 0; i < entry.attempts.size() && i < digests.digests.size(); ++i) {
            if (HexEquals(entry.line.checksum, digests.digests[i])) {
                result.kind = SumsResultKind::Ok;
                result.algorithm = AttemptNames({entry.attempts[i]});
                return result;
            }
        }
        result.kind = SumsResultKind::Failed;
        return result;
    case DIGEST_CANCELLED:
        result.kind = SumsResultKind::NotChecked;
        return result;
    case DIGEST_MISSING:
        result.kind = SumsResultKind::Missing;
        result.detail = digests.error_text;
        return result;
    case DIGEST_CHANGED:
        result.kind = SumsResultKind::Unreadable;
        result.detail = "changed while it was read";
        return result;
    case DIGEST_NOT_A_FILE:
        result.kind = SumsResultKind::Unreadable;
        result.detail = "not a file";
        return result;
    case DIGEST_OPEN_FOR_WRITING:
        result.kind = SumsResultKind::Unreadable;
        result.detail = "another program has it open for writing";
        return result;
    default:
        result.kind = SumsResultKind::Unreadable;
        result.detail = digests.error_text.empty() ? "cannot be read" : digests.error_text;
        return result;
    }
}

} // namespace

SumsList ReadSumsText(std::string_view text, std::string_view fileName,
                      const std::filesystem::path& base) {
    SumsList list;
    list.base = base;
    const std::optional<VerifyAttempt> fromName = AttemptOfSumsFileName(fileName);
    if (StartsWith(text, "\xEF\xBB\xBF"))
        text.remove_prefix(3);
    SumsReaderState state;
    // An OpenPGP clear signature: its header up to the first blank line and the signature block
    // are no lines of the list, and "- " before a line is the signature's own escape. Lines after
    // the signature block are lines of the list again, as they are to coreutils.
    enum { Plain, Header, Signed, Signature } armor = Plain;
    std::size_t number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++number;
        std::string_view content = raw;
        if (EndsWith(content, "\r"))
            content.remove_suffix(1);
        if (armor == Plain && number == 1 && content == "-----BEGIN PGP SIGNED MESSAGE-----") {
            armor = Header;
            continue;
        }
        if (armor == Header) {
            if (content.find_first_not_of(" \t") == std::string_view::npos)
                armor = Signed;
            continue;
        }
        if (armor == Signed) {
            if (content == "-----BEGIN PGP SIGNATURE-----") {
                armor = Signature;
                continue;
            }
            if (StartsWith(raw, "- "))
                raw.remove_prefix(2);
        }
        if (armor == Signature) {
            // What follows the signature was not signed, yet it is read as any line: a list
            // that went on past its signature must not pass for one that ended there.
            if (content == "-----END PGP SIGNATURE-----")
                armor = Plain;
            continue;
        }
        const SumsLineRead read = ReadSumsLine(raw, &state);
        if (read.kind == SumsLineKind::Skipped)
            continue;
        // A line of blanks only is a blank line, whatever the blanks.
        if (read.kind == SumsLineKind::Bad &&
            content.find_first_not_of(" \t") == std::string_view::npos)
            continue;
        SumsEntry entry;
        entry.lineNumber = number;
        if (read.kind == SumsLineKind::Bad) {
            entry.bad = true;
            entry.problem = read.problem;
        } else {
            entry.line = read.line;
            LineAttempts attempts = AttemptsOfLine(entry.line, fromName);
            entry.attempts = std::move(attempts.attempts);
            entry.bad = entry.attempts.empty();
            entry.problem = std::move(attempts.problem);
            entry.outside = LeavesFolder(entry.line.name);
        }
        list.entries.push_back(std::move(entry));
    }
    return list;
}

bool ReadSumsFile(const std::filesystem::path& file, const std::filesystem::path& base,
                  SumsList* list, std::string* error) {
    std::error_code code;
    if (std::filesystem::is_directory(file, code)) {
        *error = "Is a directory";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        *error = std::generic_category().message(errno);
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        *error = "read error";
        return false;
    }
    *list = ReadSumsText(text.str(), Utf8OfPath(file.filename()), base);
    return true;
}

bool LooksLikeSums(std::string_view text, std::size_t probe) {
    std::size_t looked = 0;
    std::size_t cut = 0;
    // Only the first lines are read; a text of one huge line is no sums file anyway.
    for (std::size_t lines = 0; cut < text.size() && lines < 64 + probe; ++lines) {
        const std::size_t end = text.find('\n', cut);
        cut = end == std::string_view::npos ? text.size() : end + 1;
    }
    const SumsList list = ReadSumsText(text.substr(0, cut), std::string_view(), {});
    for (const SumsEntry& entry : list.entries) {
        if (looked++ == probe)
            break;
        if (entry.bad)
            return false;
    }
    return looked > 0;
}

bool IsSumsFileName(std::string_view fileName) {
    if (AttemptOfSumsFileName(fileName))
        return true;
    std::string upper = Upper(fileName);
    if (EndsWith(upper, ".TXT"))
        upper.resize(upper.size() - 4);
    return EndsWith(upper, "CHECKSUMS") || EndsWith(upper, "CHECKSUM") || upper == "SUMS";
}

std::string SumsResultText(const SumsEntry& entry, const SumsResult& result) {
    switch (result.kind) {
    case SumsResultKind::Ok:
        return "OK";
    case SumsResultKind::Failed:
        return "FAILED";
    case SumsResultKind::Missing:
        return "MISSING";
    case SumsResultKind::Unreadable:
        return "UNREADABLE: " + result.detail;
    case SumsResultKind::BadLine:
        return "BAD LINE " + std::to_string(entry.lineNumber);
    case SumsResultKind::NotChecked:
        return "NOT CHECKED";
    }
    return std::string();
}

std::string SumsDisplayName(const SumsEntry& entry) {
    if (entry.bad && entry.line.name.empty())
        return std::string();
    std::string shown;
    for (const char c : Utf8Of(Utf16Of(entry.line.name))) {
        if (c == '\n')
            shown += "\\n";
        else if (c == '\r')
            shown += "\\r";
        else
            shown += c;
    }
    if (entry.outside)
        shown += " (outside the folder)";
    return shown;
}

SumsCounts CountSumsResults(const std::vector<SumsResult>& results) {
    SumsCounts counts;
    for (const SumsResult& result : results) {
        switch (result.kind) {
        case SumsResultKind::Ok:
            ++counts.ok;
            break;
        case SumsResultKind::Failed:
            ++counts.failed;
            break;
        case SumsResultKind::Missing:
            ++counts.missing;
            break;
        case SumsResultKind::Unreadable:
            ++counts.unreadable;
            break;
        case SumsResultKind::BadLine:
            ++counts.bad;
            break;
        case SumsResultKind::NotChecked:
            ++counts.notChecked;
            break;
        }
    }
    return counts;
}

std::string SumsSummaryText(const SumsCounts& counts) {
    std::string text = std::to_string(counts.ok) + " OK";
    const auto add = [&text](std::size_t n, const char* what) {
        if (n > 0)
            text += ", " + std::to_string(n) + " " + what;
    };
    add(counts.failed, "failed");
    add(counts.missing, "missing");
    add(counts.unreadable, "unreadable");
    add(counts.bad, counts.bad == 1 ? "bad line" : "bad lines");
    add(counts.notChecked, "not checked");
    return text;
}

void VerifySums(const SumsList& list, const SumsDone& done, const BatchProgressReport& progress,
                const std::atomic<bool>* cancel) {
    std::vector<BatchItem> items(list.entries.size());
    for (std::size_t i = 0; i < list.entries.size(); ++i) {
        const SumsEntry& entry = list.entries[i];
        if (entry.bad)
            continue;
        const std::filesystem::path name = PathOfUtf8(entry.line.name);
        items[i].path = name.is_absolute() || list.base.empty() ? name : list.base / name;
        for (const VerifyAttempt& attempt : entry.attempts)
            items[i].requests.push_back({attempt.algorithm, attempt.bits});
    }
    DigestBatch(
        items,
        [&](std::size_t index, DigestMultiResult&& digests) {
            done(index, ResultOf(list.entries[index], digests));
        },
        progress, cancel);
}
