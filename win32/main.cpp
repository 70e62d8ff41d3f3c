// The Windows program's entry: the command line as Windows gives it, in UTF-16.
#include <algorithm>
#include <cstdio>
#include <io.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <windows.h>

#include <shellapi.h>

#include "app/command_line.h"
#include "app/startup.h"
#include "app/text_output.h"
#include "win32/startup.h"

namespace {

std::string Utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(std::size_t(size > 0 ? size : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), size, nullptr, nullptr);
    narrow.resize(narrow.size() - 1);
    return narrow;
}

bool ExistsUtf8(const char* path) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, path, -1, nullptr, 0);
    std::wstring wide(std::size_t(size > 0 ? size : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path, -1, wide.data(), size);
    return GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A program of the window subsystem starts without a console: typed in a console window,
// --help, --version, --check and --sums would print nowhere. A stream that goes nowhere is given
// the console of the program that started this one, where there is one; a redirected stream is
// left as it is.
void PrintToTheParentConsole() {
    bool attached = false;
    const auto reopen = [&attached](DWORD which, FILE* stream) {
        const HANDLE handle = GetStdHandle(which);
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
            return;
        }
        if (!attached) {
            attached = AttachConsole(ATTACH_PARENT_PROCESS) != FALSE;
            if (!attached) {
                return;
            }
        }
        if (std::freopen("CONOUT$", "w", stream) != nullptr) {
            std::setvbuf(stream, nullptr, _IONBF, 0);
        }
    };
    reopen(STD_OUTPUT_HANDLE, stdout);
    reopen(STD_ERROR_HANDLE, stderr);
}

// A console shows the bytes written to it in its own code page (an OEM one, as a rule), where
// UTF-8 names such as "Grüße" come out garbled: it is given UTF-16 through WriteConsoleW. A
// stream redirected to a file or a pipe keeps the UTF-8 bytes.
bool WriteToConsole(std::FILE* stream, std::string_view utf8) {
    const int descriptor = _fileno(stream);
    const auto handle = descriptor >= 0 ? HANDLE(_get_osfhandle(descriptor)) : INVALID_HANDLE_VALUE;
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr || !GetConsoleMode(handle, &mode)) {
        return false;
    }
    std::fflush(stream); // what went before, through the bytes' path, comes first
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring wide(std::size_t(std::max(length, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), length);
    // In pieces: a console takes a bounded amount at once.
    constexpr std::size_t PIECE = 8192;
    for (std::size_t at = 0; at < wide.size();) {
        DWORD written = 0;
        const auto count = DWORD(std::min(PIECE, wide.size() - at));
        if (!WriteConsoleW(handle, wide.data() + at, count, &written, nullptr) || written == 0) {
            return true; // the console is gone; the bytes would go nowhere either
        }
        at += written;
    }
    return true;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    // The options are read from UTF-8 copies; the file is taken as Windows gave it.
    std::vector<std::string> narrow;
    for (int i = 0; i < count; ++i) {
        narrow.push_back(Utf8(arguments[i]));
    }
    std::vector<const char*> argv;
    for (const std::string& argument : narrow) {
        argv.push_back(argument.c_str());
    }
    const CommandLine command = ParseCommandLine(int(argv.size()), argv.data(), ExistsUtf8);
    if (command.action != CommandLineAction::Run) {
        PrintToTheParentConsole();
        SetStreamWriter(WriteToConsole);
    }
    if (const std::optional<int> status = RunWithoutWindow(command)) {
        LocalFree(arguments);
        return *status;
    }
    const bool has_file = command.file_index > 0 && command.file_index < count;
    const std::filesystem::path file =
        has_file ? std::filesystem::path(arguments[command.file_index]) : std::filesystem::path();
    // Send To with several files names each; the first is taken as Windows gave it.
    std::vector<std::filesystem::path> more;
    for (std::size_t i = 1; has_file && i < command.files.size(); ++i) {
        more.emplace_back(std::u8string(command.files[i].begin(), command.files[i].end()));
    }
    LocalFree(arguments);
    return RunApplication(file, has_file, more);
}
