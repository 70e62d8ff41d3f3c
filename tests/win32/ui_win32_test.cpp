// The Win32 implementation of the widget operations over real controls of a small window: texts
// in and out unchanged, colours, the status bar, the clipboard, the data object of a
// text drag, what a drop reads, and jobs handed to the window's thread.
#include <cstring>
#include <thread>
#include <vector>

#include <windows.h>

#include <commctrl.h>
#include <ole2.h>
#include <richedit.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "tests/ui/run_on_ui_thread_contract.h"
#include "ui/widget_ops.h"
#include "ui/win32/ole_transfer.h"
#include "ui/win32/services.h"
#include "ui/win32/widget_registry.h"

namespace {

HWND g_window = nullptr;

// Creates a visible child of g_window at x 10 and the given y, 300 wide and 24 high, so g_window
// must already exist; BuildWindow spaces the y values 30 apart, so no two controls overlap.
HWND Make(const wchar_t* window_class, DWORD style, int y) {
    return CreateWindowExW(0, window_class, L"", WS_CHILD | WS_VISIBLE | style, 10, y, 300, 24,
                           g_window, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// One control of each kind the operations tell apart, under the ids the window gives them.
void BuildWindow() {
    // Zero-initialised, so every field not set below is empty; with DefWindowProcW as the
    // procedure, the window handles no message of its own.
    WNDCLASSW window_class = {};
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    window_class.lpszClassName = L"UiWin32Test";
    RegisterClassW(&window_class);
    g_window = CreateWindowExW(0, L"UiWin32Test", L"ui_win32", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                               0, 400, 400, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    RegisterMainWindow(g_window);
    RegisterWidget(StringCreateFile, Make(L"Edit", ES_AUTOHSCROLL | WS_BORDER, 10));
    RegisterWidget(StringCheckFile, Make(L"Edit", ES_AUTOHSCROLL | WS_BORDER, 40));
    RegisterWidget(EditorStrikeInput, Make(MSFTEDIT_CLASS, ES_MULTILINE | ES_WANTRETURN, 70));
    RegisterWidget(EditorStrikeOutput, Make(MSFTEDIT_CLASS, ES_MULTILINE | ES_READONLY, 100));
    // Without word wrap, as a rich-text control lays a long unbroken line out quickly only then.
    HWND no_wrap = Make(MSFTEDIT_CLASS, ES_MULTILINE | WS_HSCROLL | ES_AUTOHSCROLL, 250);
    // A null device with a line width of 1 is the rich edit control's request for no word wrap.
    SendMessageW(no_wrap, EM_SETTARGETDEVICE, 0, 1);
    RegisterWidget(EditorRot13Input, no_wrap);
    RegisterWidget(TextVerifyResult, Make(L"Static", SS_NOPREFIX, 130));
    RegisterWidget(CheckMd5, Make(L"Button", BS_AUTOCHECKBOX, 160));
    RegisterWidget(ButtonGenerate, Make(L"Button", BS_PUSHBUTTON, 190));
    HWND combo = Make(L"ComboBox", CBS_DROPDOWNLIST, 220);
    // Without CBS_SORT each string is appended in turn, so selection 0 is "Auto", the text the
    // first test reads back from the combo box.
    SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(L"Auto"));
    SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(L"CRC32"));
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    RegisterWidget(ComboAlgorithm, combo);
    // A status bar sizes and places itself along its parent's bottom edge, so the zero rectangle
    // given here is not used.
    HWND status = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                  g_window, nullptr, GetModuleHandleW(nullptr), nullptr);
    RegisterStatusBar(status);
    // Made as a child of the status bar rather than the window; the range of 0 to 100 set next is
    // the range SetProgress is checked against later.
    HWND progress = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 16,
                                    status, nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(progress, PBM_SETRANGE32, 0, 100);
    RegisterStatusProgress(progress);
}

// Runs the window thread's messages until `done` holds or two seconds pass.
template <typename Done> bool PumpUntil(Done done) {
    const DWORD start = GetTickCount();
    // The unsigned subtraction stays right when the tick counter wraps; Sleep(1) keeps the loop
    // from spinning between checks.
    while (!done() && GetTickCount() - start < 2000) {
        MSG msg;
        // Drains every queued message before `done` is checked again, so work posted by another
        // thread runs here.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(1);
    }
    // Checked once more after the loop, so a condition met at the deadline still counts.
    return done();
}

// A text of every awkward kind: a character above U+FFFF, an unpaired surrogate, a combining
// mark, a no-break space, a tab.
const std::u16string kAwkward = u"a\U0001F600b\xD800 c\u0336\u00A0\tend";

TEST(Win32WidgetOps, TextsGoInAndOutUnchanged) {
    struct Case {
        WidgetId widget;
        std::u16string text;
    };
    // The empty text for EditorStrikeInput comes last, so that area is left empty after this test.
    const Case cases[] = {
        {StringCreateFile, kAwkward},
        {EditorStrikeInput, kAwkward},
        {EditorStrikeOutput, kAwkward}, // read-only to the user, not to the program
        {TextVerifyResult, u"OK & fine"},
        {CheckMd5, u"MD5"},
        {ButtonGenerate, u"Generate"},
        // A text that begins like a rich-text document is shown as the characters it is.
        {EditorStrikeInput, u"{\\rtf1 {\\b bold}}"},
        {StringCreateFile, std::u16string(40000, u'x')}, // no length limit
        {EditorRot13Input, std::u16string(70000, u'y')},
        {EditorStrikeInput, u""},
    };
    for (const Case& c : cases) {
        SetWidgetText(c.widget, c.text);
        // Each case writes and then reads back through the widget ops, and on a failure the widget
        // id shows which control changed the text.
        EXPECT_EQ(GetWidgetText(c.widget), c.text) << "widget " << c.widget;
    }
    // Never written above, so the combo box shows the selection BuildWindow gave it.
    EXPECT_EQ(GetWidgetText(ComboAlgorithm), u"Auto");
}

TEST(Win32WidgetOps, TextAreasGiveTheirLinesWithCrLf) {
    SetWidgetText(EditorStrikeInput, u"a\r\nb");
    EXPECT_EQ(GetWidgetText(EditorStrikeInput), u"a\r\nb");
    SetWidgetText(EditorStrikeInput, u"a\nb\rc");
    // A lone LF and a lone CR each come back as CR LF, so "a\nb\rc" reads as "a\r\nb\r\nc".
    EXPECT_EQ(GetWidgetText(EditorStrikeInput), u"a\r\nb\r\nc");
}

TEST(Win32WidgetOps, StateColoursStatusAndProgress) {
    EnableWidget(ButtonGenerate, false);
    EXPECT_FALSE(IsWidgetEnabled(ButtonGenerate));
    EnableWidget(ButtonGenerate, true);
    EXPECT_TRUE(IsWidgetEnabled(ButtonGenerate));
    EXPECT_FALSE(GetCheckState(CheckMd5));
    // The box is checked by a message to the control rather than through the widget ops, so
    // GetCheckState is tested against the control's own state.
    SendMessageW(WidgetById(CheckMd5), BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_TRUE(GetCheckState(CheckMd5));
    EXPECT_FALSE(GetCheckState(ButtonGenerate));

    SetWidgetBackground(TextVerifyResult, {0, 200, 0});
    EXPECT_EQ(GetWidgetBackground(TextVerifyResult), (Colour{0, 200, 0}));
    HDC dc = GetDC(g_window);
    // Called with a window DC as it would be for a colour message: for the label given a
    // background it returns a brush and sets the DC's background colour, and for the button, given
    // none, it returns null.
    EXPECT_NE(ControlColours(WidgetById(TextVerifyResult), dc), nullptr);
    EXPECT_EQ(GetBkColor(dc), RGB(0, 200, 0));
    EXPECT_EQ(ControlColours(WidgetById(ButtonGenerate), dc), nullptr);
    ReleaseDC(g_window, dc);

    SetStatusText(kAwkward);
    EXPECT_EQ(GetStatusText(), kAwkward);
    // 140 lies beyond the range of 100 set in BuildWindow, so the bar reads 100; 37 lies within
    // the range and reads as given.
    SetProgress(140);
    EXPECT_EQ(SendMessageW(StatusProgressHandle(), PBM_GETPOS, 0, 0), 100);
    SetProgress(37);
    EXPECT_EQ(SendMessageW(StatusProgressHandle(), PBM_GETPOS, 0, 0), 37);
}

TEST(Win32WidgetOps, ClipboardHoldsUnicodeTextExactly) {
    // Runs once with a text of several lines and once with an empty one; even the empty text must
    // leave a CF_UNICODETEXT entry on the clipboard.
    for (const std::u16string& text : {kAwkward + u"\r\nline 2\r\n", std::u16string()}) {
        SetClipboardText(text);
        EXPECT_EQ(GetClipboardText(), text);
        ASSERT_TRUE(OpenClipboard(nullptr));
        EXPECT_NE(GetClipboardData(CF_UNICODETEXT), nullptr);
        CloseClipboard();
    }
}

// The text of one HGLOBAL format of `data`, as bytes up to the end of the memory.
std::string FormatBytes(IDataObject* data, CLIPFORMAT format) {
    // Asks for the content aspect of every page in global memory only.
    FORMATETC wanted = {format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium = {};
    if (data->GetData(&wanted, &medium) != S_OK)
        return "(none)";
    const char* bytes = static_cast<const char*>(GlobalLock(medium.hGlobal));
    std::string copy(bytes, GlobalSize(medium.hGlobal));
    GlobalUnlock(medium.hGlobal);
    // Frees the medium only after the bytes are copied, so the returned string owns its data.
    ReleaseStgMedium(&medium);
    return copy;
}

TEST(Win32Transfer, ADraggedChecksumOffersUnicodeAnsiAndOemText) {
    IDataObject* data = CreateTextDataObject(u"9e107d9d372bb6826bd81d3542a419d6");
    const std::string unicode = FormatBytes(data, CF_UNICODETEXT);
    // 32 hex digits and a terminator make 33 UTF-16 units, which is 66 bytes; only that prefix is
    // compared, since the block may be longer.
    ASSERT_GE(unicode.size(), 66u);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(unicode.data()), 33),
              std::u16string(u"9e107d9d372bb6826bd81d3542a419d6\0", 33));
    EXPECT_EQ(FormatBytes(data, CF_TEXT), std::string("9e107d9d372bb6826bd81d3542a419d6\0", 33));
    EXPECT_EQ(FormatBytes(data, CF_OEMTEXT), std::string("9e107d9d372bb6826bd81d3542a419d6\0", 33));
    // The object offers no files, so the CF_HDROP request fails.
    EXPECT_EQ(FormatBytes(data, CF_HDROP), "(none)");
    IEnumFORMATETC* formats = nullptr;
    ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, &formats), S_OK);
    // Room for four entries lets a fourth format show up in the count, which must be exactly the
    // three text formats.
    FORMATETC listed[4] = {};
    ULONG count = 0;
    formats->Next(4, listed, &count);
    formats->Release();
    EXPECT_EQ(count, 3u);
    // What a drop of it reads back is the text itself.
    EXPECT_EQ(ReadDropData(data).text, u"9e107d9d372bb6826bd81d3542a419d6");
    // A second read of the same object still finds the text, so reading a drop leaves the data in
    // place.
    EXPECT_TRUE(ReadDropData(data).files.empty());
    data->Release();
}

