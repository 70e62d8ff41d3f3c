// The sums results window and the sums-file creation prompt over Win32. The window is a plain
// top-level window owned by the main window: the run's progress text (its summary once it
// ended), a progress bar while it runs, its rows as text (failures first), "Failures only",
// "Copy Results" and "Stop". Its state stays in the run; the window only shows it. Every size is
// made from the font it shows, the main window's own, so that text is never cut at a larger
// font or screen resolution.
#include "ui/results_view.h"
#include "ui/sums_dialog.h"

#include <algorithm>
#include <array>
#include <vector>

#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>

#include "ui/win32/font_cell.h"
#include "ui/win32/results_window.h"
#include "ui/win32/services.h"
#include "ui/win32/text.h"
#include "ui/win32/widget_registry.h"

namespace {

// The dialog base units of a font: its average character's width (over the Latin letters, as
// the edit control counts a tab stop) and its height. One horizontal dialog unit is a quarter of
// the width, one vertical unit an eighth of the height.
struct BaseUnits {
    int x = 6;
    int y = 13;
};

constexpr UINT_PTR ROWS_TIMER = 1;
constexpr DWORD ROWS_INTERVAL_MS = 250;

// One open results window: the run it shows, its controls and the font they show.
struct ResultsWindow {
    std::shared_ptr<ResultsSource> source;
    HWND window = nullptr;
    HWND head = nullptr;
    HWND progress = nullptr;
    HWND rows = nullptr;
    HWND failures = nullptr;
    HWND copy = nullptr;
    HWND stop = nullptr;
    LOGFONTW face = {};
    HFONT font = nullptr;
    UINT dpi = 0; // the screen resolution `face` was made for
    BaseUnits units;
    std::wstring shownRows; // the rows' text last shown, so that an unchanged one is kept as is
    bool shownRunning = false;
    DWORD rowsShownAt = 0; // GetTickCount() when the rows were last shown during the run
    // The widest result and algorithm among the rows measured so far, in pixels.
    std::size_t measuredRows = 0;
    int resultWidth = 0;
    int algorithmWidth = 0;
    std::array<INT, 2> tabStops = {};

