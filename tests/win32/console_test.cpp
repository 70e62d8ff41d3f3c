// The program's printed text (--sums) in a console and redirected, the program run as a user
// runs it: in a console, which shows bytes in a code page of its own (an OEM one here), a name
// beyond ASCII reads as it is; redirected to a pipe, the text is UTF-8.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <windows.h>

#include <gtest/gtest.h>

namespace {

std::filesystem::path g_program; // the program itself

const std::string ABC_SHA256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

// A folder in the temporary folder holding "Grüße.txt" with "abc"; removed with the object.
class Folder {
  public:
    Folder() {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        path_ = std::filesystem::path(temp) / L"orvane console";
        std::filesystem::create_directories(path_);
        std::ofstream(path_ / L"Gr\u00fc\u00dfe.txt", std::ios::binary) << "abc";
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Runs the program with `arguments` in `folder`, its standard output and error on `output`.
DWORD RunProgram(const std::wstring& arguments, const std::filesystem::path& folder,
                 HANDLE output) {
    std::wstring line = L"\"" + g_program.wstring() + L"\" " + arguments;
    STARTUPINFOW start = {};
    start.cb = sizeof(start);
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdOutput = output;
    start.hStdError = output;
    PROCESS_INFORMATION process = {};
    DWORD status = DWORD(-1);
    if (CreateProcessW(g_program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       folder.c_str(), &start, &process)) {
        WaitForSingleObject(process.hProcess, 60000);
        GetExitCodeProcess(process.hProcess, &status);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    return status;
}

TEST(Win32Console, ANameBeyondAsciiReadsAsItIsInAConsole) {
    ASSERT_FALSE(g_program.empty()) << "the program's path is the test's first argument";
    const Folder folder;
    FreeConsole();
    ASSERT_TRUE(AllocConsole());
    // A code page in which UTF-8's bytes for "ü" and "ß" are other letters.
    SetConsoleOutputCP(850);
    SECURITY_ATTRIBUTES inherited = {sizeof(inherited), nullptr, TRUE};
    HANDLE screen =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherited, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(screen, INVALID_HANDLE_VALUE);
    CONSOLE_SCREEN_BUFFER_INFO info = {};
    ASSERT_TRUE(GetConsoleScreenBufferInfo(screen, &info));
    EXPECT_EQ(RunProgram(L"--sums sha256 \"Gr\u00fc\u00dfe.txt\"", folder.path(), screen), 0u);
    const DWORD cells = DWORD(info.dwSize.X) * 10;
    std::wstring shown(cells, L' ');
    DWORD read = 0;
    ASSERT_TRUE(ReadConsoleOutputCharacterW(screen, shown.data(), cells, COORD{0, 0}, &read));
    shown.resize(read);
    const std::wstring line =
        std::wstring(ABC_SHA256.begin(), ABC_SHA256.end()) + L"  Gr\u00fc\u00dfe.txt";
    EXPECT_NE(shown.find(line), std::wstring::npos)
        << "the console shows: " << std::string(shown.begin(), shown.end());
    CloseHandle(screen);
    FreeConsole();
}

TEST(Win32Console, TextRedirectedToAPipeIsUtf8) {
    ASSERT_FALSE(g_program.empty()) << "the program's path is the test's first argument";
    const Folder folder;
    SECURITY_ATTRIBUTES inherited = {sizeof(inherited), nullptr, TRUE};
    HANDLE reader = nullptr;
    HANDLE writer = nullptr;
    ASSERT_TRUE(CreatePipe(&reader, &writer, &inherited, 0));
    SetHandleInformation(reader, HANDLE_FLAG_INHERIT, 0);
    EXPECT_EQ(RunProgram(L"--sums sha256 \"Gr\u00fc\u00dfe.txt\"", folder.path(), writer), 0u);
    CloseHandle(writer);
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(reader, buffer, sizeof(buffer), &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    CloseHandle(reader);
    EXPECT_EQ(bytes, ABC_SHA256 + "  Gr\xC3\xBC\xC3\x9F"
                                  "e.txt\r\n");
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc > 1) {
        // A path of the building system: under Wine, its root is drive Z:.
        std::wstring path(argv[1], argv[1] + std::strlen(argv[1]));
        if (!path.empty() && path.front() == L'/')
            path = L"Z:" + path;
        for (wchar_t& c : path)
            if (c == L'/')
                c = L'\\';
        g_program = std::filesystem::path(path);
    }
    return RUN_ALL_TESTS();
}
