// The Win32 program's sums-file windows and its text fields, through the real main window under
// the event loop's own message handling: the single-line fields refuse, whole, text that would
// make them longer than they hold; the results window of a sums-file check shows its rows in
// the columns the Qt window has (failures first, sorted by a column on request), its summary,
// failures alone, copies, stops and closes with Esc or Close, opens cascaded from the main
// window, and is laid out from its font; the Create Sums File dialog offers files or a folder,
// the digests and the form, counts off the window's thread (the latest choice wins), and writes
// what the program's own --check verifies.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include "digest/file_io_test_hook.h"
#include "tests/win32/window_driving.h"
#include "ui/field_text.h"
#include "ui/widget_ops.h"
#include "ui/win32/widget_registry.h"
#include "win32/main_window.h"
#include "win32/resources.h"
#include "win32/startup.h"
#include "win32/sums_windows.h"
#include "workflows/field_refusal.h"
#include "workflows/sums_actions.h"
#include "workflows/sums_write.h"

namespace {

// ---- Driving the window ----------------------------------------------------------------------

std::string Narrow(const std::wstring& text) {
    std::string narrow;
    for (wchar_t c : text)
        narrow += c < 0x80 ? char(c) : '?';
    return narrow;
}
std::string Narrow(const std::u16string& text) {
    return Narrow(std::wstring(text.begin(), text.end()));
}

// Answers dialogs of this process one after the other from another thread, while the handler
// that opened them waits in their own loops. Each step waits for a dialog titled `title` other
// than the one answered before: `fill` runs on it first (a file name typed), then it gets
// `button`. The text a message box showed is kept.
struct DialogStep {
    std::wstring title;
    int button = IDOK; // 0: none; the dialog stays, and the next step may answer it
    std::function<void(HWND)> fill;
};

class DialogAnswers {
  public:
    explicit DialogAnswers(std::vector<DialogStep> steps)
        : steps_(std::move(steps)), thread_([this] { Run(); }) {}
    ~DialogAnswers() {
        stop_ = true;
        thread_.join();
    }
    std::size_t Answered() const { return answered_; }
    std::wstring Text(std::size_t step) {
        const std::lock_guard<std::mutex> lock(lock_);
        return step < texts_.size() ? texts_[step] : std::wstring();
    }

  private:
    void Run() {
        HWND before = nullptr;
        for (const DialogStep& step : steps_) {
            HWND box = nullptr;
            for (int i = 0; i < 3000 && !stop_ && box == nullptr; ++i) {
                HWND found = FindWindowW(L"#32770", step.title.c_str());
                if (found != nullptr && found != before && IsWindowVisible(found))
                    box = found;
                else
                    Sleep(10);
            }
            if (box == nullptr)
                return;
            Sleep(200); // the dialog has filled its folder view
            wchar_t text[4096] = {};
            GetDlgItemTextW(box, 0xFFFF, text, int(std::size(text)));
            {
                const std::lock_guard<std::mutex> lock(lock_);
                texts_.emplace_back(text);
            }
            if (step.fill)
                step.fill(box);
            ++answered_;
            if (step.button == 0) {
                before = nullptr;
                continue;
            }
            PostMessageW(box, WM_COMMAND, step.button, 0);
            before = box;
            // The next dialog comes once this one has gone.
            for (int i = 0; i < 500 && IsWindow(box); ++i)
                Sleep(10);
        }
    }

