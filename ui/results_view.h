// A results window: one per run of a long job over many files (checking or writing a sums
// file), not modal, so the main window stays usable while it runs. The run holds every row,
// the summary and the progress; what the window does with them is workflows/results_window.h,
// how it looks app/sums_windows_table.h; a front end builds it.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// One row of the table: the file, the algorithm and the result.
struct ResultRow {
    std::u16string file;
    std::u16string algorithm;
    std::u16string result;
    bool failure = false; // anything but success: shown first, and alone on request
};

class ResultsSource {
  public:
    virtual ~ResultsSource() = default;
    // Starts the run; `changed` is called on the window's thread whenever rows, progress or
    // the end came. Window's thread only, as is everything here.
    virtual void Start(std::function<void()> changed) = 0;
    // Esc or Stop.
    virtual void Cancel() = 0;
    virtual bool Running() const = 0;
    // What the window's title names ("SHA256SUMS").
    virtual const std::u16string& Title() const = 0;
    // Every row so far, in the run's order; rows only ever come after those there.
    virtual const std::vector<ResultRow>& Rows() const = 0;
    virtual std::u16string Summary() const = 0;
    // While it runs: "Checking: 37 % at 1.4 GB/s, about 6 s left. Esc cancels" and 0 to 100.
    virtual std::u16string ProgressText() const = 0;
    virtual int ProgressPercent() const = 0;
};

// Opens a results window for `source` and starts it. The window keeps the source alive until
// it is closed; closing it cancels a run still going.
void OpenResultsWindow(std::shared_ptr<ResultsSource> source);
