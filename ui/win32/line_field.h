// The single-line text field over Win32. An Edit control with a length limit of its own
// (EM_SETLIMITTEXT) cuts a paste to fit, and a cut checksum or path silently checks something
// else; without one it takes text of any length, and a line of millions of characters holds the
// window up. So the fields the user may edit have no limit of their own, and every way text
// comes in from the user (typing, an input method, Ctrl+V, Shift+Insert, the context menu's
// Paste) is weighed before the control takes it: text that would make the field longer than
// FIELD_TEXT_LIMIT, counting the selection it replaces as gone, is refused whole and the field
// keeps its text. The program's own writes (WM_SETTEXT, EM_REPLACESEL) are not weighed. A paste
// takes the clipboard's whole text, every line of it, as the Qt field does (the control's own
// paste keeps only the first line). (Drops go to the main window, whose handler weighs dropped
// text the same way.)
#pragma once

#include <functional>

#include <windows.h>

// Weighs what the user puts into `field`, an "Edit" control, from now until it is destroyed;
// `refused` runs on the window's thread each time text was refused. A field made read-only
// (ES_READONLY) is left alone while it is.
void WeighFieldInput(HWND field, std::function<void()> refused);