    std::vector<DialogStep> steps_;
    std::mutex lock_;
    std::vector<std::wstring> texts_;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> answered_{0};
    std::thread thread_;
};

// Types `name` into an open-file dialog's file name box (a combo box in the Explorer-style
// dialog, an edit box in the older one).
void TypeFileName(HWND dialog, const std::wstring& name) {
    for (int id : {0x47C /* cmb13 */, 0x480 /* edt1 */})
        SendDlgItemMessageW(dialog, id, WM_SETTEXT, 0, LPARAM(name.c_str()));
}

// A fresh folder in the temporary folder; removed with the object.
class TempFolder {
  public:
    explicit TempFolder(const wchar_t* name) {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        path_ = std::filesystem::path(temp) / name;
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::filesystem::path Write(const std::wstring& name, const std::string& bytes) const {
        const std::filesystem::path file = path_ / name;
        std::ofstream out(file, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        return file;
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

const std::string ABC_SHA256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

// ---- Single-line fields ------------------------------------------------------------------------

const std::u16string REFUSED = FieldTextRefusedText();

enum class Route { Paste, CtrlV, ShiftInsert, Type, ContextMenu };

// `head`, `count` times `unit`, then `tail`.
std::u16string Repeated(std::u16string head, std::size_t count, char16_t unit,
                        std::u16string_view tail = {}) {
    head.append(count, unit);
    head.append(tail);
    return head;
}

// What the user does to a field, as the control receives it.
void Enter(HWND field, Route route, const std::u16string& text) {
    switch (route) {
    case Route::Paste: // the context menu's Paste and programs that paste send this
        SetClipboardText(text);
        SendMessageW(field, WM_PASTE, 0, 0);
        return;
    case Route::CtrlV:
        SetClipboardText(text);
        SendMessageW(field, WM_CHAR, 0x16, 0);
        return;
    case Route::ShiftInsert: {
        SetClipboardText(text);
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        const BYTE shift = keys[VK_SHIFT];
        keys[VK_SHIFT] = 0x80;
        SetKeyboardState(keys);
        SendMessageW(field, WM_KEYDOWN, VK_INSERT, 0);
        keys[VK_SHIFT] = shift;
        SetKeyboardState(keys);
        return;
    }
    case Route::ContextMenu: {
        // The control's own menu, answered with its Paste item's key from another thread while
        // the menu's loop runs.
        SetClipboardText(text);
        std::atomic<bool> done{false};
        std::thread answer([&] {
            for (int i = 0; i < 300 && !done; ++i) {
                Sleep(10);
                if (FindWindowW(L"#32768", nullptr) != nullptr) {
                    Sleep(50);
                    PostMessageW(field, WM_CHAR, L'p', 0);
                    return;
                }
            }
        });
        RECT place;
        GetWindowRect(field, &place);
        SendMessageW(field, WM_CONTEXTMENU, WPARAM(field),
                     MAKELPARAM(place.left + 5, place.top + 5));
        done = true;
        answer.join();
        return;
    }
    case Route::Type:
        for (char16_t unit : text)
            SendMessageW(field, WM_CHAR, WPARAM(unit), 1);
        return;
    }
}

TEST(Win32Fields, RefuseWholeWhatWouldMakeThemLongerThanTheyHold) {
    const std::size_t limit = FIELD_TEXT_LIMIT;
    const std::u16string full(limit, u'f');
    struct Case {
        const char* what;
        WidgetId field;
        std::u16string before;
        int selectFrom, selectTo; // -1: the caret at the end
        Route route;
        std::u16string added;
        bool taken;
        std::u16string after; // when taken
    };
    const Case cases[] = {
        {"one over the limit, pasted", StringExpected, u"", -1, -1, Route::Paste,
         std::u16string(limit + 1, u'x'), false, u""},
        {"exactly the limit, pasted", StringExpected, u"", -1, -1, Route::Paste,
         std::u16string(limit, u'x'), true, std::u16string(limit, u'x')},
        {"beside a text, one over", StringExpected, u"abc", -1, -1, Route::Paste,
         std::u16string(limit - 2, u'x'), false, u""},
        {"over a selection that goes", StringExpected, u"0123456789", 0, 10, Route::Paste,
         std::u16string(limit, u'x'), true, std::u16string(limit, u'x')},
        {"over part of it", StringExpected, u"0123456789", 2, 5, Route::Paste,
         std::u16string(limit - 7, u'x'), true, Repeated(u"01", limit - 7, u'x', u"56789")},
        {"Ctrl+V, one over", StringExpected, u"ab", -1, -1, Route::CtrlV,
         std::u16string(limit - 1, u'x'), false, u""},
        {"Shift+Insert, one over", StringExpected, u"ab", -1, -1, Route::ShiftInsert,
         std::u16string(limit - 1, u'x'), false, u""},
        {"Shift+Insert, fits", StringExpected, u"ab", -1, -1, Route::ShiftInsert, u"cd", true,
         u"abcd"},
        {"the context menu's Paste, one over", StringExpected, u"ab", -1, -1, Route::ContextMenu,
         std::u16string(limit - 1, u'x'), false, u""},
        {"the context menu's Paste, fits", StringExpected, u"ab", -1, -1, Route::ContextMenu, u"cd",
         true, u"abcd"},
        {"typed into a full field", StringExpected, full, -1, -1, Route::Type, u"x", false, u""},
        {"typed over a selected character", StringExpected, full, 0, 1, Route::Type, u"x", true,
         Repeated(u"x", limit - 1, u'f')},
        {"a character above U+FFFF, one unit short", StringExpected, full.substr(1), -1, -1,
         Route::Type, u"\U0001F600", false, u""},
        {"the Create tab's file", StringCreateFile, u"a.txt", -1, -1, Route::Paste,
         std::u16string(limit, u'x'), false, u""},
        {"the Check tab's file", StringCheckFile, u"", -1, -1, Route::CtrlV,
         std::u16string(limit + 1, u'x'), false, u""},
    };
    for (const Case& c : cases) {
        HWND field = WidgetById(c.field);
        SetWidgetText(c.field, c.before);
        const int end = int(c.before.size());
        SendMessageW(field, EM_SETSEL, c.selectFrom < 0 ? end : c.selectFrom,
                     c.selectTo < 0 ? end : c.selectTo);
        SetStatusText(u"");
        Enter(field, c.route, c.added);
        Pump(0.05);
        const std::u16string shown = GetWidgetText(c.field);
        EXPECT_EQ(shown.size(), (c.taken ? c.after : c.before).size()) << c.what;
        EXPECT_TRUE(shown == (c.taken ? c.after : c.before)) << c.what;
        EXPECT_EQ(GetStatusText() == REFUSED, !c.taken)
            << c.what << ": status \"" << Narrow(GetStatusText()) << "\"";
    }
    // The program's own writes are not weighed.
    HWND expected = WidgetById(StringExpected);
    SetWidgetText(StringExpected, u"");
    SetStatusText(u"");
    const std::wstring long_text(limit + 10, L'p');
    SendMessageW(expected, EM_REPLACESEL, FALSE, LPARAM(long_text.c_str()));
    EXPECT_EQ(GetWidgetText(StringExpected).size(), limit + 10);
    EXPECT_EQ(GetStatusText(), u"");
    SetWidgetText(StringExpected, u"");
    SetWidgetText(StringCreateFile, u"");
    SetWidgetText(StringCheckFile, u"");
}

// ---- The results window of a sums-file check ---------------------------------------------------

HWND ResultsWindowHandle() {
    return FindWindowW(RESULTS_WINDOW_CLASS, nullptr);
}

HWND Part(HWND window, ResultsPart part) {
    return GetDlgItem(window, ResultsControlId(part));
}

bool RunEnded(HWND window) {
    return !IsWindowEnabled(Part(window, ResultsStop));
}

std::wstring Cell(HWND table, int row, int column) {
    wchar_t text[1024] = {};
    ListView_GetItemText(table, row, column, text, int(std::size(text)));
    return text;
}

// The table's rows as the list view shows them: a line of its columns separated by tabs per row.
std::wstring Rows(HWND window) {
    HWND table = Part(window, ResultsTable);
    const int columns = Header_GetItemCount(ListView_GetHeader(table));
    std::wstring text;
    for (int row = 0; row < ListView_GetItemCount(table); ++row) {
        for (int column = 0; column < columns; ++column)
            text += (column > 0 ? L"\t" : L"") + Cell(table, row, column);
        text += L"\r\n";
    }
    return text;
}

std::vector<std::wstring> ColumnCaptions(HWND table) {
    HWND head = ListView_GetHeader(table);
    std::vector<std::wstring> captions;
    for (int i = 0; i < Header_GetItemCount(head); ++i) {
        wchar_t text[256] = {};
        HDITEMW item = {};
        item.mask = HDI_TEXT;
        item.pszText = text;
        item.cchTextMax = int(std::size(text));
        Header_GetItem(head, i, &item);
        captions.emplace_back(text);
    }
    return captions;
}

// a.txt as listed (named beyond ASCII, in UTF-8 in the list), b.txt changed since, c.txt gone,
// and a line that is no checksum line.
std::filesystem::path MakeSums(const TempFolder& folder) {
    folder.Write(L"a \u00e9\u4e2d.txt", "abc");
    folder.Write(L"b.txt", "abd");
    return folder.Write(L"SHA256SUMS", ABC_SHA256 + "  a \xC3\xA9\xE4\xB8\xAD.txt\n" + ABC_SHA256 +
                                           "  b.txt\n" + ABC_SHA256 +
                                           "  c.txt\nnot a checksum line\n");
}

void CloseResultsWindows() {
    while (HWND window = ResultsWindowHandle()) {
        SendMessageW(window, WM_CLOSE, 0, 0);
        Pump(0.05);
    }
}

// Every control inside the window, side by side without overlap, and each caption as wide as
// the control's font draws it fits its control.
void ExpectLaidOut(HWND window) {
    RECT area;
    GetClientRect(window, &area);
    HFONT field_font = HFONT(SendMessageW(WidgetById(StringCreateFile), WM_GETFONT, 0, 0));
    LOGFONTW main_face = {};
    GetObjectW(field_font, sizeof(main_face), &main_face);
    std::vector<RECT> places;
    for (ResultsPart id : {ResultsSummary, ResultsTable, ResultsFailuresOnly, ResultsCopy,
                           ResultsStop, ResultsClose}) {
        HWND control = Part(window, id);
        RECT place;
        GetWindowRect(control, &place);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
        EXPECT_GE(place.left, 0) << id;
        EXPECT_GE(place.top, 0) << id;
        EXPECT_LE(place.right, area.right) << id;
        EXPECT_LE(place.bottom, area.bottom) << id;
        for (const RECT& other : places) {
            RECT both;
            EXPECT_FALSE(IntersectRect(&both, &place, &other)) << id << " overlaps another";
        }
        places.push_back(place);
        // The main window's font, not the system's.
        HFONT font = HFONT(SendMessageW(control, WM_GETFONT, 0, 0));
        LOGFONTW face = {};
        ASSERT_NE(GetObjectW(font, sizeof(face), &face), 0) << id << " has no font of its own";
        EXPECT_EQ(std::wstring(face.lfFaceName), std::wstring(main_face.lfFaceName)) << id;
        EXPECT_EQ(face.lfHeight, main_face.lfHeight) << id;
        if (id == ResultsTable)
            continue;
        HDC dc = GetDC(control);
        HGDIOBJ old = SelectObject(dc, font);
        std::wstring caption = WindowText(control);
        // The mnemonic's mark is drawn as an underline, not as a character.
        caption.erase(std::remove(caption.begin(), caption.end(), L'&'), caption.end());
        SIZE extent = {};
        GetTextExtentPoint32W(dc, caption.c_str(), int(caption.size()), &extent);
        TEXTMETRICW metrics = {};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, old);
        ReleaseDC(control, dc);
        const int room = place.right - place.left -
                         (id == ResultsFailuresOnly ? GetSystemMetrics(SM_CXMENUCHECK) : 0);
        EXPECT_LE(extent.cx, room) << Narrow(caption) << " is cut";
        EXPECT_LE(metrics.tmHeight, place.bottom - place.top) << Narrow(caption) << " is cut";
    }
}

// Saves what the screen shows of `window` as a BMP file named `name` in the folder that
// ORVANE_SCREENSHOT_DIR names, for a person to look at; nothing without it.
// `pump`: the window is this thread's, which draws it meanwhile; else another thread's, which
// draws it in its own loop.
void SaveScreenshot(HWND window, const char* name, bool pump = true) {
    const char* folder = std::getenv("ORVANE_SCREENSHOT_DIR");
    if (folder == nullptr || *folder == '\0')
        return;
    SetForegroundWindow(window);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    if (pump)
        Pump(0.5);
    else
        Sleep(500);
    RECT frame;
    GetWindowRect(window, &frame);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(header);
    header.biWidth = width;
    header.biHeight = -height; // rows from the top
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header),
                                      DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, frame.left, frame.top, SRCCOPY);
    GdiFlush();
    const DWORD size = DWORD(width) * DWORD(height) * 4;
    // GDI leaves the fourth byte of each pixel 0, which readers of the file take as transparent.
    for (DWORD i = 3; i < size; i += 4)
        static_cast<BYTE*>(bits)[i] = 0xFF;
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42; // "BM"
    file.bfOffBits = sizeof(file) + sizeof(header);
    file.bfSize = file.bfOffBits + size;
    std::ofstream out(std::filesystem::path(folder) / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof(file));
    out.write(reinterpret_cast<const char*>(&header), sizeof(header));
    out.write(static_cast<const char*>(bits), std::streamsize(size));
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

class Win32ResultsWindow : public ::testing::Test {
  protected:
    void TearDown() override {
        digest_io_set_test_hook({});
        CloseResultsWindows();
    }
};

TEST_F(Win32ResultsWindow, VerifySumsFileShowsRowsSummaryFailuresAndCopies) {
    const TempFolder folder(L"orvane sums verify");
    const std::filesystem::path sums = MakeSums(folder);
    {
        DialogAnswers answer(
            {{L"Open", IDOK, [&](HWND dialog) { TypeFileName(dialog, sums.wstring()); }}});
        Command(MenuVerifySums);
        ASSERT_EQ(answer.Answered(), 1u) << "no open-file dialog came";
    }
    HWND window = ResultsWindowHandle();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return RunEnded(window); }, 20));
    Pump(0.1);
    // Not modal: the main window stays usable.
    EXPECT_TRUE(IsWindowEnabled(MainWindow()));
    EXPECT_EQ(GetWindow(window, GW_OWNER), MainWindow());
    EXPECT_EQ(WindowText(window), L"SHA256SUMS - Results");
    EXPECT_EQ(WindowText(Part(window, ResultsSummary)), L"1 OK, 1 failed, 1 missing, 1 bad line");
    EXPECT_FALSE(IsWindowVisible(Part(window, ResultsProgress)));
    EXPECT_FALSE(IsWindowVisible(Part(window, ResultsProgressText)));
    HWND table = Part(window, ResultsTable);
    EXPECT_EQ(ColumnCaptions(table), (std::vector<std::wstring>{L"File", L"Algorithm", L"Result"}));
    // Failures first, in the list's order, then the rest.
    EXPECT_EQ(Rows(window), L"b.txt\tSHA-256\tFAILED\r\n"
                            L"c.txt\tSHA-256\tMISSING\r\n"
                            L"\t\tBAD LINE 4\r\n"
                            L"a \u00e9\u4e2d.txt\tSHA-256\tOK\r\n");
    ExpectLaidOut(window);
    SaveScreenshot(window, "win32-results.bmp");

