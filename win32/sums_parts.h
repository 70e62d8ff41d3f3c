// What the sums results window and the Create Sums File dialog share over Win32: sizes made from
// the font in dialog units, the controls made from their tables' rows, and the layout of the
// rows' lines. Every size is made from the font a window shows, the main window's own, so that
// text is never cut at a larger font or screen resolution.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <windows.h>

#include "app/sums_windows_table.h"

// The dialog base units of a font: its average character's width and its height. One horizontal
// dialog unit is a quarter of the width, one vertical unit an eighth of the height.
struct BaseUnits {
    int x = 6;
    int y = 13;
};

inline int DluX(const BaseUnits& units, int dlu) {
    return MulDiv(dlu, units.x, 4);
}
inline int DluY(const BaseUnits& units, int dlu) {
    return MulDiv(dlu, units.y, 8);
}

// The font the windows show: the main window's, as its text fields show it, copied so that a
// window keeps it whatever the main window does with its own; the system's message font when
// there is no main window.
LOGFONTW WindowFace();

// The look of one window: its font and the dialog units it makes.
struct Look {
    LOGFONTW face = {};
    HFONT font = nullptr;
    BaseUnits units;
    UINT dpi = 0; // the screen resolution `face` was made for

    Look() = default;
    Look(const Look&) = delete;
    Look& operator=(const Look&) = delete;
    ~Look() {
        if (font != nullptr)
            DeleteObject(font);
    }
    // Makes the font from `face`, and the units from the font.
    void Make();
};

// A table's text (UTF-8) as Windows' text.
std::wstring Wide(const char* utf8);
std::wstring ControlText(HWND control);
// Sets a control's text unless it shows it already: a text set again would move the caret and
// flicker.
void ShowText(HWND control, const std::u16string& text);
// The inner size `inner` as the window's outer size, frame and caption included.
SIZE OuterSize(HWND window, SIZE inner);
// Whether the key `vk`, with the modifiers held now, is `key` ("Ctrl+C", "Esc").
bool KeyIs(const char* key, WPARAM vk);

HWND MakeControl(HWND parent, const wchar_t* kind, const std::wstring& text, DWORD style, int id,
                 DWORD exStyle, HFONT font);
// A part's control, named for a screen reader as its row says. `first_radio`: the part starts a
// run of radio buttons.
HWND MakePart(HWND parent, const SumsPartRow& row, int id, HFONT font, bool first_radio);
// Every part of a table, in its order (which is the tab order), with its control id from `id`;
// `make_after` makes the controls a group holds beside its rows, right after the group
// `group_with_after`.
template <std::size_t N>
inline std::array<HWND, N> MakeParts(HWND window, const SumsPartRow (&rows)[N], int (*id)(int),
                                     HFONT font, int group_with_after,
                                     const std::function<void()>& make_after) {
    std::array<HWND, N> parts{};
    bool radios = false;
    for (const SumsPartRow& row : rows) {
        const bool radio = row.kind == SumsPartKind::Radio;
        parts[std::size_t(row.part)] = MakePart(window, row, id(row.part), font, radio && !radios);
        radios = radio;
        // The controls a group holds beside its rows come right after it, in the tab order too.
        if (row.part == group_with_after && make_after)
            make_after();
    }
    return parts;
}

// Lays out the parts of a window by their table: the lines one under the other, the parts of a
// line side by side. Gives the height used from `top`; with `place` false it only measures.
class Placer {
  public:
    Placer(HWND window, const Look& look, const SumsPartRow* rows, std::size_t count,
           const HWND* parts)
        : window_(window), look_(look), rows_(rows), count_(count), parts_(parts) {}

    // A grid of controls inside a group instead of rows: `per_column` to a column.
    void SetGrid(int group, const std::vector<HWND>& controls, int per_column);
    // The height a table takes; 0 while measuring the rest.
    void SetTableHeight(int height);

    int Width(const SumsPartRow& row) const;

    int Lines(int group, int left, int right, int top, bool place) const;

  private:
    int Text(HWND control) const;
    int CheckWidth(HWND control) const;
    int GroupWidth(int group) const;

    int Height(const SumsPartRow& row, int width, int left, int right) const;

    int Inside(int group, int left, int right, int top, bool place) const;

    // One line: fixed parts at their width, stretching ones sharing what is left; from the
    // first pushed right on, at the right edge.
    int Line(const std::vector<std::size_t>& line, int left, int right, int top, bool place) const;

    HWND window_;
    const Look& look_;
    const SumsPartRow* rows_;
    std::size_t count_;
    const HWND* parts_;
    int grid_group_ = -2;
    std::vector<HWND> grid_;
    int per_column_ = 1;
    int table_height_ = 0;
};
