// What the workflow tests share: the real main window on Qt's offscreen platform, clicks on
// widgets by id, message boxes closed and recorded, drops delivered as the platform delivers
// them, and an independent digest oracle (OpenSSL, zlib).
#pragma once

#include <functional>
#include <ostream>
#include <vector>

#include <QByteArray>
#include <QMimeData>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include "digest/registry.h"
#include "tests/ui_text.h"
#include "ui/ids.h"

// Failure messages show texts as text, with every code unit outside printable ASCII escaped.
void PrintTo(const QString& text, std::ostream* os);

QWidget* WidgetOf(WidgetId id);
QWidget* MainWindow();

// A left click where a user would click: a button's middle, a check box's indicator.
void Click(WidgetId id);
// Shows the tab holding `id`, so that clicks reach a visible widget.
void ShowTabOf(WidgetId id);

struct SeenMessageBox {
    QString title;
    QString text;
    int buttonCount = 0;
    bool okButton = false;
    bool modal = false;
    bool onMainWindow = false;
};
// Runs `action`; every message box it opens is recorded, `whileOpen` runs, and the box is
// closed by a click on its OK button.
std::vector<SeenMessageBox> CloseMessageBoxesDuring(const std::function<void()>& action,
                                                    const std::function<void()>& whileOpen = {});

// Runs `action`, answering the open-file dialog it opens by typing `path` and Enter, or by
// Escape when `path` is empty. Fails the test when no dialog opened.
void AnswerFileDialogDuring(const QString& path, const std::function<void()>& action);

// Handles the window's events until the running checksum pass has ended and its results are in
// the widgets (waits for events, never for a time).
void FinishChecksums();

// A click on the toolbar button of `item`.
void TriggerCommand(CommandId item);

// What a drag started from an arrow carried.
struct CapturedDrag {
    bool started = false;
    QString text;
    QStringList formats;
    Qt::DropActions actions;
};
// Presses the left button on `image` and moves beyond the drag distance, as a user drags.
CapturedDrag DragFrom(WidgetId image);

// Drag-enter, drag-move and drop of `data` at `position` (main window coordinates), sent to the
// window the way the platform sends them, so the window decides which widget gets the drop.
void DropOnMainWindow(const QPoint& position, QMimeData* data);

// Digest text computed by OpenSSL (CRC-32 by zlib), lowercase hexadecimal.
QString OracleDigest(const QByteArray& data, DigestAlgorithm algorithm, int bits);

// A fresh main window state for each test: no text, no ticks, neutral verdict.
class WorkflowTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Writes `bytes` into a new file in the test's folder and returns its path.
    QString MakeFile(const QString& name, const QByteArray& bytes);
    QTemporaryDir dir_;
};
