// The Create Sums File dialog over Win32, built from its table (app/sums_windows_table.h): the
// files or folder (typed, or picked with Folder... or Files...), the count of what that holds,
// the ten digests, the form and the file to save. What it does is SumsCreateForm's, which counts
// off the window's thread; here the dialog's messages are passed on and what that holds is shown.
#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include <commdlg.h>
#include <shobjidl.h>

#include "ui/sums_dialog.h"
#include "ui/widget_ops.h"
#include "ui/win32/text.h"
#include "ui/win32/widget_registry.h"
#include "win32/sums_parts.h"
#include "win32/sums_windows.h"
#include "workflows/sums_create_form.h"

namespace {

// MakeParts is given this to turn a part's place in CREATE_PARTS into that part's control id.
int CreateId(int part) {
    return CreateControlId(CreatePart(part));
}

// Lives on AskSumsCreation's stack for the whole modal loop; its address reaches CreateProc
// through WM_INITDIALOG and is kept in DWLP_USER. `request` and `help` point at the caller's
// objects; `form` stays null until StartCreateDialog runs, which AskSumsCreation reads as a dialog
// that never started.
struct CreateDialog {
    SumsCreateRequest* request = nullptr;
    const SumsCreateHelp* help = nullptr;
    HWND window = nullptr;
    std::array<HWND, CREATE_PART_COUNT> parts{};
    // One check box per CHECKSUM_ROWS entry, in that order; CreateCommand finds a box's index as
    // its id less CREATE_DIGEST_BASE.
    std::vector<HWND> boxes;
    Look look;
    std::unique_ptr<SumsCreateForm> form;
    // Setting a field's text raises EN_CHANGE, so without this flag the dialog's own writes to
    // Output would be fed back into the form as if typed.
    bool writing = false; // the dialog writes a field itself: no edit of the user's

    HWND Part(CreatePart part) const { return parts[std::size_t(part)]; }
};

// Runs at start and on each change the form reports. The chosen field is left alone while it has
// the focus, so text being typed is not replaced; Output is rewritten only while the form says it
// follows the choice.
void ShowForm(CreateDialog& dialog) {
    const SumsCreateForm& form = *dialog.form;
    dialog.writing = true;
    if (GetFocus() != dialog.Part(CreateChosen))
        ShowText(dialog.Part(CreateChosen), form.ChosenText());
    if (form.OutputFollows())
        ShowText(dialog.Part(CreateOutput), form.OutputText());
    dialog.writing = false;
    ShowText(dialog.Part(CreateCount), form.CountText());
    // A grey OK button does not stop IDOK from arriving, so CreateCommand checks this state again
    // before accepting.
    EnableWindow(dialog.Part(CreateOk), form.CanCreate());
}

std::u16string FieldText(HWND field) {
    return FromWide(ControlText(field));
}

// The folder dialog of the system, for one folder; an empty path when cancelled.
std::filesystem::path PickFolder(HWND owner) {
    // Any COM failure returns the same empty path as a cancel, so callers test only `empty()`.
    std::filesystem::path picked;
    IFileOpenDialog* dialog = nullptr;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IFileOpenDialog, reinterpret_cast<void**>(&dialog))))
        return picked;
    // The dialog's own options are read first so the added flags keep them; FOS_FORCEFILESYSTEM
    // limits the choice to items that have a file-system path, which SIGDN_FILESYSPATH needs.
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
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

// The system's file dialogs over `buffer`, with `flags` beside those every use wants.
OPENFILENAMEW FileDialog(HWND owner, std::vector<wchar_t>* buffer, DWORD flags) {
    // The structure points into `buffer`, which must outlive the dialog call; nMaxFile counts
    // characters.
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFile = buffer->data();
    dialog.nMaxFile = DWORD(buffer->size());
    dialog.Flags = flags | OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_DONTADDTORECENT;
    return dialog;
}

