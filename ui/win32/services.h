// Win32 services of the widget operations that the front end starts and stops: the window
// thread's job queue and the accessible names of controls without a caption.
#pragma once

#include <string>

#include <windows.h>

// Makes the calling thread the window's thread: RunOnUiThread posts jobs to a message-only
// window of this thread, run by its message loop (and by the modal loops of message boxes,
// dialogs and drags). Until this runs, and after StopUiThreadJobs, jobs are dropped.
void StartUiThreadJobs();
void StopUiThreadJobs();
// Runs the jobs waiting now (tests that drive the window without its message loop).
void RunWaitingUiJobs();

// What a screen reader calls `control` when its own caption does not say it (a text field named
// by the label beside it, an image): set through the accessibility property service.
void SetAccessibleName(HWND control, const std::u16string& name);
// What a screen reader reads of `control` beyond its name (the whole text of a shortened one).
void SetAccessibleDescription(HWND control, const std::u16string& description);
