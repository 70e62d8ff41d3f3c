// Text and files through OLE: the data object a text drag carries, the drop source that follows
// the mouse, and the drop target that turns a drop into the toolkit-free drop record.
#pragma once

#include <functional>
#include <string>

#include <ole2.h>
#include <windows.h>

#include "ui/drop_data.h"

// A data object offering `text` as CF_UNICODETEXT, CF_TEXT (the ANSI code page) and CF_OEMTEXT
// (the OEM code page), each with its terminating zero. The caller owns the one reference.
IDataObject* CreateTextDataObject(const std::u16string& text);

// What a dragged object carries: its files (CF_HDROP) in the order listed, and its text from the
// first of CF_UNICODETEXT, CF_OEMTEXT and CF_TEXT it offers. The handler decides which counts.
DropData ReadDropData(IDataObject* data);
// Whether the object offers anything ReadDropData can read.
bool OffersFilesOrText(IDataObject* data);

// Makes `window` an OLE drop target for files and text, as a copy. Each drop is read at once and
// handed to `on_drop` through the window thread's job queue, so the drag's source is released
// before the handler runs (which may open message boxes). Needs OleInitialize on this thread.
// False when the system refused the registration.
bool RegisterDropTarget(HWND window, std::function<void(const DropData&)> on_drop);
void RevokeDropTarget(HWND window);
