// The operations through which the workflows and text tools read and write the window: widgets
// by id, the status text, and the platform services they need (message box, clipboard, open-file
// dialog, text drag, the window's thread). No toolkit type appears here: text is the system's
// UTF-16, colours are plain records, so the handlers are plain C++ and any toolkit can sit
// underneath. ui/qt/ implements them over Qt.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "ui/ids.h"

// A colour as red, green and blue from 0 to 255.
struct Colour {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Colour&, const Colour&) = default;
};

// ---- Widgets by id ------------------------------------------------------------------------
// Text of a label, text field, text area, button, check box or the combo box's current entry.
std::u16string GetWidgetText(WidgetId widget);
void SetWidgetText(WidgetId widget, const std::u16string& text);
void EnableWidget(WidgetId widget, bool enabled);
bool IsWidgetEnabled(WidgetId widget);
bool GetCheckState(WidgetId widget);
// Background colour of a label (used for TextVerifyResult's verdict colour).
void SetWidgetBackground(WidgetId widget, Colour colour);
Colour GetWidgetBackground(WidgetId widget);

// ---- Status bar field 0 -------------------------------------------------------------------
std::u16string GetStatusText();
void SetStatusText(const std::u16string& text);
// The status bar's progress field, 0 to 100 (0: nothing in progress).
void SetProgress(int percent);

// ---- Platform services --------------------------------------------------------------------
// A modal message box on the main window with one OK button; returns when it is closed.
void ShowMessageBox(const std::u16string& title, const std::u16string& text);
// A modal question on the main window with Yes and No buttons, No the default; true for Yes.
bool AskYesNo(const std::u16string& title, const std::u16string& text);
// Unicode text on the clipboard; an unreadable clipboard reads as empty text.
std::u16string GetClipboardText();
void SetClipboardText(const std::u16string& text);
// The open-file dialog for one existing file, all files shown; empty text when cancelled. With
// `native`, also the file system's name of the chosen file, byte for byte; an empty path when
// the choice cannot be told apart from another file whose name shows alike.
std::u16string AskOpenFileName(std::filesystem::path* native = nullptr);
// A copy-only drag of `text` as plain text; blocks until the drag ends. Empty text starts none.
void StartTextDrag(WidgetId source, const std::u16string& text);
// The file system's name for a path the user typed, picked or dropped, encoded the way the
// toolkit's own file classes encode it.
std::filesystem::path LocalFilePath(const std::u16string& path);
// The text the toolkit shows for a file system name. Bytes that are no valid text show as
// U+FFFD, so LocalFilePath of this text may name another file.
std::u16string FilePathText(const std::filesystem::path& native);
// Runs `job` on the window's thread once the event loop takes it, after whatever runs now and
// after every job handed over before it. Safe to call from any thread: workers hand their results
// back through it, since only the window's thread may touch widgets. Without an event loop (no
// application object) the job is dropped.
void RunOnUiThread(std::function<void()> job);
