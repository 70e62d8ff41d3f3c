// The sums results window and the sums-file creation prompt over Win32. The window is a plain
// top-level window: the run's progress and summary, its rows as text (failures first), "Stop",
// "Copy Results" and a "Failures only" box. Its state stays in the run; the window only shows it.
#include "ui/results_view.h"
#include "ui/sums_dialog.h"

#include <vector>

#include <windows.h>

#include <commdlg.h>

#include "ui/win32/text.h"
#include "ui/win32/widget_registry.h"

namespace {

constexpr wchar_t RESULTS_CLASS[] = L"OrvaneSumsResults";
constexpr int ID_STOP = 101;
constexpr int ID_COPY = 102;
constexpr int ID_FAILURES = 103;

// One open results window: the run it shows and its controls.
struct ResultsWindow {
    std::shared_ptr<ResultsSource> source;
    HWND window = nullptr;
    HWND progress = nullptr;
    HWND rows = nullptr;
    HWND stop = nullptr;
    HWND copy = nullptr;
    HWND failures = nullptr;
};

bool FailuresOnly(const ResultsWindow& shown) {
    return SendMessageW(shown.failures, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void ShowRun(ResultsWindow& shown) {
    const ResultsSource& source = *shown.source;
    const std::u16string head = source.Running() ? source.ProgressText() : source.Summary();
    SetWindowTextW(shown.progress, ToWide(head).c_str());
    std::u16string text;
    const std::vector<ResultRow>& rows = source.Rows();
    for (std::size_t index : source.Shown(FailuresOnly(shown))) {
        const ResultRow& row = rows[index];
        text += row.result + u"\t" + row.algorithm + u"\t" + row.file + u"\r\n";
    }
    SetWindowTextW(shown.rows, ToWide(text).c_str());
    EnableWindow(shown.stop, source.Running());
}

void LayOut(const ResultsWindow& shown) {
    RECT area;
    GetClientRect(shown.window, &area);
    const int width = area.right - 16;
    MoveWindow(shown.progress, 8, 8, width, 20, TRUE);
    MoveWindow(shown.rows, 8, 32, width, area.bottom - 32 - 40, TRUE);
    MoveWindow(shown.stop, 8, area.bottom - 32, 90, 24, TRUE);
    MoveWindow(shown.copy, 106, area.bottom - 32, 110, 24, TRUE);
    MoveWindow(shown.failures, 224, area.bottom - 32, 140, 24, TRUE);
}

LRESULT CALLBACK ResultsProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* shown = reinterpret_cast<ResultsWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_SIZE:
        if (shown != nullptr)
            LayOut(*shown);
        return 0;
    case WM_COMMAND:
        if (shown == nullptr)
            break;
        switch (LOWORD(wparam)) {
        case ID_STOP:
        case IDCANCEL: // Esc
            shown->source->Cancel();
            return 0;
        case ID_COPY:
            shown->source->CopyResults(FailuresOnly(*shown));
            return 0;
        case ID_FAILURES:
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

HWND Control(HWND parent, const wchar_t* kind, const wchar_t* text, DWORD style, int id) {
    HWND control = CreateWindowExW(0, kind, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   GetModuleHandleW(nullptr), nullptr);
    SendMessageW(control, WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return control;
}

} // namespace

void OpenResultsWindow(std::shared_ptr<ResultsSource> source) {
    static const bool registered = [] {
        WNDCLASSW type = {};
        type.lpfnWndProc = ResultsProc;
        type.hInstance = GetModuleHandleW(nullptr);
        type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        type.lpszClassName = RESULTS_CLASS;
        return RegisterClassW(&type) != 0;
    }();
    if (!registered)
        return;
    auto* shown = new ResultsWindow{std::move(source)};
    shown->window = CreateWindowExW(0, RESULTS_CLASS, ToWide(shown->source->Title()).c_str(),
                                    WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                    640, 420, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (shown->window == nullptr) {
        delete shown;
        return;
    }
    HWND window = shown->window;
    shown->progress = Control(window, L"STATIC", L"", SS_LEFTNOWORDWRAP, 0);
    shown->rows = Control(window, L"EDIT", L"",
                          WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
                              ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_TABSTOP,
                          0);
    shown->stop = Control(window, L"BUTTON", L"Stop", BS_PUSHBUTTON | WS_TABSTOP, ID_STOP);
    shown->copy = Control(window, L"BUTTON", L"Copy Results", BS_PUSHBUTTON | WS_TABSTOP, ID_COPY);
    shown->failures =
        Control(window, L"BUTTON", L"Failures only", BS_AUTOCHECKBOX | WS_TABSTOP, ID_FAILURES);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(shown));
    LayOut(*shown);
    // The run calls back on this thread; the window may be gone by then.
    shown->source->Start([window] {
        auto* open = reinterpret_cast<ResultsWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (IsWindow(window) && open != nullptr)
            ShowRun(*open);
    });
    ShowRun(*shown);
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
    dialog.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR;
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
        question = help.count(request->chosen) + u"\r\n";
    question += u"Write " + FromWide(request->output.wstring()) + u"?";
    return MessageBoxW(MainWindowHandle(), ToWide(question).c_str(), L"Create Sums File",
                       MB_OKCANCEL) == IDOK;
}
