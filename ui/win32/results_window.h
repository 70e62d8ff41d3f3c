// The Win32 results window's class and the ids of its controls: what a test or a helper of the
// user finds it and its parts by.
#pragma once

inline constexpr wchar_t RESULTS_WINDOW_CLASS[] = L"OrvaneSumsResults";

enum ResultsControlId : int {
    RESULTS_HEAD = 100, // the progress text while the run goes on, the summary after it
    RESULTS_PROGRESS,   // the progress bar, shown while the run goes on
    RESULTS_ROWS,       // the rows as text: result, algorithm and file, failures first
    RESULTS_FAILURES,   // "Failures only"
    RESULTS_COPY,       // "Copy Results"
    RESULTS_STOP,       // "Stop"
};
