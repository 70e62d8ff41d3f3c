// The platform services of the widget operations over Win32: message box, clipboard, open-file
// dialog, file names, the window thread's job queue and accessible names.
#include "ui/widget_ops.h"

#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include <windows.h>

#include <commdlg.h>
#include <initguid.h>
#include <oleacc.h>

#include "ui/win32/services.h"
#include "ui/win32/text.h"
#include "ui/win32/widget_registry.h"

// The box is owned by the main window, so it stays in front of it and blocks input to it until
// dismissed; both texts are converted unit for unit and live until the call returns.
void ShowMessageBox(const std::u16string& title, const std::u16string& text) {
    const std::wstring wide_title = ToWide(title);
    const std::wstring wide_text = ToWide(text);
    MessageBoxW(MainWindowHandle(), wide_text.c_str(), wide_title.c_str(), MB_OK);
}

// The second button, No, is the default, so Enter alone does not confirm; any result other than
// IDYES, including 0 when the box cannot be shown, gives false.
bool AskYesNo(const std::u16string& title, const std::u16string& text) {
    const std::wstring wide_title = ToWide(title);
    const std::wstring wide_text = ToWide(text);
    return MessageBoxW(MainWindowHandle(), wide_text.c_str(), wide_title.c_str(),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

namespace {

// Another program may hold the clipboard for a moment; it is asked a few times before the
// operation gives up silently.
bool OpenClipboardPatiently() {
    // At most 10 attempts with a 10 ms pause after each failure, so a held clipboard costs the
    // calling thread about 100 ms before false comes back.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (OpenClipboard(MainWindowHandle())) {
            return true;
        }
        Sleep(10);
    }
    return false;
}

} // namespace

std::u16string GetClipboardText() {
    // The format is checked before opening, so a clipboard without Unicode text is never opened;
    // both that case and a clipboard that stays held give an empty text, the same as an empty
    // clipboard.
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboardPatiently()) {
        return {};
    }
    std::u16string text;
    if (HANDLE memory = GetClipboardData(CF_UNICODETEXT)) {
        // GlobalSize gives the block's size in bytes, which may be more than the text needs; a
        // 12-byte block gives 6 units, and the scan below stops at the first NUL or at that count,
        // so it never reads past the block.
        const std::size_t units = GlobalSize(memory) / sizeof(wchar_t);
        if (const auto* data = static_cast<const wchar_t*>(GlobalLock(memory))) {
            std::size_t length = 0;
            while (length < units && data[length] != L'\0') {
                ++length;
            }
            text = FromWide(data, length);
            GlobalUnlock(memory);
        }
    }
    // Reached on every path after a successful open, including when the data handle or the lock is
    // missing, so the clipboard is never left open.
    CloseClipboard();
    return text;
}

void SetClipboardText(const std::u16string& text) {
    if (!OpenClipboardPatiently()) {
        return;
    }
    // Emptied before the allocation, so if the allocation or the lock fails the clipboard ends up
    // empty rather than holding the old content.
    EmptyClipboard();
    // One extra unit copies the terminating NUL that c_str guarantees: "abc" gives (3 + 1) * 2 = 8
    // bytes.
    const std::size_t bytes = (text.size() + 1) * sizeof(char16_t);
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        if (void* data = GlobalLock(memory)) {
            std::memcpy(data, text.c_str(), bytes);
            GlobalUnlock(memory);
            // After a successful SetClipboardData the system owns the block, so it is freed here
            // only when the call fails.
            if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) {
                GlobalFree(memory);
            }
        } else {
            GlobalFree(memory);
        }
    }
    CloseClipboard();
}

std::u16string AskOpenFileName(std::filesystem::path* native) {
    // Room for the longest path Windows knows; the dialog does not change the current directory.
    std::vector<wchar_t> name(32768, L'\0');
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = MainWindowHandle();
    dialog.lpstrFilter = L"All files (*.*)\0*.*\0";
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = DWORD(name.size());
    dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                   OFN_NOCHANGEDIR | OFN_DONTADDTORECENT;
    std::u16string chosen;
    // On cancel or error the function returns zero and chosen stays empty; wcsnlen bounds the scan
    // by the buffer's size.
    if (GetOpenFileNameW(&dialog)) {
        chosen = FromWide(name.data(), wcsnlen(name.data(), name.size()));
    }
    // The native path is written even when nothing was chosen, and in that case it is made from
    // the empty text.
    if (native != nullptr) {
        *native = LocalFilePath(chosen);
    }
    return chosen;
}

