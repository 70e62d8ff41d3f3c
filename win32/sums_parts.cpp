/*
 * Builds a window's controls from the rows of a parts table and lays them out in pixels worked out
 * from the font's dialog base units. A Look makes the font and its units; `font` stays null and
 * the units keep their defaults until Make runs. MakePart turns each row into a child control. A
 * Placer, given the same rows and the controls made for them, first measures the lines of a group
 * and then, with `place` true, moves each control there. Lines gathers rows into lines, Line
 * shares a line's width among its parts, and Inside goes into a group's own rows or into a grid of
 * check boxes set with SetGrid.
 */
#include "win32/sums_parts.h"

#include <algorithm>
#include <string_view>

#include <commctrl.h>

#include "ui/win32/font_cell.h"
#include "ui/win32/services.h"
#include "ui/win32/text.h"
#include "ui/win32/widget_registry.h"

namespace {

// Turns the font's measured letters and height into base units. When MeasureFontLetters fails, the
// defaults of 6 and 13 stay. Both values are kept at least 1 so that no dialog unit comes out as
// zero pixels.
BaseUnits Measure(HFONT font) {
    BaseUnits units;
    int letters = 0;
    int height = 0;
    if (MeasureFontLetters(font, &letters, &height)) {
        // letters / 26 is halved with the half rounded up: 338 gives 13 and then 7, while 312
        // gives 12 and then 6.
        units.x = std::max(1, (letters / 26 + 1) / 2); // rounded as dialog units round it
        units.y = std::max(1, height);
    }
    return units;
}

// The width of `text` as `font` draws it; "&" marks a mnemonic and takes no room.
int TextWidth(HWND window, HFONT font, std::wstring text) {
    // Every '&' is removed, a doubled one too, so "&Copy" measures as "Copy".
    text.erase(std::remove(text.begin(), text.end(), L'&'), text.end());
    // Without a device context nothing can be measured, and the width counts as 0.
    HDC dc = GetDC(window);
    if (dc == nullptr)
        return 0;
    // The font must be selected into the context for the extent to be the look's font's. The old
    // object is put back before the context is released.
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
    // A width of zero or less is raised to 1 so that DrawTextW still has a column to wrap in.
    // DT_CALCRECT only measures: it extends box.bottom to the text's height and draws nothing.
    // DT_NOPREFIX keeps '&' as text, as the SS_NOPREFIX labels show it.
    RECT box = {0, 0, std::max(width, 1), 0};
    DrawTextW(dc, text.c_str(), int(text.size()), &box,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    return int(box.bottom - box.top);
}

// Only the control's own WS_VISIBLE style counts, not its parents'. A layout worked out before the
// window is shown therefore still includes every part that is not hidden on purpose.
bool Visible(HWND control) {
    return (GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) != 0;
}

} // namespace

// Reads the face of the font that the StringCreateFile widget shows, through WM_GETFONT. When
// there is no such widget, no font set on it, or GetObjectW cannot read that font, it falls back
// to the message font from the system's non-client metrics.
LOGFONTW WindowFace() {
    LOGFONTW face = {};
    HWND field = WidgetById(StringCreateFile);
    HFONT shown = field != nullptr ? HFONT(SendMessageW(field, WM_GETFONT, 0, 0)) : nullptr;
    if (shown == nullptr || GetObjectW(shown, sizeof(face), &face) == 0) {
        NONCLIENTMETRICSW metrics = {};
        metrics.cbSize = sizeof(metrics);
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
        face = metrics.lfMessageFont;
    }
    return face;
}

// The new font is made before the old one is deleted, so `font` never holds a deleted handle.
// `face` must be filled first, as WindowFace does, and the units then follow from the new font.
void Look::Make() {
    HFONT old = font;
    font = CreateFontIndirectW(&face);
    units = Measure(font);
    if (old != nullptr)
        DeleteObject(old);
}

std::wstring Wide(const char* utf8) {
    // With -1 the input counts as null-terminated, so this first call gives the length in wide
    // characters, terminator included.
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    // At least one character is allocated. When the conversion fails and `size` is 0, the resize
    // below then still ends at an empty string.
    std::wstring wide(std::size_t(std::max(size, 1)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.data(), size);
    // Drops the terminator that the conversion wrote: "abc" converts to size 4 and ends with 3
    // characters.
    wide.resize(wide.size() - 1);
    return wide;
}

std::wstring ControlText(HWND control) {
    // One more than the length leaves room for the null that GetWindowTextW writes. The string is
    // then cut to the count the call reports copying, so a text shorter than the reported length
    // still comes out right.
    std::wstring text(std::size_t(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(std::size_t(GetWindowTextW(control, text.data(), int(text.size()))));
    return text;
}

void ShowText(HWND control, const std::u16string& text) {
    const std::wstring wide = ToWide(text);
    if (ControlText(control) != wide)
        SetWindowTextW(control, wide.c_str());
}

// AdjustWindowRectEx grows the rectangle by the frame and caption of the window's current styles,
// with no menu bar counted. The difference between its edges is the outer size.
SIZE OuterSize(HWND window, SIZE inner) {
    RECT frame = {0, 0, inner.cx, inner.cy};
    AdjustWindowRectEx(&frame, DWORD(GetWindowLongW(window, GWL_STYLE)), FALSE,
                       DWORD(GetWindowLongW(window, GWL_EXSTYLE)));
    return {frame.right - frame.left, frame.bottom - frame.top};
}

bool KeyIs(const char* key, WPARAM vk) {
    std::string_view rest = key;
    bool ctrl = false;
    if (rest.starts_with("Ctrl+")) {
        ctrl = true;
        rest.remove_prefix(5);
    }
    // Ctrl must match exactly: "C" alone fails while Ctrl is held, and "Ctrl+C" fails while it is
    // not. A negative GetKeyState value, its high bit set, means the key is down as of the message
    // being handled.
    if ((GetKeyState(VK_CONTROL) < 0) != ctrl)
        return false;
    if (rest == "Esc")
        return vk == VK_ESCAPE;
    // After the prefix only "Esc" or a single character can match. The character is compared with
    // the virtual-key code directly, so a letter matches only in upper case, the case of letter
    // keys' codes.
    return rest.size() == 1 && WPARAM(rest[0]) == vk;
}

HWND MakeControl(HWND parent, const wchar_t* kind, const std::wstring& text, DWORD style, int id,
                 DWORD exStyle, HFONT font) {
    // Each control is made visible at zero size, and the Placer moves it into place later. The id
    // travels in the menu parameter, as it does for child windows.
    HWND control = CreateWindowExW(exStyle, kind, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0,
                                   0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   GetModuleHandleW(nullptr), nullptr);
    // The font is set without a redraw, since the control has no size yet.
    SendMessageW(control, WM_SETFONT, WPARAM(font), FALSE);
    return control;
}

HWND MakePart(HWND parent, const SumsPartRow& row, int id, HFONT font, bool first_radio) {
    const std::wstring caption = Wide(row.caption);
    HWND control = nullptr;
    // WS_GROUP on every tab stop keeps the arrow keys within that one control. Only the first
    // radio button of a run starts a group, so the arrow keys move among the radios that follow
    // it.
    switch (row.kind) {
    case SumsPartKind::Label:
        if (row.flags & PartSelectable) {
            // A read-only field without a frame: it reads as a label, and its text can be
            // selected and copied.
            control =
                MakeControl(parent, L"EDIT", caption,
                            ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, id, 0, font);
        } else {
            // SS_NOPREFIX shows '&' as itself. A wrapping label uses SS_LEFT, which breaks at
            // words; every other label stays on one line.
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
        // The range 0 to 100 lets a percentage be sent directly as the position.
        SendMessageW(control, PBM_SETRANGE32, 0, 100);
        break;
    case SumsPartKind::Table:
        // LVS_OWNERDATA makes the list view virtual: it holds only a row count and asks its parent
        // for the text of each cell it draws.
        control =
            MakeControl(parent, WC_LISTVIEWW, L"",
                        LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS | WS_TABSTOP | WS_GROUP, id,
                        WS_EX_CLIENTEDGE, font);
        break;
    }
    // A name is set only when the row gives one.
    if (row.accessible != nullptr)
        SetAccessibleName(control, FromWide(Wide(row.accessible)));
    return control;
}

// The grid replaces the group's rows in Inside and adds to the group's width in GroupWidth; the
// handles are copied in. Until this is called, grid_group_ keeps its initial value, and any group
// other than that value is laid out through Lines.
void Placer::SetGrid(int group, const std::vector<HWND>& controls, int per_column) {
    grid_group_ = group;
    grid_ = controls;
    per_column_ = per_column;
}

void Placer::SetTableHeight(int height) {
    table_height_ = height;
}

// Widths in pixels, by kind. With u.x of 6, a button is at least 75 px, or its text plus 15 px
// when that is wider, and a text field is 210 px. A wrapping label is 180 px, and its height then
// follows from that width. The remaining kinds, such as a progress bar or a table, are 90 px
// unless they stretch.
int Placer::Width(const SumsPartRow& row) const {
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

int Placer::Lines(int group, int left, int right, int top, bool place) const {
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
            // The first row with another line number ends this line. The outer loop goes on from
            // `end`, so each line is gathered only once.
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

int Placer::Text(HWND control) const {
    return TextWidth(window_, look_.font, ControlText(control));
}

// The box width comes from the system's check size, plus 4 dialog units between the box and its
// text and 2 after the text.
int Placer::CheckWidth(HWND control) const {
    return GetSystemMetrics(SM_CXMENUCHECK) + DluX(look_.units, 4) + Text(control) +
           DluX(look_.units, 2);
}

// Example with u.x of 6 and a grid of 7 boxes, 3 to a column: that makes 3 columns, and with a
// widest box of 100 px, 3*100 + 2*12 = 324 px. A wider row of the group raises this, and then 9 px
// are added on each side, giving 342 px.
int Placer::GroupWidth(int group) const {
    const BaseUnits& u = look_.units;
    int inner = 0;
    if (group == grid_group_) {
        int widest = 0;
        for (HWND control : grid_)
            widest = std::max(widest, CheckWidth(control));
        const int columns = (int(grid_.size()) + per_column_ - 1) / per_column_;
        inner = columns * widest + (columns - 1) * DluX(u, 8);
    }
    for (std::size_t i = 0; i < count_; ++i) {
        if (rows_[i].group == group)
            inner = std::max(inner, Width(rows_[i]));
    }
    return inner + 2 * DluX(u, 6);
}

// Fixed heights by kind: with u.y of 13, a button is 23 px, a check box 16 px and a plain label
// one text height. A table takes whatever SetTableHeight gave. `width` matters only for a wrapping
// label, and `left` and `right` only for a group.
int Placer::Height(const SumsPartRow& row, int width, int left, int right) const {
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
        // The contents start under the caption's line, one text height plus 2 dialog units below
        // the group's own top. That is why Inside measures from 0 here.
        const int inner_top = u.y + DluY(u, 2);
        return inner_top + Inside(row.part, inner_left, inner_right, 0, false) + DluY(u, 6);
    }
    }
    return u.y;
}

// A group that is not the grid group is laid out as lines. The grid group is laid out in columns
// filled top to bottom, `per_column_` boxes to each. Example: 7 boxes, 3 to a column, 400 px wide
// with a 12-px column gap give 3 columns of (400-24)/3 = 125 px, and box 5 sits in column 1, row
// 2. The height always counts `per_column_` rows, even when the last column holds fewer.
int Placer::Inside(int group, int left, int right, int top, bool place) const {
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
            MoveWindow(grid_[i], left + column * (width + column_gap), top + line * (height + gap),
                       width, height, TRUE);
        }
    }
    return per_column_ * height + (per_column_ - 1) * gap;
}

int Placer::Line(const std::vector<std::size_t>& line, int left, int right, int top,
                 bool place) const {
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
    // The gaps between parts count as fixed room. `line` is never empty here, because Lines passes
    // only lines that hold a visible part.
    fixed += gap * int(line.size() - 1);
    // Stretching parts split what the fixed parts leave, never less than 0. For example, 400 px
    // with 175 px of fixed parts and two 6-px gaps leaves 213 px for a single stretching part; any
    // remainder of the division goes unused.
    const int share = stretching > 0 ? std::max(0, right - left - fixed) / stretching : 0;
    std::vector<int> widths;
    int height = 0;
    for (std::size_t i : line) {
        const int width = (rows_[i].flags & PartStretch) ? share : Width(rows_[i]);
        widths.push_back(width);
        // The line is as tall as its tallest part. Wrapping labels are measured at the width they
        // will actually get.
        height = std::max(height, Height(rows_[i], width, left, left + width));
    }
    if (!place)
        return height;
    // Where the parts pushed right begin.
    int pushed_width = 0;
    std::size_t pushed = line.size();
    // Finds the first part flagged PartPushRight and sums the widths from there to the end of the
    // line, with a gap after each part but the last: two 75-px buttons give 156.
    for (std::size_t k = 0; k < line.size(); ++k) {
        if (pushed == line.size() && (rows_[line[k]].flags & PartPushRight))
            pushed = k;
        if (pushed != line.size())
            pushed_width += widths[k] + (k + 1 < line.size() ? gap : 0);
    }
    int x = left;
    for (std::size_t k = 0; k < line.size(); ++k) {
        // Parts are pushed right only when nothing stretches, since a stretching part already
        // fills the line to its right edge. The max keeps pushed parts from overlapping the parts
        // before them when the line is too narrow.
        if (k == pushed && stretching == 0)
            x = std::max(x, right - pushed_width);
        const SumsPartRow& row = rows_[line[k]];
        const int own = Height(row, widths[k], x, x + widths[k]);
        // Each part is centred vertically in its line: a 13-px label on a 23-px line sits 5 px
        // down.
        const int y = top + (height - own) / 2;
        MoveWindow(parts_[row.part], x, y, widths[k], own, TRUE);
        // A group's own rows or grid are placed inside its frame, 6 dialog units in from each side
        // and below the caption's line, just as Height measured them.
        if (row.kind == SumsPartKind::Group)
            Inside(row.part, x + DluX(u, 6), x + widths[k] - DluX(u, 6), y + u.y + DluY(u, 2),
                   true);
        x += widths[k] + gap;
    }
    return height;
}