    SendMessageW(Part(window, ResultsFailuresOnly), BM_CLICK, 0, 0);
    EXPECT_EQ(Rows(window), L"b.txt\tSHA-256\tFAILED\r\n"
                            L"c.txt\tSHA-256\tMISSING\r\n"
                            L"\t\tBAD LINE 4\r\n");
    SendMessageW(Part(window, ResultsCopy), BM_CLICK, 0, 0);
    // Windows' own line ends, as every text the program puts on the clipboard there.
    EXPECT_EQ(GetClipboardText(), u"b.txt\tSHA-256\tFAILED\r\n"
                                  u"c.txt\tSHA-256\tMISSING\r\n"
                                  u"\t\tBAD LINE 4\r\n"
                                  u"1 OK, 1 failed, 1 missing, 1 bad line\r\n");
    SendMessageW(Part(window, ResultsFailuresOnly), BM_CLICK, 0, 0);
    EXPECT_EQ(ListView_GetItemCount(table), 4);

    // A click on a column's head sorts by it; the next click the other way round.
    const auto click_column = [&](int column) {
        NMLISTVIEW notice = {};
        notice.hdr.hwndFrom = table;
        notice.hdr.idFrom = UINT_PTR(ResultsControlId(ResultsTable));
        notice.hdr.code = LVN_COLUMNCLICK;
        notice.iItem = -1;
        notice.iSubItem = column;
        SendMessageW(window, WM_NOTIFY, notice.hdr.idFrom, LPARAM(&notice));
    };
    click_column(2);
    EXPECT_EQ(Cell(table, 0, 2), L"BAD LINE 4");
    EXPECT_EQ(Cell(table, 3, 2), L"OK");
    click_column(2);
    EXPECT_EQ(Cell(table, 0, 2), L"OK");
    click_column(0);
    EXPECT_EQ(Cell(table, 0, 0), L"");
    EXPECT_EQ(Cell(table, 3, 0), L"c.txt");
    // Ctrl+C in the table copies the rows selected, as Copy Results words them.
    ListView_SetItemState(table, -1, 0, LVIS_SELECTED);
    ListView_SetItemState(table, 2, LVIS_SELECTED, LVIS_SELECTED);
    ListView_SetItemState(table, 3, LVIS_SELECTED, LVIS_SELECTED);
    SetFocus(table);
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    SendMessageW(table, WM_KEYDOWN, 'C', 0);
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    EXPECT_EQ(GetClipboardText(), u"b.txt\tSHA-256\tFAILED\r\nc.txt\tSHA-256\tMISSING\r\n");

