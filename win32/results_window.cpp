// The sums results window over Win32, built from its table (app/sums_windows_table.h): the
// summary, the rows in a report-style list view that asks for the cells it draws (sortable by a
// click on a column's head, its columns as wide as the user drags them, the rows selected
// copied with Ctrl+C), the progress while the run goes on, "Failures only", "Copy Results",
// "Stop" and "Close". What it does is ResultsWindowState's; here window messages are passed on
// and what that holds is shown. It opens cascaded from the main window, with the program's icon.
#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include <commctrl.h>

#include "ui/results_view.h"
#include "ui/win32/services.h"
#include "ui/win32/text.h"
#include "ui/win32/widget_registry.h"
#include "win32/resources.h"
#include "win32/sums_parts.h"
#include "win32/sums_windows.h"
#include "workflows/results_window.h"

namespace {

constexpr UINT_PTR WAKE_TIMER = 1;
int g_open_results = 0; // results windows open now, for the cascade

int ResultsId(int part) {
    return ResultsControlId(ResultsPart(part));
}

struct ResultsWindow {
    explicit ResultsWindow(std::shared_ptr<ResultsSource> source) : state(std::move(source)) {}

    ResultsWindowState state;
    HWND window = nullptr;
    std::array<HWND, RESULTS_PART_COUNT> parts{};
    Look look;
    bool shown_running = true;
    std::wstring cell; // the text a list view's request for a cell was last given

