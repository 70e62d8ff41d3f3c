// WindowAbout: a small borderless panel with the program's name, logo, version, build and maker.
#pragma once

class QWidget;

// Opens WindowAbout when it is closed, closes it when it is open.
void ToggleAboutWindow();
// Builds WindowAbout anew with its widgets, centred on the screen.
void OpenAboutWindow(int x, int y, int width, int height);
// Closes WindowAbout if it is open.
void CloseAboutWindow();
// The open WindowAbout, or nullptr.
QWidget* AboutWindowWidget();
