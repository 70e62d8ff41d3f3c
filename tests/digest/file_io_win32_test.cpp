// The Windows file layer under the one-pass entry: what opening refuses and why (a folder, NUL,
// the console, a named pipe, a file another program holds without sharing it, names that lead
// nowhere), what it reads (a non-ASCII name, a path beyond MAX_PATH, forward slashes), and a file
// that changes while it is read. One table, each case through digest_file_multi and digest_file.
#include "digest/file_io.h"

#include "digest_test_support.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <string>

namespace {

constexpr int64_t kPiece = DIGEST_READ_CHUNK;

constexpr const char* kDigests[] = {"crc32", "md5", "sha256", "sha3-512"};

std::vector<DigestRequest> requests() {
    std::vector<DigestRequest> list;
    for (const char* name : kDigests) {
        list.push_back({digest_case(name).algorithm, digest_case(name).bits});
    }
    return list;
}

// A handle closed when the scope ends.
class Handle {
  public:
    explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { reset(); }
    void reset(HANDLE handle = INVALID_HANDLE_VALUE) {
        if (handle_ != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle_);
        }
        handle_ = handle;
    }
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }

  private:
    HANDLE handle_;
};

std::wstring extended(const std::filesystem::path& path) {
    return L"\\\\?\\" + path.native();
}

// Writes one byte in the middle of `path` (inverted) through a handle of another "program",
// which the share modes of the reading handle must allow.
void write_meanwhile(const std::filesystem::path& path) {
    Handle writer(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(writer.valid()) << "error " << ::GetLastError();
    LARGE_INTEGER middle{};
    middle.QuadPart = kPiece + kPiece / 2;
    uint8_t byte = 0;
    DWORD done = 0;
    ASSERT_TRUE(::SetFilePointerEx(writer.get(), middle, nullptr, FILE_BEGIN));
    ASSERT_TRUE(::ReadFile(writer.get(), &byte, 1, &done, nullptr) && done == 1);
    byte ^= 0xff;
    ASSERT_TRUE(::SetFilePointerEx(writer.get(), middle, nullptr, FILE_BEGIN));
    ASSERT_TRUE(::WriteFile(writer.get(), &byte, 1, &done, nullptr) && done == 1);
}

// Sets the last-write time far back, so that a write in the same time-stamp tick as the file's
// making still moves it.
void date_back(const std::filesystem::path& path) {
    Handle file(::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file.valid());
    FILETIME long_ago{};
    long_ago.dwHighDateTime = 0x01c00000; // 1996
    ASSERT_TRUE(::SetFileTime(file.get(), nullptr, nullptr, &long_ago));
}

DigestMultiResult multi_promptly(const std::filesystem::path& path) {
    auto result =
        std::async(std::launch::async, [&] { return digest_file_multi(path, requests()); });
    if (result.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "digest_file_multi(" << path << ") did not return";
        std::fflush(nullptr);
        std::_Exit(1);
    }
    return result.get();
}

class FileIoWin32 : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        register_all_digests();
    }
};

