// WindowMain over Win32: the window, its menu, toolbar, status bar and tab pages made from the
// program layer's tables, the re-layout that follows the width and the font, On Top, and its end.
#pragma once

#include <windows.h>

#include "app/layout_scale.h"
#include "ui/ids.h"

// Control ids of the widgets and the command ids of menu items, toolbar buttons and shortcuts.
inline constexpr int WIDGET_CONTROL_BASE = 1000;
inline constexpr int COMMAND_CONTROL_BASE = 100;
// The commands of the keys that turn the pages (TAB_KEYS), one per key in the table's order.
inline constexpr int TAB_KEY_COMMAND_BASE = 900;

// The screen's resolution the window's fonts and pictures are made for; the scale of the tables'
// places and sizes at the average character of its default font, never below the resolution's
// own; and a picture's size, which follows the resolution alone.
UINT WindowDpi();
const LayoutScale& WindowScale();
int PictureSize(int pixels);

void SetupMainWindow();
HWND MainWindow();
HACCEL MainAccelerators();
void LayOutMainWindow();
void ApplyOnTop();
void DestroyMainWindow();

// What every window of the program does with a control's notification: the widget event it
// stands for. Returns true when it was one.
bool ForwardControlCommand(WPARAM wparam, LPARAM lparam);

// The image widget: shows one of the program's images, `w` x `h` pixels at 96 DPI, at its size
// for the screen's resolution, centred in the widget's box (placed by its window), and reports
// DragStart once the left button, pressed on it, moved beyond the system's drag distance.
void RegisterImageWidgetClass();
HWND CreateImageWidget(HWND parent, WidgetId id, ImageId image, int w, int h);
