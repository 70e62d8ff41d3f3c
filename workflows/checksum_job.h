// The one checksum pass that may run at a time: Generate and Check hand it a file and the digests
// they want, it reads the file once on a worker thread while the window stays alive, shows its
// progress in the status bar, and hands the outcome back on the window's thread. The latest
// request wins: starting a pass cancels the running one, and a cancelled pass never reaches the
// widgets.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "digest/registry.h"

// What a finished pass does with its result, on the window's thread.
using ChecksumJobDone = std::function<void(const DigestMultiResult& result)>;

// What a pass is started from. Its result is about these inputs only, so a change of any of them
// while it runs cancels it (ChecksumJobInputChanged).
enum class ChecksumJobInput {
    File,         // the file both tabs work on: an input of every pass
    ExpectedText, // the checksum text a Check compares with
};

// Cancels the running pass (without a word: the new one's progress replaces it) and starts one
// over `file` for `requests`. `what` names it in the progress text ("Computing checksums").
// `done` runs on the window's thread once the pass ends, unless it was cancelled first; by then
// the progress bar is back at 0. `comparesExpectedText`: the expected text is an input of the
// pass as well as the file. Window's thread only.
void StartChecksumJob(const std::filesystem::path& file, std::vector<DigestRequest> requests,
                      std::u16string what, ChecksumJobDone done, bool comparesExpectedText = false);
// `input` changed: when the running pass was started from it, it is cancelled exactly as by Esc
// (CancelChecksumJob); a pass started from other inputs runs on. Window's thread only.
void ChecksumJobInputChanged(ChecksumJobInput input);
// Cancels the running pass: its result never reaches the widgets, the progress bar returns to
// 0 and the status text says "Cancelled". Returns false, and changes nothing, when none runs.
// Window's thread only.
bool CancelChecksumJob();
// Esc in the main window: cancels the running pass, if any.
void OnCancelChecksums();
// Whether a pass was started and has neither ended nor been cancelled. Window's thread only.
bool ChecksumJobRunning();

// For the program's end: cancels the running pass without touching the widgets, and says
// whether a worker thread is still alive. While one is, the process must end without running
// static destructors, which the worker could still be using.
bool AbandonChecksumJobs();
// Blocks until every worker thread has finished (a cancelled one ends within one piece).
void WaitForChecksumWorkers();

// Status text while a pass runs, e.g. "Computing checksums: 37 % at 1.4 GB/s, about 6 s left.
// Esc cancels"; the speed and time left once `seconds` is long enough to tell them.
std::u16string ChecksumProgressText(std::u16string_view what, int64_t done, int64_t total,
                                    double seconds);
// Why the file could not be read, in the system's words ("Permission denied"), or empty text
// when the pass ended well or the system gave no reason.
std::u16string UnreadableReason(const DigestMultiResult& result);
// "Cannot read /path/file: Permission denied"; without a reason, "Cannot read /path/file".
std::u16string CannotReadText(const std::u16string& path, const std::u16string& reason);
// Whether the pass ended because the file could not be read (not done, not cancelled).
bool FileWasUnreadable(const DigestMultiResult& result);

// Tests only: runs on the worker thread with every progress report, after the report was
// handed to the window. A test holds a pass here to look at the window while it runs. Taken by
// each pass when it starts; an empty function removes it.
using ChecksumJobProgressHook = std::function<void(int64_t done, int64_t total)>;
void SetChecksumJobProgressHook(ChecksumJobProgressHook hook);
