// WindowAbout over Win32: a borderless topmost white panel, built anew each time it opens.
#pragma once

void ToggleAboutWindow();
void CloseAboutWindow();
bool AboutWindowIsOpen();
