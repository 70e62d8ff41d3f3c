// The Win32 program through its real window under the event loop's own message handling: the
// window as built, Generate and Check with today's texts, progress and cancel, the clipboard
// report, a file dropped through OLE, an arrow dragged out, Strike and ROT13, About, On Top, the
// width it follows, captions that fit their controls at the font the window measures, at a
// larger one installed while it runs and at a new resolution, every key the menu shows, several
// checksum lines pasted or dropped, a long status text, the texts under a dark and a high-contrast
// scheme, and Ctrl+Q, which ends the program (the last test). The clipboard report comes last but
// one, so that it is what the clipboard holds when the program has ended.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <windows.h>

#include <commctrl.h>
#include <ole2.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "app/dispatch.h"
#include "app/layout_scale.h"
#include "app/main_window_table.h"
#include "app/startup.h"
#include "tests/win32/window_driving.h"
#include "ui/widget_ops.h"
#include "ui/win32/ole_transfer.h"
#include "ui/win32/text.h"
#include "ui/win32/widget_registry.h"
#include "win32/main_window.h"
#include "win32/startup.h"
#include "win32/sums_windows.h"
#include "workflows/checksum_job.h"
#include "workflows/verdict.h"

namespace {

// ---- Driving the window ----------------------------------------------------------------------

// A press of a button or check box as the mouse gives it.
void Click(WidgetId widget) {
    SendMessageW(WidgetById(widget), BM_CLICK, 0, 0);
}

// What the user types into a text field (the program's own writes raise no edit).
void Type(WidgetId widget, const std::wstring& text) {
    SetWindowTextW(WidgetById(widget), text.c_str());
}

RECT PlaceOf(WidgetId widget) {
    HWND control = WidgetById(widget);
    RECT place;
    GetWindowRect(control, &place);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

void ShowTab(int tab) {
    HWND panel = WidgetById(PanelMain);
    SendMessageW(panel, TCM_SETCURSEL, WPARAM(tab), 0);
    NMHDR change = {panel, UINT_PTR(GetDlgCtrlID(panel)), UINT(TCN_SELCHANGE)};
    SendMessageW(MainWindow(), WM_NOTIFY, change.idFrom, LPARAM(&change));
}

// Keys as the keyboard gives them, to the window that has the focus.
void PressKeys(std::initializer_list<std::pair<WORD, DWORD>> keys) {
    std::vector<INPUT> inputs;
    for (const auto& [key, flags] : keys) {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        input.ki.dwFlags = flags;
        inputs.push_back(input);
    }
    SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
}

// Answers the next message box titled `title` with OK, from another thread while the handler
// that opened it waits in the box's own loop; keeps the text it showed.
class MessageBoxAnswer {
  public:
    explicit MessageBoxAnswer(std::wstring title)
        : title_(std::move(title)), thread_([this] { Run(); }) {}
    ~MessageBoxAnswer() {
        stop_ = true;
        thread_.join();
    }
    bool Answered() const { return answered_; }
    std::u16string Text() {
        const std::lock_guard<std::mutex> lock(lock_);
        return text_;
    }

  private:
    void Run() {
        for (int i = 0; i < 2000 && !stop_ && !answered_; ++i) {
            HWND box = FindWindowW(L"#32770", title_.c_str());
            if (box != nullptr) {
                wchar_t text[4096] = {};
                GetDlgItemTextW(box, 0xFFFF, text, int(std::size(text)));
                {
                    const std::lock_guard<std::mutex> lock(lock_);
                    text_.assign(reinterpret_cast<const char16_t*>(text), wcslen(text));
                }
                PostMessageW(box, WM_COMMAND, IDOK, 0);
                answered_ = true;
                return;
            }
            Sleep(10);
        }
    }

    std::wstring title_;
    std::mutex lock_;
    std::u16string text_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> answered_{false};
    std::thread thread_;
};

// A file in the temporary folder, with a name beyond ASCII; removed with the object.
class TempFile {
  public:
    TempFile(const wchar_t* name, const std::string& bytes) {
        wchar_t folder[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, folder);
        path_ = std::wstring(folder) + name;
        std::ofstream out(std::filesystem::path(path_), std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    ~TempFile() { DeleteFileW(path_.c_str()); }
    const std::wstring& path() const { return path_; }
    std::u16string text() const { return {path_.begin(), path_.end()}; }

  private:
    std::wstring path_;
};

const std::u16string ABC_MD5 = u"900150983cd24fb0d6963f7d28e17f72";
const std::u16string ABC_SHA1 = u"a9993e364706816aba3e25717850c26c9cd0d89d";
const std::u16string ABC_SHA256 =
    u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
const std::u16string ABC_SHA3_256 =
    u"3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532";
const std::u16string ABC_SHA3_512 =
    u"b751850b1a57168a5693cd924b6b096e08f621827444f70d884f5d0240d2712e10e116e9192af3c91a7ec57647e"
    u"3934057340b4cf408d5a56592f8274eec53f0";

bool Generated() {
    return !GetWidgetText(StringResultMd5).empty() && !ChecksumJobRunning();
}

// ---- The window as built ---------------------------------------------------------------------

TEST(Win32Window, OpensWithItsTitleTabsAndStartStates) {
    EXPECT_EQ(WindowText(MainWindow()), L"Orvane Checksum & Tool Text v2.1");
    EXPECT_EQ(SendMessageW(WidgetById(PanelMain), TCM_GETITEMCOUNT, 0, 0), 4);
    EXPECT_EQ(SendMessageW(WidgetById(PanelMain), TCM_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(GetWidgetText(ComboAlgorithm), u"Auto");
    EXPECT_FALSE(IsWidgetEnabled(ComboAlgorithm));
    EXPECT_FALSE(IsWidgetEnabled(ButtonCopySelected));
    EXPECT_EQ(GetWidgetText(TextVerifyWarning),
              u"Warning: Be sure when verify checksum that the source is the original one. Beware "
              u"of Proxies");
    EXPECT_EQ(GetWidgetBackground(TextVerifyResult), VERIFY_COLOR_NEUTRAL);
    EXPECT_EQ(GetStatusText(), u"");
    // Every widget of the four pages exists.
    for (int id = PanelMain; id <= EditorRot13Input; ++id)
        EXPECT_NE(WidgetById(WidgetId(id)), nullptr) << "widget " << id;
    // Wine's stand-in for Verdana 8 measures within the design font's cell as GDI draws it:
    // nothing is scaled beyond the resolution, and the inner area is 700 x 500 at 96 DPI, the menu
    // bar counted in its height.
    EXPECT_EQ(WindowScale(), LayoutScale::ForCell(WHOLE_PIXEL_DESIGN_CELL, WindowDpi() / 96.0,
                                                  WHOLE_PIXEL_DESIGN_CELL));
    RECT client;
    GetClientRect(MainWindow(), &client);
    EXPECT_EQ(client.right, WindowScale().X(700));
    EXPECT_EQ(client.bottom + GetSystemMetrics(SM_CYMENU), WindowScale().Y(500));
}

// ---- Generate and Check ----

TEST(Win32Window, GenerateFillsTheTenChecksumsOfATypedFile) {
    const TempFile file(L"orvane abc \u00e9\u4e2d.txt", "abc");
    Type(StringCreateFile, file.path());
    EXPECT_EQ(GetWidgetText(StringCheckFile), file.text()) << "the other tab shows the same file";
    Click(ButtonGenerate);
    ASSERT_TRUE(PumpUntil(Generated));
    EXPECT_EQ(GetWidgetText(StringResultMd5), ABC_MD5);
    EXPECT_EQ(GetWidgetText(StringResultSha1), ABC_SHA1);
    EXPECT_EQ(GetWidgetText(StringResultSha2_256), ABC_SHA256);
    EXPECT_EQ(GetWidgetText(StringResultSha3_256), ABC_SHA3_256);
    EXPECT_EQ(GetWidgetText(StringResultSha3_512), ABC_SHA3_512);
    EXPECT_TRUE(IsWidgetEnabled(ButtonCopySelected));
    EXPECT_EQ(SendMessageW(StatusProgressHandle(), PBM_GETPOS, 0, 0), 0);
}

TEST(Win32Window, CheckShowsTheVerdictInColourAndStatus) {
    const TempFile file(L"orvane check.txt", "abc");
    ShowTab(1);
    Type(StringCheckFile, file.path());
    struct Case {
        std::u16string expected;
        std::u16string verdict;
        Colour colour;
    };
    const Case cases[] = {
        {ABC_SHA1, u"OK - SHA1 Match", VERIFY_COLOR_MATCH},
        {u"  " + ABC_SHA3_256 + u" ", u"OK - SHA3 256 Match", VERIFY_COLOR_MATCH},
        {std::u16string(40, u'0'), u"This checksum does not match for " + file.text(),
         VERIFY_COLOR_MISMATCH},
    };
    for (const Case& c : cases) {
        Type(StringExpected, std::wstring(c.expected.begin(), c.expected.end()));
        EXPECT_EQ(GetWidgetText(TextVerifyResult), u"") << "an edit resets the verdict";
        Click(ButtonCheck);
        ASSERT_TRUE(PumpUntil([] { return !GetWidgetText(TextVerifyResult).empty(); }));
        EXPECT_EQ(GetWidgetText(TextVerifyResult), c.verdict);
        EXPECT_EQ(GetWidgetBackground(TextVerifyResult), c.colour);
        EXPECT_EQ(GetStatusText().rfind(c.colour == VERIFY_COLOR_MATCH ? u"SHA" : u"This", 0), 0u)
            << "status: " << std::string(GetStatusText().begin(), GetStatusText().end());
    }
    // Another tab clears the status text and nothing else.
    ShowTab(0);
    EXPECT_EQ(GetStatusText(), u"");
    EXPECT_EQ(GetWidgetBackground(TextVerifyResult), VERIFY_COLOR_MISMATCH);
}

TEST(Win32Window, CheckWithoutAFileSaysSo) {
    Command(ToolNewChecksum);
    ShowTab(1);
    Type(StringExpected, L"abc");
    MessageBoxAnswer answer(L"No file");
    Click(ButtonCheck);
    ASSERT_TRUE(PumpUntil([&] { return answer.Answered(); }));
    EXPECT_EQ(answer.Text(), u"Select a file to check");
    ShowTab(0);
}

TEST(Win32Window, ProgressShowsWhileAPassRunsAndEscCancelsIt) {
    const TempFile file(L"orvane large.bin", std::string(48u << 20, 'x'));
    std::atomic<bool> reported{false};
    std::atomic<bool> release{false};
    SetChecksumJobProgressHook([&](int64_t done, int64_t) {
        if (done > 0) {
            reported = true;
            for (int i = 0; i < 1000 && !release; ++i)
                Sleep(5);
        }
    });
    Type(StringCreateFile, file.path());
    Click(ButtonGenerate);
    ASSERT_TRUE(PumpUntil(
        [&] { return reported && SendMessageW(StatusProgressHandle(), PBM_GETPOS, 0, 0) > 0; }));
    EXPECT_EQ(GetStatusText().rfind(u"Computing checksums: ", 0), 0u);
    EXPECT_NE(GetStatusText().find(u"Esc cancels"), std::u16string::npos);
    // Esc, wherever the focus is in the window.
    SetFocus(WidgetById(StringCreateFile));
    PostMessageW(WidgetById(StringCreateFile), WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_TRUE(PumpUntil([] { return GetStatusText() == u"Cancelled"; }));
    release = true;
    SetChecksumJobProgressHook(nullptr);
    WaitForChecksumWorkers();
    Pump(0.2);
    EXPECT_EQ(SendMessageW(StatusProgressHandle(), PBM_GETPOS, 0, 0), 0);
    EXPECT_EQ(GetWidgetText(StringResultMd5), u"") << "a cancelled pass never reaches the fields";
    EXPECT_FALSE(ChecksumJobRunning());
}

// ---- A dropped file ----

// Offers files as a dragged object does: CF_HDROP through the clipboard's data object.
IDataObject* FilesObject(const std::wstring& file) {
    const std::wstring list = file + L'\0' + L'\0';
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT,
                                 sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
    auto* head = static_cast<DROPFILES*>(GlobalLock(memory));
    head->pFiles = sizeof(DROPFILES);
    head->fWide = TRUE;
    std::memcpy(head + 1, list.data(), list.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    OpenClipboard(MainWindow());
    EmptyClipboard();
    SetClipboardData(CF_HDROP, memory);
    CloseClipboard();
    IDataObject* data = nullptr;
    OleGetClipboard(&data);
    return data;
}

// Lets the system's drag loop find the window under the pointer, then drops.
class DropSoon : public IDropSource {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        *object = IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropSource)
                      ? static_cast<IDropSource*>(this)
                      : nullptr;
        return *object != nullptr ? S_OK : E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL, DWORD) override {
        return ++asked_ > 3 ? DRAGDROP_S_DROP : S_OK;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

  private:
    int asked_ = 0;
};

TEST(Win32Window, AFileDroppedOnTheWindowIsChecksummed) {
    const TempFile file(L"orvane dropped.txt", "abc");
    Command(ToolNewChecksum);
    Type(StringExpected, L"stale");
    SetForegroundWindow(MainWindow());
    Pump(0.3);
    RECT hint;
    GetWindowRect(WidgetById(TextDragHint), &hint);
    SetCursorPos(hint.left + 10, hint.top + 5);
    IDataObject* data = FilesObject(file.path());
    ASSERT_NE(data, nullptr);
    DropSoon source;
    DWORD effect = DROPEFFECT_NONE;
    EXPECT_EQ(DoDragDrop(data, &source, DROPEFFECT_COPY, &effect), DRAGDROP_S_DROP);
    data->Release();
    EXPECT_EQ(effect, DWORD(DROPEFFECT_COPY));
    ASSERT_TRUE(PumpUntil(Generated));
    EXPECT_EQ(GetWidgetText(StringCreateFile), file.text());
    EXPECT_EQ(GetWidgetText(StringCheckFile), file.text());
    EXPECT_EQ(GetWidgetText(StringResultSha1), ABC_SHA1);
    EXPECT_EQ(GetWidgetText(StringExpected), u"");
}

// The mouse as the user moves it, to a point on the screen, with the left button pressed or not.
void MoveMouse(POINT to, DWORD button = 0) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = LONG(to.x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1));
    input.mi.dy = LONG(to.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1));
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | button;
    SendInput(1, &input, sizeof(INPUT));
}

POINT CentreOf(WidgetId widget) {
    RECT area;
    GetWindowRect(WidgetById(widget), &area);
    return {(area.left + area.right) / 2, (area.top + area.bottom) / 2};
}

// An arrow dragged onto the window: the checksum leaves as text and comes back as a dropped
// checksum, which is verified at once.
TEST(Win32Window, AnArrowDragsItsChecksumAsText) {
    const TempFile file(L"orvane dragged.txt", "abc");
    ShowTab(0);
    Type(StringCreateFile, file.path());
    Click(ButtonGenerate);
    ASSERT_TRUE(PumpUntil(Generated));
    SetForegroundWindow(MainWindow());
    Pump(0.2);
    const POINT arrow = CentreOf(ImageDragSha1);
    const POINT target = CentreOf(TextDragHint);
    MoveMouse(arrow);
    MoveMouse(arrow, MOUSEEVENTF_LEFTDOWN);
    // The rest comes while the window's thread is inside the drag detection and the drag loop.
    std::thread hand([&] {
        for (int step = 1; step <= 10; ++step) {
            Sleep(50);
            MoveMouse({arrow.x + (target.x - arrow.x) * step / 10,
                       arrow.y + (target.y - arrow.y) * step / 10});
        }
        Sleep(300);
        MoveMouse(target, MOUSEEVENTF_LEFTUP);
    });
    const bool verified =
        PumpUntil([] { return !GetWidgetText(TextVerifyResult).empty() && !ChecksumJobRunning(); });
    hand.join();
    ASSERT_TRUE(verified);
    EXPECT_EQ(GetWidgetText(StringExpected), ABC_SHA1);
    EXPECT_EQ(GetWidgetText(TextVerifyResult), u"OK - SHA1 Match");
}

// ---- Strike and ROT13 ----

TEST(Win32Window, StrikeAndRot13) {
    ShowTab(2);
    SetWidgetText(EditorStrikeInput, u"ab");
    Click(ButtonStrike);
    EXPECT_EQ(GetWidgetText(EditorStrikeOutput), u" \u0336a\u0336b\u0336   ");
    // Lines come out of the areas with CR LF; the strike drops each CR and strikes each LF.
    SetWidgetText(EditorStrikeInput, u"a\r\nb");
    Click(CheckAutoClipboard);
    Click(ButtonStrike);
    EXPECT_EQ(GetClipboardText(), u" \u0336a\u0336\n\u0336b\u0336   ");
    EXPECT_EQ(GetWidgetText(EditorStrikeOutput), u" \u0336a\u0336\r\n\u0336b\u0336   ");
    Click(CheckAutoClipboard);
    {
        SetWidgetText(EditorStrikeInput, u"");
        MessageBoxAnswer answer(L"Error");
        Click(ButtonStrike);
        ASSERT_TRUE(PumpUntil([&] { return answer.Answered(); }));
        EXPECT_EQ(answer.Text(), u"Nothing to encode");
        EXPECT_EQ(GetWidgetText(EditorStrikeOutput), u" \u0336   ");
    }
    // Tab is typed into the editable area; Shift+Tab moves on.
    SetFocus(WidgetById(EditorStrikeInput));
    SetWidgetText(EditorStrikeInput, u"x");
    SendMessageW(WidgetById(EditorStrikeInput), EM_SETSEL, 1, 1);
    PressKeys({{VK_TAB, 0}, {VK_TAB, KEYEVENTF_KEYUP}});
    ASSERT_TRUE(PumpUntil([] { return GetWidgetText(EditorStrikeInput) == u"x\t"; }));
    PressKeys({{VK_SHIFT, 0}, {VK_TAB, 0}, {VK_TAB, KEYEVENTF_KEYUP}, {VK_SHIFT, KEYEVENTF_KEYUP}});
    ASSERT_TRUE(PumpUntil([] { return GetFocus() != WidgetById(EditorStrikeInput); }));
    EXPECT_EQ(GetWidgetText(EditorStrikeInput), u"x\t");
    ShowTab(3);
    SetWidgetText(EditorRot13Input, u"Hello, World! @[`{ 123 \u00e9");
    Click(ButtonRot13);
    EXPECT_EQ(GetWidgetText(EditorRot13Output), u"Uryyb, Jbeyq! @[`{ 123 \u00e9");
    Click(ButtonRot13ToClipboard);
    Click(ButtonRot13FromClipboard);
    EXPECT_EQ(GetWidgetText(EditorRot13Input), u"Uryyb, Jbeyq! @[`{ 123 \u00e9");
    EXPECT_EQ(GetWidgetText(EditorRot13Output), u"");
    Click(ButtonRot13Clear);
    EXPECT_EQ(GetWidgetText(EditorRot13Input), u"");
    ShowTab(0);
}

// ---- About, On Top, width ----

TEST(Win32Window, AboutOpensAndClosesByMenuToolbarAndOk) {
    Command(MenuAbout);
    ASSERT_NE(WidgetById(ButtonAboutOk), nullptr);
    HWND about = GetAncestor(WidgetById(ButtonAboutOk), GA_ROOT);
    EXPECT_NE(GetWindowLongW(about, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_EQ(GetWidgetText(TextAboutTitle), u"Orvane Checksum");
    EXPECT_EQ(GetWidgetText(TextAboutSubtitle), u"& Text Tool");
    EXPECT_EQ(GetWidgetText(TextAboutInfo).rfind(u"Version: 2.1 - Freeware\r\nCompilation: ", 0),
              0u);
    RECT area;
    GetClientRect(about, &area);
    EXPECT_EQ(area.right, WindowScale().X(350));
    EXPECT_EQ(area.bottom, WindowScale().Y(150));
    Command(ToolAbout);
    EXPECT_EQ(WidgetById(ButtonAboutOk), nullptr);
    Command(ToolAbout);
    ASSERT_NE(WidgetById(ButtonAboutOk), nullptr);
    Click(ButtonAboutOk);
    EXPECT_EQ(WidgetById(ButtonAboutOk), nullptr);
}

TEST(Win32Window, OnTopTogglesAndToolHelpStaysOff) {
    Command(ToolOnTop);
    EXPECT_NE(GetWindowLongW(MainWindow(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    Command(ToolOnTop);
    EXPECT_EQ(GetWindowLongW(MainWindow(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
}

TEST(Win32Window, WidgetsFollowTheWidthAndTheHeightStays) {
    RECT outer;
    GetWindowRect(MainWindow(), &outer);
    const int x = PlaceOf(ButtonCreateBrowse).left;
    const int field = PlaceOf(StringCreateFile).right - PlaceOf(StringCreateFile).left;
    SetWindowPos(MainWindow(), nullptr, 0, 0, outer.right - outer.left + 100,
                 outer.bottom - outer.top + 80, SWP_NOMOVE | SWP_NOZORDER);
    Pump(0.3);
    EXPECT_EQ(PlaceOf(ButtonCreateBrowse).left, x + 100);
    EXPECT_EQ(PlaceOf(StringCreateFile).right - PlaceOf(StringCreateFile).left, field + 100);
    EXPECT_EQ(PlaceOf(ImageDragSha3_512).left, PlaceOf(StringResultSha3_512).right);
    RECT now;
    GetWindowRect(MainWindow(), &now);
    EXPECT_EQ(now.bottom - now.top, outer.bottom - outer.top) << "the height is fixed";
    SetWindowPos(MainWindow(), nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    Pump(0.3);
    EXPECT_EQ(PlaceOf(ButtonCreateBrowse).left, x);
}

// ---- Captions at the window's font ----

// The extent of `text` in the font `control` shows it in.
SIZE TextExtent(HWND control, const std::wstring& text) {
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, HFONT(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE extent = {};
    GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return extent;
}

std::wstring Wide(const char* text) {
    return std::wstring(text, text + std::strlen(text));
}

// Every fixed caption, measured in its control's own font, fits the room its control gives it:
// a label's client area; a button's less its edges and focus frame; a check box's less the box
// and a small gap; a group box's less its edges; a tab's item.
void ExpectCaptionsFit(const char* at) {
    SCOPED_TRACE(at);
    const UINT dpi = WindowDpi();
    const int edge = GetSystemMetricsForDpi(SM_CXEDGE, dpi);
    const int focus = GetSystemMetricsForDpi(SM_CXFOCUSBORDER, dpi);
    const int box = GetSystemMetricsForDpi(SM_CXMENUCHECK, dpi);
    for (const WidgetRow& row : MAIN_WIDGETS) {
        if (*row.text == '\0') {
            continue;
        }
        HWND control = WidgetById(row.id);
        RECT client;
        GetClientRect(control, &client);
        int width = client.right;
        int height = client.bottom;
        switch (row.kind) {
        case WidgetKind::Button:
            width -= 2 * (edge + focus);
            height -= 2 * edge;
            break;
        case WidgetKind::CheckBox:
            width -= box + 2 * edge;
            break;
        case WidgetKind::GroupBox:
            width -= 2 * edge;
            break;
        default:
            break;
        }
        const SIZE text = TextExtent(control, Wide(row.text));
        EXPECT_LE(text.cx, width) << "\"" << row.text << "\" is cut across";
        EXPECT_LE(text.cy, height) << "\"" << row.text << "\" is cut down";
    }
    HWND panel = WidgetById(PanelMain);
    for (int tab = 0; tab < TAB_COUNT; ++tab) {
        RECT item;
        SendMessageW(panel, TCM_GETITEMRECT, WPARAM(tab), LPARAM(&item));
        const SIZE text = TextExtent(panel, Wide(TAB_LABELS[tab]));
        EXPECT_LE(text.cx, item.right - item.left - 2 * edge) << TAB_LABELS[tab];
        EXPECT_LE(text.cy, item.bottom - item.top) << TAB_LABELS[tab];
    }
}

TEST(Win32Window, CaptionsFitTheirControls) {
    ExpectCaptionsFit(WindowDpi() == 96 ? "96 DPI" : "the screen's DPI");
}

// A font of the system as another face: its family named anew in an added name table (the old
// one stays, unused), and its glyphs drawn `larger` times their size by a smaller em. Installed
// under the name of a missing font, it stands in for that font at a larger size, as a desktop's
// larger sans-serif would.
std::string StandIn(std::string font, const std::u16string& family, double larger) {
    const auto read16 = [&](std::size_t at) {
        return unsigned(std::uint8_t(font[at])) << 8 | std::uint8_t(font[at + 1]);
    };
    const auto add16 = [](std::string& bytes, unsigned value) {
        bytes += char(value >> 8);
        bytes += char(value & 0xff);
    };
    const auto put16 = [&](std::size_t at, unsigned value) {
        font[at] = char(value >> 8);
        font[at + 1] = char(value & 0xff);
    };
    const auto put32 = [&](std::size_t at, std::uint32_t value) {
        put16(at, value >> 16);
        put16(at + 2, value & 0xffff);
    };
    const auto find = [&](const char* tag) -> std::size_t {
        for (std::size_t record = 12;
             font.size() >= 12 && record < 12 + 16 * read16(4) && record + 16 <= font.size();
             record += 16) {
            if (font.compare(record, 4, tag) == 0)
                return record;
        }
        return 0;
    };
    const std::size_t head = find("head");
    const std::size_t name = find("name");
    if (head == 0 || name == 0)
        return {};
    const std::size_t em = (std::size_t(read16(head + 8)) << 16 | read16(head + 10)) + 18;
    put16(em, unsigned(std::lround(read16(em) / larger)));

    const std::pair<unsigned, std::u16string> names[] = {
        {1, family}, {2, u"Regular"}, {4, family}, {6, family}};
    std::string table, strings;
    add16(table, 0); // format
    add16(table, unsigned(std::size(names)));
    add16(table, unsigned(6 + 12 * std::size(names)));
    for (const auto& [id, text] : names) {
        // Windows' platform, Unicode, US English
        for (const unsigned field :
             {3u, 1u, 0x409u, id, unsigned(text.size() * 2), unsigned(strings.size())})
            add16(table, field);
        for (const char16_t c : text)
            add16(strings, c);
    }
    table += strings;
    const std::size_t length = table.size();
    while (table.size() % 4 != 0)
        table += '\0';
    std::uint32_t sum = 0;
    for (std::size_t at = 0; at < table.size(); at += 4)
        sum += std::uint32_t(std::uint8_t(table[at])) << 24 |
               std::uint32_t(std::uint8_t(table[at + 1])) << 16 |
               std::uint32_t(std::uint8_t(table[at + 2])) << 8 | std::uint8_t(table[at + 3]);
    while (font.size() % 4 != 0)
        font += '\0';
    put32(name + 4, sum);
    put32(name + 8, std::uint32_t(font.size()));
    put32(name + 12, std::uint32_t(length));
    font += table;
    return font;
}

// A font installed or removed tells the windows so, as installers do, once Wine has let go of
// the fonts it realised and drew before: Wine answers a request equal to one of the last ten it
// realised with the same face, and draws it with the glyphs it kept for it, even after a font
// was installed, where Windows maps the request afresh. Realising and drawing others first (in
// the window, which is drawn anew at once) lets the window's requests be mapped afresh.
void AnnounceFontChange() {
    HDC dc = GetDC(MainWindow());
    for (int height = 40; height < 56; ++height) {
        HFONT font = CreateFontW(-height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                 OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                 DEFAULT_PITCH, L"Courier New");
        HGDIOBJ old = SelectObject(dc, font);
        TextOutW(dc, 0, 0, L"x", 1);
        SelectObject(dc, old);
        DeleteObject(font);
    }
    ReleaseDC(MainWindow(), dc);
    SendMessageW(MainWindow(), WM_FONTCHANGE, 0, 0);
}

struct Places {
    std::vector<RECT> widgets;
    RECT client;
};

Places PlacesNow() {
    Places places;
    for (const WidgetRow& row : MAIN_WIDGETS)
        places.widgets.push_back(PlaceOf(row.id));
    GetClientRect(MainWindow(), &places.client);
    return places;
}

bool operator==(const RECT& a, const RECT& b) {
    return EqualRect(&a, &b) != FALSE;
}

// The window as the screen shows it, saved as a BMP file in ORVANE_SCREENSHOT_DIR (when set) for a
// person to look at.
void SaveScreenshot(const char* name) {
    const char* folder = std::getenv("ORVANE_SCREENSHOT_DIR");
    if (folder == nullptr || *folder == '\0')
        return;
    RECT frame;
    GetWindowRect(MainWindow(), &frame);
    const int w = frame.right - frame.left;
    const int h = frame.bottom - frame.top;
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof(info);
    info.biWidth = w;
    info.biHeight = -h; // top-down
    info.biPlanes = 1;
    info.biBitCount = 24; // no alpha, which a viewer would take as transparent
    info.biCompression = BI_RGB;
    const std::size_t stride = (std::size_t(w) * 3 + 3) / 4 * 4;
    HDC screen = GetDC(nullptr);
    HDC copy = CreateCompatibleDC(screen);
    void* pixels = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                      &pixels, nullptr, 0);
    HGDIOBJ old = SelectObject(copy, bitmap);
    BitBlt(copy, 0, 0, w, h, screen, frame.left, frame.top, SRCCOPY);
    GdiFlush();
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4d42; // "BM"
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = DWORD(file.bfOffBits + stride * h);
    std::ofstream out(std::string(folder) + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof(file));
    out.write(reinterpret_cast<const char*>(&info), sizeof(info));
    out.write(static_cast<const char*>(pixels), std::streamsize(stride * h));
    SelectObject(copy, old);
    DeleteObject(bitmap);
    DeleteDC(copy);
    ReleaseDC(nullptr, screen);
}

// Every widget where the tables put it at the window's scale, on its page as wide as it is shown.
void ExpectTablePlaces() {
    RECT page;
    GetClientRect(GetParent(WidgetById(StringCreateFile)), &page);
    for (const WidgetRow& row : MAIN_WIDGETS) {
        if (row.kind == WidgetKind::DropDown)
            continue; // its height holds its open list
        const Place expected = PlaceOnPage(row, page.right, WindowScale());
        const RECT place = PlaceOf(row.id);
        EXPECT_EQ((Place{int(place.left), int(place.top), int(place.right - place.left),
                         int(place.bottom - place.top)}),
                  expected)
            << "widget " << row.id;
    }
}

// A larger face installed under the name of the missing default font stands in for it: the window
// measures it, grows in proportion, shows every caption whole, and goes back when the face is
// removed. The test program is told of a sans-serif of the system (ORVANE_STAND_IN_FONT), which
// stands in a quarter larger, as DejaVu Sans 10 would for 8.
TEST(Win32Window, ALargerStandInFontLaysTheWindowOutAgain) {
    const char* face = std::getenv("ORVANE_STAND_IN_FONT");
    if (face == nullptr || *face == '\0')
        GTEST_SKIP() << "ORVANE_STAND_IN_FONT names no font to stand in for Verdana";
    std::ifstream in(face, std::ios::binary);
    const std::string stand_in =
        StandIn(std::string(std::istreambuf_iterator<char>(in), {}), u"Verdana", 1.25);
    ASSERT_FALSE(stand_in.empty()) << "no font with a name table in " << face;
    const TempFile font(L"orvane verdana stand-in.ttf", stand_in);
    const LayoutScale design = WindowScale();
    const Places before = PlacesNow();
    ExpectTablePlaces();

    ASSERT_GT(AddFontResourceExW(font.path().c_str(), FR_PRIVATE, nullptr), 0);
    AnnounceFontChange();
    EXPECT_GT(WindowScale().Across(), design.Across() * 1.1);
    EXPECT_GT(WindowScale().Down(), design.Down() * 1.1);
    RECT client;
    GetClientRect(MainWindow(), &client);
    EXPECT_EQ(client.right,
              std::lround(before.client.right * WindowScale().Across() / design.Across()))
        << "the width keeps its proportion";
    EXPECT_EQ(client.bottom + GetSystemMetrics(SM_CYMENU), WindowScale().Y(INNER_HEIGHT));
    EXPECT_NE(PlaceOf(CheckSha2_224).right, before.widgets[CheckSha2_224 - 1].right);
    ExpectTablePlaces();
    ExpectCaptionsFit("a larger stand-in font");
    // Whole on the screen for the picture: at 144 DPI it is nearly as wide as the screen.
    SetWindowPos(MainWindow(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetForegroundWindow(MainWindow());
    Pump(0.5);
    SaveScreenshot(WindowDpi() == 96 ? "win32-window-larger-font.bmp"
                                     : "win32-window-larger-font-144dpi.bmp");

    EXPECT_NE(RemoveFontResourceExW(font.path().c_str(), FR_PRIVATE, nullptr), 0);
    AnnounceFontChange();
    EXPECT_EQ(WindowScale(), design);
    const Places after = PlacesNow();
    EXPECT_TRUE(after.client == before.client);
    for (const WidgetRow& row : MAIN_WIDGETS)
        EXPECT_TRUE(after.widgets[row.id - 1] == before.widgets[row.id - 1])
            << "widget " << row.id << " is back";
    Pump(0.2);
}

// A move to a screen of another resolution, as the system announces it: the fonts are made at it,
// the pictures decoded for it, and every place follows; back at the first resolution everything
// is where it was. (Wine gives all its windows one resolution, so the frame around the window
// stays the first one's: the window's own size is compared once it is put back.)
TEST(Win32Window, ANewResolutionMakesTheFontsAnewAndLaysTheWindowOut) {
    const UINT first = WindowDpi();
    const UINT next = first * 3 / 2;
    const LayoutScale design = WindowScale();
    const Places before = PlacesNow();
    const LONG text_height = TextExtent(WidgetById(ButtonGenerate), L"Generate").cy;
    RECT frame;
    GetWindowRect(MainWindow(), &frame);
    RECT suggested = {0, 0, (frame.right - frame.left) * 3 / 2, (frame.bottom - frame.top) * 3 / 2};
    SendMessageW(MainWindow(), WM_DPICHANGED, MAKEWPARAM(next, next), LPARAM(&suggested));
    EXPECT_EQ(WindowDpi(), next);
    EXPECT_GE(WindowScale().Across(), next / 96.0);
    EXPECT_GE(TextExtent(WidgetById(ButtonGenerate), L"Generate").cy, text_height * 4 / 3);
    ExpectTablePlaces();
    ExpectCaptionsFit("a new resolution announced");
    Pump(0.2);

    SendMessageW(MainWindow(), WM_DPICHANGED, MAKEWPARAM(first, first), LPARAM(&frame));
    SetWindowPos(MainWindow(), nullptr, frame.left, frame.top, frame.right - frame.left,
                 frame.bottom - frame.top, SWP_NOZORDER);
    Pump(0.3);
    EXPECT_EQ(WindowDpi(), first);
    EXPECT_EQ(WindowScale(), design);
    EXPECT_EQ(TextExtent(WidgetById(ButtonGenerate), L"Generate").cy, text_height);
    const Places after = PlacesNow();
    EXPECT_TRUE(after.client == before.client);
    for (const WidgetRow& row : MAIN_WIDGETS)
        EXPECT_TRUE(after.widgets[row.id - 1] == before.widgets[row.id - 1])
            << "widget " << row.id << " is back";
}

// ---- The keys the window shows ----

// The keys of the tables' portable form ("Ctrl+Shift+S") as the keyboard presses them.
std::vector<WORD> KeysOf(std::string key) {
    const std::pair<const char*, WORD> NAMED[] = {{"Ctrl", VK_CONTROL}, {"Shift", VK_SHIFT},
                                                  {"Alt", VK_MENU},     {"PgUp", VK_PRIOR},
                                                  {"PgDown", VK_NEXT},  {"Tab", VK_TAB}};
    std::vector<WORD> keys;
    for (std::size_t start = 0; start <= key.size();) {
        const std::size_t plus = key.find('+', start);
        const std::string part = key.substr(start, plus - start);
        WORD code = part.size() == 1 ? WORD(std::toupper(static_cast<unsigned char>(part[0]))) : 0;
        for (const auto& [name, vk] : NAMED)
            if (part == name)
                code = vk;
        keys.push_back(code);
        if (plus == std::string::npos)
            break;
        start = plus + 1;
    }
    return keys;
}

void Press(const std::vector<WORD>& keys) {
    std::vector<INPUT> inputs;
    for (const WORD key : keys) {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        inputs.push_back(input);
    }
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = *key;
        input.ki.dwFlags = KEYEVENTF_KEYUP;
        inputs.push_back(input);
    }
    SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
}

// The menu commands WindowMain receives, kept and not run (a shortcut of the menu may open a
// modal dialog): a subclass of the window that swallows them.
std::vector<int> g_commands;
LRESULT CALLBACK KeepMenuCommands(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                  DWORD_PTR) {
    const int id = LOWORD(wparam) - COMMAND_CONTROL_BASE;
    if (message == WM_COMMAND && lparam == 0 && id >= 0 && id < COMMAND_COUNT) {
        g_commands.push_back(id);
        return 0;
    }
    return DefSubclassProc(window, message, wparam, lparam);
}

int CurrentTab() {
    return int(SendMessageW(WidgetById(PanelMain), TCM_GETCURSEL, 0, 0));
}

// Every shortcut the menu shows gives its item's command, from a text field and from the text
// area that takes Tab as text; every key of the page table turns the pages, round the ends; and
// every item has an access key of its own in its menu, which Alt, the menu's letter and the
// item's letter choose.
TEST(Win32Window, EveryKeyTheMenuShowsDoesWhatItsItemDoes) {
    SetWidgetText(EditorStrikeInput, u"");
    SetForegroundWindow(MainWindow());
    SetWindowSubclass(MainWindow(), KeepMenuCommands, 1, 0);
    const std::pair<int, WidgetId> places[] = {{0, StringCreateFile}, {2, EditorStrikeInput}};
    for (const auto& [tab, focus] : places) {
        ShowTab(tab);
        SetFocus(WidgetById(focus));
        Pump(0.2);
        for (const MenuItemRow& row : MENU_ITEMS) {
            if (row.key == nullptr)
                continue;
            SCOPED_TRACE(row.key);
            g_commands.clear();
            Press(KeysOf(row.key));
            EXPECT_TRUE(PumpUntil([] { return !g_commands.empty(); }, 3));
            EXPECT_EQ(g_commands, std::vector<int>{row.item}) << row.text;
        }
        for (const TabKey& key : TAB_KEYS) {
            SCOPED_TRACE(key.key);
            const int before = CurrentTab();
            const int after = (before + key.step + TAB_COUNT) % TAB_COUNT;
            SetFocus(WidgetById(focus));
            Press(KeysOf(key.key));
            EXPECT_TRUE(PumpUntil([&] { return CurrentTab() == after; }, 3));
            EXPECT_TRUE(IsWindowVisible(GetParent(WidgetById(StringCreateFile))) == (after == 0));
            ShowTab(tab);
        }
        EXPECT_EQ(GetWidgetText(EditorStrikeInput).find(u'\t'), std::u16string::npos)
            << "Ctrl+Tab turned the page and typed nothing";
    }
    // Access keys: one letter per item, none twice in a menu; Alt, the menu's, the item's.
    HMENU bar = GetMenu(MainWindow());
    for (int menu = 0; menu < GetMenuItemCount(bar); ++menu) {
        wchar_t title[64] = {};
        GetMenuStringW(bar, UINT(menu), title, 64, MF_BYPOSITION);
        const wchar_t* title_mark = std::wcschr(title, L'&');
        ASSERT_NE(title_mark, nullptr);
        HMENU items = GetSubMenu(bar, menu);
        std::wstring letters;
        for (int item = 0; item < GetMenuItemCount(items); ++item) {
            const UINT id = GetMenuItemID(items, item);
            if (id == 0)
                continue; // a separator
            wchar_t text[128] = {};
            GetMenuStringW(items, UINT(item), text, 128, MF_BYPOSITION);
            SCOPED_TRACE(std::string(text, text + std::wcslen(text)));
            const wchar_t* mark = std::wcschr(text, L'&');
            ASSERT_NE(mark, nullptr) << "no access key";
            const wchar_t letter = wchar_t(std::towupper(mark[1]));
            EXPECT_EQ(letters.find(letter), std::wstring::npos) << "an access key twice";
            letters += letter;
            g_commands.clear();
            Press({VK_MENU, WORD(std::towupper(title_mark[1]))});
            Press({WORD(letter)});
            EXPECT_TRUE(PumpUntil([] { return !g_commands.empty(); }, 3));
            EXPECT_EQ(g_commands, std::vector<int>{int(id) - COMMAND_CONTROL_BASE});
        }
    }
    RemoveWindowSubclass(MainWindow(), KeepMenuCommands, 1);
    SetWidgetText(EditorStrikeInput, u"");
    ShowTab(0);
}

// ---- Several checksum lines ----

HWND ResultsWindow() {
    return FindWindowW(RESULTS_WINDOW_CLASS, nullptr);
}

void CloseResultsWindows() {
    while (HWND window = ResultsWindow()) {
        SendMessageW(window, WM_CLOSE, 0, 0);
        Pump(0.1);
    }
}

// A paste takes every line on the clipboard, and a drop every line dragged: several checksum
// lines go to the sums check, which opens a results window; a sums file dropped on the field is
// checked as one.
TEST(Win32Window, SeveralChecksumLinesPastedOrDroppedGoToTheSumsCheck) {
    const TempFile file(L"orvane lines.txt", "abc");
    const std::u16string lines = ABC_SHA256 + u"  orvane lines.txt\r\n" + ABC_MD5 +
                                 u"  orvane lines.txt\r\n" + ABC_SHA1 + u"  orvane lines.txt";
    const TempFile sums(L"orvane lines.sha256",
                        std::string(ABC_SHA256.begin(), ABC_SHA256.end()) + "  orvane lines.txt\n");
    CloseResultsWindows();
    ShowTab(1);
    Type(StringCheckFile, file.path());
    SetForegroundWindow(MainWindow());
    SetFocus(WidgetById(StringExpected));
    SetClipboardText(lines);
    for (const std::vector<WORD>& paste :
         {std::vector<WORD>{VK_CONTROL, 'V'}, std::vector<WORD>{VK_SHIFT, VK_INSERT}}) {
        Type(StringExpected, L"");
        Press(paste);
        ASSERT_TRUE(PumpUntil([&] { return GetWidgetText(StringExpected) == lines; }, 3))
            << "the field holds " << GetWidgetText(StringExpected).size() << " characters";
    }
    SendMessageW(WidgetById(StringExpected), WM_PASTE, 0, 0); // the context menu's Paste
    EXPECT_EQ(GetWidgetText(StringExpected), lines + lines);
    Type(StringExpected, L"");
    Press({VK_CONTROL, 'V'});
    ASSERT_TRUE(PumpUntil([&] { return GetWidgetText(StringExpected) == lines; }, 3));
    Click(ButtonCheck);
    ASSERT_TRUE(PumpUntil([] { return ResultsWindow() != nullptr; }, 5));
    EXPECT_TRUE(PumpUntil(
        [] {
            return WindowText(GetDlgItem(ResultsWindow(), ResultsControlId(ResultsSummary))) ==
                   L"3 OK";
        },
        10));
    CloseResultsWindows();

    // Dropped on the field: the lines, then the sums file.
    struct Drop {
        const char* what;
        IDataObject* data;
        const wchar_t* head;
    };
    const POINT field = CentreOf(StringExpected);
    for (const Drop& drop : {Drop{"lines", CreateTextDataObject(lines), L"3 OK"},
                             Drop{"sums file", FilesObject(sums.path()), L"1 OK"}}) {
        SCOPED_TRACE(drop.what);
        Type(StringExpected, L"");
        SetForegroundWindow(MainWindow());
        Pump(0.2);
        SetCursorPos(field.x, field.y);
        ASSERT_NE(drop.data, nullptr);
        DropSoon source;
        DWORD effect = DROPEFFECT_NONE;
        EXPECT_EQ(DoDragDrop(drop.data, &source, DROPEFFECT_COPY, &effect), DRAGDROP_S_DROP);
        drop.data->Release();
        ASSERT_TRUE(PumpUntil([] { return ResultsWindow() != nullptr; }, 5));
        EXPECT_TRUE(PumpUntil(
            [&] {
                return WindowText(GetDlgItem(ResultsWindow(), ResultsControlId(ResultsSummary))) ==
                       drop.head;
            },
            10));
        CloseResultsWindows();
    }
    EXPECT_EQ(GetWidgetText(StringCheckFile), file.text()) << "the main window stays as it was";
    Type(StringExpected, L"");
    ShowTab(0);
}

// ---- The status text ----

// A verdict whose path is too long for the field: the middle of the path gives way, the verdict
// before it and the reason after it stay whole, and the whole text is the field's tooltip.
TEST(Win32Window, ALongStatusLosesTheMiddleOfItsPathAndKeepsItsReason) {
    std::wstring path = L"C:\\orvane";
    for (int i = 0; i < 30; ++i)
        path += L"\\a folder of a long name " + std::to_wstring(i);
    path += L"\\file.iso";
    ShowTab(1);
    Type(StringCheckFile, path);
    HWND bar = GetParent(StatusProgressHandle());
    const auto shown = [] {
        const std::u16string text = StatusShownText();
        return std::wstring(text.begin(), text.end());
    };
    const auto room = [bar] {
        RECT part;
        SendMessageW(bar, SB_GETRECT, 0, LPARAM(&part));
        return part;
    };
    for (const std::wstring& checksum : {std::wstring(L" "), std::wstring(L"xyz")}) {
        SCOPED_TRACE(std::string(checksum.begin(), checksum.end()));
        Type(StringExpected, checksum);
        Click(ButtonCheck);
        ASSERT_TRUE(PumpUntil([] { return !GetWidgetText(TextVerifyResult).empty(); }));
        const std::u16string whole16 = GetStatusText();
        const std::wstring whole(whole16.begin(), whole16.end());
        const std::wstring prefix = L"This checksum does not match for ";
        ASSERT_EQ(whole.rfind(prefix, 0), 0u);
        const std::wstring reason = whole.substr(whole.rfind(L" ("));
        ASSERT_EQ(reason.back(), L')');
        const std::wstring text = shown();
        EXPECT_EQ(text.rfind(prefix, 0), 0u) << std::string(text.begin(), text.end());
        EXPECT_NE(text.find(L'\u2026'), std::wstring::npos);
        EXPECT_EQ(text.substr(text.size() - reason.size()), reason) << "the reason is whole";
        EXPECT_LE(TextExtent(bar, text).cx, room().right - room().left);
        // The tooltip over the field holds the whole text.
        HWND tip = StatusTipHandle();
        ASSERT_NE(tip, nullptr);
        std::wstring held(4096, L'\0');
        TTTOOLINFOW tool = {};
        tool.cbSize = sizeof(tool);
        tool.hwnd = bar;
        tool.uId = STATUS_TIP_ID;
        tool.lpszText = held.data();
        SendMessageW(tip, TTM_GETTEXTW, WPARAM(held.size()), LPARAM(&tool));
        held.resize(std::wcslen(held.c_str()));
        EXPECT_EQ(held, whole);
        SendMessageW(tip, TTM_GETTOOLINFOW, 0, LPARAM(&tool));
        EXPECT_TRUE(tool.rect == room()) << "the tip covers field 0";
    }
    // A wider window shows more of the path.
    const std::size_t before = shown().size();
    RECT outer;
    GetWindowRect(MainWindow(), &outer);
    SetWindowPos(MainWindow(), nullptr, 0, 0, outer.right - outer.left + 200,
                 outer.bottom - outer.top, SWP_NOMOVE | SWP_NOZORDER);
    Pump(0.3);
    EXPECT_GT(shown().size(), before);
    EXPECT_LE(TextExtent(bar, shown()).cx, room().right - room().left);
    SetWindowPos(MainWindow(), nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    Pump(0.3);
    Command(ToolNewChecksum);
    ShowTab(0);
}

// ---- Colour schemes ----

double Luminance(COLORREF colour) {
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(GetRValue(colour)) + 0.7152 * linear(GetGValue(colour)) +
           0.0722 * linear(GetBValue(colour));
}

double Contrast(COLORREF a, COLORREF b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The pixels of `area` (screen coordinates) as the screen shows them.
std::vector<COLORREF> ScreenPixels(const RECT& area) {
    const int w = area.right - area.left;
    const int h = area.bottom - area.top;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    HDC copy = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(copy, bitmap);
    BitBlt(copy, 0, 0, w, h, screen, area.left, area.top, SRCCOPY);
    GdiFlush();
    std::vector<COLORREF> pixels(std::size_t(w) * std::size_t(h));
    const auto* quad = static_cast<const RGBQUAD*>(bits);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = RGB(quad[i].rgbRed, quad[i].rgbGreen, quad[i].rgbBlue);
    SelectObject(copy, old);
    DeleteObject(bitmap);
    DeleteDC(copy);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// What a text shows on its ground: the screen without it and with it, compared. The pixels that
// differ are the text's; its ground is the colour most of them had without it, its colour the
// one that stands out from that ground the most.
struct Legibility {
    bool drawn = false;
    COLORREF ground = 0;
    COLORREF text = 0;
    double contrast = 1.0;
};

Legibility TextOnScreen(const RECT& area, const std::function<void(bool)>& show) {
    const auto settle = [] {
        RedrawWindow(MainWindow(), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
        Pump(0.05);
    };
    show(false);
    settle();
    const std::vector<COLORREF> without = ScreenPixels(area);
    show(true);
    settle();
    const std::vector<COLORREF> with = ScreenPixels(area);
    std::map<COLORREF, int> grounds;
    for (std::size_t i = 0; i < with.size(); ++i)
        if (with[i] != without[i])
            ++grounds[without[i]];
    Legibility seen;
    int most = 0;
    for (const auto& [colour, count] : grounds) {
        if (count > most) {
            most = count;
            seen.ground = colour;
            seen.drawn = true;
        }
    }
    for (std::size_t i = 0; i < with.size(); ++i) {
        if (with[i] != without[i] && Contrast(with[i], seen.ground) > seen.contrast) {
            seen.contrast = Contrast(with[i], seen.ground);
            seen.text = with[i];
        }
    }
    return seen;
}

RECT ScreenClient(HWND control) {
    RECT area;
    GetClientRect(control, &area);
    MapWindowPoints(control, nullptr, reinterpret_cast<POINT*>(&area), 2);
    return area;
}

std::string Hex(COLORREF colour) {
    char text[8];
    std::snprintf(text, sizeof(text), "#%02x%02x%02x", GetRValue(colour), GetGValue(colour),
                  GetBValue(colour));
    return text;
}

struct Scheme {
    const char* name;
    bool high_contrast;
    std::vector<std::pair<int, COLORREF>> colours;
};

// Every caption, field, text area, the verdict on each of its grounds and the status text read
// at 4.5:1 or better; grounds the window fixes stay (or, under high contrast, give way to the
// system's).
void ExpectLegible(const Scheme& scheme) {
    SCOPED_TRACE(scheme.name);
    const auto check = [&](const char* what, const Legibility& seen) {
        EXPECT_TRUE(seen.drawn) << what << ": no text drawn";
        EXPECT_GE(seen.contrast, 4.5)
            << what << ": " << Hex(seen.text) << " on " << Hex(seen.ground);
    };
    for (int tab = 0; tab < TAB_COUNT; ++tab) {
        ShowTab(tab);
        for (const WidgetRow& row : MAIN_WIDGETS) {
            HWND control = WidgetById(row.id);
            if (row.tab != tab || row.kind == WidgetKind::Image || !IsWindowEnabled(control))
                continue;
            const std::wstring caption = Wide(row.text);
            const bool captioned = !caption.empty();
            if (!captioned && row.kind == WidgetKind::Label)
                continue; // the verdict, below
            if (row.kind == WidgetKind::DropDown)
                continue; // its entries are drawn by the system's list
            const std::u16string sample = u"0123456789abcdef Gr\u00fc\u00dfe";
            const Legibility seen = TextOnScreen(ScreenClient(control), [&](bool on) {
                if (captioned)
                    SetWindowTextW(control, on ? caption.c_str() : L"");
                else
                    SetWidgetText(row.id, on ? sample : u"");
            });
            const std::string what = captioned ? row.text : "widget " + std::to_string(row.id);
            check(what.c_str(), seen);
            if (row.kind == WidgetKind::TextArea && row.background != NO_COLOUR) {
                const COLORREF fixed =
                    scheme.high_contrast ? GetSysColor(COLOR_WINDOW)
                                         : RGB((row.background >> 16) & 0xff,
                                               (row.background >> 8) & 0xff, row.background & 0xff);
                EXPECT_EQ(Hex(seen.ground), Hex(fixed)) << what;
            }
        }
        SaveScreenshot(
            (std::string("win32-window-") + scheme.name + "-" + std::to_string(tab) + ".bmp")
                .c_str());
    }
    ShowTab(1);
    const std::pair<const char16_t*, Colour> verdicts[] = {
        {u"Neutral ground", VERIFY_COLOR_NEUTRAL},
        {u"OK - SHA2 256 Match", VERIFY_COLOR_MATCH},
        {u"This checksum does not match for C:\\file", VERIFY_COLOR_MISMATCH}};
    for (const auto& [text, colour] : verdicts) {
        const Legibility seen =
            TextOnScreen(ScreenClient(WidgetById(TextVerifyResult)),
                         [&](bool on) { ShowVerifyResult(on ? text : u"", colour); });
        check("the verdict", seen);
        EXPECT_EQ(Hex(seen.ground),
                  Hex(scheme.high_contrast ? GetSysColor(COLOR_BTNFACE) : ToColorRef(colour)));
    }
    ShowVerifyResult(u"", VERIFY_COLOR_NEUTRAL);
    HWND bar = GetParent(StatusProgressHandle());
    RECT part;
    SendMessageW(bar, SB_GETRECT, 0, LPARAM(&part));
    MapWindowPoints(bar, nullptr, reinterpret_cast<POINT*>(&part), 2);
    check("the status text", TextOnScreen(part, [](bool on) {
              SetStatusText(on ? u"Computing checksums: 42 %" : u"");
          }));
    ShowTab(0);
}

TEST(Win32Window, EveryTextReadsUnderADarkAndAHighContrastScheme) {
    const std::vector<Scheme> schemes = {
        {"dark",
         false,
         {{COLOR_BTNFACE, RGB(32, 32, 32)},
          {COLOR_WINDOW, RGB(25, 25, 25)},
          {COLOR_WINDOWTEXT, RGB(240, 240, 240)},
          {COLOR_BTNTEXT, RGB(240, 240, 240)},
          {COLOR_GRAYTEXT, RGB(150, 150, 150)},
          {COLOR_HIGHLIGHT, RGB(42, 130, 218)},
          {COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255)},
          {COLOR_3DHILIGHT, RGB(80, 80, 80)},
          {COLOR_3DLIGHT, RGB(60, 60, 60)},
          {COLOR_3DSHADOW, RGB(20, 20, 20)},
          {COLOR_3DDKSHADOW, RGB(0, 0, 0)},
          {COLOR_MENU, RGB(32, 32, 32)},
          {COLOR_MENUTEXT, RGB(240, 240, 240)},
          {COLOR_INFOBK, RGB(45, 45, 45)},
          {COLOR_INFOTEXT, RGB(240, 240, 240)},
          {COLOR_MENUBAR, RGB(32, 32, 32)},
          {COLOR_MENUHILIGHT, RGB(42, 130, 218)}}},
        {"high-contrast",
         true,
         {{COLOR_BTNFACE, RGB(0, 0, 0)},
          {COLOR_WINDOW, RGB(0, 0, 0)},
          {COLOR_WINDOWTEXT, RGB(255, 255, 255)},
          {COLOR_BTNTEXT, RGB(255, 255, 255)},
          {COLOR_GRAYTEXT, RGB(63, 242, 63)},
          {COLOR_HIGHLIGHT, RGB(26, 235, 255)},
          {COLOR_HIGHLIGHTTEXT, RGB(0, 0, 0)},
          {COLOR_3DHILIGHT, RGB(255, 255, 255)},
          {COLOR_3DLIGHT, RGB(255, 255, 255)},
          {COLOR_3DSHADOW, RGB(255, 255, 255)},
          {COLOR_3DDKSHADOW, RGB(255, 255, 255)},
          {COLOR_MENU, RGB(0, 0, 0)},
          {COLOR_MENUTEXT, RGB(255, 255, 255)},
          {COLOR_INFOBK, RGB(0, 0, 0)},
          {COLOR_INFOTEXT, RGB(255, 255, 255)},
          {COLOR_MENUBAR, RGB(0, 0, 0)},
          {COLOR_MENUHILIGHT, RGB(26, 235, 255)}}},
    };
    // Whole on the screen, above anything else, for the pixels.
    SetWindowPos(MainWindow(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE);
    SetForegroundWindow(MainWindow());
    for (const Scheme& scheme : schemes) {
        std::vector<int> elements;
        std::vector<COLORREF> colours, saved;
        for (const auto& [element, colour] : scheme.colours) {
            elements.push_back(element);
            colours.push_back(colour);
            saved.push_back(GetSysColor(element));
        }
        SetHighContrastAnswer([&] { return scheme.high_contrast; });
        SetSysColors(int(elements.size()), elements.data(), colours.data());
        SendMessageW(MainWindow(), WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
        Pump(0.3);
        ExpectLegible(scheme);
        SetHighContrastAnswer(nullptr);
        SetSysColors(int(elements.size()), elements.data(), saved.data());
        SendMessageW(MainWindow(), WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
        Pump(0.3);
    }
    SetWindowPos(MainWindow(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    // The text fields' samples go; every caption is back.
    Command(ToolNewChecksum);
    SetWidgetText(EditorStrikeInput, u"");
    SetWidgetText(EditorRot13Input, u"");
    for (const WidgetRow& row : MAIN_WIDGETS) {
        if (*row.text != '\0') {
            EXPECT_EQ(WindowText(WidgetById(row.id)), Wide(row.text));
        }
    }
}

// ---- The clipboard report ----

TEST(Win32Window, ClipboardReportHoldsTheTickedRowsAndIsShown) {
    const TempFile file(L"orvane report.txt", "abc");
    Type(StringCreateFile, file.path());
    Click(ButtonGenerate);
    ASSERT_TRUE(PumpUntil(Generated));
    Click(CheckMd5);
    Click(CheckSha3_512);
    const std::u16string report = u"MD5:  " + ABC_MD5 + u"\r\nSHA-3 512: " + ABC_SHA3_512 + u"\r\n";
    MessageBoxAnswer answer(L"Clipboard Content");
    Click(ButtonCopySelected);
    ASSERT_TRUE(PumpUntil([&] { return answer.Answered(); }));
    EXPECT_EQ(answer.Text(), report + u"\r\nUse Ctrl + V in your application");
    EXPECT_EQ(GetClipboardText(), report);
    // The X side reads it too (scripts/test compares what xclip gets with this file).
    if (const char* out = std::getenv("ORVANE_REPORT_FILE")) {
        std::ofstream(out, std::ios::binary) << std::string(report.begin(), report.end());
    }
    Click(CheckMd5);
    Click(CheckSha3_512);
}

// ---- The end ----

std::atomic<int> g_exit_status{-1};

TEST(Win32Window, CtrlQEndsTheProgramWithStatusZero) {
    SetForegroundWindow(MainWindow());
    SetFocus(WidgetById(StringCreateFile));
    Pump(0.2);
    INPUT keys[4] = {};
    const WORD sequence[4][2] = {
        {VK_CONTROL, 0}, {'Q', 0}, {'Q', KEYEVENTF_KEYUP}, {VK_CONTROL, KEYEVENTF_KEYUP}};
    for (int i = 0; i < 4; ++i) {
        keys[i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = sequence[i][0];
        keys[i].ki.dwFlags = sequence[i][1];
    }
    SendInput(4, keys, sizeof(INPUT));
    ASSERT_TRUE(PumpUntil([] { return g_exit_status != -1; }));
    EXPECT_EQ(g_exit_status, 0);
    EXPECT_EQ(MainWindow(), nullptr);
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    SetExitFunction([](int status) { g_exit_status = status; });
    StartProgram(std::filesystem::path(), false);
    Pump(0.5);
    return RUN_ALL_TESTS();
}