TEST_F(FileIoWin32, CasesThroughTheOnePassEntry) {
    const Bytes bytes = random_bytes(static_cast<size_t>(2 * kPiece + 77), 1);

    // A named pipe with one instance: if the digest connected to it, no client could after.
    const std::wstring pipe_name =
        L"\\\\.\\pipe\\orvane-digest-test-" + std::to_wstring(::GetCurrentProcessId());
    Handle pipe(::CreateNamedPipeW(pipe_name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 4096,
                                   4096, 0, nullptr));
    ASSERT_TRUE(pipe.valid()) << "error " << ::GetLastError();

    // A folder nested past MAX_PATH characters, made through the "\\?\" form.
    std::filesystem::path deep = dir_;
    while (deep.native().size() < 400) {
        deep /= L"a-folder-named-to-make-the-path-long";
        ASSERT_TRUE(::CreateDirectoryW(extended(deep).c_str(), nullptr)) << ::GetLastError();
    }
    const auto long_path = deep / L"file";
    {
        Handle file(::CreateFileW(extended(long_path).c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(file.valid()) << ::GetLastError();
        DWORD written = 0;
        ASSERT_TRUE(::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()),
                                &written, nullptr));
    }

    const auto plain = write_file("plain", bytes);
    const auto held = write_file("held", bytes);
    Handle holder(::CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(holder.valid());
    const auto written_to = write_file("written-to", bytes);
    const auto appended_to = write_file("appended-to", bytes);
    const auto open_for_writing = write_file("open-for-writing", bytes);
    const auto non_ascii = dir_ / std::filesystem::path(u8"Prüfsumme – 校验和 ✓.bin");
    write_bytes(non_ascii, bytes);
    std::wstring slashed = plain.native();
    for (wchar_t& c : slashed) {
        c = c == L'\\' ? L'/' : c;
    }

    using During = std::function<void(DigestIoTestPoint point, int reads)>;
    struct Case {
        const char* name;
        std::filesystem::path path;
        DigestOutcome outcome;
        DWORD error; // the system's error number, 0 when it gave none
        During during = {};
    };
    const Case cases[] = {
        {"a folder", dir_, DIGEST_NOT_A_FILE, 0},
        {"NUL", L"NUL", DIGEST_NOT_A_FILE, 0},
        {"NUL in a folder", dir_ / L"nul", DIGEST_NOT_A_FILE, 0},
        {"the console", L"CON", DIGEST_NOT_A_FILE, 0},
        {"the console's input", L"\\\\.\\CONIN$", DIGEST_NOT_A_FILE, 0},
        {"a volume", L"\\\\.\\C:", DIGEST_NOT_A_FILE, 0},
        {"a named pipe", pipe_name, DIGEST_NOT_A_FILE, 0},
        {"a named pipe through \\\\?\\", L"\\\\?\\pipe\\" + pipe_name.substr(9), DIGEST_NOT_A_FILE,
         0},
        {"a file held without sharing", held, DIGEST_NO_PERMISSION, ERROR_SHARING_VIOLATION},
        {"a missing file", dir_ / L"missing", DIGEST_MISSING, ERROR_FILE_NOT_FOUND},
        {"a missing folder", dir_ / L"missing" / L"file", DIGEST_MISSING, ERROR_PATH_NOT_FOUND},
        {"a file", plain, DIGEST_DONE, 0},
        {"a path with forward slashes", slashed, DIGEST_DONE, 0},
        {"a non-ASCII name", non_ascii, DIGEST_DONE, 0},
        {"a path beyond MAX_PATH", long_path, DIGEST_DONE, 0},
        {"a path beyond MAX_PATH, given as \\\\?\\", extended(long_path), DIGEST_DONE, 0},
        {"a file another program writes to while it is read", written_to, DIGEST_CHANGED, 0,
         [&](DigestIoTestPoint point, int reads) {
             if (point == DIGEST_IO_BEFORE_READ && reads == 2) {
                 write_meanwhile(written_to);
             }
         }},
        {"a file another program appends to before the check", appended_to, DIGEST_CHANGED, 0,
         [&](DigestIoTestPoint point, int) {
             if (point == DIGEST_IO_BEFORE_CHECK) {
                 std::ofstream(appended_to, std::ios::binary | std::ios::app) << "appended";
             }
         }},
        // Others may open it for writing and deleting meanwhile; not writing, they change nothing.
        {"a file another program holds open for writing", open_for_writing, DIGEST_DONE, 0,
         [&](DigestIoTestPoint point, int reads) {
             if (point == DIGEST_IO_BEFORE_READ && reads == 2) {
                 Handle other(::CreateFileW(open_for_writing.c_str(), GENERIC_WRITE | DELETE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                            nullptr));
                 EXPECT_TRUE(other.valid()) << "error " << ::GetLastError();
             }
         }},
    };

    date_back(written_to);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int reads = 0;
        ScopedDigestIoHook hook([&](DigestIoTestPoint point) {
            reads += point == DIGEST_IO_BEFORE_READ ? 1 : 0;
            if (c.during) {
                c.during(point, reads);
            }
        });
        const DigestMultiResult result = multi_promptly(c.path);
        EXPECT_EQ(result.outcome, c.outcome)
            << "error " << result.error << ": " << result.error_text;
        EXPECT_EQ(result.error, static_cast<int>(c.error)) << result.error_text;
        if (c.error != 0) {
            // The system's own words, in one line.
            EXPECT_NE(result.error_text, "");
            EXPECT_EQ(result.error_text.find_first_of("\r\n"), std::string::npos);
        } else {
            EXPECT_EQ(result.error_text, "");
        }
        ASSERT_EQ(result.digests.size(), std::size(kDigests));
        for (size_t i = 0; i < std::size(kDigests); ++i) {
            const std::string want =
                c.outcome == DIGEST_DONE ? reference_hex(digest_case(kDigests[i]), bytes) : "";
            EXPECT_EQ(result.digests[i], want) << kDigests[i];
        }
        if (c.outcome != DIGEST_DONE && !c.during) {
            EXPECT_EQ(digest_file(c.path, DIGEST_MD5), "");
        }
    }

    // The pipe's one instance is still free for a client.
    Handle client(::CreateFileW(pipe_name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr));
    EXPECT_TRUE(client.valid()) << "the digest took up the pipe (error " << ::GetLastError() << ")";
}

