// WindowAbout over Win32: a borderless topmost white panel, built anew each time it opens.
#pragma once

void ToggleAboutWindow();
void CloseAboutWindow();
bool AboutWindowIsOpen();
// When open: its fonts given anew and its size and places taken from the main window's scale.
void RefitAboutWindow();
