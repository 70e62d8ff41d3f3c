#include "win32/main_window.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <commctrl.h>
#include <richedit.h>
#include <uxtheme.h>

#include "app/dispatch.h"
#include "app/layout_scale.h"
#include "app/main_window_table.h"
#include "app/reading_order.h"
#include "app/status_text.h"
#include "app/texts.h"
#include "ui/widget_ops.h"
#include "ui/win32/line_field.h"
#include "ui/win32/ole_transfer.h"
#include "ui/win32/services.h"
#include "ui/win32/text.h"
#include "ui/win32/widget_registry.h"
#include "win32/about_window.h"
#include "win32/fonts.h"
#include "win32/images.h"
#include "win32/resources.h"

namespace {

constexpr wchar_t MAIN_CLASS[] = L"OrvaneChecksumMain";
constexpr wchar_t PAGE_CLASS[] = L"OrvaneChecksumPage";
constexpr wchar_t IMAGE_CLASS[] = L"OrvaneChecksumImage";
constexpr DWORD MAIN_STYLE =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_THICKFRAME | WS_CLIPCHILDREN;
// The drop-down list's height with its list open.
constexpr int DROP_DOWN_LIST_HEIGHT = 220;
// The image widget keeps in its window bytes what it shows: the image and its size at 96 DPI.
constexpr int IMAGE_SLOT_ID = 0;
constexpr int IMAGE_SLOT_WIDTH = int(sizeof(LONG));
constexpr int IMAGE_SLOT_HEIGHT = 2 * int(sizeof(LONG));
constexpr int IMAGE_SLOTS = 3 * int(sizeof(LONG));

// The resolution the fonts and pictures were made at (none before the window is built), and the
// scale of the tables' places at the font the widgets show.
UINT g_dpi = 0;
LayoutScale g_scale;
HWND g_window = nullptr;
HWND g_toolbar = nullptr;
HWND g_status = nullptr;
HWND g_progress = nullptr;
HWND g_panel = nullptr;
HMENU g_menu = nullptr;
HACCEL g_accelerators = nullptr;
HIMAGELIST g_tool_images = nullptr;
std::array<HWND, TAB_COUNT> g_pages{};

// The fonts made anew at `dpi` and given to every control, the scale measured from them, and the
// window fitted to it: its width in proportion to the scale across (its top left corner moved to
// `corner` where the system asks for it), its fixed height, bars, panel and every widget.
// Start-up, a new resolution and a font installed or removed all come here, as each can change
// the default font's average character.
void FitToFont(UINT dpi, std::optional<POINT> corner);

std::wstring Wide(const char* text) {
    std::wstring wide;
    for (const char* p = text; *p != '\0'; ++p) {
        wide += wchar_t(static_cast<unsigned char>(*p));
    }
    return wide;
}

// Texts of the tables are ASCII; UTF-8 is decoded all the same.
std::wstring WideUtf8(const char* text) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring wide(std::size_t(std::max(length, 1)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
    wide.resize(std::size_t(std::max(length - 1, 0)));
    return wide;
}

const WidgetRow* RowOf(WidgetId id) {
    for (const WidgetRow& row : MAIN_WIDGETS) {
        if (row.id == id) {
            return &row;
        }
    }
    return nullptr;
}

COLORREF RgbOf(int colour) {
    return RGB((colour >> 16) & 0xff, (colour >> 8) & 0xff, colour & 0xff);
}

Colour ColourOf(int colour) {
    return {std::uint8_t((colour >> 16) & 0xff), std::uint8_t((colour >> 8) & 0xff),
            std::uint8_t(colour & 0xff)};
}

// ---- Pages and their controls ------------------------------------------------------------------

LRESULT CALLBACK PageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_COMMAND:
        if (ForwardControlCommand(wparam, lparam)) {
            return 0;
        }
        break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
        if (HBRUSH brush = ControlColours(HWND(lparam), HDC(wparam))) {
            return LRESULT(brush);
        }
        // A group box's caption is drawn in whatever the answer leaves in the device context:
        // the scheme's text on its dialog ground, said outright.
        if (message == WM_CTLCOLORSTATIC && KindOf(HWND(lparam)) == ControlKind::GroupBox) {
            SetTextColor(HDC(wparam), GetSysColor(COLOR_WINDOWTEXT));
            SetBkColor(HDC(wparam), GetSysColor(COLOR_BTNFACE));
            return LRESULT(GetSysColorBrush(COLOR_BTNFACE));
        }
        break;
    case WM_NOTIFY:
        return SendMessageW(g_window, message, wparam, lparam);
    default:
        break;
    }
    return DefWindowProcW(page, message, wparam, lparam);
}

// What a drop on EditorStrikeInput does: the editor takes the text at its caret, as a copy.
void InsertDroppedText(WidgetId id, const DropData& drop) {
    HWND area = WidgetById(id);
    if (area != nullptr && !drop.text.empty()) {
        const std::wstring text = ToWide(drop.text);
        SendMessageW(area, EM_REPLACESEL, TRUE, LPARAM(text.c_str()));
    }
    DispatchWidgetDrop(id, drop);
}