    // Tab leaves the rows for the next control.
    SetFocus(table);
    PostMessageW(table, WM_KEYDOWN, VK_TAB, 0);
    EXPECT_TRUE(PumpUntil([&] { return GetFocus() == Part(window, ResultsFailuresOnly); }, 2));

    // Esc closes a window whose run has ended.
    PostMessageW(table, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(PumpUntil([] { return ResultsWindowHandle() == nullptr; }, 5));
}

// It opens cascaded from the main window, on its monitor, in front, with the program's icon; the
// next one a step further; Close closes it.
TEST_F(Win32ResultsWindow, OpensCascadedFromTheMainWindowActiveWithTheProgramsIcon) {
    const TempFolder folder(L"orvane sums place");
    const std::filesystem::path sums = MakeSums(folder);
    RECT main;
    GetWindowRect(MainWindow(), &main);
    std::vector<HWND> windows;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(CheckDroppedSumsFile(sums));
        Pump(0.2);
        HWND window = GetForegroundWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(WindowText(window), L"SHA256SUMS - Results");
        EXPECT_EQ(GetActiveWindow(), window);
        EXPECT_EQ(MonitorFromWindow(window, MONITOR_DEFAULTTONULL),
                  MonitorFromWindow(MainWindow(), MONITOR_DEFAULTTONULL));
        RECT place;
        GetWindowRect(window, &place);
        MONITORINFO monitor = {};
        monitor.cbSize = sizeof(monitor);
        GetMonitorInfoW(MonitorFromWindow(MainWindow(), MONITOR_DEFAULTTOPRIMARY), &monitor);
        RECT inside;
        EXPECT_TRUE(IntersectRect(&inside, &place, &monitor.rcWork) && EqualRect(&inside, &place))
            << "beyond the work area";
        const LONG before_x = windows.empty() ? main.left : [&] {
            RECT last;
            GetWindowRect(windows.back(), &last);
            return last.left;
        }();
        EXPECT_GT(place.left, before_x);
        EXPECT_GT(place.top, main.top);
        const HICON program = HICON(
            LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(ORVANE_ICON_ID), IMAGE_ICON,
                       GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), LR_SHARED));
        ASSERT_NE(program, nullptr);
        EXPECT_EQ(HICON(GetClassLongPtrW(window, GCLP_HICON)), program);
        windows.push_back(window);
    }
    for (HWND window : windows) {
        ASSERT_TRUE(PumpUntil([&] { return RunEnded(window); }, 20));
        SendMessageW(Part(window, ResultsClose), BM_CLICK, 0, 0);
        EXPECT_TRUE(PumpUntil([&] { return !IsWindow(window); }, 5));
    }
}