// The system's open-file dialog for several files; none when cancelled.
std::vector<std::filesystem::path> PickFiles(HWND owner) {
    // With several files the system writes the folder and every name into this buffer; one too
    // small makes GetOpenFileNameW fail, and then no files are returned.
    std::vector<wchar_t> buffer(1 << 16, L'\0');
    OPENFILENAMEW dialog =
        FileDialog(owner, &buffer, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
    std::vector<std::filesystem::path> files;
    if (!GetOpenFileNameW(&dialog))
        return files;
    // One name, or a folder followed by the names chosen in it, each ended by a null.
    std::vector<std::wstring> parts;
    // For "C:\dir", "a.txt", "b.txt" the loop gives three parts and the files C:\dir\a.txt and
    // C:\dir\b.txt; one full name "C:\dir\a.txt" gives a single part taken whole, and the second
    // loop does not run.
    for (const wchar_t* part = buffer.data(); *part != L'\0'; part += wcslen(part) + 1)
        parts.emplace_back(part);
    if (parts.size() == 1)
        files.emplace_back(parts[0]);
    for (std::size_t i = 1; i < parts.size(); ++i)
        files.push_back(std::filesystem::path(parts[0]) / parts[i]);
    return files;
}

// The system's save dialog, starting from `start`; an empty path when cancelled.
std::filesystem::path PickSaveName(HWND owner, const std::wstring& start) {
    std::vector<wchar_t> buffer(32768, L'\0');
    // At most 32767 characters of `start` are copied, so the buffer always keeps its final null;
    // the dialog opens on that name.
    std::copy_n(start.c_str(), std::min(start.size(), buffer.size() - 1), buffer.data());
    OPENFILENAMEW dialog = FileDialog(owner, &buffer, OFN_OVERWRITEPROMPT);
    if (!GetSaveFileNameW(&dialog))
        return {};
    return std::filesystem::path(buffer.data());
}

// Two passes over the lines: the first only measures the height, the window is then resized to
// fit, and the second places the controls at that size.
void LayOutCreate(CreateDialog& dialog) {
    const BaseUnits& u = dialog.look.units;
    Placer placer(dialog.window, dialog.look, CREATE_PARTS, CREATE_PART_COUNT, dialog.parts.data());
    placer.SetGrid(CreateDigests, dialog.boxes, CREATE_DIGESTS_PER_COLUMN);
    // As wide as the widest line wants, and at least the width the intro reads well at.
    int width = DluX(u, 280);
    // Each ungrouped line is as wide as its ungrouped parts plus 4 dialog units after each; with
    // parts of 100 and 50 pixels and 4 units at 6 pixels, the line needs 162, and the width is the
    // largest line or the 280-unit floor.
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
    const int height = placer.Lines(NO_GROUP, margin_x, margin_x + width, margin_y, false);
    // OuterSize turns the wanted inner area into the window's full size.
    const SIZE outer = OuterSize(dialog.window, {width + 2 * margin_x, height + 2 * margin_y});
    SetWindowPos(dialog.window, nullptr, 0, 0, outer.cx, outer.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    placer.Lines(NO_GROUP, margin_x, margin_x + width, margin_y, true);
}

// Centres over the owner's window, or over the work area when there is none, then pulls the dialog
// back inside its monitor's work area. Owner spanning 0 to 800 and a dialog 400 wide give x = 200;
// the lower bound is applied last, so a dialog wider than the work area keeps its left edge
// visible.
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
    int x = (around.left + around.right - w) / 2;
    int y = (around.top + around.bottom - h) / 2;
    x = std::max(int(work.left), std::min(x, int(work.right) - w));
    y = std::max(int(work.top), std::min(y, int(work.bottom) - h));
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Order matters: the font must exist before the parts, the parts before the form, whose callback
// writes into them, and the layout before the centring, which needs the final size.
void StartCreateDialog(CreateDialog& dialog) {
    HWND window = dialog.window;
    dialog.look.face = WindowFace();
    dialog.look.dpi = GetDpiForWindow(window);
    dialog.look.Make();
    HFONT font = dialog.look.font;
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
    SendMessageW(dialog.Part(dialog.request->tagged ? CreateBsd : CreateGnu), BM_SETCHECK,
                 BST_CHECKED, 0);
    // The callback checks `form` because it is still null until make_unique's result is assigned;
    // a report made during construction is skipped and covered by the ShowForm call below.
    dialog.form = std::make_unique<SumsCreateForm>(*dialog.request, *dialog.help, [&dialog] {
        if (dialog.form)
            ShowForm(dialog);
    });
    ShowForm(dialog);
    LayOutCreate(dialog);
    CentreOnOwner(window);
}

// `id` and `code` are WM_COMMAND's low and high words: the control and its notification.
void CreateCommand(CreateDialog& dialog, int id, int code) {
    SumsCreateForm& form = *dialog.form;
    if (id == IDOK) {
        if (!IsWindowEnabled(dialog.Part(CreateOk)))
            return;
        // Enter can close the dialog while the chosen field still has the focus, before its
        // EN_KILLFOCUS has passed the text on, so it is read here.
        form.SetChosenText(FieldText(dialog.Part(CreateChosen))); // as the field stands
        EndDialog(dialog.window, IDOK);
        return;
    }
    if (id == IDCANCEL) {
        EndDialog(dialog.window, IDCANCEL);
        return;
    }
    if (id >= CREATE_DIGEST_BASE && id < CREATE_DIGEST_BASE + int(dialog.boxes.size())) {
        if (code == BN_CLICKED) {
            const std::size_t row = std::size_t(id - CREATE_DIGEST_BASE);
            form.SetDigest(row, SendMessageW(dialog.boxes[row], BM_GETCHECK, 0, 0) == BST_CHECKED);
        }
        return;
    }
    switch (id - CREATE_CONTROL_BASE) {
    // The chosen text goes to the form only when the field loses the focus, not at each keystroke.
    case CreateChosen:
        if (code == EN_KILLFOCUS)
            form.SetChosenText(FieldText(dialog.Part(CreateChosen)));
        return;
    case CreateGnu:
    case CreateBsd:
        // Either radio button's click is answered by reading BSD's state: checked means the tagged
        // form.
        if (code == BN_CLICKED)
            form.SetTagged(SendMessageW(dialog.Part(CreateBsd), BM_GETCHECK, 0, 0) == BST_CHECKED);
        return;
    case CreateOutput:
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
            // The form gets the name first, then the field is written under `writing`, so the
            // EN_CHANGE it raises is not sent back to the form.
            if (!picked.empty()) {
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
    // Null until WM_INITDIALOG stores the pointer; every message before that gets the default.
    auto* dialog = reinterpret_cast<CreateDialog*>(GetWindowLongPtrW(window, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        dialog = reinterpret_cast<CreateDialog*>(lparam);
        dialog->window = window;
        SetWindowLongPtrW(window, DWLP_USER, LONG_PTR(dialog));
        StartCreateDialog(*dialog);
        SetFocus(dialog->Part(CreateChosen));
        // Returning TRUE would make the system put the focus on a control of its choosing.
        return FALSE; // the focus is set
    case WM_COMMAND:
        if (dialog != nullptr && dialog->form)
            CreateCommand(*dialog, LOWORD(wparam), HIWORD(wparam));
        return TRUE;
    }
    return FALSE;
}

// A dialog template without controls: the dialog makes its own from the table, sized by its
// font.
std::vector<WORD> DialogTemplate(const std::wstring& title) {
    // Laid out as DLGTEMPLATE expects: the header, then a menu word, a class word and the title,
    // each string ended by a null word. The title's characters fit WORD because wchar_t is 16 bits
    // on Windows. Without DS_SETFONT no font entry follows; LayOutCreate replaces the 100 by 50
    // size.
    std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
    auto* head = reinterpret_cast<DLGTEMPLATE*>(words.data());
    head->style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    head->cdit = 0;
    head->cx = 100;
    head->cy = 50;
    words.push_back(0); // no menu
    words.push_back(0); // the dialog class
    words.insert(words.end(), title.begin(), title.end());
    words.push_back(0);
    return words;
}

} // namespace

// Returns only after EndDialog. `*request` is overwritten only on OK; a dialog that could not be
// made never creates the form and returns false.
bool AskSumsCreation(SumsCreateRequest* request, const SumsCreateHelp& help) {
    CreateDialog dialog;
    dialog.request = request;
    dialog.help = &help;
    const std::vector<WORD> layout = DialogTemplate(Wide(CREATE_TITLE));
    const INT_PTR answer = DialogBoxIndirectParamW(
        GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(layout.data()),
        MainWindowHandle(), CreateProc, LPARAM(&dialog));
    if (!dialog.form)
        return false;
    dialog.form->Finish(); // a count still walking is of no use now
    if (answer != IDOK)
        return false;
    *request = dialog.form->Request();
    return true;
}