// An area's colours: a background the table fixes with a text that reads on it; else, and
// always under high contrast, the system's colours.
void ColourTextArea(HWND area, const WidgetRow& row) {
    const bool fixed = row.background != NO_COLOUR && !HighContrast();
    SendMessageW(area, EM_SETBKGNDCOLOR, fixed ? 0 : 1, LPARAM(fixed ? RgbOf(row.background) : 0));
    CHARFORMAT2W format = {};
    format.cbSize = sizeof(format);
    format.dwMask = CFM_COLOR;
    if (fixed) {
        format.crTextColor =
            RgbOf(row.text_colour != NO_COLOUR ? row.text_colour : TEXT_ON_FIXED_BACKGROUND);
    } else {
        format.dwEffects = CFE_AUTOCOLOR;
    }
    SendMessageW(area, EM_SETCHARFORMAT, SCF_DEFAULT, LPARAM(&format));
    SendMessageW(area, EM_SETCHARFORMAT, SCF_ALL, LPARAM(&format));
}

// The user's colour scheme, or high contrast, changed: the areas take their colours anew (the
// labels ask at every paint) and everything is drawn again.
void FollowColourScheme() {
    // Under high contrast or a dark scheme the visual style goes (a light theme would draw its
    // light grounds under the scheme's light text), and comes back with a light scheme.
    const bool plain = PlainSchemeColours();
    const wchar_t* style = plain ? L"" : nullptr;
    // Both: Wine's buttons open their style anew whatever the window's own asks.
    SetThemeAppProperties(plain
                              ? STAP_ALLOW_NONCLIENT
                              : STAP_ALLOW_NONCLIENT | STAP_ALLOW_CONTROLS | STAP_ALLOW_WEBCONTENT);
    for (HWND bar : {g_toolbar, g_status, g_panel, g_progress}) {
        if (bar != nullptr) {
            SetWindowTheme(bar, style, style);
        }
    }
    for (const WidgetRow& row : MAIN_WIDGETS) {
        HWND control = WidgetById(row.id);
        if (control == nullptr) {
            continue;
        }
        if (row.kind != WidgetKind::Image) {
            SetWindowTheme(control, style, style);
        }
        if (row.kind == WidgetKind::TextArea) {
            ColourTextArea(control, row);
        }
    }
    RedrawWindow(g_window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

void SetUpTextArea(HWND area, const WidgetRow& row) {
    SendMessageW(area, EM_SETTEXTMODE, TM_PLAINTEXT | TM_MULTILEVELUNDO | TM_MULTICODEPAGE, 0);
    SendMessageW(area, EM_EXLIMITTEXT, 0, LPARAM(0x7FFFFFFE));
    // Word wrap at the area's width, or none at all.
    SendMessageW(area, EM_SETTARGETDEVICE, 0, (row.style & WordWrap) != 0 ? 0 : 1);
    ColourTextArea(area, row);
    // A rich-text control may take drops itself; here only the drop target does, and every other
    // area leaves drops to the window.
    RevokeDragDrop(area);
    if ((row.style & DropTarget) != 0) {
        const WidgetId id = row.id;
        RegisterDropTarget(area, [id](const DropData& drop) { InsertDroppedText(id, drop); });
    }
}

// A group box's caption in the scheme's colours while the visual style is off: Wine's group box
// then draws it in a shadow colour of the frame, which a dark scheme makes black on its dark
// ground. The caption is drawn again over the box's own, on the dialog ground.
LRESULT CALLBACK GroupCaptionProc(HWND box, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                  DWORD_PTR) {
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(box, GroupCaptionProc, id);
    }
    if (message != WM_PAINT || !PlainSchemeColours()) {
        return DefSubclassProc(box, message, wparam, lparam);
    }
    const LRESULT painted = DefSubclassProc(box, message, wparam, lparam);
    wchar_t text[256] = {};
    const int length = GetWindowTextW(box, text, int(std::size(text)));
    if (length > 0) {
        HDC dc = GetDC(box);
        HGDIOBJ old = SelectObject(dc, HFONT(SendMessageW(box, WM_GETFONT, 0, 0)));
        SIZE extent = {};
        GetTextExtentPoint32W(dc, text, length, &extent);
        const int edge = GetSystemMetrics(SM_CXEDGE);
        const RECT ground = {edge, 0, 6 * edge + extent.cx + 6 * edge, extent.cy};
        FillRect(dc, &ground, GetSysColorBrush(COLOR_BTNFACE));
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkMode(dc, TRANSPARENT);
        TextOutW(dc, 4 * edge, 0, text, length);
        SelectObject(dc, old);
        ReleaseDC(box, dc);
    }
    return painted;
}

HWND CreateControl(const WidgetRow& row, HWND page) {
    DWORD style = WS_CHILD | WS_VISIBLE;
    DWORD ex_style = 0;
    const wchar_t* window_class = L"Static";
    switch (row.kind) {
    case WidgetKind::Label:
        style |= SS_NOPREFIX | ((row.style & AlignRight) != 0    ? SS_RIGHT
                                : (row.style & AlignCentre) != 0 ? SS_CENTER
                                                                 : SS_LEFT);
        break;
    case WidgetKind::TextField:
        window_class = L"Edit";
        style |= WS_TABSTOP | ES_AUTOHSCROLL | ((row.style & ReadOnly) != 0 ? ES_READONLY : 0);
        ex_style = WS_EX_CLIENTEDGE;
        break;
    case WidgetKind::TextArea:
        window_class = MSFTEDIT_CLASS;
        style |= WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL |
                 ((row.style & ReadOnly) != 0 ? ES_READONLY : 0) |
                 ((row.style & WordWrap) != 0 ? 0 : (WS_HSCROLL | ES_AUTOHSCROLL));
        ex_style = WS_EX_CLIENTEDGE;
        break;
    case WidgetKind::Button:
        window_class = L"Button";
        style |= WS_TABSTOP | ((row.style & DefaultButton) != 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        break;
    case WidgetKind::CheckBox:
        window_class = L"Button";
        style |= WS_TABSTOP | BS_AUTOCHECKBOX;
        break;
    case WidgetKind::GroupBox:
        window_class = L"Button";
        style |= BS_GROUPBOX;
        break;
    case WidgetKind::DropDown:
        window_class = WC_COMBOBOXW;
        style |= WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
        break;
    case WidgetKind::Image:
        return CreateImageWidget(page, row.id, ImageArrow, row.w, row.h);
    case WidgetKind::Panel:
        return nullptr;
    }
    // Font and place come once the window is fitted to its font (FitToFont).
    const std::wstring text = WideUtf8(row.text);
    HWND control = CreateWindowExW(ex_style, window_class, text.c_str(), style, 0, 0, 0, 0, page,
                                   HMENU(INT_PTR(WIDGET_CONTROL_BASE + row.id)),
                                   GetModuleHandleW(nullptr), nullptr);
    if (control == nullptr) {
        return nullptr;
    }
    if (row.kind == WidgetKind::TextArea) {
        SetUpTextArea(control, row);
    }
    if (row.kind == WidgetKind::TextField) {
        SendMessageW(control, EM_SETLIMITTEXT, 0, 0);
        if ((row.style & ReadOnly) == 0) {
            const WidgetId id = row.id;
            WeighFieldInput(control,
                            [id] { DispatchWidgetEvent(id, WidgetEventType::TextRefused); });
        }
    }
    if (row.kind == WidgetKind::GroupBox) {
        SetWindowSubclass(control, GroupCaptionProc, 1, 0);
    }
    if (row.kind == WidgetKind::DropDown) {
        for (const char* entry : ALGORITHM_ENTRIES) {
            SendMessageW(control, CB_ADDSTRING, 0, LPARAM(WideUtf8(entry).c_str()));
        }
    }
    if ((row.style & DisabledAtStart) != 0) {
        EnableWindow(control, FALSE);
    }
    return control;
}

// What a screen reader calls a widget without a caption of its own: its row's description, the
// caption of the widget it names taking the place of "%1".
void NameControl(const WidgetRow& row) {
    HWND control = WidgetById(row.id);
    if (control == nullptr || (row.name.text == nullptr && row.name.label == NO_WIDGET)) {
        return;
    }
    std::u16string caption;
    if (row.name.label != NO_WIDGET) {
        caption = GetWidgetText(row.name.label);
    }
    std::u16string name;
    if (row.name.text == nullptr) {
        name = caption;
    } else {
        const std::wstring text = WideUtf8(row.name.text);
        name = FromWide(text);
        const std::size_t mark = name.find(u"%1");
        if (mark != std::u16string::npos) {
            name.replace(mark, 2, caption);
        }
    }
    SetAccessibleName(control, name);
}

// Tab walks each page as it is read (ReadingOrder).
// The dialog manager follows the controls' z-order, so the controls are put in that order.
void ChainTabOrder() {
    for (int tab = 0; tab < TAB_COUNT; ++tab) {
        std::vector<const WidgetRow*> rows;
        for (const WidgetRow& row : MAIN_WIDGETS) {
            if (row.tab == tab && WidgetById(row.id) != nullptr) {
                rows.push_back(&row);
            }
        }
        HWND previous = HWND_TOP;
        for (const WidgetRow* row : ReadingOrder(std::move(rows))) {
            HWND control = WidgetById(row->id);
            // A group box frames others: it stays beneath them, out of the walk.
            if (row->kind == WidgetKind::GroupBox) {
                SetWindowPos(control, HWND_BOTTOM, 0, 0, 0, 0,
                             SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
                continue;
            }
            SetWindowPos(control, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            previous = control;
        }
    }
}

void ShowPage(int tab) {
    for (int i = 0; i < TAB_COUNT; ++i) {
        ShowWindow(g_pages[i], i == tab ? SW_SHOW : SW_HIDE);
    }
}

// ---- Menu, shortcuts, toolbar, status bar ---------------------------------------------------

bool IsToolCommand(CommandId item) {
    return std::any_of(std::begin(TOOLS), std::end(TOOLS),
                       [item](const ToolRow& tool) { return tool.item == item; });
}

// A key of the tables' portable form ("Ctrl+N", "Ctrl+Shift+S", "Ctrl+PgDown", "Ctrl+Tab") as a
// Win32 accelerator; false for a key this form does not cover.
bool ParseKey(std::string_view key, ACCEL* accel) {
    BYTE flags = FVIRTKEY;
    constexpr std::pair<std::string_view, BYTE> MODIFIERS[] = {
        {"Ctrl+", FCONTROL}, {"Shift+", FSHIFT}, {"Alt+", FALT}};
    for (bool found = true; found;) {
        found = false;
        for (const auto& [name, flag] : MODIFIERS) {
            if (key.size() > name.size() && key.substr(0, name.size()) == name) {
                flags |= flag;
                key.remove_prefix(name.size());
                found = true;
            }
        }
    }
    constexpr std::pair<std::string_view, WORD> NAMED[] = {
        {"PgUp", VK_PRIOR}, {"PgDown", VK_NEXT}, {"PgDn", VK_NEXT},  {"Tab", VK_TAB},
        {"Home", VK_HOME},  {"End", VK_END},     {"Del", VK_DELETE}, {"Ins", VK_INSERT}};
    WORD code = 0;
    for (const auto& [name, vk] : NAMED) {
        if (key == name) {
            code = vk;
        }
    }
    if (code == 0 && key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0]))) {
        code = WORD(std::toupper(static_cast<unsigned char>(key[0])));
    }
    if (code == 0 && key.size() >= 2 && key.size() <= 3 && key[0] == 'F') {
        const int number = std::atoi(std::string(key.substr(1)).c_str());
        if (number >= 1 && number <= 24) {
            code = WORD(VK_F1 + number - 1);
        }
    }
    if (code == 0) {
        return false;
    }
    accel->fVirt = flags;
    accel->key = code;
    return true;
}

// Turns PanelMain's page by `step`, round the ends, as a click on the tab would. The focus, when
// it was on the page that goes, goes to the tabs.
void TurnPage(int step) {
    const int count = int(SendMessageW(g_panel, TCM_GETITEMCOUNT, 0, 0));
    if (count <= 0) {
        return;
    }
    const int current = int(SendMessageW(g_panel, TCM_GETCURSEL, 0, 0));
    const int next = ((current + step) % count + count) % count;
    SendMessageW(g_panel, TCM_SETCURSEL, WPARAM(next), 0);
    ShowPage(next);
    HWND focus = GetFocus();
    if (focus == nullptr || !IsWindowVisible(focus)) {
        SetFocus(g_panel);
    }
    DispatchWidgetEvent(PanelMain, WidgetEventType::TabChanged);
}

void BuildMenus() {
    g_menu = CreateMenu();
    std::array<HMENU, std::size(MENU_TITLES)> menus{};
    for (std::size_t i = 0; i < menus.size(); ++i) {
        menus[i] = CreatePopupMenu();
        AppendMenuW(g_menu, MF_POPUP, UINT_PTR(menus[i]), Wide(MENU_TITLES[i]).c_str());
    }
    std::vector<ACCEL> accelerators;
    for (const MenuItemRow& row : MENU_ITEMS) {
        if (row.separator_before) {
            AppendMenuW(menus[row.menu], MF_SEPARATOR, 0, nullptr);
        }
        // Windows shows an item's shortcut after a tab, right-aligned in the menu.
        std::wstring text = Wide(row.text);
        if (row.key != nullptr) {
            text += L'\t' + Wide(row.key);
        }
        AppendMenuW(menus[row.menu], MF_STRING, COMMAND_CONTROL_BASE + row.item, text.c_str());
        ACCEL accel = {};
        if (row.key != nullptr && ParseKey(row.key, &accel)) {
            accel.cmd = WORD(COMMAND_CONTROL_BASE + row.item);
            accelerators.push_back(accel);
        }
    }
    for (std::size_t i = 0; i < std::size(TAB_KEYS); ++i) {
        ACCEL accel = {};
        if (ParseKey(TAB_KEYS[i].key, &accel)) {
            accel.cmd = WORD(TAB_KEY_COMMAND_BASE + i);
            accelerators.push_back(accel);
        }
    }
    SetMenu(g_window, g_menu);
    g_accelerators = CreateAcceleratorTableW(accelerators.data(), int(accelerators.size()));
}

// The toolbar's icons at the screen's resolution, in a new image list that replaces the old one.
void FillToolImages() {
    const int icon = PictureSize(TOOL_ICON_SIZE);
    HIMAGELIST images = ImageList_Create(icon, icon, ILC_COLOR32, int(std::size(TOOLS)), 0);
    for (const ToolRow& tool : TOOLS) {
        int image = I_IMAGENONE;
        if (HBITMAP bitmap = ImageBitmap(tool.image)) {
            image = ImageList_Add(images, bitmap, nullptr);
        }
        SendMessageW(g_toolbar, TB_CHANGEBITMAP, COMMAND_CONTROL_BASE + tool.item, image);
    }
    SendMessageW(g_toolbar, TB_SETIMAGELIST, 0, LPARAM(images));
    if (g_tool_images != nullptr) {
        ImageList_Destroy(g_tool_images);
    }
    g_tool_images = images;
    SendMessageW(g_toolbar, TB_AUTOSIZE, 0, 0);
}

void BuildToolbar() {
    g_toolbar = CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr,
                                WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_TOP,
                                0, 0, 0, 0, g_window, nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(g_toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SendMessageW(g_toolbar, WM_SETFONT, WPARAM(DefaultFont()), FALSE);
    std::vector<TBBUTTON> buttons;
    static std::vector<std::wstring> labels; // the toolbar keeps pointers to them
    labels.clear();
    labels.reserve(std::size(TOOLS));
    for (const ToolRow& tool : TOOLS) {
        if (tool.separator_before) {
            TBBUTTON separator = {};
            separator.fsStyle = BTNS_SEP;
            buttons.push_back(separator);
        }
        labels.push_back(Wide(tool.label));
        TBBUTTON button = {};
        button.iBitmap = I_IMAGENONE;
        button.idCommand = COMMAND_CONTROL_BASE + tool.item;
        button.fsState = tool.enabled ? TBSTATE_ENABLED : 0;
        button.fsStyle = BTNS_BUTTON | (tool.toggle ? BTNS_CHECK : 0);
        button.iString = INT_PTR(labels.back().c_str());
        buttons.push_back(button);
    }
    SendMessageW(g_toolbar, TB_ADDBUTTONSW, WPARAM(buttons.size()), LPARAM(buttons.data()));
    FillToolImages();
}

const wchar_t* ToolTip(int command) {
    static std::wstring tip;
    for (const ToolRow& tool : TOOLS) {
        if (COMMAND_CONTROL_BASE + tool.item == command) {
            tip = Wide(tool.tooltip);
            return tip.c_str();
        }
    }
    return nullptr;
}

void BuildStatusBar() {
    g_status = CreateWindowExW(0, STATUSCLASSNAMEW, nullptr, WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP,
                               0, 0, 0, 0, g_window, nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(g_status, WM_SETFONT, WPARAM(DefaultFont()), FALSE);
    g_progress = CreateWindowExW(0, PROGRESS_CLASSW, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                 g_status, nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(g_progress, PBM_SETRANGE32, 0, 100);
    SendMessageW(g_progress, PBM_SETPOS, 0, 0);
    RegisterStatusBar(g_status);
    RegisterStatusProgress(g_progress);
    // A long text loses the middle of its path, not its verdict or notes; its whole is the tooltip.
    SetStatusShorten([](const std::u16string& full, int width,
                        const std::function<int(std::u16string_view)>& measure) {
        return StatusDisplayText(full, width, measure);
    });
}

// The status bar divides its width anew: the progress field keeps its width, the message takes
// the rest.
void FitBars() {
    if (g_toolbar != nullptr) {
        SendMessageW(g_toolbar, TB_AUTOSIZE, 0, 0);
    }
    if (g_status == nullptr) {
        return;
    }
    SendMessageW(g_status, WM_SIZE, 0, 0);
    RECT client;
    GetClientRect(g_window, &client);
    const int progress = g_scale.X(PROGRESS_WIDTH);
    int parts[2] = {std::max(0, int(client.right) - progress), -1};
    SendMessageW(g_status, SB_SETPARTS, 2, LPARAM(parts));
    FitStatusText();
    RECT field;
    SendMessageW(g_status, SB_GETRECT, 1, LPARAM(&field));
    const int grip = IsZoomed(g_window) ? 0 : GetSystemMetrics(SM_CXVSCROLL);
    MoveWindow(g_progress, field.left + 2, field.top + 2,
               std::max(0, int(field.right - field.left) - 4 - grip),
               std::max(0, int(field.bottom - field.top) - 4), TRUE);
}

// The outer size for an inner area, which counts the menu bar in its height.
SIZE OuterSize(int inner_width, int inner_height) {
    RECT rect = {0, 0, inner_width, inner_height};
    AdjustWindowRectExForDpi(&rect, MAIN_STYLE, FALSE, 0, g_dpi);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

void CentreOnScreen(HWND window) {
    RECT area;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    RECT frame;
    GetWindowRect(window, &frame);
    const int w = frame.right - frame.left;
    const int h = frame.bottom - frame.top;
    const int x = area.left + std::max(0, int(area.right - area.left - w) / 2);
    const int y = area.top + std::max(0, int(area.bottom - area.top - h) / 2);
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Enter in a text field stands for a press of its tab's action button, while that is enabled.
void PressEnter() {
    const std::optional<WidgetId> focus = WidgetIdOf(GetFocus());
    const WidgetRow* row = focus ? RowOf(*focus) : nullptr;
    if (row == nullptr || row->kind != WidgetKind::TextField) {
        return;
    }
    for (const EnterRoute& route : ENTER_PRESSES) {
        if (route.tab == row->tab && IsWidgetEnabled(route.button)) {
            DispatchWidgetEvent(route.button);
            return;
        }
    }
}

void OnCommand(WPARAM wparam, LPARAM lparam) {
    const int id = LOWORD(wparam);
    if (lparam != 0 && HWND(lparam) != g_toolbar) {
        ForwardControlCommand(wparam, lparam);
        return;
    }
    if (id == IDOK) {
        PressEnter();
        return;
    }
    if (id == IDCANCEL) {
        DispatchCancel(); // Esc
        return;
    }
    if (lparam == 0 && id >= TAB_KEY_COMMAND_BASE &&
        id < TAB_KEY_COMMAND_BASE + int(std::size(TAB_KEYS))) {
        TurnPage(TAB_KEYS[id - TAB_KEY_COMMAND_BASE].step);
        return;
    }
    const int item = id - COMMAND_CONTROL_BASE;
    if (item < 0 || item >= COMMAND_COUNT) {
        return;
    }
    const bool from_toolbar = lparam != 0;
    if (!from_toolbar && IsToolCommand(CommandId(item))) {
        // A menu item or shortcut for a toolbar button presses the button: a disabled one does
        // nothing, a toggle changes its state first.
        if (SendMessageW(g_toolbar, TB_ISBUTTONENABLED, id, 0) == 0) {
            return;
        }
        for (const ToolRow& tool : TOOLS) {
            if (tool.item == item && tool.toggle) {
                const bool pressed = SendMessageW(g_toolbar, TB_ISBUTTONCHECKED, id, 0) != 0;
                SendMessageW(g_toolbar, TB_CHECKBUTTON, id, MAKELPARAM(!pressed, 0));
            }
        }
    }
    DispatchCommand(CommandId(item));
}

LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_COMMAND:
        OnCommand(wparam, lparam);
        return 0;
    case WM_DRAWITEM:
        if (DrawStatusField(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam))) {
            return TRUE;
        }
        break;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lparam);
        if (header->hwndFrom == g_panel && header->code == TCN_SELCHANGE) {
            ShowPage(int(SendMessageW(g_panel, TCM_GETCURSEL, 0, 0)));
            DispatchWidgetEvent(PanelMain, WidgetEventType::TabChanged);
            return 0;
        }
        if (header->code == TTN_GETDISPINFOW) {
            auto* info = reinterpret_cast<NMTTDISPINFOW*>(lparam);
            if (const wchar_t* tip = ToolTip(int(header->idFrom))) {
                info->lpszText = const_cast<wchar_t*>(tip);
            }
            return 0;
        }
        break;
    }
    case WM_SIZE:
        FitBars();
        // Minimising re-lays nothing; every other change is a size event, handled from the loop.
        if (wparam != SIZE_MINIMIZED && g_panel != nullptr) {
            PostSizeEvent();
        }
        return 0;
    case WM_GETMINMAXINFO: {
        auto* bounds = reinterpret_cast<MINMAXINFO*>(lparam);
        const SIZE least = OuterSize(g_scale.X(MIN_INNER_WIDTH), g_scale.Y(INNER_HEIGHT));
        bounds->ptMinTrackSize.x = least.cx;
        bounds->ptMinTrackSize.y = least.cy;
        bounds->ptMaxTrackSize.y = least.cy;
        return 0;
    }
    // Both can change the default font's average character: a new resolution makes the fonts
    // anew at it, and a font installed or removed can change the face standing in for one
    // that is missing.
    case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        FitToFont(HIWORD(wparam), POINT{suggested->left, suggested->top});
        return 0;
    }
    case WM_FONTCHANGE:
        if (g_dpi != 0) { // the window was fitted to its font once
            FitToFont(g_dpi, std::nullopt);
        }
        return 0;
    // The common controls take a new colour scheme from their top-level window.
    case WM_SYSCOLORCHANGE:
        for (HWND bar : {g_toolbar, g_status, g_panel, g_progress}) {
            if (bar != nullptr) {
                SendMessageW(bar, message, wparam, lparam);
            }
        }
        FollowColourScheme();
        return 0;
    case WM_SETTINGCHANGE:
        if (wparam == SPI_SETHIGHCONTRAST) {
            FollowColourScheme();
        }
        break;
    case WM_THEMECHANGED:
        FollowColourScheme();
        break;
    case WM_CLOSE:
        DispatchClose(WindowMain);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// ---- The image widget ---------------------------------------------------------------------------

LRESULT CALLBACK ImageProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        HBITMAP bitmap = ImageBitmap(ImageId(GetWindowLongW(window, IMAGE_SLOT_ID)));
        BITMAP info = {};
        if (bitmap != nullptr && GetObjectW(bitmap, sizeof(info), &info) != 0) {
            // A picture follows the resolution alone; the box around it follows the font.
            const int w = PictureSize(GetWindowLongW(window, IMAGE_SLOT_WIDTH));
            const int h = PictureSize(GetWindowLongW(window, IMAGE_SLOT_HEIGHT));
            RECT client;
            GetClientRect(window, &client);
            HDC source = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(source, bitmap);
            BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            AlphaBlend(dc, (client.right - w) / 2, (client.bottom - h) / 2, w, h, source, 0, 0,
                       info.bmWidth, info.bmHeight, blend);
            SelectObject(source, old);
            DeleteDC(source);
        }
        EndPaint(window, &paint);
        return 0;
    }
    case WM_LBUTTONDOWN: {
        POINT point = {short(LOWORD(lparam)), short(HIWORD(lparam))};
        ClientToScreen(window, &point);
        // A press without a move beyond the drag distance starts nothing.
        if (DragDetect(window, point)) {
            if (const std::optional<WidgetId> id = WidgetIdOf(window)) {
                DispatchWidgetEvent(*id, WidgetEventType::DragStart);
            }
        }
        return 0;
    }
    case WM_SETCURSOR:
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
    default:
        break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

void RegisterClasses() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW main_class = {};
    main_class.cbSize = sizeof(main_class);
    main_class.lpfnWndProc = MainProc;
    main_class.hInstance = instance;
    main_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // The colour's index, not its brush: the ground follows a change of scheme.
    main_class.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
    main_class.lpszClassName = MAIN_CLASS;
    main_class.hIcon = ProgramIcon(GetSystemMetrics(SM_CXICON));
    main_class.hIconSm = ProgramIcon(GetSystemMetrics(SM_CXSMICON));
    RegisterClassExW(&main_class);

    WNDCLASSW page_class = {};
    page_class.lpfnWndProc = PageProc;
    page_class.hInstance = instance;
    page_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    page_class.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
    page_class.lpszClassName = PAGE_CLASS;
    RegisterClassW(&page_class);

    RegisterImageWidgetClass();
}

} // namespace

