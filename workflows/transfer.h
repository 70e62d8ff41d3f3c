// Checksums in and out of the program: the clipboard report, dragging one checksum out by its
// arrow, and files or text dropped on the main window.
#pragma once

#include <string>

#include "ui/drop_data.h"
#include "ui/ids.h"
#include "ui/text.h"

// One line per ticked box, in row order: label, field text, line end. Empty with no box ticked.
std::u16string BuildChecksumReport();
// Why there is no report to copy, for status field 0: no box is ticked, or every ticked field is
// empty while a pass runs or because the file could not be read. Empty text when there is one.
std::u16string NothingToCopyReason();
// Puts the report on the clipboard and shows it in the "Clipboard Content" box; with nothing to
// copy, leaves the clipboard alone and says why in status field 0 instead.
void OnCopySelected();
// An arrow was dragged: drags its row's checksum out as text. An empty field starts nothing.
void OnDragChecksum(WidgetId image);
// A drop on the main window: local files are checksummed at once; otherwise dropped text is
// taken as an expected checksum and verified at once.
void OnDrop(const DropData& drop);
