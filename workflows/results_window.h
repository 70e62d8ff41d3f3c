// What a results window does, the same in every front end: the rows it shows and in which order
// (failures first, or failures alone; or sorted by a column the user chose), how often it shows
// them while the run goes on, what Esc, Stop, Close and the copies do. The run (ResultsSource)
// holds every row; this holds the window's choices; a front end only draws what this says and
// passes on what the user did. Window's thread only, as is everything here.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/results_view.h"

// While a run goes on, its rows are shown at most this often, whatever the pace of its changes:
// a table drawn again at every change would cost the window time growing with the count of rows.
inline constexpr std::chrono::milliseconds RESULTS_ROWS_INTERVAL{250};

class ResultsWindowState {
  public:
    // What the front end gives: `show` draws the window again (`rows`: the table's rows are to
    // be read again, else only the summary, the progress and the buttons); `wake` asks for one
    // call of Wake() after the given time, on the window's thread.
    struct View {
        std::function<void(bool rows)> show;
        std::function<void(std::chrono::milliseconds after)> wake;
    };

    explicit ResultsWindowState(std::shared_ptr<ResultsSource> source);
    ResultsWindowState(const ResultsWindowState&) = delete;
    ResultsWindowState& operator=(const ResultsWindowState&) = delete;

    // Starts the run; from now on `view` is told of every change.
    void Start(View view);
    // The time asked for by `wake` has passed.
    void Wake();

    const std::u16string& Title() const { return source_->Title(); }
    std::u16string Summary() const { return source_->Summary(); }
    bool Running() const { return source_->Running(); }
    // While it runs: "Checking: 37 % at 1.4 GB/s, about 6 s left. Esc cancels" and 0 to 100;
    // empty and 0 after it ended.
    std::u16string ProgressText() const;
    int ProgressPercent() const;

    // The rows the table shows, in order, as they were when `show` last said so.
    std::size_t RowCount() const { return shown_.size(); }
    const ResultRow& RowAt(std::size_t position) const;
    // A row's text in one of the columns: file, algorithm, result.
    static const std::u16string& Cell(const ResultRow& row, std::size_t column);

    bool FailuresOnly() const { return failuresOnly_; }
    void SetFailuresOnly(bool on);
    // A click on a column's head: sorts by that column, the other way round on the next click.
    // Before any click the order is the run's: failures first, then the rest.
    void SortBy(std::size_t column);
    int SortColumn() const { return sortColumn_; } // -1 before any click
    bool SortDescending() const { return descending_; }

    // Esc: stops a run that goes on; true when the window is to close, since the run has ended.
    bool Escape();
    void Stop();
    // The window goes: a run still going is cancelled.
    void Closing();
    // Copy Results: the rows shown and the summary. CopyRows: the rows at `positions` alone.
    void CopyResults() const;
    void CopyRows(const std::vector<std::size_t>& positions) const;

  private:
    void Changed();
    void Reorder();
    std::u16string Lines(const std::vector<std::size_t>& indices) const;

    std::shared_ptr<ResultsSource> source_;
    View view_;
    std::vector<std::size_t> shown_;
    bool failuresOnly_ = false;
    int sortColumn_ = -1;
    bool descending_ = false;
    bool wakeAsked_ = false;
    std::chrono::steady_clock::time_point rowsShownAt_{};
    // Lives as long as the state: the run's calls that come after it went find it expired.
    std::shared_ptr<ResultsWindowState*> self_;
};