    ~ResultsWindow() {
        if (font != nullptr)
            DeleteObject(font);
    }
};

int DluX(const BaseUnits& units, int dlu) {
    return MulDiv(dlu, units.x, 4);
}
int DluY(const BaseUnits& units, int dlu) {
    return MulDiv(dlu, units.y, 8);
}

BaseUnits Measure(HFONT font) {
    BaseUnits units;
    int letters = 0;
    int height = 0;
    if (MeasureFontLetters(font, &letters, &height)) {
        units.x = std::max(1, (letters / 26 + 1) / 2); // rounded as dialog units round it
        units.y = std::max(1, height);
    }
    return units;
}

int TextWidth(const ResultsWindow& shown, const std::wstring& text) {
    HDC dc = GetDC(shown.window);
    if (dc == nullptr)
        return 0;
    HGDIOBJ old = SelectObject(dc, shown.font);
    SIZE extent = {};
    GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(shown.window, dc);
    return int(extent.cx);
}

std::wstring ControlText(HWND control) {
    std::wstring text(std::size_t(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(std::size_t(GetWindowTextW(control, text.data(), int(text.size()))));
    return text;
}

// A push button as wide as its caption needs, at least the usual 50 dialog units.
int ButtonWidth(const ResultsWindow& shown, HWND button) {
    return std::max(DluX(shown.units, 50),
                    TextWidth(shown, ControlText(button)) + DluX(shown.units, 10));
}

int CheckBoxWidth(const ResultsWindow& shown, HWND box) {
    return GetSystemMetrics(SM_CXMENUCHECK) + DluX(shown.units, 4) +
           TextWidth(shown, ControlText(box)) + DluX(shown.units, 2);
}

// The font the window shows: the main window's, as its text fields show it, copied so that the
// window keeps it whatever the main window does with its own; the system's message font when
// there is no main window.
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

void ApplyFont(ResultsWindow& shown) {
    HFONT old = shown.font;
    shown.font = CreateFontIndirectW(&shown.face);
    shown.units = Measure(shown.font);
    for (HWND control : {shown.head, shown.rows, shown.failures, shown.copy, shown.stop})
        SendMessageW(control, WM_SETFONT, WPARAM(shown.font), FALSE);
    if (old != nullptr)
        DeleteObject(old);
    shown.measuredRows = 0;
    shown.resultWidth = 0;
    shown.algorithmWidth = 0;
    shown.tabStops = {};
}

void LayOut(const ResultsWindow& shown) {
    const BaseUnits& units = shown.units;
    RECT area;
    GetClientRect(shown.window, &area);
    const int left = DluX(units, 7);
    const int right = area.right - DluX(units, 7);
    const int width = std::max(0, right - left);
    const int gap = DluY(units, 4);
    int y = DluY(units, 7);
    const int bottom = area.bottom - DluY(units, 7);
    const int buttonHeight = DluY(units, 14);
    const int buttonTop = bottom - buttonHeight;

    MoveWindow(shown.head, left, y, width, units.y, TRUE);
    y += units.y + gap;
    int rowsBottom = buttonTop - gap;
    if (shown.shownRunning) {
        const int barHeight = DluY(units, 8);
        MoveWindow(shown.progress, left, rowsBottom - barHeight, width, barHeight, TRUE);
        rowsBottom -= barHeight + gap;
    }
    MoveWindow(shown.rows, left, y, width, std::max(0, rowsBottom - y), TRUE);

    const int checkHeight = DluY(units, 10);
    MoveWindow(shown.failures, left, buttonTop + (buttonHeight - checkHeight) / 2,
               CheckBoxWidth(shown, shown.failures), checkHeight, TRUE);
    const int stopWidth = ButtonWidth(shown, shown.stop);
    const int copyWidth = ButtonWidth(shown, shown.copy);
    MoveWindow(shown.stop, right - stopWidth, buttonTop, stopWidth, buttonHeight, TRUE);
    MoveWindow(shown.copy, right - stopWidth - DluX(units, 4) - copyWidth, buttonTop, copyWidth,
               buttonHeight, TRUE);
}

// The smallest inner area: the buttons side by side beside the box, and a few rows.
SIZE LeastInnerSize(const ResultsWindow& shown) {
    const BaseUnits& units = shown.units;
    const int width = DluX(units, 7 + 7 + 4 + 4) + CheckBoxWidth(shown, shown.failures) +
                      ButtonWidth(shown, shown.copy) + ButtonWidth(shown, shown.stop);
    const int height =
        DluY(units, 7 + 4 + 8 + 4 + 4 + 14 + 7) + units.y * 5 + GetSystemMetrics(SM_CYHSCROLL);
    return {width, height};
}

SIZE OuterSize(HWND window, SIZE inner) {
    RECT frame = {0, 0, inner.cx, inner.cy};
    AdjustWindowRectEx(&frame, DWORD(GetWindowLongW(window, GWL_STYLE)), FALSE,
                       DWORD(GetWindowLongW(window, GWL_EXSTYLE)));
    return {frame.right - frame.left, frame.bottom - frame.top};
}

bool FailuresOnly(const ResultsWindow& shown) {
    return SendMessageW(shown.failures, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// The rows' columns line up at tab stops after the widest result and algorithm so far.
void SetTabStops(ResultsWindow& shown) {
    const std::vector<ResultRow>& rows = shown.source->Rows();
    if (shown.measuredRows == rows.size())
        return;
    for (std::size_t i = shown.measuredRows; i < rows.size(); ++i) {
        shown.resultWidth = std::max(shown.resultWidth, TextWidth(shown, ToWide(rows[i].result)));
        shown.algorithmWidth =
            std::max(shown.algorithmWidth, TextWidth(shown, ToWide(rows[i].algorithm)));
    }
    shown.measuredRows = rows.size();
    const int space = 2 * shown.units.x;
    const auto dialogUnits = [&](int pixels) {
        return (pixels * 4 + shown.units.x - 1) / shown.units.x;
    };
    const std::array<INT, 2> stops = {
        dialogUnits(shown.resultWidth + space),
        dialogUnits(shown.resultWidth + space + shown.algorithmWidth + space)};
    if (stops != shown.tabStops) {
        shown.tabStops = stops;
        SendMessageW(shown.rows, EM_SETTABSTOPS, stops.size(), LPARAM(stops.data()));
        InvalidateRect(shown.rows, nullptr, TRUE);
    }
}

void ShowRun(ResultsWindow& shown) {
    const ResultsSource& source = *shown.source;
    const bool running = source.Running();
    const std::u16string head = running ? source.ProgressText() : source.Summary();
    SetWindowTextW(shown.head, ToWide(head).c_str());
    SendMessageW(shown.progress, PBM_SETPOS, WPARAM(running ? source.ProgressPercent() : 0), 0);
    if (running != shown.shownRunning) {
        shown.shownRunning = running;
        ShowWindow(shown.progress, running ? SW_SHOWNA : SW_HIDE);
        LayOut(shown);
    }

    // While the run goes on, the rows are shown a few times a second, whatever the pace of its
    // changes; a timer shows the last ones.
    if (running) {
        const DWORD now = GetTickCount();
        if (now - shown.rowsShownAt < ROWS_INTERVAL_MS) {
            SetTimer(shown.window, ROWS_TIMER, ROWS_INTERVAL_MS, nullptr);
            EnableWindow(shown.stop, TRUE);
            return;
        }
        shown.rowsShownAt = now;
    }
    KillTimer(shown.window, ROWS_TIMER);
    SetTabStops(shown);
    std::u16string text;
    const std::vector<ResultRow>& rows = source.Rows();
    for (std::size_t index : source.Shown(FailuresOnly(shown))) {
        const ResultRow& row = rows[index];
        text += row.result + u"\t" + row.algorithm + u"\t" + row.file + u"\r\n";
    }
    std::wstring wide = ToWide(text);
    if (wide != shown.shownRows) {
        // The rows keep the place the user scrolled to and the selection.
        const LRESULT top = SendMessageW(shown.rows, EM_GETFIRSTVISIBLELINE, 0, 0);
        if (!shown.shownRows.empty() && wide.starts_with(shown.shownRows)) {
            // Rows came after those shown, as rows that are no failures do: only they are
            // written, since the whole text written again at each change would cost the window
            // time growing with the count of rows.
            DWORD start = 0;
            DWORD end = 0;
            SendMessageW(shown.rows, EM_GETSEL, WPARAM(&start), LPARAM(&end));
            const std::wstring added = wide.substr(shown.shownRows.size());
            const int length = GetWindowTextLengthW(shown.rows);
            SendMessageW(shown.rows, EM_SETSEL, WPARAM(length), LPARAM(length));
            SendMessageW(shown.rows, EM_REPLACESEL, FALSE, LPARAM(added.c_str()));
            SendMessageW(shown.rows, EM_SETSEL, WPARAM(start), LPARAM(end));
        } else {
            SetWindowTextW(shown.rows, wide.c_str());
        }
        const LRESULT now = SendMessageW(shown.rows, EM_GETFIRSTVISIBLELINE, 0, 0);
        SendMessageW(shown.rows, EM_LINESCROLL, 0, top - now);
        shown.shownRows = std::move(wide);
    }

    // A Stop button that goes grey gives the keyboard's focus to the rows.
    if (!running && GetFocus() == shown.stop)
        SetFocus(shown.rows);
    EnableWindow(shown.stop, running);
}

LRESULT CALLBACK ResultsProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* shown = reinterpret_cast<ResultsWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_SIZE:
        if (shown != nullptr)
            LayOut(*shown);
        return 0;
    case WM_GETMINMAXINFO:
        if (shown != nullptr) {
            const SIZE least = OuterSize(window, LeastInnerSize(*shown));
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
            if (shown->dpi != 0 && after != 0)
                shown->face.lfHeight = MulDiv(shown->face.lfHeight, int(after), int(shown->dpi));
            shown->dpi = after;
            ApplyFont(*shown);
            const auto* suggested = reinterpret_cast<const RECT*>(lparam);
            SetWindowPos(window, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            LayOut(*shown);
            ShowRun(*shown);
            return 0;
        }
        break;
    case WM_TIMER:
        if (shown != nullptr && wparam == ROWS_TIMER) {
            KillTimer(window, ROWS_TIMER);
            shown->rowsShownAt = 0;
            ShowRun(*shown);
            return 0;
        }
        break;
    case WM_COMMAND:
        if (shown == nullptr)
            break;
        switch (LOWORD(wparam)) {
        case RESULTS_STOP:
            shown->source->Cancel();
            return 0;
        case IDCANCEL: // Esc stops a run that goes on, and closes the window once it ended
            if (shown->source->Running())
                shown->source->Cancel();
            else
                PostMessageW(window, WM_CLOSE, 0, 0);
            return 0;
        case RESULTS_COPY:
            shown->source->CopyResults(FailuresOnly(*shown));
            return 0;
        case RESULTS_FAILURES:
            shown->rowsShownAt = 0; // at once
            ShowRun(*shown);
            return 0;
        }
        break;
    case WM_CLOSE:
        if (shown != nullptr)
            shown->source->Cancel();
        DestroyWindow(window);
        return 0;
    case WM_NCDESTROY:
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        delete shown;
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// The rows are read, never written: the keys that move between the window's controls (Tab,
// Shift+Tab) and Esc are the window's. A multi-line edit control would keep Tab, so that the
// keyboard could not leave it, and answer Esc by closing its parent, a run still going on.
LRESULT CALLBACK RowsProc(HWND rows, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                          DWORD_PTR) {
    switch (message) {
    case WM_GETDLGCODE:
        return DefSubclassProc(rows, message, wparam, lparam) &
               ~LRESULT(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTMESSAGE);
    case WM_NCDESTROY:
        RemoveWindowSubclass(rows, RowsProc, 0);
        break;
    }
    return DefSubclassProc(rows, message, wparam, lparam);
}

HWND Control(HWND parent, const wchar_t* kind, const wchar_t* text, DWORD style, int id,
             DWORD exStyle = 0) {
    return CreateWindowExW(exStyle, kind, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), nullptr);
}

} // namespace

void OpenResultsWindow(std::shared_ptr<ResultsSource> source) {
    if (!source)
        return;
    static const bool registered = [] {
        WNDCLASSW type = {};
        type.lpfnWndProc = ResultsProc;
        type.hInstance = GetModuleHandleW(nullptr);
        type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        type.lpszClassName = RESULTS_WINDOW_CLASS;
        return RegisterClassW(&type) != 0;
    }();
    if (!registered)
        return;
    auto* shown = new ResultsWindow();
    shown->source = std::move(source);
    // Owned by the main window: above it, and closed with it, which stops the run.
    shown->window =
        CreateWindowExW(0, RESULTS_WINDOW_CLASS, ToWide(shown->source->Title()).c_str(),
                        WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, MainWindowHandle(),
                        nullptr, GetModuleHandleW(nullptr), nullptr);
    if (shown->window == nullptr) {
        delete shown;
        return;
    }
    HWND window = shown->window;
    shown->head = Control(window, L"STATIC", L"", SS_LEFTNOWORDWRAP | SS_NOPREFIX, RESULTS_HEAD);
    shown->rows = Control(window, L"EDIT", L"",
                          WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL |
                              ES_AUTOHSCROLL | WS_TABSTOP,
                          RESULTS_ROWS, WS_EX_CLIENTEDGE);
    SetWindowSubclass(shown->rows, RowsProc, 0, 0);
    // No limit: the program appends rows, and an edit control cuts appends beyond its limit.
    SendMessageW(shown->rows, EM_SETLIMITTEXT, 0, 0);
    shown->progress = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD, 0, 0, 0, 0, window,
                                      reinterpret_cast<HMENU>(INT_PTR(RESULTS_PROGRESS)),
                                      GetModuleHandleW(nullptr), nullptr);
    SendMessageW(shown->progress, PBM_SETRANGE32, 0, 100);
    shown->failures = Control(window, L"BUTTON", L"Failures only", BS_AUTOCHECKBOX | WS_TABSTOP,
                              RESULTS_FAILURES);
    shown->copy =
        Control(window, L"BUTTON", L"Copy Results", BS_PUSHBUTTON | WS_TABSTOP, RESULTS_COPY);
    shown->stop = Control(window, L"BUTTON", L"Stop", BS_PUSHBUTTON | WS_TABSTOP, RESULTS_STOP);
    SetAccessibleName(shown->rows, u"Results");
    SetAccessibleName(shown->progress, u"Progress");
    shown->face = WindowFace();
    shown->dpi = GetDpiForWindow(window);
    ApplyFont(*shown);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(shown));
    // About 100 average characters by 30 lines, never below the least size.
    const SIZE least = LeastInnerSize(*shown);
    const SIZE outer = OuterSize(window, {std::max<LONG>(least.cx, DluX(shown->units, 420)),
                                          std::max<LONG>(least.cy, DluY(shown->units, 250))});
    SetWindowPos(window, nullptr, 0, 0, outer.cx, outer.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    LayOut(*shown);
    // The run calls back on this thread; the window may be gone by then.
    shown->source->Start([window] {
        auto* open = reinterpret_cast<ResultsWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (IsWindow(window) && open != nullptr)
            ShowRun(*open);
    });
    ShowRun(*shown);
    ShowWindow(window, SW_SHOW);
    SetFocus(shown->rows);
}

// The creation prompt: the files to sum from the system's open dialog (several may be chosen),
// then the default digests and sums file, confirmed with the count the run will take.
bool AskSumsCreation(SumsCreateRequest* request, const SumsCreateHelp& help) {
    std::vector<wchar_t> buffer(1 << 16, L'\0');
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = MainWindowHandle();
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = DWORD(buffer.size());
    dialog.lpstrTitle = L"Create Sums File";
    dialog.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST |
                   OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_DONTADDTORECENT;
    if (!GetOpenFileNameW(&dialog))
        return false;
    // One name, or a folder followed by the names chosen in it, each ended by a null.
    std::vector<std::wstring> parts;
    for (const wchar_t* part = buffer.data(); *part != L'\0'; part += wcslen(part) + 1)
        parts.emplace_back(part);
    request->chosen.clear();
    if (parts.size() == 1) {
        request->chosen.emplace_back(parts[0]);
    } else {
        for (std::size_t i = 1; i < parts.size(); ++i)
            request->chosen.push_back(std::filesystem::path(parts[0]) / parts[i]);
    }
    if (request->chosen.empty())
        return false;
    if (help.defaultOutput)
        request->output = help.defaultOutput(*request);
    std::u16string question;
    if (help.count)
        question = help.count(request->chosen, nullptr) + u"\r\n";
    question += u"Write " + FromWide(request->output.wstring()) + u"?";
    return MessageBoxW(MainWindowHandle(), ToWide(question).c_str(), L"Create Sums File",
                       MB_OKCANCEL) == IDOK;
}
