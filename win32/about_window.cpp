/*
 * Builds, places and tears down a borderless topmost panel owned by the main window.
 * OpenAboutWindow creates a control for each ABOUT_WIDGETS row and registers it under its id, so
 * that the shared widget operations and ControlColours reach it. FitAboutWindow then sizes, places
 * and sets the font of each control from the main window's scale. AboutProc paints the black rule
 * and frame, passes control commands on to the dispatcher, and answers colour requests with the
 * registry's brush or the panel's ground brush. CloseAboutWindow unregisters every row before it
 * destroys the window.
 */
#include "win32/about_window.h"

#include <algorithm>
#include <string>

#include <windows.h>

#include "app/about_table.h"
#include "app/dispatch.h"
#include "app/layout_scale.h"
#include "app/texts.h"
#include "ui/widget_ops.h"
#include "ui/win32/text.h"
#include "ui/win32/widget_registry.h"
#include "win32/fonts.h"
#include "win32/images.h"
#include "win32/main_window.h"

namespace {

constexpr wchar_t ABOUT_CLASS[] = L"OrvaneChecksumAbout";
// A non-null handle means the panel is open; Toggle, Close and Refit all decide on it.
HWND g_about = nullptr;
// Created on the first registration and reused by every later open, both as the class background
// and as the fallback brush for controls.
HBRUSH g_ground = nullptr;

// The rule under the title lines and the one-pixel frame along the window's edges, in black,
// drawn on every repaint so that they stay after another window covered them.
void DrawDecoration(HWND window, HDC dc) {
    RECT client;
    GetClientRect(window, &client);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ old_pen = SelectObject(dc, pen);
    // NULL_BRUSH keeps Rectangle from filling the client area, so it draws only the frame. The old
    // objects are selected back before the pen is deleted.
    HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    const LayoutScale& scale = WindowScale();
    const int y = scale.Y(ABOUT_RULE_Y);
    MoveToEx(dc, scale.X(ABOUT_RULE_X), y, nullptr);
    // LineTo leaves out its end point, which is why the +1 is there.
    LineTo(dc, client.right - scale.X(ABOUT_RULE_X) + 1, y); // both end points included
    Rectangle(dc, 0, 0, client.right, client.bottom);
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
    DeleteObject(pen);
}

LRESULT CALLBACK AboutProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        DrawDecoration(window, dc);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_COMMAND:
        if (ForwardControlCommand(wparam, lparam)) {
            return 0;
        }
        break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        if (HBRUSH brush = ControlColours(HWND(lparam), HDC(wparam))) {
            return LRESULT(brush);
        }
        // Controls without colours of their own, such as the OK button, get the panel's ground
        // brush so they sit on the panel colour rather than the system's.
        return LRESULT(g_ground);
    case WM_CLOSE:
        // The close goes to the dispatcher rather than to DefWindowProcW, which would destroy the
        // window behind the registry's back.
        DispatchClose(WindowAbout);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

void RegisterAboutClass() {
    if (g_ground == nullptr) {
        g_ground = CreateSolidBrush(ToColorRef(ColourOfRgb(ABOUT_GROUND)));
    }
    WNDCLASSW about_class = {};
    about_class.lpfnWndProc = AboutProc;
    about_class.hInstance = GetModuleHandleW(nullptr);
    about_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    about_class.hbrBackground = g_ground;
    about_class.lpszClassName = ABOUT_CLASS;
    RegisterClassW(&about_class); // fails harmlessly when registered before
}

// Size, places and fonts by the main window's scale and fonts, centred on the screen.
void FitAboutWindow() {
    const LayoutScale& scale = WindowScale();
    const int width = scale.X(ABOUT_WIDTH);
    const int height = scale.Y(ABOUT_HEIGHT);
    RECT area;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    // The window is centred on the work area. std::max keeps a window wider than the area at its
    // left edge: a width of 500 in an area from 0 to 1920 gives x = 710.
    const int x = area.left + std::max(0, int(area.right - area.left - width) / 2);
    const int y = area.top + std::max(0, int(area.bottom - area.top - height) / 2);
    SetWindowPos(g_about, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    for (const AboutRow& row : ABOUT_WIDGETS) {
        HWND control = WidgetById(row.id);
        if (control == nullptr) {
            continue;
        }
        const Place place = PlaceOf(row, scale);
        MoveWindow(control, place.x, place.y, place.w, place.h, TRUE);
        // The logo is an image widget that draws a bitmap, so it takes no font.
        if (row.id != ImageAboutLogo) {
            SendMessageW(control, WM_SETFONT, WPARAM(GetFont(row.font)), TRUE);
        }
    }
    InvalidateRect(g_about, nullptr, TRUE);
}

void OpenAboutWindow() {
    RegisterAboutClass();
    // No frame, caption, close button or system menu; it cannot be moved or resized.
    g_about = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, ABOUT_CLASS, L"",
                              WS_POPUP | WS_CLIPCHILDREN, 0, 0, 0, 0, MainWindow(), nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    // The window starts at size zero; FitAboutWindow gives it its real size once the controls
    // exist.
    if (g_about == nullptr) {
        return; // nothing to show the widgets, the decoration or the text on
    }
    for (const AboutRow& row : ABOUT_WIDGETS) {
        HWND control = nullptr;
        if (row.id == ImageAboutLogo) {
            control = CreateImageWidget(g_about, row.id, ImageLogo, row.w, row.h);
        } else {
            const bool button = row.id == ButtonAboutOk;
            const std::string text = row.text;
            control = CreateWindowExW(
                0, button ? L"Button" : L"Static", std::wstring(text.begin(), text.end()).c_str(),
                WS_CHILD | WS_VISIBLE |
                    (button ? WS_TABSTOP | BS_DEFPUSHBUTTON : SS_CENTER | SS_NOPREFIX),
                0, 0, 0, 0, g_about, HMENU(INT_PTR(WIDGET_CONTROL_BASE + row.id)),
                GetModuleHandleW(nullptr), nullptr);
        }
        RegisterWidget(row.id, control);
        // Only the labels take the panel's colours; the OK button and the logo keep their own
        // appearance.
        if (row.id != ButtonAboutOk && row.id != ImageAboutLogo) {
            SetWidgetTextColour(row.id, ColourOfRgb(ABOUT_LABEL_TEXT));
            SetWidgetBackground(row.id, ColourOfRgb(ABOUT_GROUND));
        }
    }
    FitAboutWindow();
    SetWidgetText(TextAboutInfo, ComposeAboutInfo());
    ShowWindow(g_about, SW_SHOW);
    // Places it at the top of the topmost windows once it is visible.
    SetWindowPos(g_about, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(g_about);
    if (HWND ok = WidgetById(ButtonAboutOk)) {
        SetFocus(ok);
    }
}

} // namespace

void ToggleAboutWindow() {
    if (g_about != nullptr) {
        CloseAboutWindow();
        return;
    }
    OpenAboutWindow();
}

void CloseAboutWindow() {
    if (g_about == nullptr) {
        return;
    }
    // Unregistering deletes each label's brush and clears its id first. g_about is cleared before
    // DestroyWindow, so messages handled during the destruction already see the panel as closed.
    for (const AboutRow& row : ABOUT_WIDGETS) {
        RegisterWidget(row.id, nullptr);
    }
    HWND about = g_about;
    g_about = nullptr;
    DestroyWindow(about);
}

bool AboutWindowIsOpen() {
    return g_about != nullptr;
}

void RefitAboutWindow() {
    if (g_about != nullptr) {
        FitAboutWindow();
    }
}
