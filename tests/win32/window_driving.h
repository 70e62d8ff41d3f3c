// What the Win32 window tests share to drive the program's windows from their own thread: the
// program's message handling run until a condition holds, a window's text, and a command sent as
// the menu sends it.
#pragma once

#include <chrono>
#include <string>

#include <windows.h>

#include "ui/ids.h"
#include "win32/main_window.h"
#include "win32/startup.h"

// Runs the program's own message handling until `done` holds or `seconds` pass.
template <typename Done> bool PumpUntil(Done done, double seconds = 10) {
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    while (!done() && std::chrono::steady_clock::now() < end) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            HandleMessage(message);
        }
        Sleep(2);
    }
    return done();
}

inline void Pump(double seconds) {
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    PumpUntil([&] { return std::chrono::steady_clock::now() >= end; }, seconds + 1);
}

inline std::wstring WindowText(HWND window) {
    std::wstring text(std::size_t(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(std::size_t(GetWindowTextW(window, text.data(), int(text.size()))));
    return text;
}

// A menu item or shortcut's command, as WindowMain receives it.
inline void Command(CommandId item) {
    SendMessageW(MainWindow(), WM_COMMAND, MAKEWPARAM(COMMAND_CONTROL_BASE + item, 0), 0);
}
