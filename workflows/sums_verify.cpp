/*
 * Turns sums-file text into lists of SumsEntry and checks them. SumsTextParser takes one line at a
 * time, skips an OpenPGP clear signature's framing, and makes each checksum line an entry with its
 * line number and the digests to try. ReadSumsText feeds it a whole text, and SumsFileReader feeds
 * it a file read 64 KiB at a time, turning lines over SUMS_LINE_LIMIT into bad entries. VerifySums
 * hands the entries' files to DigestBatch and maps each outcome to a SumsResult. The remaining
 * functions turn results into row text, counts and a summary line.
 */
#include "workflows/sums_verify.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "workflows/verify_attempts.h"

namespace {

bool StartsWith(std::string_view text, std::string_view start) {
    // substr clamps, so a text shorter than `start` is compared whole and simply fails.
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

// True for a name that starts at the root or climbs above the folder. "a/../../x" normalizes to
// "../x" and leaves it, while "a/../b" normalizes to "b" and stays.
bool LeavesFolder(const std::string& name) {
    if (!name.empty() && name.front() == '/')
        return true;
    const std::filesystem::path normal = PathOfUtf8(name).lexically_normal();
    return !normal.empty() && *normal.begin() == "..";
}

// Only A to F are folded, so written hexadecimal digits match in either case.
char FoldHex(char c) {
    return (c >= 'A' && c <= 'F') ? char(c - 'A' + 'a') : c;
}

// Only the written checksum is folded; the computed digest is compared as it is. An empty digest
// never matches.
bool HexEquals(std::string_view given, std::string_view digest) {
    if (digest.empty() || given.size() != digest.size())
        return false;
    for (std::size_t i = 0; i < digest.size(); ++i) {
        if (FoldHex(given[i]) != digest[i])
            return false;
    }
    return true;
}

// Joins the written names of all attempts with " or ", so a Failed row shows every algorithm that
// was tried.
std::string AttemptNames(const std::vector<VerifyAttempt>& attempts) {
    std::string names;
    for (const VerifyAttempt& attempt : attempts) {
        if (!names.empty())
            names += " or ";
        names += Utf8Of(AlgorithmWrittenName(attempt.algorithm, attempt.bits));
    }
    return names;
}

// A bad line's result ignores the digests. For a file that was read to its end, the attempts are
// tried in order and the first matching digest decides, narrowing the algorithm to that one. With
// two attempts where only the second matches, the result is Ok under the second's name alone.
SumsResult ResultOf(const SumsEntry& entry, const DigestMultiResult& digests) {
    SumsResult result;
    if (entry.bad) {
        result.kind = SumsResultKind::BadLine;
        result.detail = entry.problem;
        return result;
    }
    // Set before the outcome is known, so Failed and the other kinds name every attempt.
    result.algorithm = AttemptNames(entry.attempts);
    switch (digests.outcome) {
    case DIGEST_DONE:
        // Bounded by both sizes, so a shorter list of digests only leaves attempts untried.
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

// Where in an OpenPGP clear signature a line is.
enum Armor { Plain, Header, Signed, Signature };

// The algorithm the sums file's name gives is found once and used for every untagged line.
SumsTextParser::SumsTextParser(std::string_view fileName)
    : fromName_(AttemptOfSumsFileName(fileName)) {}

bool SumsTextParser::Line(std::string_view raw, SumsEntry* entry) {
    // Every line is counted, skipped or not, so an entry's number is its line in the file.
    ++number_;
    // A byte-order mark is dropped only at the start of the first line.
    if (number_ == 1 && StartsWith(raw, "\xEF\xBB\xBF"))
        raw.remove_prefix(3);
    // `content` drops the carriage return so the signature's marker lines compare equal. `raw`
    // keeps it, since ReadSumsLine drops it itself.
    std::string_view content = raw;
    if (EndsWith(content, "\r"))
        content.remove_suffix(1);
    // An OpenPGP clear signature: its header up to the first blank line and the signature block
    // are no lines of the list, and "- " before a line is the signature's own escape. Lines
    // after the signature block are lines of the list again, as they are to coreutils: a list
    // that went on past its signature must not pass for one that ended there.
    if (armor_ == Plain && number_ == 1 && content == "-----BEGIN PGP SIGNED MESSAGE-----") {
        armor_ = Header;
        return false;
    }
    if (armor_ == Header) {
        // The header ends at the first line made only of spaces and tabs.
        if (content.find_first_not_of(" \t") == std::string_view::npos)
            armor_ = Signed;
        return false;
    }
    if (armor_ == Signed) {
        if (content == "-----BEGIN PGP SIGNATURE-----") {
            armor_ = Signature;
            return false;
        }
        // The dash escape is taken off `raw`, which is what ReadSumsLine reads.
        if (StartsWith(raw, "- "))
            raw.remove_prefix(2);
    }
    if (armor_ == Signature) {
        if (content == "-----END PGP SIGNATURE-----")
            armor_ = Plain;
        return false;
    }
    // `state_` carries the one-blank or two-character choice made by the first untagged line to
    // every later line.
    const SumsLineRead read = ReadSumsLine(raw, &state_);
    if (read.kind == SumsLineKind::Skipped)
        return false;
    // A line of blanks only is a blank line, whatever the blanks.
    if (read.kind == SumsLineKind::Bad &&
        content.find_first_not_of(" \t") == std::string_view::npos)
        return false;
    *entry = SumsEntry();
    // The entry was reset just before, so nothing from the previous line carries over.
    entry->lineNumber = number_;
    if (read.kind == SumsLineKind::Bad) {
        entry->bad = true;
        entry->problem = read.problem;
    } else {
        entry->line = read.line;
        LineAttempts attempts = AttemptsOfLine(entry->line, fromName_);
        entry->attempts = std::move(attempts.attempts);
        // A line whose checksum fits no attempt is bad, with AttemptsOfLine's reason.
        entry->bad = entry->attempts.empty();
        entry->problem = std::move(attempts.problem);
        // Flagged, not refused: the name is still given to DigestBatch and is shown with a note.
        entry->outside = LeavesFolder(entry->line.name);
    }
    return true;
}

// Counts a line too long to keep and makes it a bad entry. Its bytes never reach Line.
void SumsTextParser::OverlongLine(SumsEntry* entry) {
    ++number_;
    *entry = SumsEntry();
    entry->lineNumber = number_;
    entry->bad = true;
    entry->problem = "a line longer than " + std::to_string(SUMS_LINE_LIMIT) + " bytes";
}

SumsList ReadSumsText(std::string_view text, std::string_view fileName,
                      const std::filesystem::path& base) {
    SumsList list;
    list.base = base;
    SumsTextParser parser(fileName);
    SumsEntry entry;
    // Lines end at a line feed, and the last one may lack it. A text that ends in a line feed
    // yields no empty line after it.
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view raw = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // The limit counts a trailing carriage return too, as SumsFileReader does.
        if (raw.size() > SUMS_LINE_LIMIT)
            parser.OverlongLine(&entry);
        else if (!parser.Line(raw, &entry))
            continue;
        list.entries.push_back(std::move(entry));
    }
    return list;
}

struct SumsFileReader::Stream {
    std::ifstream in;
};

SumsFileReader::SumsFileReader() = default;
SumsFileReader::~SumsFileReader() = default;

bool SumsFileReader::Open(const std::filesystem::path& file, bool regularOnly, std::string* error) {
    std::error_code code;
    const std::filesystem::file_status status = std::filesystem::status(file, code);
    // A directory is refused whatever `regularOnly` says.
    if (std::filesystem::is_directory(status)) {
        *error = "Is a directory";
        return false;
    }
    // When the status cannot be read, the file is not refused here; opening it reports the reason.
    if (regularOnly && !code && !std::filesystem::is_regular_file(status)) {
        *error = "not a regular file";
        return false;
    }
    stream_ = std::make_unique<Stream>();
    // errno is cleared so a failed open reports its own cause, or ENOENT's message when it left
    // none.
    errno = 0;
    stream_->in.open(file, std::ios::binary);
    if (!stream_->in) {
        *error = std::generic_category().message(errno != 0 ? errno : ENOENT);
        stream_.reset();
        return false;
    }
    // The length is known only for a regular file. It is -1 when reading the status or the length
    // failed, and it lets the caller reckon how much of the file has been read.
    if (std::filesystem::is_regular_file(status))
        size_ = static_cast<int64_t>(std::filesystem::file_size(file, code));
    if (code)
        size_ = -1;
    // The parser is named after the file, so the file's name can give the algorithm of untagged
    // lines.
    parser_ = std::make_unique<SumsTextParser>(Utf8OfPath(file.filename()));
    piece_.resize(64 * 1024);
    line_.reserve(1024);
    return true;
}

bool SumsFileReader::Next(SumsEntry* entry, std::string* error) {
    error->clear();
    if (!stream_)
        return false;
    for (;;) {
        // The piece is used up: read the next one, or, after the end, hand over a last line that
        // had no line feed.
        if (at_ == filled_) {
            if (!ended_) {
                errno = 0;
                // At the end of the file a read fills only part of the piece and sets failbit, not
                // badbit. gcount gives how much was read, and a read of nothing marks the end.
                stream_->in.read(piece_.data(), std::streamsize(piece_.size()));
                filled_ = std::size_t(stream_->in.gcount());
                at_ = 0;
                bytesRead_ += filled_;
                if (stream_->in.bad()) {
                    *error = errno != 0 ? std::generic_category().message(errno) : "read error";
                    stream_.reset();
                    return false;
                }
                if (filled_ == 0)
                    ended_ = true;
                continue;
            }
            // The last line may end without a line feed.
            if (line_.empty() && !overlong_)
                return false;
            const bool said =
                overlong_ ? (parser_->OverlongLine(entry), true) : parser_->Line(line_, entry);
            line_.clear();
            overlong_ = false;
            if (said)
                return true;
            return false;
        }
        const char* begin = piece_.data() + at_;
        const char* feed = static_cast<const char*>(std::memchr(begin, '\n', filled_ - at_));
        const std::size_t take = feed != nullptr ? std::size_t(feed - begin) : filled_ - at_;
        if (!overlong_) {
            // A line that grows past the limit is dropped and its memory given back. Its remaining
            // bytes are skipped up to the line feed, and it becomes one bad entry. A line of
            // exactly SUMS_LINE_LIMIT bytes is kept.
            if (line_.size() + take > SUMS_LINE_LIMIT) {
                overlong_ = true;
                line_.clear();
                line_.shrink_to_fit();
                line_.reserve(1024);
            } else {
                line_.append(begin, take);
            }
        }
        at_ += take;
        // No line feed in the rest of the piece, so the line goes on in the next one.
        if (feed == nullptr)
            continue;
        ++at_;
        const bool said =
            overlong_ ? (parser_->OverlongLine(entry), true) : parser_->Line(line_, entry);
        line_.clear();
        overlong_ = false;
        // Skipped lines (comments, blanks, signature framing) do not return; the loop reads on to
        // the next line.
        if (said)
            return true;
    }
}

// Reads the whole file into `list`, which is left untouched on any failure. Files that are not
// regular are let through.
bool ReadSumsFile(const std::filesystem::path& file, const std::filesystem::path& base,
                  SumsList* list, std::string* error) {
    SumsFileReader reader;
    if (!reader.Open(file, false, error))
        return false;
    SumsList read;
    read.base = base;
    SumsEntry entry;
    while (reader.Next(&entry, error))
        read.entries.push_back(std::move(entry));
    if (!error->empty())
        return false;
    *list = std::move(read);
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
    // No file name is given, so only a line's tag or its checksum length decides its algorithm.
    const SumsList list = ReadSumsText(text.substr(0, cut), std::string_view(), {});
    for (const SumsEntry& entry : list.entries) {
        // Only the first `probe` entries count. Any bad one among them means the text is not a
        // sums file, and neither is a text with no entry at all. With probe 3 and three good
        // entries, the loop stops at the fourth and returns true.
        if (looked++ == probe)
            break;
        if (entry.bad)
            return false;
    }
    return looked > 0;
}

// Besides names that give an algorithm, names ending in "CHECKSUMS" or "CHECKSUM", or equal to
// "SUMS", in any case and with or without ".txt", also count: "sha-checksums.txt" and "sums" both
// do.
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
        // The line number lets the user find the bad line in the sums file.
        return "BAD LINE " + std::to_string(entry.lineNumber);
    case SumsResultKind::NotChecked:
        return "NOT CHECKED";
    }
    return std::string();
}

// A bad line with no name shows no name. Line feeds and carriage returns in a name are shown as \n
// and \r, so each row stays on one line.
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
    // The OK count is always given, even when it is 0; the other counts appear only when not zero,
    // as in "41 OK, 1 failed, 2 bad lines".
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
    // There is one item per entry, bad ones included, so the index DigestBatch reports is the
    // entry's index. A bad entry's item has no path and no requests.
    std::vector<BatchItem> items(list.entries.size());
    for (std::size_t i = 0; i < list.entries.size(); ++i) {
        const SumsEntry& entry = list.entries[i];
        if (entry.bad)
            continue;
        const std::filesystem::path name = PathOfUtf8(entry.line.name);
        // Relative names are joined to `base`. An absolute name, or any name when `base` is empty,
        // is used as it is.
        items[i].path = name.is_absolute() || list.base.empty() ? name : list.base / name;
        // One digest is requested per attempt, in the attempts' order, which ResultOf relies on to
        // pair digest i with attempt i.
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