// Puts files on the clipboard as CF_HDROP (and `text` as CF_UNICODETEXT when given) and returns
// the clipboard's data object, which offers them as a dragged object would.
IDataObject* FilesObject(const std::vector<std::wstring>& files, const wchar_t* text) {
    // Each path ends in its own NUL and one more NUL closes the list: the paths "a" and "b" give
    // "a\0b\0\0".
    std::wstring list;
    for (const std::wstring& file : files)
        list += file + L'\0';
    list += L'\0';
    const std::size_t bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
    // GMEM_ZEROINIT leaves the header's point and fNC fields at zero; pFiles places the list right
    // after the header, and fWide marks it as UTF-16.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    auto* head = static_cast<DROPFILES*>(GlobalLock(memory));
    head->pFiles = sizeof(DROPFILES);
    head->fWide = TRUE;
    std::memcpy(head + 1, list.data(), list.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    EXPECT_TRUE(OpenClipboard(g_window));
    EmptyClipboard();
    // Once set, the memory belongs to the clipboard, so it is not freed here.
    SetClipboardData(CF_HDROP, memory);
    if (text != nullptr) {
        const std::size_t size = (wcslen(text) + 1) * sizeof(wchar_t);
        HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
        std::memcpy(GlobalLock(copy), text, size);
        GlobalUnlock(copy);
        SetClipboardData(CF_UNICODETEXT, copy);
    }
    CloseClipboard();
    IDataObject* data = nullptr;
    // The caller releases the returned object.
    EXPECT_EQ(OleGetClipboard(&data), S_OK);
    return data;
}

TEST(Win32Transfer, ADropReadsItsFilesInOrderAndItsText) {
    IDataObject* data =
        FilesObject({L"C:\\b \u00e9t\u00e9.txt", L"\\\\server\\share\\a.bin"}, nullptr);
    ASSERT_NE(data, nullptr);
    DropData drop = ReadDropData(data);
    ASSERT_EQ(drop.files.size(), 2u);
    EXPECT_EQ(drop.files[0], u"C:\\b \u00e9t\u00e9.txt");
    EXPECT_EQ(drop.files[1], u"\\\\server\\share\\a.bin");
    ASSERT_EQ(drop.nativeFiles.size(), 2u);
    EXPECT_EQ(drop.nativeFiles[1].native(), L"\\\\server\\share\\a.bin");
    EXPECT_TRUE(drop.text.empty());
    data->Release();

    data = FilesObject({L"C:\\one.txt"}, L" d41d8cd98f00b204e9800998ecf8427e ");
    drop = ReadDropData(data);
    EXPECT_EQ(drop.files.size(), 1u);
    // The spaces around the text come back, so a drop does not trim it.
    EXPECT_EQ(drop.text, u" d41d8cd98f00b204e9800998ecf8427e ");
    data->Release();
}

// A drop source that lets the system's drag loop find the target under the pointer, then drops.
class DropAfterAWhile : public IDropSource {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropSource)) {
            *object = this;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The object lives on the test's stack and is never deleted, so both counts are constants.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // The drag loop calls this repeatedly: the first three calls continue and the fourth drops,
    // giving the loop rounds to find the target under the pointer; Escape and the button state are
    // ignored.
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL, DWORD) override {
        return ++asked_ > 3 ? DRAGDROP_S_DROP : S_OK;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

  private:
    int asked_ = 0;
};

