// WindowMain over Win32: the window, its menu, toolbar, status bar and tab pages made from the
// program layer's tables, the re-layout that follows the width, On Top, and its end.
#pragma once

#include <windows.h>

#include "ui/ids.h"

// Control ids of the widgets and the command ids of menu items, toolbar buttons and shortcuts.
inline constexpr int WIDGET_CONTROL_BASE = 1000;
inline constexpr int COMMAND_CONTROL_BASE = 100;

// The screen's resolution the window was built for, and a table size scaled to it.
UINT WindowDpi();
int Scale(int pixels);

void SetupMainWindow();
HWND MainWindow();
HACCEL MainAccelerators();
void LayOutMainWindow();
void ApplyOnTop();
void DestroyMainWindow();

// What every window of the program does with a control's notification: the widget event it
// stands for. Returns true when it was one.
bool ForwardControlCommand(WPARAM wparam, LPARAM lparam);

// The image widget: shows one bitmap at the widget's size and reports DragStart once the left
// button, pressed on it, moved beyond the system's drag distance.
void RegisterImageWidgetClass();
HWND CreateImageWidget(HWND parent, WidgetId id, HBITMAP bitmap, int x, int y, int w, int h);
