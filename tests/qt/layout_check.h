// What the layout tests look at in WindowMain as shown, at whatever font it is drawn in: the
// fixed captions its widgets cut, and the widgets away from their places for the page as shown.
#pragma once

#include <string>
#include <vector>

#include "app/layout_scale.h"

// Each fixed caption (labels, buttons, check boxes, the frame, tabs, toolbar buttons) wider or
// taller than the room its widget gives it, as "caption: needs W x H, has W x H".
std::vector<std::string> CutCaptions();

// Each widget of the table not at its row's place for the page as shown, grown by `scale`.
std::vector<std::string> MisplacedWidgets(const LayoutScale& scale);

// The toolbar, the panel and the status bar one under the other in the client area, without
// overlapping: empty, or what is wrong.
std::string BarsAndPanelOverlap();
