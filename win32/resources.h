// Resource ids of the program's .rc file, shared by the resource script and the C++ code.
#pragma once

#define ORVANE_ICON_ID 1