// ---- Shared with the About window ---------------------------------------------------------------

UINT WindowDpi() {
    return g_dpi;
}

const LayoutScale& WindowScale() {
    return g_scale;
}

int PictureSize(int pixels) {
    return MulDiv(pixels, int(g_dpi), 96);
}

bool ForwardControlCommand(WPARAM wparam, LPARAM lparam) {
    const std::optional<WidgetId> id = WidgetIdOf(HWND(lparam));
    if (!id) {
        return false;
    }
    const int code = HIWORD(wparam);
    switch (KindOf(HWND(lparam))) {
    case ControlKind::Button:
    case ControlKind::CheckBox:
        if (code == BN_CLICKED) {
            DispatchWidgetEvent(*id);
        }
        return true;
    case ControlKind::Field:
        // The program's own writes are no edits.
        if (code == EN_CHANGE && !ProgramIsWritingText()) {
            DispatchWidgetEvent(*id, WidgetEventType::TextEdited);
        }
        return true;
    case ControlKind::DropDown:
        if (code == CBN_SELCHANGE) {
            DispatchWidgetEvent(*id);
        }
        return true;
    default:
        return true;
    }
}

void RegisterImageWidgetClass() {
    WNDCLASSW image_class = {};
    image_class.lpfnWndProc = ImageProc;
    image_class.hInstance = GetModuleHandleW(nullptr);
    image_class.hCursor = LoadCursorW(nullptr, IDC_HAND);
    image_class.lpszClassName = IMAGE_CLASS;
    image_class.cbWndExtra = IMAGE_SLOTS;
    RegisterClassW(&image_class); // fails harmlessly when registered before
}

