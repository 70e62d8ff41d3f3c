// A second implementation of the widget operations, in memory and without a toolkit: widgets are
// records by id, message boxes and drags are recorded, the open-file dialog answers what the
// test set, and jobs for the window's thread (handed over from any thread) wait in a queue until
// the test runs them. It lets the workflows and text tools run as the plain C++ they are.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/ids.h"
#include "ui/results_view.h"
#include "ui/sums_dialog.h"
#include "ui/widget_ops.h"

namespace memory_ui {

// Every widget empty, unticked and enabled with no background; nothing on the clipboard, no
// message, no drag, no dialog answer, no waiting job.
void Reset();
void SetChecked(WidgetId widget, bool checked);

struct Message {
    std::u16string title;
    std::u16string text;
};
const std::vector<Message>& Messages();

struct Drag {
    WidgetId source;
    std::u16string text;
};
const std::vector<Drag>& Drags();

// What the next Create Sums File dialog answers (cancelled unless told).
void AnswerSumsCreation(const SumsCreateRequest& request);
// What the next yes-or-no question answers (No unless told), and the questions asked since
// Reset.
void AnswerNextQuestion(bool yes);
const std::vector<Message>& Questions();

// What the next open-file dialog answers (empty: cancelled).
void AnswerFileDialog(const std::u16string& path);
// Runs the jobs RunOnUiThread queued, in order, including those they queue themselves.
void RunQueuedJobs();
// Runs queued jobs as they come, waiting for workers to hand over more, until `done` holds.
void RunJobsUntil(const std::function<bool()>& done);
// The progress field's value.
int Progress();
// The results windows opened since Reset, oldest first; each was started.
const std::vector<std::shared_ptr<ResultsSource>>& ResultsWindows();
// How often the program wrote a widget's text, or its background, since Reset.
int TextWrites(WidgetId widget);
int BackgroundWrites(WidgetId widget);

} // namespace memory_ui
