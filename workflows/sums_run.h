// One run of checking or writing a sums file, as a results window shows it: a row per file
// (file, algorithm, result), a summary line, progress with speed and time left, cancel and
// copy. The run works on a thread of its own and hands every change back through the window's
// event loop, so the main window stays usable; the window only shows what the run holds.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/results_view.h"
#include "workflows/sums_verify.h"
#include "workflows/sums_write.h"

using SumsRow = ResultRow;

class SumsRun final : public ResultsSource {
  public:
    // Checks `list`. `title` names the run ("SHA256SUMS").
    static std::shared_ptr<SumsRun> Check(SumsList list, std::u16string title);
    // Reads the sums file `file` and checks it, names relative to `base`: the file is opened
    // and read on the run's thread a slice of lines at a time (a list of millions, a FIFO or a
    // file on a stalled disk never holds up the window), and Cancel stops the reading too.
    // Anything but a regular file is refused unopened, with the reason in a row.
    static std::shared_ptr<SumsRun> CheckFile(std::filesystem::path file,
                                              std::filesystem::path base, std::u16string title);
    // Writes sums files for the files and folders `chosen`: GNU form, one file per algorithm
    // at `outputs` (in the algorithms' order), or the tagged form, all algorithms in
    // `outputs[0]`. The folders are walked on the run's thread (PlanSumsWrite, names relative
    // to the folder of `outputs[0]`), since a tree can take minutes; Cancel stops that too.
    static std::shared_ptr<SumsRun> Create(std::vector<std::filesystem::path> chosen,
                                           std::vector<VerifyAttempt> algorithms, bool tagged,
                                           std::vector<std::filesystem::path> outputs,
                                           std::u16string title);
    ~SumsRun() override; // cancels and waits for the run's thread (within a piece)
    SumsRun(const SumsRun&) = delete;
    SumsRun& operator=(const SumsRun&) = delete;

    // Window's thread only, as is everything below. Starts the run; `changed` is called on
    // the window's thread whenever rows, progress or the end came.
    void Start(std::function<void()> changed) override;
    // Esc or Stop: no further file is read; what was not checked says so.
    void Cancel() override;
    bool Running() const override;
    bool Cancelled() const;

    const std::u16string& Title() const override;
    // Every row so far, in the list's order.
    const std::vector<SumsRow>& Rows() const override;
    // "41 OK, 1 failed, 1 missing" (checking); "12 written, 1 unreadable" (writing).
    std::u16string Summary() const override;
    // "Checking: 37 % at 1.4 GB/s, about 6 s left. Esc cancels" while it runs ("Gathering
    // files: 1280 found. Esc cancels" while a Create run walks its folders); empty text after
    // it ended.
    std::u16string ProgressText() const override;
    int ProgressPercent() const override;

    struct Shared; // what the run's thread shares with the window's

  private:
    SumsRun() = default;
    void Take();

    std::shared_ptr<Shared> shared_;
    std::u16string title_;
    bool create_ = false;
    std::vector<SumsRow> rows_;
    std::u16string summary_;
    BatchProgress progress_;
    bool gathering_ = false; // a Create run walking its folders
    std::size_t found_ = 0;  // files found by that walk so far
    bool running_ = false;
    bool cancelled_ = false;
    std::function<void()> changed_;
};