HWND CreateImageWidget(HWND parent, WidgetId id, ImageId picture, int w, int h) {
    HWND image = CreateWindowExW(0, IMAGE_CLASS, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent,
                                 HMENU(INT_PTR(WIDGET_CONTROL_BASE + id)),
                                 GetModuleHandleW(nullptr), nullptr);
    if (image != nullptr) {
        SetWindowLongW(image, IMAGE_SLOT_ID, LONG(picture));
        SetWindowLongW(image, IMAGE_SLOT_WIDTH, LONG(w));
        SetWindowLongW(image, IMAGE_SLOT_HEIGHT, LONG(h));
    }
    return image;
}

// ---- Building -----------------------------------------------------------------------------------

namespace {

// Every control shows its row's font; the bars and the panel the default font.
void GiveFonts() {
    for (const WidgetRow& row : MAIN_WIDGETS) {
        HWND control = WidgetById(row.id);
        if (control != nullptr && row.kind != WidgetKind::Image) {
            SendMessageW(control, WM_SETFONT, WPARAM(GetFont(row.font)), TRUE);
        }
    }
    for (HWND bar : {g_panel, g_toolbar, g_status}) {
        if (bar != nullptr) {
            SendMessageW(bar, WM_SETFONT, WPARAM(DefaultFont()), TRUE);
        }
    }
}

void FitToFont(UINT dpi, std::optional<POINT> corner) {
    const bool first = g_dpi == 0;
    // Pictures are decoded anew for a new resolution; start-up decoded them at the system's,
    // which a window opened on another monitor may not have.
    const bool new_pictures = dpi != (first ? GetDpiForSystem() : g_dpi);
    if (new_pictures) {
        for (int image = 0; image < IMAGE_COUNT; ++image) {
            DecodeImage(ImageId(image), dpi);
        }
    }
    g_dpi = dpi;
    CreateFonts(dpi);
    const LayoutScale before = g_scale;
    // GDI sets a font's size on whole pixels, as it set the design font's.
    g_scale = LayoutScale::ForCell(DefaultFontCell(), dpi / 96.0, WHOLE_PIXEL_DESIGN_CELL);
    GiveFonts();
    if (new_pictures && g_toolbar != nullptr) {
        FillToolImages();
    }
    RefitAboutWindow();
    ReleaseRetiredFonts();

    // The width keeps its proportion to the scale across; the height is the table's. A window
    // filling the screen or minimised keeps its size.
    if (first || (!IsIconic(g_window) && !IsZoomed(g_window))) {
        RECT client;
        GetClientRect(g_window, &client);
        const int width = first
                              ? g_scale.X(INNER_WIDTH)
                              : int(std::lround(client.right * g_scale.Across() / before.Across()));
        const SIZE outer =
            OuterSize(std::max(width, g_scale.X(MIN_INNER_WIDTH)), g_scale.Y(INNER_HEIGHT));
        const POINT at = corner.value_or(POINT{});
        SetWindowPos(g_window, nullptr, at.x, at.y, outer.cx, outer.cy,
                     SWP_NOZORDER | SWP_NOACTIVATE | (corner ? 0 : SWP_NOMOVE));
    }
    FitBars();
    LayOutMainWindow();
    RedrawWindow(g_window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

} // namespace

void SetupMainWindow() {
    RegisterClasses();
    // Its size, as every place in it, comes from the scale of its font (FitToFont).
    g_window =
        CreateWindowExW(0, MAIN_CLASS, Wide(MAIN_WINDOW_TITLE).c_str(), MAIN_STYLE, CW_USEDEFAULT,
                        CW_USEDEFAULT, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    RegisterMainWindow(g_window);
    BuildStatusBar();
    BuildMenus();

    g_panel =
        CreateWindowExW(WS_EX_CONTROLPARENT, WC_TABCONTROLW, nullptr,
                        WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP, 0, 0, 0, 0, g_window,
                        HMENU(INT_PTR(WIDGET_CONTROL_BASE)), GetModuleHandleW(nullptr), nullptr);
    RegisterWidget(PanelMain, g_panel);
    for (int tab = 0; tab < TAB_COUNT; ++tab) {
        std::wstring label = Wide(TAB_LABELS[tab]);
        TCITEMW item = {};
        item.mask = TCIF_TEXT;
        item.pszText = label.data();
        SendMessageW(g_panel, TCM_INSERTITEMW, tab, LPARAM(&item));
    }
    for (int tab = 0; tab < TAB_COUNT; ++tab) {
        g_pages[tab] = CreateWindowExW(WS_EX_CONTROLPARENT, PAGE_CLASS, L"", WS_CHILD, 0, 0, 0, 0,
                                       g_panel, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    for (const WidgetRow& row : MAIN_WIDGETS) {
        HWND control = CreateControl(row, g_pages[row.tab]);
        RegisterWidget(row.id, control);
        if (row.kind == WidgetKind::Label && row.background != NO_COLOUR) {
            SetWidgetBackground(row.id, ColourOf(row.background));
            SetWidgetTextColour(row.id,
                                ColourOf(row.text_colour != NO_COLOUR ? row.text_colour
                                                                      : TEXT_ON_FIXED_BACKGROUND));
        } else if (row.text_colour != NO_COLOUR) {
            SetWidgetTextColour(row.id, ColourOf(row.text_colour));
        }
    }
    for (const WidgetRow& row : MAIN_WIDGETS) {
        NameControl(row);
    }
    ChainTabOrder();
    SendMessageW(g_panel, TCM_SETCURSEL, 0, 0);
    ShowPage(0);
    FitToFont(GetDpiForWindow(g_window), std::nullopt);

    CentreOnScreen(g_window);
    ShowWindow(g_window, SW_SHOW);
    SetForegroundWindow(g_window);

    for (const ToolRow& tool : TOOLS) {
        DecodeImage(tool.image, g_dpi);
    }
    BuildToolbar();
    FitBars();
    if (PlainSchemeColours()) {
        FollowColourScheme();
    }
    // Drops anywhere over the window go to its handler; the one drop-target editor keeps its own.
    RegisterDropTarget(g_window, [](const DropData& drop) { DispatchWindowDrop(drop); });
    SetWindowTextW(g_window, ToWide(MainWindowTitle()).c_str());
    SendMessageW(WidgetById(ComboAlgorithm), CB_SETCURSEL, 0, 0);
}

HWND MainWindow() {
    return g_window;
}

HACCEL MainAccelerators() {
    return g_accelerators;
}

// ---- Following the width ------------------------------------------------------------------------

// Every place comes from the tables through the scale: the panel's, its pages', and each widget's
// on the page as wide as it is shown.
void LayOutMainWindow() {
    if (g_window == nullptr || IsIconic(g_window)) {
        return;
    }
    RECT client;
    GetClientRect(g_window, &client);
    const Place panel = g_scale.Of(PANEL_X, PANEL_Y, 0, PANEL_HEIGHT);
    MoveWindow(g_panel, panel.x, panel.y, client.right - 2 * panel.x, panel.h, TRUE);
    RECT page;
    GetClientRect(g_panel, &page);
    SendMessageW(g_panel, TCM_ADJUSTRECT, FALSE, LPARAM(&page));
    for (HWND each : g_pages) {
        MoveWindow(each, page.left, page.top, page.right - page.left, page.bottom - page.top, TRUE);
    }
    const int width = page.right - page.left;
    for (const WidgetRow& row : MAIN_WIDGETS) {
        HWND control = WidgetById(row.id);
        if (control == nullptr) {
            continue;
        }
        Place place = PlaceOnPage(row, width, g_scale);
        if (row.kind == WidgetKind::DropDown) {
            // A drop-down's height is its box's and its open list's.
            place.h = g_scale.Y(row.y + row.h + DROP_DOWN_LIST_HEIGHT) - place.y;
        }
        MoveWindow(control, place.x, place.y, place.w, place.h, TRUE);
    }
}

void ApplyOnTop() {
    if (g_window == nullptr) {
        return;
    }
    const int id = COMMAND_CONTROL_BASE + ToolOnTop;
    const bool on_top = SendMessageW(g_toolbar, TB_ISBUTTONCHECKED, id, 0) != 0;
    SetWindowPos(g_window, on_top ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    CheckMenuItem(g_menu, id, MF_BYCOMMAND | (on_top ? MF_CHECKED : MF_UNCHECKED));
}

void DestroyMainWindow() {
    if (g_window == nullptr) {
        return;
    }
    RevokeDropTarget(g_window);
    if (HWND input = WidgetById(EditorStrikeInput)) {
        RevokeDropTarget(input);
    }
    for (const WidgetRow& row : MAIN_WIDGETS) {
        RegisterWidget(row.id, nullptr);
    }
    RegisterWidget(PanelMain, nullptr);
    CloseStatusTip();
    RegisterStatusBar(nullptr);
    RegisterStatusProgress(nullptr);
    RegisterMainWindow(nullptr);
    DestroyWindow(g_window);
    g_window = nullptr;
    g_toolbar = nullptr;
    g_status = nullptr;
    g_progress = nullptr;
    g_panel = nullptr;
    g_pages = {};
    g_dpi = 0;
    g_scale = {};
    if (g_accelerators != nullptr) {
        DestroyAcceleratorTable(g_accelerators);
        g_accelerators = nullptr;
    }
    if (g_tool_images != nullptr) {
        ImageList_Destroy(g_tool_images);
        g_tool_images = nullptr;
    }
}
