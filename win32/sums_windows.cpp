// The sums results window and the Create Sums File dialog over Win32, built from their tables
// (app/sums_windows_table.h): each part a control, each line of the table a row of controls.
// What they do is the workflows' (ResultsWindowState, SumsCreateForm); here window messages are
// passed on and what those hold is shown. Every size is made from the font the windows show, the
// main window's own, in dialog units, so that text is never cut at a larger font or resolution.
#include "win32/sums_windows.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>
#include <shobjidl.h>

#include "ui/results_view.h"
#include "ui/sums_dialog.h"
#include "ui/widget_ops.h"
#include "ui/win32/font_cell.h"
#include "ui/win32/services.h"
#include "ui/win32/text.h"
#include "ui/win32/widget_registry.h"
#include "win32/resources.h"
#include "workflows/results_window.h"
#include "workflows/sums_create_form.h"

namespace {

// ---- Sizes from the font ----------------------------------------------------------------------

// The dialog base units of a font: its average character's width and its height. One horizontal
// dialog unit is a quarter of the width, one vertical unit an eighth of the height.
struct BaseUnits {
    // These defaults stay whenever measuring fails. OpenResultsWindow scales RESULTS_WIDTH and
    // RESULTS_HEIGHT against these same 6 and 13.
    int x = 6;
    int y = 13;
};

// MulDiv rounds to the nearest pixel: 50 units at x of 6 are 75 px, and 7 vertical units at y of
// 13 are 91/8, which rounds to 11 px.
int DluX(const BaseUnits& units, int dlu) {
    return MulDiv(dlu, units.x, 4);
}
int DluY(const BaseUnits& units, int dlu) {
    return MulDiv(dlu, units.y, 8);
}

// The letters and height measured with the font become its base units; if measuring fails, the
// defaults are kept. Each unit is kept at least 1.
BaseUnits Measure(HFONT font) {
    BaseUnits units;
    int letters = 0;
    int height = 0;
    if (MeasureFontLetters(font, &letters, &height)) {
        // Halves letters / 26, rounding up on a half: 338 gives 13 and then 7.
        units.x = std::max(1, (letters / 26 + 1) / 2); // rounded as dialog units round it
        units.y = std::max(1, height);
    }
    return units;
}

// The font the windows show: the main window's, as its text fields show it, copied so that a
// window keeps it whatever the main window does with its own; the system's message font when
// there is no main window.
LOGFONTW WindowFace() {
    LOGFONTW face = {};
    // The face is read from the font that the widget registered as StringCreateFile shows.
    HWND field = WidgetById(StringCreateFile);
    HFONT shown = field != nullptr ? HFONT(SendMessageW(field, WM_GETFONT, 0, 0)) : nullptr;
    // This falls back when there is no widget, no font set on it, or GetObjectW cannot read that
    // font.
    if (shown == nullptr || GetObjectW(shown, sizeof(face), &face) == 0) {
        NONCLIENTMETRICSW metrics = {};
        metrics.cbSize = sizeof(metrics);
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
        face = metrics.lfMessageFont;
    }
    return face;
}

std::wstring Wide(const char* utf8) {
    // A first call with -1 measures the whole null-terminated input, terminator included, in wide
    // characters.
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    // At least 1, so that when the conversion fails and `size` is 0 the resize below still ends at
    // an empty string.
    std::wstring wide(std::size_t(std::max(size, 1)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.data(), size);
    wide.resize(wide.size() - 1);
    return wide;
}

std::wstring ControlText(HWND control) {
    // Space for the text and its null. The string is then cut to the count GetWindowTextW reports
    // copying.
    std::wstring text(std::size_t(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(std::size_t(GetWindowTextW(control, text.data(), int(text.size()))));
    return text;
}

// Sets a control's text unless it shows it already: a text set again would move the caret and
// flicker.
void ShowText(HWND control, const std::u16string& text) {
    const std::wstring wide = ToWide(text);
    // The comparison is made in wide text, as the control holds it.
    if (ControlText(control) != wide)
        SetWindowTextW(control, wide.c_str());
}

// The look of one window: its font and the dialog units it makes.
struct Look {
    // Copying is deleted, so only one Look owns `font` and deletes it. `dpi` stays 0 until it is
    // set, and while it is 0 a resolution change does not rescale the face.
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
    // The new font is created before the old one is deleted, and the units follow from the new
    // font; `face` must already be filled.
    void Make() {
        HFONT old = font;
        font = CreateFontIndirectW(&face);
        units = Measure(font);
        if (old != nullptr)
            DeleteObject(old);
    }
};

// The width of `text` as `font` draws it; "&" marks a mnemonic and takes no room.
int TextWidth(HWND window, HFONT font, std::wstring text) {
    // Each '&' is removed, a doubled one too, before measuring.
    text.erase(std::remove(text.begin(), text.end(), L'&'), text.end());
    // Without a device context the width counts as 0.
    HDC dc = GetDC(window);
    if (dc == nullptr)
        return 0;
    HGDIOBJ old = SelectObject(dc, font);
    SIZE extent = {};
    GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return int(extent.cx);
}

// The height a label's text takes in `width` pixels, breaking at words.
int WrappedHeight(HWND label, HFONT font, int width) {
    const std::wstring text = ControlText(label);
    HDC dc = GetDC(label);
    if (dc == nullptr)
        return 0;
    HGDIOBJ old = SelectObject(dc, font);
    // Kept at least 1 px wide so that there is a column to break in. DT_CALCRECT extends the box's
    // bottom to the text's height without drawing, and DT_NOPREFIX measures '&' as text.
    RECT box = {0, 0, std::max(width, 1), 0};
    DrawTextW(dc, text.c_str(), int(text.size()), &box,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    return int(box.bottom - box.top);
}

// ---- Controls from the tables -------------------------------------------------------------------

HWND MakeControl(HWND parent, const wchar_t* kind, const std::wstring& text, DWORD style, int id,
                 DWORD exStyle, HFONT font) {
    // The control is made visible at zero size, to be placed by the layout later. The id goes in
    // the menu parameter, as it does for children, and the font is set without a redraw.
    HWND control = CreateWindowExW(exStyle, kind, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0,
                                   0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   GetModuleHandleW(nullptr), nullptr);
    SendMessageW(control, WM_SETFONT, WPARAM(font), FALSE);
    return control;
}

// A part's control. `first_radio`: the part starts a run of radio buttons.
HWND MakePart(HWND parent, const SumsPartRow& row, int id, HFONT font, bool first_radio) {
    const std::wstring caption = Wide(row.caption);
    HWND control = nullptr;
    // Each tab stop carries WS_GROUP so that the arrow keys stay on that control. Only the first
    // radio button of a run is a tab stop and a group start, so the arrow keys move across the
    // run.
    switch (row.kind) {
    case SumsPartKind::Label:
        if (row.flags & PartSelectable) {
            // A read-only field without a frame: it reads as a label, and its text can be
            // selected and copied.
            control =
                MakeControl(parent, L"EDIT", caption,
                            ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, id, 0, font);
        } else {
            control = MakeControl(
                parent, L"STATIC", caption,
                SS_NOPREFIX | ((row.flags & PartWraps) ? SS_LEFT : SS_LEFTNOWORDWRAP), id, 0, font);
        }
        break;
    case SumsPartKind::TextField:
        control = MakeControl(parent, L"EDIT", caption, ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, id,
                              WS_EX_CLIENTEDGE, font);
        break;
    case SumsPartKind::Button:
        control = MakeControl(parent, L"BUTTON", caption,
                              ((row.flags & PartDefault) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) |
                                  WS_TABSTOP | WS_GROUP,
                              id, 0, font);
        break;
    case SumsPartKind::CheckBox:
        control = MakeControl(parent, L"BUTTON", caption, BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP,
                              id, 0, font);
        break;
    case SumsPartKind::Radio:
        control = MakeControl(parent, L"BUTTON", caption,
                              BS_AUTORADIOBUTTON | (first_radio ? WS_TABSTOP | WS_GROUP : 0), id, 0,
                              font);
        break;
    case SumsPartKind::Group:
        control = MakeControl(parent, L"BUTTON", caption, BS_GROUPBOX | WS_GROUP, id, 0, font);
        break;
    case SumsPartKind::ProgressBar:
        control = MakeControl(parent, PROGRESS_CLASSW, L"", 0, id, 0, font);
        // A range of 0 to 100 takes the percentage the state gives as its position.
        SendMessageW(control, PBM_SETRANGE32, 0, 100);
        break;
    case SumsPartKind::Table:
        control =
            MakeControl(parent, WC_LISTVIEWW, L"",
                        LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS | WS_TABSTOP | WS_GROUP, id,
                        WS_EX_CLIENTEDGE, font);
        break;
    }
    // The accessible name is set only when the row has one.
    if (row.accessible != nullptr)
        SetAccessibleName(control, FromWide(Wide(row.accessible)));
    return control;
}

// Controls are stored at row.part rather than at the row's index, so the array is indexed by the
// part's number whatever the order of the rows. `radios` records whether the previous row was a
// radio button, so a radio after any other kind starts a new run.
template <std::size_t N>
std::array<HWND, N> MakeParts(HWND window, const SumsPartRow (&rows)[N], int (*id)(int), HFONT font,
                              int group_with_after, const std::function<void()>& make_after) {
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

// Only the control's own style bit counts, so a layout made before the window is shown still
// includes every part not hidden on purpose.
bool Visible(HWND control) {
    return (GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) != 0;
}

// Lays out the parts of a window by their table: the lines one under the other, the parts of a
// line side by side. Gives the height used from `top`; with `place` false it only measures.
class Placer {
  public:
    // Keeps pointers to the rows and controls and a reference to the look, without copying them,
    // so all of these must outlive the Placer. Callers make a fresh one for each layout.
    Placer(HWND window, const Look& look, const SumsPartRow* rows, std::size_t count,
           const HWND* parts)
        : window_(window), look_(look), rows_(rows), count_(count), parts_(parts) {}

    // A grid of controls inside a group instead of rows: `per_column` to a column.
    void SetGrid(int group, const std::vector<HWND>& controls, int per_column) {
        grid_group_ = group;
        grid_ = controls;
        per_column_ = per_column;
    }
    // The height a table takes; 0 while measuring the rest.
    void SetTableHeight(int height) { table_height_ = height; }

    // Widths in pixels, by kind. With u.x of 6, a button is at least 75 px, or its text plus 15
    // px; a text field is 210 px and a wrapping label 180 px. Any other kind is 90 px unless its
    // line stretches it.
    int Width(const SumsPartRow& row) const {
        const BaseUnits& u = look_.units;
        HWND control = parts_[row.part];
        switch (row.kind) {
        case SumsPartKind::Button:
            return std::max(DluX(u, 50), Text(control) + DluX(u, 10));
        case SumsPartKind::CheckBox:
        case SumsPartKind::Radio:
            return CheckWidth(control);
        case SumsPartKind::Label:
            return (row.flags & PartWraps) ? DluX(u, 120) : Text(control);
        case SumsPartKind::TextField:
            return DluX(u, 140);
        case SumsPartKind::Group:
            return GroupWidth(row.part);
        default:
            return DluX(u, 60);
        }
    }

    // Gathers the rows of `group` that share a line number and follow one another, skipping rows
    // of other groups, and keeps only the visible ones. Lines with something visible are stacked
    // with a 4-dialog-unit gap between them. Example with u.y of 13: lines of 23 and 16 px with a
    // gap of 7 px give 46.
    int Lines(int group, int left, int right, int top, bool place) const {
        const BaseUnits& u = look_.units;
        const int gap = DluY(u, 4);
        int y = top;
        bool any = false;
        for (std::size_t i = 0; i < count_;) {
            if (rows_[i].group != group) {
                ++i;
                continue;
            }
            std::size_t end = i;
            std::vector<std::size_t> line;
            for (; end < count_; ++end) {
                if (rows_[end].group != group)
                    continue;
                // A different line number ends the line. The outer loop resumes at `end`, so no
                // row starts a line twice.
                if (rows_[end].line != rows_[i].line)
                    break;
                if (Visible(parts_[rows_[end].part]))
                    line.push_back(end);
            }
            if (!line.empty()) {
                if (any)
                    y += gap;
                any = true;
                y += Line(line, left, right, y, place);
            }
            i = end;
        }
        return y - top;
    }

  private:
    int Text(HWND control) const { return TextWidth(window_, look_.font, ControlText(control)); }
    // The system's check box width, 4 dialog units between the box and its text, the text itself,
    // and 2 units after it.
    int CheckWidth(HWND control) const {
        return GetSystemMetrics(SM_CXMENUCHECK) + DluX(look_.units, 4) + Text(control) +
               DluX(look_.units, 2);
    }
    // The widest of the grid's columns and of the group's own rows, plus 6 dialog units of frame
    // on each side. Example at u.x of 6: 7 boxes at 3 per column make 3 columns; at 100 px each
    // with 12-px gaps that is 324, plus 18 for the frame, giving 342 px.
    int GroupWidth(int group) const {
        const BaseUnits& u = look_.units;
        int inner = 0;
        if (group == grid_group_) {
            int widest = 0;
            for (HWND control : grid_)
                widest = std::max(widest, CheckWidth(control));
            // Columns are rounded up: 7 boxes at 3 per column need 3 columns.
            const int columns = (int(grid_.size()) + per_column_ - 1) / per_column_;
            inner = columns * widest + (columns - 1) * DluX(u, 8);
        }
        for (std::size_t i = 0; i < count_; ++i) {
            if (rows_[i].group == group)
                inner = std::max(inner, Width(rows_[i]));
        }
        return inner + 2 * DluX(u, 6);
    }

    // With u.y of 13, a button or text field is 23 px, a check box or radio 16 px, a progress bar
    // 13 px and a plain label 13 px. A wrapping label's height follows from the width it was
    // given, and a table takes table_height_.
    int Height(const SumsPartRow& row, int width, int left, int right, bool place) const {
        const BaseUnits& u = look_.units;
        switch (row.kind) {
        case SumsPartKind::Button:
        case SumsPartKind::TextField:
            return DluY(u, 14);
        case SumsPartKind::CheckBox:
        case SumsPartKind::Radio:
            return DluY(u, 10);
        case SumsPartKind::ProgressBar:
            return DluY(u, 8);
        case SumsPartKind::Table:
            return table_height_;
        case SumsPartKind::Label:
            if (row.flags & PartWraps)
                return std::max(u.y, WrappedHeight(parts_[row.part], look_.font, width));
            return u.y;
        case SumsPartKind::Group: {
            // The caption's line, the rows or the grid inside, a margin under them.
            const int inner_left = left + DluX(u, 6);
            const int inner_right = right - DluX(u, 6);
            // The contents begin below the caption's line, a text height plus 2 dialog units,
            // measured from the group's top; that is why Inside is asked from 0.
            const int inner_top = u.y + DluY(u, 2);
            (void)place;
            return inner_top + Inside(row.part, inner_left, inner_right, 0, false) + DluY(u, 6);
        }
        }
        return u.y;
    }

    // The grid fills each column top to bottom before starting the next; columns share the inner
    // width equally after their gaps. Example: 7 boxes at 3 per column in 400 px with 12-px gaps
    // give 3 columns of 125 px each. The height always counts per_column_ rows, even when the last
    // column is shorter.
    int Inside(int group, int left, int right, int top, bool place) const {
        if (group != grid_group_)
            return Lines(group, left, right, top, place);
        const BaseUnits& u = look_.units;
        const int columns = (int(grid_.size()) + per_column_ - 1) / per_column_;
        const int column_gap = DluX(u, 8);
        const int width = columns > 0 ? (right - left - (columns - 1) * column_gap) / columns : 0;
        const int height = DluY(u, 10);
        const int gap = DluY(u, 2);
        if (place) {
            for (std::size_t i = 0; i < grid_.size(); ++i) {
                const int column = int(i) / per_column_;
                const int line = int(i) % per_column_;
                MoveWindow(grid_[i], left + column * (width + column_gap),
                           top + line * (height + gap), width, height, TRUE);
            }
        }
        return per_column_ * height + (per_column_ - 1) * gap;
    }

    // One line: fixed parts at their width, stretching ones sharing what is left; from the
    // first pushed right on, at the right edge.
    int Line(const std::vector<std::size_t>& line, int left, int right, int top, bool place) const {
        const BaseUnits& u = look_.units;
        const int gap = DluX(u, 4);
        int fixed = 0;
        int stretching = 0;
        for (std::size_t i : line) {
            if (rows_[i].flags & PartStretch)
                ++stretching;
            else
                fixed += Width(rows_[i]);
        }
        // Gaps between parts count as fixed room. Lines passes only non-empty lines, so
        // line.size() - 1 never wraps.
        fixed += gap * int(line.size() - 1);
        // The room left after the fixed parts is split evenly, never below 0, and any remainder
        // goes unused: 400 px less 187 px fixed leaves 213 px for one stretching part.
        const int share = stretching > 0 ? std::max(0, right - left - fixed) / stretching : 0;
        std::vector<int> widths;
        int height = 0;
        for (std::size_t i : line) {
            const int width = (rows_[i].flags & PartStretch) ? share : Width(rows_[i]);
            widths.push_back(width);
            // The line's height is that of its tallest part, with wrapping labels measured at
            // their final width.
            height = std::max(height, Height(rows_[i], width, left, left + width, false));
        }
        if (!place)
            return height;
        // Where the parts pushed right begin.
        int pushed_width = 0;
        std::size_t pushed = line.size();
        // From the first PartPushRight part to the end of the line, widths are summed with a gap
        // after every part but the last: two 75-px buttons make 156.
        for (std::size_t k = 0; k < line.size(); ++k) {
            if (pushed == line.size() && (rows_[line[k]].flags & PartPushRight))
                pushed = k;
            if (pushed != line.size())
                pushed_width += widths[k] + (k + 1 < line.size() ? gap : 0);
        }
        int x = left;
        for (std::size_t k = 0; k < line.size(); ++k) {
            // Parts are pushed right only when nothing stretches. The max keeps pushed parts from
            // overlapping the parts before them on a narrow line.
            if (k == pushed && stretching == 0)
                x = std::max(x, right - pushed_width);
            const SumsPartRow& row = rows_[line[k]];
            const int own = Height(row, widths[k], x, x + widths[k], false);
            // Centres each part vertically in its line: a 13-px label on a 23-px line sits 5 px
            // lower.
            const int y = top + (height - own) / 2;
            MoveWindow(parts_[row.part], x, y, widths[k], own, TRUE);
            // A group's contents are placed inside its frame, 6 dialog units in from each side and
            // below the caption, as Height measured them.
            if (row.kind == SumsPartKind::Group)
                Inside(row.part, x + DluX(u, 6), x + widths[k] - DluX(u, 6), y + u.y + DluY(u, 2),
                       true);
            x += widths[k] + gap;
        }
        return height;
    }

    HWND window_;
    const Look& look_;
    const SumsPartRow* rows_;
    std::size_t count_;
    const HWND* parts_;
    // Until SetGrid is called, no group whose number differs from this value is treated as a grid.
    int grid_group_ = -2;
    std::vector<HWND> grid_;
    int per_column_ = 1;
    // 0 while measuring, so the table adds nothing to the height of the other parts.
    int table_height_ = 0;
};

// The inner size is grown by the frame and caption of the window's current styles, with no menu
// bar counted.
SIZE OuterSize(HWND window, SIZE inner) {
    RECT frame = {0, 0, inner.cx, inner.cy};
    AdjustWindowRectEx(&frame, DWORD(GetWindowLongW(window, GWL_STYLE)), FALSE,
                       DWORD(GetWindowLongW(window, GWL_EXSTYLE)));
    return {frame.right - frame.left, frame.bottom - frame.top};
}

// Whether the key `vk`, with the modifiers held now, is `key` ("Ctrl+C", "Esc").
bool KeyIs(const char* key, WPARAM vk) {
    std::string_view rest = key;
    bool ctrl = false;
    // The "Ctrl+" prefix, 5 characters long, makes Ctrl required. Without it, Ctrl must not be
    // held.
    if (rest.starts_with("Ctrl+")) {
        ctrl = true;
        rest.remove_prefix(5);
    }
    // A negative GetKeyState value means the key is down as of the message being handled. A
    // mismatch in either direction fails.
    if ((GetKeyState(VK_CONTROL) < 0) != ctrl)
        return false;
    if (rest == "Esc")
        return vk == VK_ESCAPE;
    // A single character is compared with the virtual-key code as it stands, so letters match only
    // in upper case, the case of letter keys' codes.
    return rest.size() == 1 && WPARAM(rest[0]) == vk;
}

// ---- The results window -------------------------------------------------------------------------

constexpr UINT_PTR WAKE_TIMER = 1;
// Incremented once creation succeeds and decremented at WM_NCDESTROY. PlaceCascaded reads it after
// the increment, so the first window counts as 1.
int g_open_results = 0; // results windows open now, for the cascade

// Turns a table part number into the control id of that results part.
int ResultsId(int part) {
    return ResultsControlId(ResultsPart(part));
}

// Made with new in OpenResultsWindow, reached through the window's GWLP_USERDATA, and deleted at
// WM_NCDESTROY.
struct ResultsWindow {
    explicit ResultsWindow(std::shared_ptr<ResultsSource> source) : state(std::move(source)) {}

    ResultsWindowState state;
    HWND window = nullptr;
    std::array<HWND, RESULTS_PART_COUNT> parts{};
    Look look;
    // Starts true because the progress parts are created visible. The first ShowResults with the
    // run already stopped then hides them and lays the window out again.
    bool shown_running = true;
    // Scratch space for one cell's wide text, kept on the window and reused for each cell request.
    std::wstring cell; // the text a list view's request for a cell was last given

    HWND Part(ResultsPart part) const { return parts[std::size_t(part)]; }
};

// A fresh Placer over this window's rows and controls; it has no grid, so every group is laid out
// by its lines.
Placer ResultsPlacer(const ResultsWindow& shown) {
    return Placer(shown.window, shown.look, RESULTS_PARTS, RESULTS_PART_COUNT, shown.parts.data());
}

// The room every part but the table takes, and the margins.
int ResultsFixedHeight(const ResultsWindow& shown, int width) {
    const BaseUnits& u = shown.look.units;
    Placer placer = ResultsPlacer(shown);
    // With the table at 0, what Lines measures is the height of everything else.
    placer.SetTableHeight(0);
    // Adds a 7-dialog-unit margin above and below: with u.y of 13, that is 2 * 11 = 22 px.
    return DluY(u, 7) * 2 + placer.Lines(NO_GROUP, 0, width, 0, false);
}

void LayOutResults(ResultsWindow& shown) {
    const BaseUnits& u = shown.look.units;
    RECT area;
    GetClientRect(shown.window, &area);
    const int left = DluX(u, 7);
    const int right = area.right - DluX(u, 7);
    Placer placer = ResultsPlacer(shown);
    // The table takes all the client height left over after the other parts and the margins, never
    // less than 0. A 500-px-high client area with 200 px fixed gives a 300-px table.
    placer.SetTableHeight(std::max(0, int(area.bottom) - ResultsFixedHeight(shown, right - left)));
    // The same 7-dialog-unit margins, as ResultsFixedHeight counted them, so that the table ends
    // at the bottom margin.
    placer.Lines(NO_GROUP, left, right, DluY(u, 7), true);
}

// The smallest inner area: the buttons side by side beside the box, and a few rows.
SIZE LeastResultsSize(const ResultsWindow& shown) {
    const BaseUnits& u = shown.look.units;
    Placer placer = ResultsPlacer(shown);
    // 7 dialog units of margin on each side.
    int width = DluX(u, 14);
    for (const SumsPartRow& row : RESULTS_PARTS) {
        // Sums the widths of the parts on the line holding ResultsFailuresOnly, with a
        // 4-dialog-unit gap counted after each part.
        if (row.line == RESULTS_PARTS[ResultsFailuresOnly].line)
            width += placer.Width(row) + DluX(u, 4);
    }
    // The height allows six text heights of table plus a horizontal scroll bar.
    return {width, ResultsFixedHeight(shown, width) + u.y * 6 + GetSystemMetrics(SM_CYHSCROLL)};
}

void MakeColumns(ResultsWindow& shown) {
    HWND table = shown.Part(ResultsTable);
    // Full-row selection, and double buffering against flicker while the list redraws.
    ListView_SetExtendedListViewStyle(table, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    // Column widths in the table are given at 96 dpi and scaled to the window's resolution, taken
    // as 96 while the resolution is unknown.
    const UINT dpi = shown.look.dpi != 0 ? shown.look.dpi : 96;
    for (std::size_t i = 0; i < RESULTS_COLUMN_COUNT; ++i) {
        std::wstring caption = Wide(RESULTS_COLUMNS[i].caption);
        LVCOLUMNW column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = caption.data();
        // A width of 0 or less stands for 160. At 144 dpi a width of 100 becomes 150 px, and the
        // default becomes 240 px.
        column.cx = RESULTS_COLUMNS[i].width > 0 ? MulDiv(RESULTS_COLUMNS[i].width, int(dpi), 96)
                                                 : MulDiv(160, int(dpi), 96);
        column.iSubItem = int(i);
        ListView_InsertColumn(table, int(i), &column);
    }
}

// The arrow on the head of the column the rows are sorted by.
void ShowSortArrow(const ResultsWindow& shown) {
    HWND head = ListView_GetHeader(shown.Part(ResultsTable));
    for (std::size_t i = 0; i < RESULTS_COLUMN_COUNT; ++i) {
        HDITEMW item = {};
        item.mask = HDI_FORMAT;
        Header_GetItem(head, int(i), &item);
        // Both arrows are cleared from every column first, so only the sort column keeps one.
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (shown.state.SortColumn() == int(i))
            item.fmt |= shown.state.SortDescending() ? HDF_SORTDOWN : HDF_SORTUP;
        Header_SetItem(head, int(i), &item);
    }
}

// Copies what the state holds into the controls: the summary and progress text, the progress bar's
// position and the Stop button's state. `rows` true means the row count may have changed.
void ShowResults(ResultsWindow& shown, bool rows) {
    const ResultsWindowState& state = shown.state;
    const bool running = state.Running();
    ShowText(shown.Part(ResultsSummary), state.Summary());
    ShowText(shown.Part(ResultsProgressText), state.ProgressText());
    SendMessageW(shown.Part(ResultsProgress), PBM_SETPOS, WPARAM(state.ProgressPercent()), 0);
    // The progress parts are shown or hidden only when running changes. Because Lines skips hidden
    // parts, the window is laid out again and the table grows or shrinks to fill the space.
    if (running != shown.shown_running) {
        shown.shown_running = running;
        for (ResultsPart part : {ResultsProgressText, ResultsProgress})
            ShowWindow(shown.Part(part), running ? SW_SHOWNA : SW_HIDE);
        LayOutResults(shown);
    }
    if (rows) {
        // The list view asks for the cells it draws; the place the user scrolled to and the
        // selection stay.
        HWND table = shown.Part(ResultsTable);
        // Only the count is given. The two flags keep the list view from scrolling and from
        // redrawing everything itself, and the single InvalidateRect below redraws it once.
        ListView_SetItemCountEx(table, int(state.RowCount()),
                                LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
        InvalidateRect(table, nullptr, FALSE);
    }
    // A Stop button that goes grey gives the keyboard's focus to the rows.
    if (!running && GetFocus() == shown.Part(ResultsStop))
        SetFocus(shown.Part(ResultsTable));
    // Focus must leave Stop before Stop is disabled; otherwise the keyboard focus would stay on a
    // disabled control.
    EnableWindow(shown.Part(ResultsStop), running);
}

std::vector<std::size_t> SelectedRows(HWND table) {
    std::vector<std::size_t> positions;
    // Starting from -1 finds the first selected row; each call then looks past the last one found,
    // until -1 means there are no more.
    for (int i = ListView_GetNextItem(table, -1, LVNI_SELECTED); i >= 0;
         i = ListView_GetNextItem(table, i, LVNI_SELECTED))
        positions.push_back(std::size_t(i));
    return positions;
}

// Handles the virtual list view's notices: requests for cell text, clicks on column headers, and
// keys that match the copy action.
LRESULT TableNotice(ResultsWindow& shown, NMHDR* notice) {
    switch (notice->code) {
    case LVN_GETDISPINFOW: {
        auto* info = reinterpret_cast<NMLVDISPINFOW*>(notice);
        // Nothing is written when no text is asked for, or when there is no buffer with room.
        if ((info->item.mask & LVIF_TEXT) == 0 || info->item.pszText == nullptr ||
            info->item.cchTextMax <= 0)
            return 0;
        const std::size_t row = std::size_t(info->item.iItem);
        // A row past the state's count, which is possible while the count is changing, gets an
        // empty cell.
        if (row >= shown.state.RowCount()) {
            info->item.pszText[0] = L'\0';
            return 0;
        }
        shown.cell = ToWide(
            ResultsWindowState::Cell(shown.state.RowAt(row), std::size_t(info->item.iSubItem)));
        // The text is cut to fit with its null: with cchTextMax at 260, at most 259 characters are
        // copied.
        const std::size_t room = std::size_t(info->item.cchTextMax) - 1;
        const std::size_t length = std::min(room, shown.cell.size());
        std::copy_n(shown.cell.c_str(), length, info->item.pszText);
        info->item.pszText[length] = L'\0';
        return 0;
    }
    case LVN_COLUMNCLICK:
        // The state sorts the rows, and then the headers' arrows are brought in line with the new
        // sort.
        shown.state.SortBy(std::size_t(reinterpret_cast<NMLISTVIEW*>(notice)->iSubItem));
        ShowSortArrow(shown);
        return 0;
    case LVN_KEYDOWN: {
        const WPARAM vk = reinterpret_cast<NMLVKEYDOWN*>(notice)->wVKey;
        // Every key row bound to CopyRows is checked, so the action can have more than one key.
        for (const SumsKeyRow<ResultsAction>& key : RESULTS_KEYS) {
            if (key.action == ResultsAction::CopyRows && KeyIs(key.key, vk))
                shown.state.CopyRows(SelectedRows(shown.Part(ResultsTable)));
        }
        return 0;
    }
    }
    return 0;
}

LRESULT CALLBACK ResultsProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Null until OpenResultsWindow stores the pointer after the controls are made, and null again
    // after WM_NCDESTROY. Messages that come in meanwhile, such as WM_SIZE during creation, fall
    // through.
    auto* shown = reinterpret_cast<ResultsWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_SIZE:
        if (shown != nullptr)
            LayOutResults(*shown);
        return 0;
    case WM_GETMINMAXINFO:
        if (shown != nullptr) {
            // The smallest inner size is turned into an outer size for the tracking limit, so
            // resizing never cuts a part.
            const SIZE least = OuterSize(window, LeastResultsSize(*shown));
            auto* bounds = reinterpret_cast<MINMAXINFO*>(lparam);
            bounds->ptMinTrackSize.x = least.cx;
            bounds->ptMinTrackSize.y = least.cy;
            return 0;
        }
        break;
    case WM_DPICHANGED:
        if (shown != nullptr) {
            // The font grows with the screen's resolution, and every size with the font.
            const UINT after = HIWORD(wparam);
            // The font's height is rescaled by the new resolution over the old: an lfHeight of -12
            // at 96 dpi becomes -18 at 144. With the old resolution unknown, the face is kept as
            // it is.
            if (shown->look.dpi != 0 && after != 0)
                shown->look.face.lfHeight =
                    MulDiv(shown->look.face.lfHeight, int(after), int(shown->look.dpi));
            shown->look.dpi = after;
            // Remaking the font also remakes the base units, so every size the layout uses follows
            // the new resolution.
            shown->look.Make();
            for (HWND part : shown->parts)
                SendMessageW(part, WM_SETFONT, WPARAM(shown->look.font), TRUE);
            const auto* suggested = reinterpret_cast<const RECT*>(lparam);
            // The window is moved to the rectangle the system suggests for the new resolution, and
            // then laid out again inside it.
            SetWindowPos(window, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            LayOutResults(*shown);
            return 0;
        }
        break;
    case WM_TIMER:
        if (shown != nullptr && wparam == WAKE_TIMER) {
            // The timer is one-shot: it is killed before Wake, so the state must set it again to
            // be woken again.
            KillTimer(window, WAKE_TIMER);
            shown->state.Wake();
            return 0;
        }
        break;
    case WM_NOTIFY:
        // Only notices from the table are passed on; all others go to the default handling.
        if (shown != nullptr &&
            reinterpret_cast<NMHDR*>(lparam)->hwndFrom == shown->Part(ResultsTable))
            return TableNotice(*shown, reinterpret_cast<NMHDR*>(lparam));
        break;
    case WM_CTLCOLORSTATIC:
        // The summary is a read-only field; it shows the window's ground as a label does.
        if (shown != nullptr && HWND(lparam) == shown->Part(ResultsSummary)) {
            // A read-only edit asks for colours through WM_CTLCOLORSTATIC. The button-face colour
            // makes the summary look like a label.
            SetBkColor(HDC(wparam), GetSysColor(COLOR_BTNFACE));
            SetTextColor(HDC(wparam), GetSysColor(COLOR_BTNTEXT));
            return LRESULT(GetSysColorBrush(COLOR_BTNFACE));
        }
        break;
    case WM_COMMAND:
        if (shown == nullptr)
            break;
        if (LOWORD(wparam) == IDCANCEL) { // Esc
            // IDCANCEL comes from Esc. The window closes only when Escape says so.
            if (shown->state.Escape())
                PostMessageW(window, WM_CLOSE, 0, 0);
            return 0;
        }
        // Command ids are the base plus the part number, so subtracting the base gives the part.
        switch (int(LOWORD(wparam)) - RESULTS_CONTROL_BASE) {
        case ResultsStop:
            shown->state.Stop();
            return 0;
        case ResultsCopy:
            shown->state.CopyResults();
            return 0;
        case ResultsClose:
            PostMessageW(window, WM_CLOSE, 0, 0);
            return 0;
        case ResultsFailuresOnly:
            shown->state.SetFailuresOnly(
                SendMessageW(shown->Part(ResultsFailuresOnly), BM_GETCHECK, 0, 0) == BST_CHECKED);
            return 0;
        }
        break;
    case WM_CLOSE:
        // The state is told before the window is destroyed.
        if (shown != nullptr)
            shown->state.Closing();
        DestroyWindow(window);
        return 0;
    case WM_NCDESTROY:
        // WM_NCDESTROY is the window's last message: the count drops, the pointer is cleared so
        // that the run's callbacks find nothing, and then the state is deleted.
        if (shown != nullptr)
            --g_open_results;
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        delete shown;
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// Opens cascaded from the main window, one step further for each results window open, on the
// main window's monitor and wholly inside its work area.
void PlaceCascaded(HWND window, SIZE outer) {
    HWND main = MainWindowHandle();
    RECT from = {};
    // Without a main window, `from` stays at 0,0, so the cascade starts from the screen's corner.
    if (main != nullptr)
        GetWindowRect(main, &from);
    // Each step is a caption's height plus a sizing frame and its padding.
    const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYSIZEFRAME) +
                     GetSystemMetrics(SM_CXPADDEDBORDER);
    // Steps run from 1 to 8 and then start again: the 1st window moves 1 step, the 8th moves 8,
    // and the 9th moves 1 again.
    const int steps = 1 + (g_open_results - 1) % 8;
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(main != nullptr ? main : window, MONITOR_DEFAULTTOPRIMARY),
                    &monitor);
    const RECT& work = monitor.rcWork;
    int x = from.left + steps * step;
    int y = from.top + steps * step;
    // Clamped so that the whole window lies inside the monitor's work area; a window larger than
    // the area is aligned to its top-left.
    x = std::max(int(work.left), std::min(x, int(work.right) - int(outer.cx)));
    y = std::max(int(work.top), std::min(y, int(work.bottom) - int(outer.cy)));
    SetWindowPos(window, nullptr, x, y, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool RegisterResultsClass() {
    // The class is registered once, on first use; a failure is remembered and returned on every
    // later call too.
    static const bool registered = [] {
        WNDCLASSEXW type = {};
        type.cbSize = sizeof(type);
        type.lpfnWndProc = ResultsProc;
        type.hInstance = GetModuleHandleW(nullptr);
        type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        type.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        type.lpszClassName = RESULTS_WINDOW_CLASS;
        // The program's icon, as the main window shows it.
        type.hIcon =
            HICON(LoadImageW(type.hInstance, MAKEINTRESOURCEW(ORVANE_ICON_ID), IMAGE_ICON,
                             GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), LR_SHARED));
        type.hIconSm = HICON(LoadImageW(type.hInstance, MAKEINTRESOURCEW(ORVANE_ICON_ID),
                                        IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                        GetSystemMetrics(SM_CYSMICON), LR_SHARED));
        return RegisterClassExW(&type) != 0;
    }();
    return registered;
}

} // namespace

void OpenResultsWindow(std::shared_ptr<ResultsSource> source) {
    // Returns without a window when there is no source or the class cannot be registered.
    if (!source || !RegisterResultsClass())
        return;
    auto* shown = new ResultsWindow(std::move(source));
    const std::wstring title = ToWide(shown->state.Title()) + Wide(RESULTS_TITLE_SUFFIX);
    // Owned by the main window: above it, and closed with it, which stops the run.
    shown->window = CreateWindowExW(0, RESULTS_WINDOW_CLASS, title.c_str(), WS_OVERLAPPEDWINDOW,
                                    CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, MainWindowHandle(), nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
    // If creation fails, the state is deleted at once, since no WM_NCDESTROY will delete it.
    if (shown->window == nullptr) {
        delete shown;
        return;
    }
    // Counted only once the window exists, so that WM_NCDESTROY's decrement balances it.
    ++g_open_results;
    HWND window = shown->window;
    shown->look.face = WindowFace();
    shown->look.dpi = GetDpiForWindow(window);
    shown->look.Make();
    // -1 with no callback, so nothing is added after any group.
    shown->parts = MakeParts(window, RESULTS_PARTS, ResultsId, shown->look.font, -1, {});
    MakeColumns(*shown);
    // The pointer is stored only once the parts and columns exist, so that WM_SIZE or
    // WM_GETMINMAXINFO never lays out missing controls.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(shown));
    const BaseUnits& u = shown->look.units;
    const SIZE least = LeastResultsSize(*shown);
    // RESULTS_WIDTH and RESULTS_HEIGHT are pixels at units of 6 by 13, scaled to this font and
    // never smaller than the least size.
    const SIZE outer =
        OuterSize(window, {std::max<LONG>(least.cx, MulDiv(RESULTS_WIDTH, u.x, 6)),
                           std::max<LONG>(least.cy, MulDiv(RESULTS_HEIGHT, u.y, 13))});
    PlaceCascaded(window, outer);
    // The run calls back on this thread; the window may be gone by then, and its state with it.
    shown->state.Start(
        {[window](bool rows) {
             // The handle is captured rather than the pointer, and the pointer is read again on
             // each call, so a closed window is not touched.
             auto* open =
                 reinterpret_cast<ResultsWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
             if (IsWindow(window) && open != nullptr)
                 ShowResults(*open, rows);
         },
         [window](std::chrono::milliseconds after) {
             // The wake timer's delay in milliseconds, at least 1.
             SetTimer(window, WAKE_TIMER, UINT(std::max<long long>(1, after.count())), nullptr);
         }});
    // Laid out once the run has started, so that it reflects whether the run is still going.
    LayOutResults(*shown);
    ShowWindow(window, SW_SHOWNORMAL);
    SetForegroundWindow(window);
    // Focus goes to the table so that the copy keys work at once.
    SetFocus(shown->Part(ResultsTable));
}

// ---- The Create Sums File dialog ----------------------------------------------------------------

namespace {

// Turns a table part number into the dialog's control id for that part.
int CreateId(int part) {
    return CreateControlId(CreatePart(part));
}

// Lives on AskSumsCreation's stack for the modal loop. `request` and `help` belong to the caller,
// and `form` is made in StartCreateDialog once the controls exist.
struct CreateDialog {
    SumsCreateRequest* request = nullptr;
    const SumsCreateHelp* help = nullptr;
    HWND window = nullptr;
    std::array<HWND, CREATE_PART_COUNT> parts{};
    // The digest check boxes in row order, with ids from CreateDigestId; CreateCommand maps an id
    // back to its row.
    std::vector<HWND> boxes;
    Look look;
    std::unique_ptr<SumsCreateForm> form;
    // Lets an EN_CHANGE caused by the dialog's own write be told apart from the user's typing.
    bool writing = false; // the dialog writes a field itself: no edit of the user's

    HWND Part(CreatePart part) const { return parts[std::size_t(part)]; }
};

void ShowForm(CreateDialog& dialog) {
    const SumsCreateForm& form = *dialog.form;
    dialog.writing = true;
    // The chosen field is not rewritten while it has the focus, so text the user is typing is not
    // replaced.
    if (GetFocus() != dialog.Part(CreateChosen))
        ShowText(dialog.Part(CreateChosen), form.ChosenText());
    // The output field is rewritten only while it follows the chosen files.
    if (form.OutputFollows())
        ShowText(dialog.Part(CreateOutput), form.OutputText());
    dialog.writing = false;
    // These two are written after `writing` is cleared, since only the output field's changes are
    // watched.
    ShowText(dialog.Part(CreateCount), form.CountText());
    EnableWindow(dialog.Part(CreateOk), form.CanCreate());
}

std::u16string FieldText(HWND field) {
    return FromWide(ControlText(field));
}

// The folder dialog of the system, for one folder; an empty path when cancelled.
std::filesystem::path PickFolder(HWND owner) {
    std::filesystem::path picked;
    IFileOpenDialog* dialog = nullptr;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IFileOpenDialog, reinterpret_cast<void**>(&dialog))))
        return picked;
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    // Folders only, real file-system paths, and the process's current folder left unchanged.
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR);
    IShellItem* item = nullptr;
    if (SUCCEEDED(dialog->Show(owner)) && SUCCEEDED(dialog->GetResult(&item))) {
        PWSTR path = nullptr;
        if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
            picked = path;
            CoTaskMemFree(path);
        }
        item->Release();
    }
    dialog->Release();
    return picked;
}

// The system's open-file dialog for several files; none when cancelled.
std::vector<std::filesystem::path> PickFiles(HWND owner) {
    // 65536 characters hold many names. When the selection does not fit, GetOpenFileNameW fails
    // and no files come back.
    std::vector<wchar_t> buffer(1 << 16, L'\0');
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = DWORD(buffer.size());
    dialog.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST |
                   OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_DONTADDTORECENT;
    std::vector<std::filesystem::path> files;
    if (!GetOpenFileNameW(&dialog))
        return files;
    // One name, or a folder followed by the names chosen in it, each ended by a null.
    std::vector<std::wstring> parts;
    // Splits at each null until the double null. For example, "C:\\d", "a.txt" and "b.txt" give
    // three parts and two files.
    for (const wchar_t* part = buffer.data(); *part != L'\0'; part += wcslen(part) + 1)
        parts.emplace_back(part);
    // A single part is already a full path.
    if (parts.size() == 1)
        files.emplace_back(parts[0]);
    for (std::size_t i = 1; i < parts.size(); ++i)
        files.push_back(std::filesystem::path(parts[0]) / parts[i]);
    return files;
}

// The system's save dialog, starting from `start`; an empty path when cancelled.
std::filesystem::path PickSaveName(HWND owner, const std::wstring& start) {
    std::vector<wchar_t> buffer(32768, L'\0');
    // The starting name is copied in and cut to fit, which leaves the rest of the buffer as nulls.
    std::copy_n(start.c_str(), std::min(start.size(), buffer.size() - 1), buffer.data());
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = DWORD(buffer.size());
    dialog.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                   OFN_DONTADDTORECENT;
    if (!GetSaveFileNameW(&dialog))
        return {};
    return std::filesystem::path(buffer.data());
}

// Sizes the dialog to its content and then places the controls. The width is at least 280 dialog
// units, widened to the widest top-level line.
void LayOutCreate(CreateDialog& dialog) {
    const BaseUnits& u = dialog.look.units;
    Placer placer(dialog.window, dialog.look, CREATE_PARTS, CREATE_PART_COUNT, dialog.parts.data());
    placer.SetGrid(CreateDigests, dialog.boxes, CREATE_DIGESTS_PER_COLUMN);
    // As wide as the widest line wants, and at least the width the intro reads well at.
    int width = DluX(u, 280);
    // Each top-level line's width is the sum of its parts, with a 4-dialog-unit gap after each.
    // Every row of a line works out the same sum again.
    for (const SumsPartRow& row : CREATE_PARTS) {
        if (row.group != NO_GROUP)
            continue;
        int line = 0;
        for (const SumsPartRow& other : CREATE_PARTS) {
            if (other.group == NO_GROUP && other.line == row.line)
                line += placer.Width(other) + DluX(u, 4);
        }
        width = std::max(width, line);
    }
    const int margin_x = DluX(u, 7);
    const int margin_y = DluY(u, 7);
    // Measured first, with the width now fixed, since wrapping labels' heights depend on it.
    const int height = placer.Lines(NO_GROUP, margin_x, margin_x + width, margin_y, false);
    const SIZE outer = OuterSize(dialog.window, {width + 2 * margin_x, height + 2 * margin_y});
    // Only the size is set, keeping the position; CentreOnOwner moves the dialog afterwards.
    SetWindowPos(dialog.window, nullptr, 0, 0, outer.cx, outer.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Places the controls at the same width and margins that were measured.
    placer.Lines(NO_GROUP, margin_x, margin_x + width, margin_y, true);
}

void CentreOnOwner(HWND window) {
    HWND owner = GetWindow(window, GW_OWNER);
    RECT around = {};
    if (owner != nullptr)
        GetWindowRect(owner, &around);
    else
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &around, 0);
    RECT own;
    GetWindowRect(window, &own);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(owner != nullptr ? owner : window, MONITOR_DEFAULTTOPRIMARY),
                    &monitor);
    const RECT& work = monitor.rcWork;
    const int w = own.right - own.left;
    const int h = own.bottom - own.top;
    // Centres the dialog over the owner and then clamps it into the work area of the owner's
    // monitor.
    int x = (around.left + around.right - w) / 2;
    int y = (around.top + around.bottom - h) / 2;
    x = std::max(int(work.left), std::min(x, int(work.right) - w));
    y = std::max(int(work.top), std::min(y, int(work.bottom) - h));
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Order matters: the font comes before the controls and the form before the first ShowForm, and
// layout comes before centring, which needs the final size.
void StartCreateDialog(CreateDialog& dialog) {
    HWND window = dialog.window;
    dialog.look.face = WindowFace();
    dialog.look.dpi = GetDpiForWindow(window);
    dialog.look.Make();
    HFONT font = dialog.look.font;
    // The digest boxes are made right after the CreateDigests group, so they follow it in the tab
    // order. They are then laid out as that group's grid, checked as the request says.
    dialog.parts = MakeParts(window, CREATE_PARTS, CreateId, font, CreateDigests, [&] {
        for (std::size_t i = 0; i < CHECKSUM_ROWS.size(); ++i) {
            HWND box =
                MakeControl(window, L"BUTTON", Wide(CreateDigestCaption(i)),
                            BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, CreateDigestId(i), 0, font);
            SendMessageW(box, BM_SETCHECK, dialog.request->digests[i] ? BST_CHECKED : BST_UNCHECKED,
                         0);
            dialog.boxes.push_back(box);
        }
    });
    // Exactly one of the two radio buttons is checked, as `tagged` says.
    SendMessageW(dialog.Part(dialog.request->tagged ? CreateBsd : CreateGnu), BM_SETCHECK,
                 BST_CHECKED, 0);
    // While the constructor runs, dialog.form is still null, so callbacks made during construction
    // are ignored until the form is assigned.
    dialog.form = std::make_unique<SumsCreateForm>(*dialog.request, *dialog.help, [&dialog] {
        if (dialog.form)
            ShowForm(dialog);
    });
    // The fields are filled before the layout, since the widths depend on the texts.
    ShowForm(dialog);
    LayOutCreate(dialog);
    CentreOnOwner(window);
}

// Passes each command on to the form. For edits, only the notices that matter are acted on: the
// chosen field when it loses the focus, and the output field on each change the user makes.
void CreateCommand(CreateDialog& dialog, int id, int code) {
    SumsCreateForm& form = *dialog.form;
    if (id == IDOK) {
        // Enter sends IDOK even while OK is disabled, so the button's state is checked here.
        if (!IsWindowEnabled(dialog.Part(CreateOk)))
            return;
        // The chosen field reaches the form otherwise only when it loses the focus, so it is read
        // once more here.
        form.SetChosenText(FieldText(dialog.Part(CreateChosen))); // as the field stands
        EndDialog(dialog.window, IDOK);
        return;
    }
    if (id == IDCANCEL) {
        EndDialog(dialog.window, IDCANCEL);
        return;
    }
    // Digest box ids form a range from CREATE_DIGEST_BASE, one per box.
    if (id >= CREATE_DIGEST_BASE && id < CREATE_DIGEST_BASE + int(dialog.boxes.size())) {
        if (code == BN_CLICKED) {
            const std::size_t row = std::size_t(id - CREATE_DIGEST_BASE);
            form.SetDigest(row, SendMessageW(dialog.boxes[row], BM_GETCHECK, 0, 0) == BST_CHECKED);
        }
        return;
    }
    // Other ids are the base plus the part number.
    switch (id - CREATE_CONTROL_BASE) {
    case CreateChosen:
        if (code == EN_KILLFOCUS)
            form.SetChosenText(FieldText(dialog.Part(CreateChosen)));
        return;
    case CreateGnu:
    case CreateBsd:
        // Either radio button's click reads the state of Bsd, since clicking one clears the other.
        if (code == BN_CLICKED)
            form.SetTagged(SendMessageW(dialog.Part(CreateBsd), BM_GETCHECK, 0, 0) == BST_CHECKED);
        return;
    case CreateOutput:
        // Writes made by the dialog itself are skipped, so the form does not take its own text
        // back as a user edit.
        if (code == EN_CHANGE && !dialog.writing)
            form.SetOutputText(FieldText(dialog.Part(CreateOutput)));
        return;
    case CreateFolder:
        if (code == BN_CLICKED) {
            const std::filesystem::path folder = PickFolder(dialog.window);
            if (!folder.empty())
                form.SetChosen({folder});
        }
        return;
    case CreateFiles:
        if (code == BN_CLICKED) {
            const std::vector<std::filesystem::path> files = PickFiles(dialog.window);
            if (!files.empty())
                form.SetChosen(files);
        }
        return;
    case CreateSaveAs:
        if (code == BN_CLICKED) {
            const std::filesystem::path picked =
                PickSaveName(dialog.window, ControlText(dialog.Part(CreateOutput)));
            if (!picked.empty()) {
                // The form is told first; the field is then written with `writing` set so that its
                // EN_CHANGE is ignored.
                form.SetOutputText(FilePathText(picked));
                dialog.writing = true;
                ShowText(dialog.Part(CreateOutput), FilePathText(picked));
                dialog.writing = false;
            }
        }
        return;
    }
}

INT_PTR CALLBACK CreateProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Null until WM_INITDIALOG stores it, so earlier messages are ignored.
    auto* dialog = reinterpret_cast<CreateDialog*>(GetWindowLongPtrW(window, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        dialog = reinterpret_cast<CreateDialog*>(lparam);
        dialog->window = window;
        SetWindowLongPtrW(window, DWLP_USER, LONG_PTR(dialog));
        StartCreateDialog(*dialog);
        SetFocus(dialog->Part(CreateChosen));
        // FALSE because the focus has already been set; TRUE would move it to the first tab stop.
        return FALSE; // the focus is set
    case WM_COMMAND:
        if (dialog != nullptr && dialog->form)
            CreateCommand(*dialog, LOWORD(wparam), HIWORD(wparam));
        // Every WM_COMMAND counts as handled.
        return TRUE;
    }
    return FALSE;
}

// A dialog template without controls: the dialog makes its own from the table, sized by its
// font.
std::vector<WORD> DialogTemplate(const std::wstring& title) {
    // DLGTEMPLATE's words, followed by variable arrays of WORDs for the menu, the class and the
    // title. With no DS_SETFONT there is no font entry, and the controls' font comes from the
    // Look.
    std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
    auto* head = reinterpret_cast<DLGTEMPLATE*>(words.data());
    head->style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    head->cdit = 0;
    // A size in dialog units that LayOutCreate replaces.
    head->cx = 100;
    head->cy = 50;
    // A single 0 word means none, and for the class it means the default dialog class.
    words.push_back(0); // no menu
    words.push_back(0); // the dialog class
    words.insert(words.end(), title.begin(), title.end());
    words.push_back(0);
    return words;
}

} // namespace

bool AskSumsCreation(SumsCreateRequest* request, const SumsCreateHelp& help) {
    CreateDialog dialog;
    dialog.request = request;
    dialog.help = &help;
    const std::vector<WORD> layout = DialogTemplate(Wide(CREATE_TITLE));
    const INT_PTR answer = DialogBoxIndirectParamW(
        GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(layout.data()),
        MainWindowHandle(), CreateProc, LPARAM(&dialog));
    // Without a form, the dialog never started, so there is nothing to return.
    if (!dialog.form)
        return false;
    dialog.form->Finish(); // a count still walking is of no use now
    // The request is overwritten only when the dialog was confirmed with OK.
    if (answer != IDOK)
        return false;
    *request = dialog.form->Request();
    return true;
}