// What opening records is the file's identity, size and times as the system reports them
// through a handle of its own; a position past the end reads nothing.
TEST_F(FileIoWin32, OpenRecordsTheFileAsItWas) {
    const auto path = write_file("regular", random_bytes(3000, 2));
    Handle other(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(other.valid());
    BY_HANDLE_FILE_INFORMATION info{};
    ASSERT_TRUE(::GetFileInformationByHandle(other.get(), &info));

    DigestIoFile file;
    int error = 0;
    ASSERT_TRUE(digest_io_open(path, &file, &error)) << error;
    EXPECT_EQ(file.device, info.dwVolumeSerialNumber);
    EXPECT_EQ(file.inode, uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow);
    EXPECT_EQ(file.size, 3000);
    const int64_t ticks =
        int64_t{info.ftLastWriteTime.dwHighDateTime} << 32 | info.ftLastWriteTime.dwLowDateTime;
    EXPECT_EQ(file.modified, (DigestIoTime{ticks / 10'000'000, ticks % 10'000'000 * 100}));

    Bytes buffer(4000);
    EXPECT_TRUE(digest_io_seek(file, 2000, &error));
    EXPECT_EQ(digest_io_read(file, buffer.data(), 4000, &error), 1000);
    EXPECT_TRUE(digest_io_seek(file, int64_t{1} << 40, &error));
    EXPECT_EQ(digest_io_read(file, buffer.data(), 4000, &error), 0);
    EXPECT_TRUE(digest_io_unchanged(file, 2000, -1, 1000, &error));
    EXPECT_FALSE(digest_io_unchanged(file, 0, -1, 1000, &error));
    EXPECT_EQ(error, DIGEST_IO_CHANGED);
    digest_io_close(file);
}

// The texts come from the system, in UTF-8, and differ by error.
TEST(FileIoWin32Errors, TextsAreTheSystems) {
    const std::string missing = digest_io_error_text(ERROR_FILE_NOT_FOUND);
    const std::string shared = digest_io_error_text(ERROR_SHARING_VIOLATION);
    EXPECT_NE(missing, "");
    EXPECT_NE(missing, shared);
    EXPECT_EQ(digest_io_failure(ERROR_FILE_NOT_FOUND), DIGEST_IO_FAILURE_MISSING);
    EXPECT_EQ(digest_io_failure(ERROR_ACCESS_DENIED), DIGEST_IO_FAILURE_REFUSED);
    EXPECT_EQ(digest_io_failure(ERROR_CRC), DIGEST_IO_FAILURE_OTHER);
}

} // namespace
