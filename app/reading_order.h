// The order in which Tab walks a page, from the window table's places, for every front end.
#pragma once

#include <vector>

#include "app/main_window_table.h"

// `rows` as a page is read: line by line from the top, left to right within a line. A widget
// starts a new line when it begins at or below the bottom of the line's first widget.
std::vector<const WidgetRow*> ReadingOrder(std::vector<const WidgetRow*> rows);