    HWND Part(ResultsPart part) const { return parts[std::size_t(part)]; }
};

Placer ResultsPlacer(const ResultsWindow& shown) {
    return Placer(shown.window, shown.look, RESULTS_PARTS, RESULTS_PART_COUNT, shown.parts.data());
}

// The room every part but the table takes, and the margins.
int ResultsFixedHeight(const ResultsWindow& shown, int width) {
    const BaseUnits& u = shown.look.units;
    Placer placer = ResultsPlacer(shown);
    placer.SetTableHeight(0);
    return DluY(u, 7) * 2 + placer.Lines(NO_GROUP, 0, width, 0, false);
}

void LayOutResults(ResultsWindow& shown) {
    const BaseUnits& u = shown.look.units;
    RECT area;
    GetClientRect(shown.window, &area);
    const int left = DluX(u, 7);
    const int right = area.right - DluX(u, 7);
    Placer placer = ResultsPlacer(shown);
    placer.SetTableHeight(std::max(0, int(area.bottom) - ResultsFixedHeight(shown, right - left)));
    placer.Lines(NO_GROUP, left, right, DluY(u, 7), true);
    // The last column takes the width the others leave, as Qt's table stretches its last section.
    ListView_SetColumnWidth(shown.Part(ResultsTable), int(RESULTS_COLUMN_COUNT) - 1,
                            LVSCW_AUTOSIZE_USEHEADER);
}

// The smallest inner area: the buttons side by side beside the box, and a few rows.
SIZE LeastResultsSize(const ResultsWindow& shown) {
    const BaseUnits& u = shown.look.units;
    Placer placer = ResultsPlacer(shown);
    int width = DluX(u, 14);
    for (const SumsPartRow& row : RESULTS_PARTS) {
        if (row.line == RESULTS_PARTS[ResultsFailuresOnly].line)
            width += placer.Width(row) + DluX(u, 4);
    }
    return {width, ResultsFixedHeight(shown, width) + u.y * 6 + GetSystemMetrics(SM_CYHSCROLL)};
}

void MakeColumns(ResultsWindow& shown) {
    HWND table = shown.Part(ResultsTable);
    ListView_SetExtendedListViewStyle(table, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    const UINT dpi = shown.look.dpi != 0 ? shown.look.dpi : 96;
    for (std::size_t i = 0; i < RESULTS_COLUMN_COUNT; ++i) {
        std::wstring caption = Wide(RESULTS_COLUMNS[i].caption);
        LVCOLUMNW column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = caption.data();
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
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (shown.state.SortColumn() == int(i))
            item.fmt |= shown.state.SortDescending() ? HDF_SORTDOWN : HDF_SORTUP;
        Header_SetItem(head, int(i), &item);
    }
}

void ShowResults(ResultsWindow& shown, bool rows) {
    const ResultsWindowState& state = shown.state;
    const bool running = state.Running();
    ShowText(shown.Part(ResultsSummary), state.Summary());
    ShowText(shown.Part(ResultsProgressText), state.ProgressText());
    SendMessageW(shown.Part(ResultsProgress), PBM_SETPOS, WPARAM(state.ProgressPercent()), 0);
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
        ListView_SetItemCountEx(table, int(state.RowCount()),
                                LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
        InvalidateRect(table, nullptr, FALSE);
    }
    // A Stop button that goes grey gives the keyboard's focus to the rows.
    if (!running && GetFocus() == shown.Part(ResultsStop))
        SetFocus(shown.Part(ResultsTable));
    EnableWindow(shown.Part(ResultsStop), running);
}

std::vector<std::size_t> SelectedRows(HWND table) {
    std::vector<std::size_t> positions;
    for (int i = ListView_GetNextItem(table, -1, LVNI_SELECTED); i >= 0;
         i = ListView_GetNextItem(table, i, LVNI_SELECTED))
        positions.push_back(std::size_t(i));
    return positions;
}

LRESULT TableNotice(ResultsWindow& shown, NMHDR* notice) {
    switch (notice->code) {
    case LVN_GETDISPINFOW: {
        auto* info = reinterpret_cast<NMLVDISPINFOW*>(notice);
        if ((info->item.mask & LVIF_TEXT) == 0 || info->item.pszText == nullptr ||
            info->item.cchTextMax <= 0)
            return 0;
        const std::size_t row = std::size_t(info->item.iItem);
        if (row >= shown.state.RowCount()) {
            info->item.pszText[0] = L'\0';
            return 0;
        }
        shown.cell = ToWide(
            ResultsWindowState::Cell(shown.state.RowAt(row), std::size_t(info->item.iSubItem)));
        const std::size_t room = std::size_t(info->item.cchTextMax) - 1;
        const std::size_t length = std::min(room, shown.cell.size());
        std::copy_n(shown.cell.c_str(), length, info->item.pszText);
        info->item.pszText[length] = L'\0';
        return 0;
    }
    case LVN_COLUMNCLICK:
        shown.state.SortBy(std::size_t(reinterpret_cast<NMLISTVIEW*>(notice)->iSubItem));
        ShowSortArrow(shown);
        return 0;
    case LVN_KEYDOWN: {
        const WPARAM vk = reinterpret_cast<NMLVKEYDOWN*>(notice)->wVKey;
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
    auto* shown = reinterpret_cast<ResultsWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_SIZE:
        if (shown != nullptr)
            LayOutResults(*shown);
        return 0;
    case WM_GETMINMAXINFO:
        if (shown != nullptr) {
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
            if (shown->look.dpi != 0 && after != 0)
                shown->look.face.lfHeight =
                    MulDiv(shown->look.face.lfHeight, int(after), int(shown->look.dpi));
            shown->look.dpi = after;
            shown->look.Make();
            for (HWND part : shown->parts)
                SendMessageW(part, WM_SETFONT, WPARAM(shown->look.font), TRUE);
            const auto* suggested = reinterpret_cast<const RECT*>(lparam);
            SetWindowPos(window, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            LayOutResults(*shown);
            return 0;
        }
        break;
    case WM_TIMER:
        if (shown != nullptr && wparam == WAKE_TIMER) {
            KillTimer(window, WAKE_TIMER);
            shown->state.Wake();
            return 0;
        }
        break;
    case WM_NOTIFY:
        if (shown != nullptr &&
            reinterpret_cast<NMHDR*>(lparam)->hwndFrom == shown->Part(ResultsTable))
            return TableNotice(*shown, reinterpret_cast<NMHDR*>(lparam));
        break;
    case WM_CTLCOLORSTATIC:
        // The summary is a read-only field; it shows the window's ground as a label does.
        if (shown != nullptr && HWND(lparam) == shown->Part(ResultsSummary)) {
            SetBkColor(HDC(wparam), GetSysColor(COLOR_BTNFACE));
            SetTextColor(HDC(wparam), GetSysColor(COLOR_BTNTEXT));
            return LRESULT(GetSysColorBrush(COLOR_BTNFACE));
        }
        break;
    case WM_COMMAND:
        if (shown == nullptr)
            break;
        if (LOWORD(wparam) == IDCANCEL) { // Esc
            if (shown->state.Escape())
                PostMessageW(window, WM_CLOSE, 0, 0);
            return 0;
        }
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
        if (shown != nullptr)
            shown->state.Closing();
        DestroyWindow(window);
        return 0;
    case WM_NCDESTROY:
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
    if (main != nullptr)
        GetWindowRect(main, &from);
    const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYSIZEFRAME) +
                     GetSystemMetrics(SM_CXPADDEDBORDER);
    const int steps = 1 + (g_open_results - 1) % 8;
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(main != nullptr ? main : window, MONITOR_DEFAULTTOPRIMARY),
                    &monitor);
    const RECT& work = monitor.rcWork;
    int x = from.left + steps * step;
    int y = from.top + steps * step;
    x = std::max(int(work.left), std::min(x, int(work.right) - int(outer.cx)));
    y = std::max(int(work.top), std::min(y, int(work.bottom) - int(outer.cy)));
    SetWindowPos(window, nullptr, x, y, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool RegisterResultsClass() {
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
    if (!source || !RegisterResultsClass())
        return;
    auto* shown = new ResultsWindow(std::move(source));
    const std::wstring title = ToWide(shown->state.Title()) + Wide(RESULTS_TITLE_SUFFIX);
    // Owned by the main window: above it, and closed with it, which stops the run.
    shown->window = CreateWindowExW(0, RESULTS_WINDOW_CLASS, title.c_str(), WS_OVERLAPPEDWINDOW,
                                    CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, MainWindowHandle(), nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
    if (shown->window == nullptr) {
        delete shown;
        return;
    }
    ++g_open_results;
    HWND window = shown->window;
    shown->look.face = WindowFace();
    shown->look.dpi = GetDpiForWindow(window);
    shown->look.Make();
    shown->parts = MakeParts(window, RESULTS_PARTS, ResultsId, shown->look.font, -1, {});
    MakeColumns(*shown);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(shown));
    const BaseUnits& u = shown->look.units;
    const SIZE least = LeastResultsSize(*shown);
    const SIZE outer =
        OuterSize(window, {std::max<LONG>(least.cx, MulDiv(RESULTS_WIDTH, u.x, 6)),
                           std::max<LONG>(least.cy, MulDiv(RESULTS_HEIGHT, u.y, 13))});
    PlaceCascaded(window, outer);
    // The run calls back on this thread; the window may be gone by then, and its state with it.
    shown->state.Start(
        {[window](bool rows) {
             auto* open =
                 reinterpret_cast<ResultsWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
             if (IsWindow(window) && open != nullptr)
                 ShowResults(*open, rows);
         },
         [window](std::chrono::milliseconds after) {
             SetTimer(window, WAKE_TIMER, UINT(std::max<long long>(1, after.count())), nullptr);
         }});
    LayOutResults(*shown);
    ShowWindow(window, SW_SHOWNORMAL);
    SetForegroundWindow(window);
    SetFocus(shown->Part(ResultsTable));
}