// A long list: every row is shown as it comes, however many there are.
TEST_F(Win32ResultsWindow, EveryRowOfALongListIsShown) {
    const TempFolder folder(L"orvane sums long");
    const std::string padding(40, 'n');
    std::string list;
    const int count = 1200;
    for (int i = 0; i < count; ++i) {
        const std::string name = padding + std::to_string(i) + ".txt";
        folder.Write(std::wstring(name.begin(), name.end()), "abc");
        list += ABC_SHA256 + "  " + name + "\n";
    }
    // Read slowly, so that the rows come in while the window shows them, many times.
    digest_io_set_test_hook([](DigestIoTestPoint point) {
        if (point == DIGEST_IO_BEFORE_OPEN)
            Sleep(3);
    });
    ASSERT_TRUE(CheckDroppedSumsFile(folder.Write(L"SHA256SUMS", list)));
    HWND window = ResultsWindowHandle();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return RunEnded(window); }, 120));
    HWND table = Part(window, ResultsTable);
    EXPECT_EQ(ListView_GetItemCount(table), count);
    const std::wstring wide_padding(padding.begin(), padding.end());
    EXPECT_EQ(Cell(table, count - 1, 0), wide_padding + std::to_wstring(count - 1) + L".txt");
    EXPECT_EQ(Cell(table, count - 1, 2), L"OK");
}

// Stop, and Esc while the run goes on, cancel what was not checked yet and leave the window open.
TEST_F(Win32ResultsWindow, StopAndEscCancelWhatIsNotCheckedYet) {
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Esc" : "Stop");
        const TempFolder folder(L"orvane sums stop");
        const std::filesystem::path sums = MakeSums(folder);
        // Every read waits until the test lets it go: the files in hand are finished, and what
        // was not started by then never is.
        std::mutex mutex;
        std::condition_variable changed;
        bool reading = false;
        bool release = false;
        digest_io_set_test_hook([&](DigestIoTestPoint point) {
            if (point != DIGEST_IO_BEFORE_READ)
                return;
            std::unique_lock lock(mutex);
            reading = true;
            changed.notify_all();
            changed.wait(lock, [&] { return release; });
        });
        ASSERT_TRUE(CheckDroppedSumsFile(sums));
        HWND window = ResultsWindowHandle();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(PumpUntil(
            [&] {
                std::lock_guard lock(mutex);
                return reading;
            },
            20));
        Pump(0.2); // a progress report reaches the window
        EXPECT_TRUE(IsWindowEnabled(Part(window, ResultsStop)));
        EXPECT_TRUE(IsWindowVisible(Part(window, ResultsProgress)));
        EXPECT_EQ(WindowText(Part(window, ResultsProgressText)).rfind(L"Checking: ", 0), 0u)
            << Narrow(WindowText(Part(window, ResultsProgressText)));
        ExpectLaidOut(window);
        if (escape) {
            PostMessageW(Part(window, ResultsTable), WM_KEYDOWN, VK_ESCAPE, 0);
            Pump(0.1);
        } else {
            SendMessageW(Part(window, ResultsStop), BM_CLICK, 0, 0);
        }
        {
            std::lock_guard lock(mutex);
            release = true;
        }
        changed.notify_all();
        ASSERT_TRUE(PumpUntil([&] { return RunEnded(window); }, 20));
        EXPECT_EQ(ResultsWindowHandle(), window) << "the window stays open";
        const std::wstring summary = WindowText(Part(window, ResultsSummary));
        EXPECT_NE(summary.find(L"not checked"), std::wstring::npos) << Narrow(summary);
        EXPECT_NE(Rows(window).find(L"NOT CHECKED"), std::wstring::npos);
        EXPECT_FALSE(IsWindowVisible(Part(window, ResultsProgress)));
        digest_io_set_test_hook({});
        CloseResultsWindows();
    }
}

