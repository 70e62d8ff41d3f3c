// Checking a sums file: every line read (bad lines kept with their numbers), every named file
// digested in one run over the cores, and one result per line.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "workflows/digest_batch.h"
#include "workflows/sums_line.h"

// One line of a sums file that says something: a checksum line, or a line that could not be
// read. Comments and blank lines leave no entry.
struct SumsEntry {
    std::size_t lineNumber = 0;
    bool bad = false;    // the line could not be read, or names no digest we make
    std::string problem; // for a bad line: why
    SumsLine line;
    std::vector<VerifyAttempt> attempts; // what the checksum is compared as, in order
    // The name leaves the folder the names are relative to: an absolute name, or one whose
    // way up ("../") goes above it.
    bool outside = false;
};

// A sums file's lines and where its names are relative to.
struct SumsList {
    std::vector<SumsEntry> entries;
    std::filesystem::path base; // empty: the current folder
};

// The longest line a sums file may have: a name of 4096 bytes, escaped, beside the longest tag
// and checksum fits many times over. A longer line is a bad line, read no further than its end
// and never held whole, so that a file of one endless line (/dev/zero) costs no memory.
inline constexpr std::size_t SUMS_LINE_LIMIT = 64 * 1024;

// Reads the lines of a sums file one at a time, as ReadSumsText reads them all: what earlier
// lines decide for later ones (a clear signature, the form of untagged lines) is kept here.
class SumsTextParser {
  public:
    // `fileName` as for ReadSumsText.
    explicit SumsTextParser(std::string_view fileName);
    // Reads the next line, without its line feed. True, with `*entry` filled, when the line says
    // something; false for a comment, a blank line or a line of the signature's own.
    bool Line(std::string_view raw, SumsEntry* entry);
    // The next line is longer than SUMS_LINE_LIMIT: a bad line, whatever it holds.
    void OverlongLine(SumsEntry* entry);

  private:
    std::optional<VerifyAttempt> fromName_;
    SumsReaderState state_;
    int armor_ = 0; // where in an OpenPGP clear signature the lines are
    std::size_t number_ = 0;
};

// A sums file read a piece at a time: what it holds in memory is one piece and one line,
// whatever the file's length.
class SumsFileReader {
  public:
    SumsFileReader();
    ~SumsFileReader();
    SumsFileReader(const SumsFileReader&) = delete;
    SumsFileReader& operator=(const SumsFileReader&) = delete;
    // Opens `file`; false, with the reason in `error`, when it cannot be read. A folder is
    // refused; with `regularOnly` so is anything but a regular file, unopened, since opening a
    // FIFO waits for a writer that may never come.
    bool Open(const std::filesystem::path& file, bool regularOnly, std::string* error);
    // The next entry. False at the end of the file, or when a read failed: `error` then says
    // why (it is left empty at the end).
    bool Next(SumsEntry* entry, std::string* error);
    uint64_t BytesRead() const { return bytesRead_; }
    int64_t Size() const { return size_; } // -1 when the file has no length (a pipe)

  private:
    struct Stream;
    std::unique_ptr<Stream> stream_;
    std::unique_ptr<SumsTextParser> parser_;
    std::vector<char> piece_;
    std::size_t at_ = 0, filled_ = 0;
    std::string line_;
    bool overlong_ = false, ended_ = false;
    uint64_t bytesRead_ = 0;
    int64_t size_ = -1;
};

// Reads the text of a sums file. `fileName` (the sums file's own name, or empty) may name the
// algorithm of its untagged lines; `base` is the folder its names are relative to. A byte-order
// mark before the first line, CRLF line ends and an OpenPGP clear signature around the lines are
// allowed for.
SumsList ReadSumsText(std::string_view text, std::string_view fileName,
                      const std::filesystem::path& base);
// Reads a whole sums file into memory; false, with the system's reason in `error`, when it
// cannot be read. SumsFileReader reads one of any length.
bool ReadSumsFile(const std::filesystem::path& file, const std::filesystem::path& base,
                  SumsList* list, std::string* error);
// Whether the text looks like a sums file: the first of its lines that say something are
// checksum lines (at most `probe` of them are looked at, comments and blank lines aside).
bool LooksLikeSums(std::string_view text, std::size_t probe = 3);
// Whether a file's name is one sums files are given: "SHA256SUMS", "MD5SUMS", "CHECKSUMS",
// "*.sha256", "*.md5", "*.sha3-256", ...
bool IsSumsFileName(std::string_view fileName);

enum class SumsResultKind {
    Ok,
    Failed,
    Missing,
    Unreadable, // `detail` says why
    BadLine,    // `detail` says why
    NotChecked, // the run was cancelled first
};

struct SumsResult {
    SumsResultKind kind = SumsResultKind::NotChecked;
    // The algorithm the result is about: the one that matched, or the ones compared
    // ("SHA-256 or SHA3-256").
    std::string algorithm;
    std::string detail;
};

// "OK", "FAILED", "MISSING", "UNREADABLE: <reason>", "BAD LINE <n>", "NOT CHECKED".
std::string SumsResultText(const SumsEntry& entry, const SumsResult& result);
// The name as the results show it: UTF-8 with invalid bytes replaced, line breaks shown as
// \n and \r, and " (outside the folder)" after a name that leaves it.
std::string SumsDisplayName(const SumsEntry& entry);

struct SumsCounts {
    std::size_t ok = 0, failed = 0, missing = 0, unreadable = 0, bad = 0, notChecked = 0;
};
SumsCounts CountSumsResults(const std::vector<SumsResult>& results);
// "41 OK, 1 failed, 1 missing" (parts that are 0 left out, "0 OK" when there is nothing).
std::string SumsSummaryText(const SumsCounts& counts);

// Checks every entry. `done` is called on the calling thread for each entry in order, as soon
// as its result is known; `progress` and `cancel` as for DigestBatch.
using SumsDone = std::function<void(std::size_t index, const SumsResult& result)>;
void VerifySums(const SumsList& list, const SumsDone& done,
                const BatchProgressReport& progress = {},
                const std::atomic<bool>* cancel = nullptr);
