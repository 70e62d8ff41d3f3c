/*
 * Keeps a results window's rows in step with a ResultsSource and tells its view, given as
 * callbacks, when to redraw. Start hooks the source's change notice through a weak pointer to
 * self_, so a notice that arrives after this object is gone does nothing. While the source runs,
 * Changed rebuilds the rows at most once per RESULTS_ROWS_INTERVAL and asks view_.wake to come
 * back for a held-back change. shown_ maps each visible position to a source row index.
 */
#include "workflows/results_window.h"

#include <algorithm>

#include "ui/widget_ops.h"
#include "workflows/transfer.h"

ResultsWindowState::ResultsWindowState(std::shared_ptr<ResultsSource> source)
    : source_(std::move(source)), self_(std::make_shared<ResultsWindowState*>(this)) {}

void ResultsWindowState::Start(View view) {
    view_ = std::move(view);
    const std::weak_ptr<ResultsWindowState*> self = self_;
    source_->Start([self] {
        if (const std::shared_ptr<ResultsWindowState*> alive = self.lock())
            (*alive)->Changed();
    });
    Reorder();
    if (view_.show)
        view_.show(true);
}

void ResultsWindowState::Changed() {
    const auto now = std::chrono::steady_clock::now();
    // Once the source has stopped, every change is shown at once. While it runs, a change within
    // the interval only calls show(false).
    const bool due = !source_->Running() || now - rowsShownAt_ >= RESULTS_ROWS_INTERVAL;
    if (due) {
        rowsShownAt_ = now;
        Reorder();
    } else if (!wakeAsked_ && view_.wake) {
        // The last change before a quiet spell is shown all the same.
        wakeAsked_ = true;
        // The wake is asked for when the interval runs out: with a 200 ms interval and a rebuild
        // 50 ms ago, that is 150 ms later. Only one wake is pending until Wake clears the flag.
        view_.wake(std::chrono::duration_cast<std::chrono::milliseconds>(RESULTS_ROWS_INTERVAL -
                                                                         (now - rowsShownAt_)));
    }
    if (view_.show)
        view_.show(due);
}

void ResultsWindowState::Wake() {
    wakeAsked_ = false;
    rowsShownAt_ = std::chrono::steady_clock::now();
    Reorder();
    if (view_.show)
        view_.show(true);
}

std::u16string ResultsWindowState::ProgressText() const {
    return source_->Running() ? source_->ProgressText() : std::u16string();
}

int ResultsWindowState::ProgressPercent() const {
    return source_->Running() ? source_->ProgressPercent() : 0;
}

const ResultRow& ResultsWindowState::RowAt(std::size_t position) const {
    return source_->Rows()[shown_[position]];
}

const std::u16string& ResultsWindowState::Cell(const ResultRow& row, std::size_t column) {
    switch (column) {
    case 0:
        return row.file;
    case 1:
        return row.algorithm;
    default:
        return row.result;
    }
}

void ResultsWindowState::SetFailuresOnly(bool on) {
    failuresOnly_ = on;
    Reorder();
    if (view_.show)
        view_.show(true);
}

void ResultsWindowState::SortBy(std::size_t column) {
    // The same column again flips the direction, and another column starts ascending: SortBy(2),
    // SortBy(2), SortBy(0) gives ascending, descending, ascending.
    descending_ = sortColumn_ == int(column) && !descending_;
    sortColumn_ = int(column);
    Reorder();
    if (view_.show)
        view_.show(true);
}

void ResultsWindowState::Reorder() {
    const std::vector<ResultRow>& rows = source_->Rows();
    shown_.clear();
    shown_.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Failures are gathered first, so with no sort column they head the list in the run's
        // order.
        if (rows[i].failure)
            shown_.push_back(i);
    }
    if (!failuresOnly_) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (!rows[i].failure)
                shown_.push_back(i);
        }
    }
    if (sortColumn_ < 0)
        return;
    // Stable, so rows alike in the column keep the run's order.
    const std::size_t column = std::size_t(sortColumn_);
    std::stable_sort(shown_.begin(), shown_.end(), [&](std::size_t a, std::size_t b) {
        const std::u16string& left = Cell(rows[a], column);
        const std::u16string& right = Cell(rows[b], column);
        // Cells compare by UTF-16 code unit, so capitals sort before lower-case letters.
        return descending_ ? right < left : left < right;
    });
}

bool ResultsWindowState::Escape() {
    // While the source is running, Escape only cancels and returns false. It returns true once the
    // source has stopped.
    if (source_->Running()) {
        source_->Cancel();
        return false;
    }
    return true;
}

void ResultsWindowState::Stop() {
    source_->Cancel();
}

void ResultsWindowState::Closing() {
    source_->Cancel();
}

std::u16string ResultsWindowState::Lines(const std::vector<std::size_t>& indices) const {
    const std::vector<ResultRow>& rows = source_->Rows();
    std::u16string text;
    for (const std::size_t i : indices)
        text +=
            rows[i].file + u"\t" + rows[i].algorithm + u"\t" + rows[i].result + PLATFORM_LINE_END;
    return text;
}

void ResultsWindowState::CopyResults() const {
    SetClipboardText(Lines(shown_) + source_->Summary() + PLATFORM_LINE_END);
}

void ResultsWindowState::CopyRows(const std::vector<std::size_t>& positions) const {
    std::vector<std::size_t> indices;
    for (const std::size_t position : positions) {
        // Positions past shown_ are skipped.
        if (position < shown_.size())
            indices.push_back(shown_[position]);
    }
    if (!indices.empty())
        SetClipboardText(Lines(indices));
}