// ---- The program itself ------------------------------------------------------------------------

std::filesystem::path g_program; // the program itself, for its --check

// Runs the program with `arguments` in `folder`; gives its exit status, and what it printed
// (standard output and error, as one) in `printed`.
DWORD RunProgram(const std::wstring& arguments, const std::filesystem::path& folder,
                 std::string* printed) {
    const std::filesystem::path log = folder / L"program output.txt";
    SECURITY_ATTRIBUTES inherited = {sizeof(inherited), nullptr, TRUE};
    HANDLE output = CreateFileW(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::wstring line = L"\"" + g_program.wstring() + L"\" " + arguments;
    STARTUPINFOW start = {};
    start.cb = sizeof(start);
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdOutput = output;
    start.hStdError = output;
    PROCESS_INFORMATION process = {};
    DWORD status = DWORD(-1);
    if (CreateProcessW(g_program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       folder.c_str(), &start, &process)) {
        WaitForSingleObject(process.hProcess, 60000);
        GetExitCodeProcess(process.hProcess, &status);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(output);
    std::ifstream in(log, std::ios::binary);
    printed->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    in.close();
    std::filesystem::remove(log);
    return status;
}

// ---- The Create Sums File dialog, driven from the thread that answers it ----------------------

HWND Item(HWND dialog, CreatePart part) {
    return GetDlgItem(dialog, CreateControlId(part));
}

// Types `path` into the dialog's files-or-folder field and leaves it, as the user does.
void Choose(HWND dialog, const std::wstring& path) {
    HWND field = Item(dialog, CreateChosen);
    SendMessageW(field, WM_SETTEXT, 0, LPARAM(path.c_str()));
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(CreateControlId(CreateChosen), EN_KILLFOCUS),
                 LPARAM(field));
}

template <typename Done> bool WaitFor(Done done, double seconds = 10) {
    for (int i = 0; i < int(seconds * 100) && !done(); ++i)
        Sleep(10);
    return done();
}

// What the answering thread saw of the dialog, checked once it is gone.
struct Seen {
    std::vector<std::wstring> digests; // each box's caption, and "+" before it when ticked
    std::wstring form;                 // the radio buttons' captions, "+" before the one chosen
    std::wstring chosen, count, output;
    std::vector<std::string> faults;
};

// Every control of the dialog inside it, each caption as wide as its font draws it within its
// control, and no two controls over each other but those a group box holds. What is wrong, as
// text.
std::vector<std::string> LayoutFaults(HWND dialog) {
    RECT area;
    GetClientRect(dialog, &area);
    std::vector<HWND> controls;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT))
        controls.push_back(child);
    const auto place = [&](HWND control) {
        RECT r;
        GetWindowRect(control, &r);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    const auto is_group = [](HWND control) {
        return (GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
    };
    std::vector<std::string> faults;
    for (HWND control : controls) {
        const RECT r = place(control);
        const std::string name =
            Narrow(WindowText(control)) + " (" + std::to_string(GetDlgCtrlID(control)) + ")";
        if (r.left < 0 || r.top < 0 || r.right > area.right || r.bottom > area.bottom)
            faults.push_back(name + " beyond the dialog");
        wchar_t kind[32] = {};
        GetClassNameW(control, kind, 32);
        if (std::wstring(kind) == L"Button" && !is_group(control)) {
            std::wstring caption = WindowText(control);
            caption.erase(std::remove(caption.begin(), caption.end(), L'&'), caption.end());
            HDC dc = GetDC(control);
            HGDIOBJ old = SelectObject(dc, HFONT(SendMessageW(control, WM_GETFONT, 0, 0)));
            SIZE extent = {};
            GetTextExtentPoint32W(dc, caption.c_str(), int(caption.size()), &extent);
            SelectObject(dc, old);
            ReleaseDC(control, dc);
            if (extent.cx > r.right - r.left)
                faults.push_back(name + " is cut");
        }
        for (HWND other : controls) {
            if (other == control || is_group(control) || is_group(other))
                continue;
            RECT both;
            const RECT o = place(other);
            if (IntersectRect(&both, &r, &o))
                faults.push_back(name + " overlaps " + Narrow(WindowText(other)));
        }
    }
    return faults;
}

void LookAt(HWND dialog, Seen* seen) {
    for (std::size_t i = 0; i < CHECKSUM_ROWS.size(); ++i) {
        HWND box = GetDlgItem(dialog, CreateDigestId(i));
        seen->digests.push_back((SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED ? L"+" : L"") +
                                WindowText(box));
    }
    for (CreatePart radio : {CreateGnu, CreateBsd}) {
        HWND button = Item(dialog, radio);
        seen->form += (SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED ? L"+" : L"") +
                      WindowText(button) + L"|";
    }
    seen->chosen = WindowText(Item(dialog, CreateChosen));
    seen->count = WindowText(Item(dialog, CreateCount));
    seen->output = WindowText(Item(dialog, CreateOutput));
}

bool Counted(HWND dialog) {
    const std::wstring count = WindowText(Item(dialog, CreateCount));
    return !count.empty() && count != L"Counting...";
}

// Runs the program's --check of `sums` in `folder`: every file OK.
void ExpectChecked(const std::filesystem::path& folder, const std::wstring& sums,
                   const std::string& expected) {
    std::string printed;
    EXPECT_EQ(RunProgram(L"--check " + sums, folder, &printed), 0u) << printed;
    EXPECT_EQ(printed, expected);
}

// Two files picked with Files...: the dialog shows them, counts them, offers the ten digests with
// SHA-256 ticked and the two forms, and Create writes SHA256SUMS beside them, which the
// program's own --check verifies, and which fails once a file changed.
TEST_F(Win32ResultsWindow, CreateSumsFileOfFilesPickedWritesWhatCheckVerifies) {
    ASSERT_FALSE(g_program.empty()) << "the program's path is the test's first argument";
    const TempFolder folder(L"orvane sums create");
    folder.Write(L"a.txt", "abc");
    const std::filesystem::path spaced = folder.Write(L"b c \u00e9.txt", "abd");
    Seen seen;
    {
        DialogAnswers answers({
            {L"Create Sums File", 0,
             [](HWND dialog) { PostMessageW(Item(dialog, CreateFiles), BM_CLICK, 0, 0); }},
            {L"Open", IDOK,
             [&](HWND dialog) {
                 // Into the folder, then both files in it.
                 TypeFileName(dialog, folder.path().wstring());
                 SendMessageW(dialog, WM_COMMAND, IDOK, 0);
                 Sleep(300);
                 TypeFileName(dialog, L"\"a.txt\" \"b c \u00e9.txt\"");
             }},
            {L"Create Sums File", IDOK,
             [&](HWND dialog) {
                 WaitFor([&] { return Counted(dialog); });
                 LookAt(dialog, &seen);
                 seen.faults = LayoutFaults(dialog);
                 SaveScreenshot(dialog, "win32-create.bmp", false);
             }},
        });
        Command(MenuCreateSums);
        ASSERT_EQ(answers.Answered(), 3u) << "a dialog did not come";
    }
    EXPECT_EQ(seen.faults, std::vector<std::string>{});
    EXPECT_EQ(seen.digests,
              (std::vector<std::wstring>{L"MD5", L"SHA-1", L"SHA-2 224 bits", L"+SHA-2 256 bits",
                                         L"SHA-2 384 bits", L"SHA-2 512 bits", L"SHA-3 224 bits",
                                         L"SHA-3 256 bits", L"SHA-3 384 bits", L"SHA-3 512 bits"}));
    EXPECT_EQ(seen.form, L"+&GNU: checksum  name (sha256sum)|&BSD: SHA256 (name) = checksum|");
    EXPECT_EQ(seen.chosen, (folder.path() / L"a.txt").wstring() + L"; " + spaced.wstring());
    EXPECT_EQ(seen.count, L"2 files in 1 folder");
    EXPECT_EQ(seen.output, (folder.path() / L"SHA256SUMS").wstring());
    HWND window = ResultsWindowHandle();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return RunEnded(window); }, 20));
    EXPECT_EQ(WindowText(Part(window, ResultsSummary)), L"2 written to SHA256SUMS");
    EXPECT_EQ(Rows(window), L"");
    std::ifstream written(folder.path() / "SHA256SUMS", std::ios::binary);
    const std::string sums{std::istreambuf_iterator<char>(written),
                           std::istreambuf_iterator<char>()};
    EXPECT_EQ(sums.rfind(ABC_SHA256 + "  a.txt\n", 0), 0u) << sums;
    // Text lines as Windows ends them, names in UTF-8.
    ExpectChecked(folder.path(), L"SHA256SUMS", "a.txt: OK\r\nb c \xC3\xA9.txt: OK\r\n");
    folder.Write(spaced.filename().wstring(), "abe");
    std::string printed;
    EXPECT_EQ(RunProgram(L"--check --quiet SHA256SUMS", folder.path(), &printed), 1u);
    EXPECT_EQ(printed.rfind("b c \xC3\xA9.txt: FAILED\r\n", 0), 0u) << printed;
}

