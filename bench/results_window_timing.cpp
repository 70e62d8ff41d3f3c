// The Win32 results window over a sums file of many small files, through the real window under
// the program's own message handling: the time from the drop to the run's end with the window
// showing the rows as they come, beside the same run with no window at all (the floor), and their
// ratio. The run's end is when the window's Stop button goes grey. Built for Windows only; run
// under Wine by bench/results_window_wine.sh. Not run by the tests.
// Usage: results_window_timing.exe [FILES] [ROUNDS]   (defaults: 10000 files, 3 rounds)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <windows.h>

#include "win32/startup.h"
#include "workflows/sums_actions.h"
#include "workflows/sums_run.h"
#include "workflows/sums_verify.h"

namespace {

constexpr char ABC_SHA256[] = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

template <typename Done> void PumpUntil(Done done) {
    while (!done()) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            HandleMessage(message);
        if (!done())
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

// The results window's Stop button, found by its caption.
HWND StopButton(HWND window) {
    HWND found = nullptr;
    EnumChildWindows(
        window,
        [](HWND child, LPARAM result) -> BOOL {
            wchar_t text[32] = {};
            GetWindowTextW(child, text, 32);
            std::wstring caption = text;
            caption.erase(std::remove(caption.begin(), caption.end(), L'&'), caption.end());
            if (caption != L"Stop")
                return TRUE;
            *reinterpret_cast<HWND*>(result) = child;
            return FALSE;
        },
        LPARAM(&found));
    return found;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

} // namespace

int main(int argc, char** argv) {
    const int files = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::filesystem::path folder = std::filesystem::path(temp) / L"orvane results timing";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::string list;
    for (int i = 0; i < files; ++i) {
        const std::string name = "file" + std::to_string(i) + ".txt";
        std::ofstream(folder / name, std::ios::binary) << "abc";
        list += std::string(ABC_SHA256) + "  " + name + "\n";
    }
    const std::filesystem::path sums = folder / L"SHA256SUMS";
    std::ofstream(sums, std::ios::binary) << list;

    StartProgram(std::filesystem::path(), false);
    double best_window = 1e9;
    double best_bare = 1e9;
    for (int round = 0; round < rounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        if (!CheckDroppedSumsFile(sums)) {
            std::fprintf(stderr, "the sums file was not taken\n");
            return 1;
        }
        HWND window = FindWindowW(L"OrvaneSumsResults", nullptr);
        HWND stop = window != nullptr ? StopButton(window) : nullptr;
        if (stop == nullptr) {
            std::fprintf(stderr, "no results window with a Stop button\n");
            return 1;
        }
        PumpUntil([&] { return !IsWindowEnabled(stop); });
        const double with_window = Seconds(start);
        SendMessageW(window, WM_CLOSE, 0, 0);

        start = std::chrono::steady_clock::now();
        SumsList parsed;
        std::string error;
        ReadSumsFile(sums, folder, &parsed, &error);
        const auto run = SumsRun::Check(std::move(parsed), u"SHA256SUMS");
        run->Start([] {});
        PumpUntil([&] { return !run->Running(); });
        const double bare = Seconds(start);
        std::printf("round %d: window %.2f s, no window %.2f s\n", round + 1, with_window, bare);
        best_window = std::min(best_window, with_window);
        best_bare = std::min(best_bare, bare);
    }
    std::printf("%d files, best of %d: window %.2f s, no window %.2f s, ratio %.2fx\n", files,
                rounds, best_window, best_bare, best_window / best_bare);
    std::filesystem::remove_all(folder);
    return 0;
}