// File names are UTF-16 on Windows: the text is the name, unit for unit.
std::filesystem::path LocalFilePath(const std::u16string& path) {
    return std::filesystem::path(ToWide(path));
}

std::u16string FilePathText(const std::filesystem::path& native) {
    // On Windows native() is a wide string, so the units come back unchanged, the inverse of
    // LocalFilePath.
    return FromWide(native.native());
}

namespace {

// Jobs for the window's thread wait here, in the order they came; one posted message to the
// queue's window drains them, so a burst of jobs costs one message.
constexpr UINT kRunJobsMessage = WM_APP + 0x4a;
constexpr wchar_t kJobWindowClass[] = L"OrvaneUiJobs";

// Guards the queue and the window handle together, so a job is never queued after StopUiThreadJobs
// has cleared the handle.
std::mutex g_jobs_lock;
std::deque<std::function<void()>> g_jobs;
HWND g_job_window = nullptr; // guarded by g_jobs_lock

// Messages to a window are dispatched on the thread that created it, so jobs always run on the
// thread that called StartUiThreadJobs.
LRESULT CALLBACK JobWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == kRunJobsMessage) {
        RunWaitingUiJobs();
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

} // namespace

// A second call while the window exists does nothing, so the first caller stays the job thread; if
// window creation fails the handle stays null and RunOnUiThread keeps dropping jobs.
void StartUiThreadJobs() {
    const std::lock_guard<std::mutex> lock(g_jobs_lock);
    if (g_job_window != nullptr) {
        return;
    }
    WNDCLASSW job_class = {};
    job_class.lpfnWndProc = JobWindowProc;
    job_class.hInstance = GetModuleHandleW(nullptr);
    job_class.lpszClassName = kJobWindowClass;
    RegisterClassW(&job_class); // fails harmlessly when registered before
    g_job_window = CreateWindowExW(0, kJobWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
}

// The handle and the waiting jobs are taken and cleared under the lock, and the window is
// destroyed outside it; the jobs are dropped, not run. DestroyWindow works only on the creating
// thread, so this must run on the thread that called StartUiThreadJobs.
void StopUiThreadJobs() {
    HWND window = nullptr;
    {
        const std::lock_guard<std::mutex> lock(g_jobs_lock);
        window = g_job_window;
        g_job_window = nullptr;
        g_jobs.clear();
    }
    if (window != nullptr) {
        DestroyWindow(window);
    }
}

// The whole queue is swapped out under the lock and run after the lock is released, so a job may
// call RunOnUiThread without deadlocking; a job queued during the run lands in the now-empty
// queue, posts a fresh message and runs on the next drain.
void RunWaitingUiJobs() {
    std::deque<std::function<void()>> jobs;
    {
        const std::lock_guard<std::mutex> lock(g_jobs_lock);
        jobs.swap(g_jobs);
    }
    for (std::function<void()>& job : jobs) {
        job();
    }
}

// Empty functions are ignored, and so is every job that arrives while no job window exists.
void RunOnUiThread(std::function<void()> job) {
    if (!job) {
        return;
    }
    const std::lock_guard<std::mutex> lock(g_jobs_lock);
    if (g_job_window == nullptr) {
        return;
    }
    g_jobs.push_back(std::move(job));
    // Only the job that makes an empty queue non-empty posts, because one drain takes the whole
    // queue: three jobs in a row cost one message and run in the order they came.
    if (g_jobs.size() == 1) {
        PostMessageW(g_job_window, kRunJobsMessage, 0, 0);
    }
}

namespace {

// A property service instance is created for each call and released after it; when creation fails,
// for example because COM is not initialised on this thread, the text is silently not set.
// OBJID_CLIENT with CHILDID_SELF attaches it to the control's own client object.
void SetAccessibleText(HWND control, const MSAAPROPID& property, const std::u16string& text) {
    IAccPropServices* services = nullptr;
    if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IAccPropServices, reinterpret_cast<void**>(&services)))) {
        return;
    }
    const std::wstring wide = ToWide(text);
    services->SetHwndPropStr(control, DWORD(OBJID_CLIENT), CHILDID_SELF, property, wide.c_str());
    services->Release();
}

} // namespace

void SetAccessibleName(HWND control, const std::u16string& name) {
    SetAccessibleText(control, PROPID_ACC_NAME, name);
}

void SetAccessibleDescription(HWND control, const std::u16string& description) {
    SetAccessibleText(control, PROPID_ACC_DESCRIPTION, description);
}