// A folder typed and two digests ticked: one sums file per digest, each verified; in BSD form,
// both digests in one CHECKSUMS.
TEST_F(Win32ResultsWindow, CreateSumsFileOfAFolderWritesOneFilePerDigestOrOneTagged) {
    struct Case {
        bool tagged;
        const wchar_t* summary;
        std::vector<const wchar_t*> written;
    };
    const Case cases[] = {
        {false, L"2 written to SHA256SUMS, SHA512SUMS", {L"SHA256SUMS", L"SHA512SUMS"}},
        {true, L"2 written to CHECKSUMS", {L"CHECKSUMS"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tagged ? "BSD" : "GNU");
        const TempFolder folder(L"orvane sums folder");
        folder.Write(L"a.txt", "abc");
        folder.Write(L"b.txt", "abd");
        Seen seen;
        {
            DialogAnswers answers({{L"Create Sums File", IDOK, [&](HWND dialog) {
                                        Choose(dialog, folder.path().wstring());
                                        SendMessageW(GetDlgItem(dialog, CreateDigestId(5)),
                                                     BM_CLICK, 0, 0); // SHA-2 512
                                        if (c.tagged)
                                            SendMessageW(Item(dialog, CreateBsd), BM_CLICK, 0, 0);
                                        WaitFor([&] { return Counted(dialog); });
                                        LookAt(dialog, &seen);
                                    }}});
            Command(MenuCreateSums);
            ASSERT_EQ(answers.Answered(), 1u) << "the dialog did not come";
        }
        EXPECT_EQ(seen.count, L"2 files in 1 folder");
        EXPECT_EQ(seen.output, (folder.path() / c.written[0]).wstring());
        HWND window = ResultsWindowHandle();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return RunEnded(window); }, 20));
        EXPECT_EQ(WindowText(Part(window, ResultsSummary)), c.summary);
        for (const wchar_t* sums : c.written)
            ExpectChecked(folder.path(), sums,
                          c.tagged ? "a.txt: OK\r\na.txt: OK\r\nb.txt: OK\r\nb.txt: OK\r\n"
                                   : "a.txt: OK\r\nb.txt: OK\r\n");
        CloseResultsWindows();
    }
}