TEST(Win32Transfer, ADropOnTheTargetWindowReachesItsHandlerThroughTheJobQueue) {
    std::vector<DropData> drops;
    // The handler captures `drops` by reference, so the target is revoked before the test returns.
    ASSERT_TRUE(RegisterDropTarget(g_window, [&](const DropData& drop) { drops.push_back(drop); }));
    RECT area;
    GetWindowRect(WidgetById(TextVerifyResult), &area);
    SetForegroundWindow(g_window);
    const DWORD shown = GetTickCount();
    PumpUntil([&] { return GetTickCount() - shown > 300; }); // the window is mapped by now
    // Puts the pointer just inside the label, over the window registered as the drop target.
    SetCursorPos(area.left + 5, area.top + 5);
    IDataObject* data = FilesObject({L"C:\\dropped.txt"}, nullptr);
    DropAfterAWhile source;
    DWORD effect = DROPEFFECT_NONE;
    const HRESULT result = DoDragDrop(data, &source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
    data->Release();
    EXPECT_EQ(result, DRAGDROP_S_DROP);
    // The source offers copy or move; the target must choose copy.
    EXPECT_EQ(effect, DWORD(DROPEFFECT_COPY));
    EXPECT_TRUE(drops.empty()) << "handled inside the drag";
    // Only pumping runs the queued job that calls the handler.
    ASSERT_TRUE(PumpUntil([&] { return !drops.empty(); }));
    ASSERT_EQ(drops[0].files.size(), 1u);
    EXPECT_EQ(drops[0].files[0], u"C:\\dropped.txt");
    RevokeDropTarget(g_window);
}

TEST(Win32Jobs, JobsFromWorkersRunOnTheWindowThreadInOrder) {
    // Gives the shared contract this thread's message loop to wait in.
    CheckJobsFromWorkersRunOnTheWindowThreadInOrder(
        [](const std::function<bool()>& done) { return PumpUntil(done); });
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // OLE must be running on this thread before the clipboard's data objects and any drag and drop
    // are used.
    OleInitialize(nullptr);
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES | ICC_BAR_CLASSES};
    // Registers the window classes of the status bar and the progress bar.
    InitCommonControlsEx(&controls);
    // Loading the library registers MSFTEDIT_CLASS, without which BuildWindow's rich-text controls
    // could not be created.
    LoadLibraryW(L"msftedit.dll");
    // The jobs start before the window is built and stop only after every test has run.
    StartUiThreadJobs();
    BuildWindow();
    const int result = RUN_ALL_TESTS();
    StopUiThreadJobs();
    OleUninitialize();
    return result;
}
