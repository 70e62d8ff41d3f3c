#include "win32/startup.h"

#include <windows.h>

#include <commctrl.h>
#include <ole2.h>

#include "app/dispatch.h"
#include "app/front_end.h"
#include "app/startup.h"
#include "ui/win32/services.h"
#include "ui/win32/widget_registry.h"
#include "win32/about_window.h"
#include "win32/fonts.h"
#include "win32/images.h"
#include "win32/main_window.h"

namespace {

// At the program's end: every window goes, then the fonts and images they showed.
void CloseWindows() {
    CloseAboutWindow();
    DestroyMainWindow();
    ReleaseImages();
    ReleaseFonts();
    StopUiThreadJobs();
}

} // namespace

namespace {

// Tab in a text area: an editable one takes Tab as text and leaves Shift+Tab to move the focus
// on; a read-only one moves the focus either way. Returns true when the focus was moved.
bool MoveFocusFromTextArea(const MSG& message, HWND root) {
    // Ctrl+Tab and Ctrl+Shift+Tab turn the pages (the window's shortcuts).
    if (message.message != WM_KEYDOWN || message.wParam != VK_TAB || root == nullptr ||
        KindOf(message.hwnd) != ControlKind::TextArea || GetKeyState(VK_CONTROL) < 0) {
        return false;
    }
    const bool back = GetKeyState(VK_SHIFT) < 0;
    const bool read_only = (GetWindowLongW(message.hwnd, GWL_STYLE) & ES_READONLY) != 0;
    if (!back && !read_only) {
        return false;
    }
    if (HWND next = GetNextDlgTabItem(root, message.hwnd, back ? TRUE : FALSE)) {
        SetFocus(next);
    }
    return true;
}

} // namespace

void HandleMessage(MSG& message) {
    HWND main = MainWindow();
    HWND root = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (MoveFocusFromTextArea(message, root)) {
        return;
    }
    // The shortcuts work only while WindowMain is the window the key is for.
    if (main != nullptr && root == main &&
        TranslateAcceleratorW(main, MainAccelerators(), &message)) {
        return;
    }
    if (root != nullptr && IsDialogMessageW(root, &message)) {
        return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

void StartProgram(const std::filesystem::path& file, bool has_file,
                  const std::vector<std::filesystem::path>& more) {
    OleInitialize(nullptr); // drag and drop, the clipboard and the image decoder
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES | ICC_BAR_CLASSES |
                                                           ICC_TAB_CLASSES | ICC_PROGRESS_CLASS |
                                                           ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    LoadLibraryW(L"msftedit.dll"); // the rich-text areas
    StartUiThreadJobs();
    // The fonts are made with the main window, at its resolution.
    const UINT dpi = GetDpiForSystem();
    DecodeImage(ImageArrow, dpi);
    DecodeImage(ImageLogo, dpi);
    FrontEnd front_end;
    front_end.toggle_about = ToggleAboutWindow;
    front_end.close_about = CloseAboutWindow;
    front_end.lay_out_main = LayOutMainWindow;
    front_end.apply_on_top = ApplyOnTop;
    front_end.close_windows = CloseWindows;
    InstallFrontEnd(front_end);
    PrepareProgram();
    SetupMainWindow();
    if (has_file) {
        std::vector<std::filesystem::path> files{file};
        files.insert(files.end(), more.begin(), more.end());
        RunStartupFiles(files);
    }
    // The first size change of the window is handled once the loop runs, as every later one.
    PostSizeEvent();
}

int RunApplication(const std::filesystem::path& file, bool has_file,
                   const std::vector<std::filesystem::path>& more) {
    StartProgram(file, has_file, more);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        HandleMessage(message);
    }
    ExitProgram();
    return 0;
}