// Holds every folder walk at each entry under `folder` until the walk is told to stop: a tree
// as slow as a whole disk, without the disk. Each walk's thread is kept.
class WalkHold {
  public:
    explicit WalkHold(const std::filesystem::path& folder) {
        const std::wstring under = (folder / L"").native();
        SetSumsWalkTestHook(
            [this, under](const std::filesystem::path& entry, const std::atomic<bool>* cancel) {
                if (entry.native().rfind(under, 0) != 0)
                    return;
                {
                    const std::lock_guard<std::mutex> lock(lock_);
                    threads_.push_back(GetCurrentThreadId());
                }
                ++held_;
                if (cancel == nullptr)
                    return; // a walk that cannot be stopped: the count of stops says so
                while (!cancel->load())
                    Sleep(1);
                ++let_go_;
            });
    }
    ~WalkHold() { SetSumsWalkTestHook({}); }
    WalkHold(const WalkHold&) = delete;
    WalkHold& operator=(const WalkHold&) = delete;
    int Held() const { return held_.load(); }
    int LetGo() const { return let_go_.load(); }
    std::vector<DWORD> Threads() {
        const std::lock_guard<std::mutex> lock(lock_);
        return threads_;
    }

  private:
    std::atomic<int> held_{0};
    std::atomic<int> let_go_{0};
    std::mutex lock_;
    std::vector<DWORD> threads_;
};

// A folder that takes long to count: the dialog says it is counting and answers meanwhile (the
// walk runs on a thread of its own); a newer choice is counted at once and the older walk stops
// where it was; closing the dialog mid-count stops that walk too.
TEST_F(Win32ResultsWindow, TheCountRunsOffTheWindowsThreadAndTheLatestChoiceWins) {
    const TempFolder folder(L"orvane sums count");
    std::filesystem::create_directories(folder.path() / L"slow");
    std::filesystem::create_directories(folder.path() / L"one");
    for (const wchar_t* name : {L"slow\\a.txt", L"slow\\b.txt", L"slow\\c.txt", L"one\\d.txt"})
        folder.Write(name, "abc");
    const std::filesystem::path slow = folder.path() / L"slow";
    const std::filesystem::path one = folder.path() / L"one";
    WalkHold hold(slow);
    std::wstring counting, output, counted, after;
    int held_then = 0;
    {
        DialogAnswers answers({{L"Create Sums File", IDCANCEL, [&](HWND dialog) {
                                    Choose(dialog, slow.wstring());
                                    counting = WindowText(Item(dialog, CreateCount));
                                    WaitFor([&] { return hold.Held() == 1; });
                                    SendMessageW(Item(dialog, CreateBsd), BM_CLICK, 0, 0);
                                    output = WindowText(Item(dialog, CreateOutput));
                                    Choose(dialog, one.wstring());
                                    WaitFor([&] { return Counted(dialog); });
                                    counted = WindowText(Item(dialog, CreateCount));
                                    WaitFor([&] { return hold.LetGo() == 1; });
                                    Sleep(50); // whatever the older walk hands back comes in
                                    after = WindowText(Item(dialog, CreateCount));
                                    held_then = hold.Held();
                                    Choose(dialog, slow.wstring());
                                    WaitFor([&] { return hold.Held() == 2; });
                                }}});
        Command(MenuCreateSums);
        ASSERT_EQ(answers.Answered(), 1u) << "the dialog did not come";
    }
    EXPECT_EQ(counting, L"Counting...");
    EXPECT_EQ(output, (slow / L"CHECKSUMS").wstring());
    EXPECT_EQ(counted, L"1 file in 1 folder");
    EXPECT_EQ(after, L"1 file in 1 folder");
    EXPECT_EQ(held_then, 1); // of three entries
    // Closed mid-count: the walk was stopped before the dialog was gone.
    EXPECT_EQ(hold.Held(), 2);
    EXPECT_EQ(hold.LetGo(), 2);
    for (DWORD thread : hold.Threads())
        EXPECT_NE(thread, GetCurrentThreadId()) << "a count ran on the window's thread";
    EXPECT_EQ(ResultsWindowHandle(), nullptr);
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc > 1) {
        // A path of the building system: under Wine, its root is drive Z:.
        std::string path = argv[1];
        if (!path.empty() && path.front() == '/')
            path = "Z:" + path;
        std::replace(path.begin(), path.end(), '/', '\\');
        g_program = std::filesystem::path(path);
    }
    StartProgram(std::filesystem::path(), false);
    Pump(0.5);
    return RUN_ALL_TESTS();
}
