// What the registry keeps per widget id, shared by the registry and the widget operations only.
#pragma once

#include <array>
#include <optional>

#include <windows.h>

#include "ui/ids.h"
#include "ui/win32/text.h"

struct ControlState {
    HWND control = nullptr;
    std::optional<COLORREF> text;       // text colour of a label
    std::optional<COLORREF> background; // background colour of a label
    HBRUSH brush = nullptr;             // of `background`
};

std::array<ControlState, WIDGET_COUNT>& ControlStates();

// Held while the widget operations write a control's text.
class ProgramWrite {
  public:
    ProgramWrite();
    ~ProgramWrite();
    ProgramWrite(const ProgramWrite&) = delete;
    ProgramWrite& operator=(const ProgramWrite&) = delete;
};
void SetControlBackground(WidgetId widget, Colour colour);

inline std::optional<COLORREF> ToColorRefOptional(Colour colour) {
    return ToColorRef(colour);
}
