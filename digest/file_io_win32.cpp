// The file operations of digest_file on Windows.
//
// Files are opened with every share mode, so that other programs keep reading, writing,
// renaming and deleting a file while it is digested, as they can on Linux; nothing here locks
// writers out. Instead digest_io_unchanged tells afterwards whether the bytes read belong to
// one version of the file, from the same facts as on Linux: the size, the time stamps and the
// file's identity (volume serial number and file index).
//
// Error numbers are the system's own (GetLastError); digest_io_error_text gives their text in
// the system's words.
#include "digest/file_io.h"

#include "digest/file_io_test_hook.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace {

void set_error(int* error, int code) {
    if (error != nullptr) {
        *error = code;
    }
}

int last_error() {
    return static_cast<int>(::GetLastError());
}

HANDLE handle_of(const DigestIoFile& file) {
    return reinterpret_cast<HANDLE>(file.native);
}

// ---- Test hook ----------------------------------------------------------------------------

#ifdef ORVANE_DIGEST_IO_TEST_HOOK
DigestIoTestHook g_test_hook;

void test_point(DigestIoTestPoint point) {
    if (g_test_hook) {
        g_test_hook(point);
    }
}
#else
// The program's build: no hook, and nothing left of the calls.
inline void test_point(DigestIoTestPoint) {}
#endif

// ---- Paths --------------------------------------------------------------------------------

bool is_drive_letter(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

// Whether `rest`, what follows a "\\?\" or "\\.\" prefix, is a path on a file system: a drive
// ("C:\..."), or a share ("UNC\server\share\..."). Everything else in those namespaces is a
// device: a named pipe ("pipe\name"), NUL, a console, a serial port, a volume ("C:") or a disk.
bool names_a_file_system_path(std::wstring_view rest) {
    if (rest.size() > 3 && is_drive_letter(rest[0]) && rest[1] == L':' && rest[2] == L'\\') {
        return true;
    }
    constexpr std::wstring_view kUnc = L"UNC\\";
    if (rest.size() > kUnc.size() && rest.substr(0, kUnc.size()) == kUnc) {
        return true;
    }
    return false;
}

// The path in the form that the file system takes whatever its length: absolute, with "\\?\"
// in front ("\\?\C:\...", "\\?\UNC\server\share\..."), so that a path beyond MAX_PATH
// characters opens like any other. False with DIGEST_IO_NOT_A_FILE for a name of a device:
// the system maps NUL, CON, COM1 and their kin to "\\.\NUL" and so on in any folder, and
// "\\.\pipe\..." names a named pipe. Those are refused from their names alone, because even
// asking for the attributes of a named pipe connects to it and takes up one of its instances.
bool extended_path(const std::filesystem::path& path, std::wstring* out, int* error) {
    const std::wstring& name = path.native();
    constexpr std::wstring_view kExtended = L"\\\\?\\";
    constexpr std::wstring_view kDevice = L"\\\\.\\";
    const std::wstring_view view(name);
    if (view.substr(0, kExtended.size()) == kExtended) {
        // Taken as it is: the system does not rewrite such a name either.
        if (!names_a_file_system_path(view.substr(kExtended.size()))) {
            set_error(error, DIGEST_IO_NOT_A_FILE);
            return false;
        }
        *out = name;
        return true;
    }

    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) {
            set_error(error, last_error());
            return false;
        }
        if (length < full.size()) {
            full.resize(length);
            break;
        }
        full.resize(length); // the size needed, its terminating zero included
    }

    const std::wstring_view resolved(full);
    if (resolved.substr(0, kDevice.size()) == kDevice ||
        resolved.substr(0, kExtended.size()) == kExtended) {
        if (!names_a_file_system_path(resolved.substr(kDevice.size()))) {
            set_error(error, DIGEST_IO_NOT_A_FILE);
            return false;
        }
        *out = std::wstring(kExtended) + std::wstring(resolved.substr(kDevice.size()));
    } else if (resolved.substr(0, 2) == L"\\\\") {
        *out = std::wstring(kExtended) + L"UNC\\" + std::wstring(resolved.substr(2));
    } else {
        *out = std::wstring(kExtended) + full;
    }
    return true;
}

// ---- What a file is -----------------------------------------------------------------------

// 100-nanosecond ticks since 1601, the system's own count, as seconds and nanoseconds.
DigestIoTime time_of(LARGE_INTEGER ticks) {
    const int64_t count = ticks.QuadPart;
    return {count / 10'000'000, (count % 10'000'000) * 100};
}

// What digest_io_unchanged compares, from the open handle.
struct Facts {
    uint64_t volume = 0;
    uint64_t index = 0;
    bool directory = false;
    int64_t size = 0;
    DigestIoTime modified;
    DigestIoTime changed;
};

bool facts_of(HANDLE handle, Facts* facts, int* error) {
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_BASIC_INFO basic{};
    if (!::GetFileInformationByHandle(handle, &info) ||
        !::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
        set_error(error, last_error());
        return false;
    }
    facts->volume = info.dwVolumeSerialNumber;
    facts->index = uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow;
    facts->directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    facts->size = static_cast<int64_t>(uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow);
    // The change time moves with every write and attribute change and, unlike the last-write
    // time, cannot be set by a program: the counterpart of the change time on Linux.
    facts->modified = time_of(basic.LastWriteTime);
    facts->changed = time_of(basic.ChangeTime);
    return true;
}

} // namespace

#ifdef ORVANE_DIGEST_IO_TEST_HOOK
void digest_io_set_test_hook(DigestIoTestHook hook) {
    g_test_hook = std::move(hook);
}
#endif

// ---- Operations ---------------------------------------------------------------------------

bool digest_io_open(const std::filesystem::path& path, DigestIoFile* file, int* error) {
    std::wstring name;
    if (!extended_path(path, &name, error)) {
        return false;
    }
    // Look before opening: a folder does not open for reading at all (the system answers
    // "access denied", which would be the wrong reason), and the look costs no handle.
    WIN32_FILE_ATTRIBUTE_DATA seen{};
    if (!::GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &seen)) {
        set_error(error, last_error());
        return false;
    }
    if ((seen.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        set_error(error, DIGEST_IO_NOT_A_FILE);
        return false;
    }
    test_point(DIGEST_IO_BEFORE_OPEN);

    // Every share mode: other programs may go on reading, writing, renaming and deleting.
    // A file that another program holds open without sharing it still fails here, with the
    // system's own reason.
    const HANDLE handle = ::CreateFileW(
        name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        set_error(error, last_error());
        return false;
    }

    // What was opened is checked once more, from the handle: a link may lead to a device, and
    // the path may have been pointed at something else since the look. Only the look has no
    // identity to compare with (the system gives a file's index only through a handle), so a
    // regular file put in place of another between the look and the open is simply the file
    // read; the identity recorded here is what the reading is held to.
    Facts facts;
    int code = 0;
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        code = DIGEST_IO_NOT_A_FILE;
    } else if (!facts_of(handle, &facts, &code)) {
        // code set by facts_of
    } else if (facts.directory) {
        code = DIGEST_IO_NOT_A_FILE;
    }
    if (code != 0) {
        ::CloseHandle(handle);
        set_error(error, code);
        return false;
    }

    file->native = reinterpret_cast<intptr_t>(handle);
    file->device = facts.volume;
    file->inode = facts.index;
    file->block_device = false;
    file->size = facts.size;
    file->modified = facts.modified;
    file->changed = facts.changed;
    return true;
}

bool digest_io_seek(const DigestIoFile& file, int64_t offset, int* error) {
    const HANDLE handle = handle_of(file);
    LARGE_INTEGER target{};
    target.QuadPart = offset;
    // A position past the end is allowed, and reading there gives nothing.
    if (::SetFilePointerEx(handle, target, nullptr, FILE_BEGIN)) {
        return true;
    }
    const int seek_error = last_error();
    // Some file systems refuse positions beyond the largest file they can hold. Such a position
    // lies past the end of this file, where reading gives nothing: standing at the end reads
    // the same.
    LARGE_INTEGER end{};
    if (::SetFilePointerEx(handle, LARGE_INTEGER{}, &end, FILE_END) && offset >= end.QuadPart) {
        return true;
    }
    set_error(error, seek_error);
    return false;
}

int64_t digest_io_read(const DigestIoFile& file, uint8_t* buffer, uint32_t size, int* error) {
    test_point(DIGEST_IO_BEFORE_READ);
    uint32_t filled = 0;
    // A read may deliver less than asked without being at the end (a network file system):
    // only a read of 0 bytes marks the end of the file.
    while (filled < size) {
        DWORD got = 0;
        if (!::ReadFile(handle_of(file), buffer + filled, size - filled, &got, nullptr)) {
            const int code = last_error();
            if (code == ERROR_HANDLE_EOF) {
                break;
            }
            set_error(error, code);
            return -1;
        }
        if (got == 0) {
            break;
        }
        filled += got;
    }
    return filled;
}

bool digest_io_unchanged(const DigestIoFile& file, int64_t offset, int64_t length,
                         int64_t bytes_read, int* error) {
    test_point(DIGEST_IO_BEFORE_CHECK);
    Facts now;
    if (!facts_of(handle_of(file), &now, error)) {
        return false;
    }
    // As on Linux: none of these sees a change that keeps the size and falls within the same
    // time-stamp tick as the change before the open (see file_io.h). NTFS keeps 100 ns ticks,
    // FAT 2 seconds for the last write and no change time at all.
    if (now.volume != file.device || now.index != file.inode || now.size != file.size ||
        now.modified != file.modified || now.changed != file.changed) {
        set_error(error, DIGEST_IO_CHANGED);
        return false;
    }
    // The bytes the size at open gives for the range: they catch a truncation followed by a
    // regrowth to the old size within one tick, which ends the reading early.
    if (file.size != 0) {
        const int64_t start = std::max<int64_t>(offset, 0);
        const int64_t available = start < file.size ? file.size - start : 0;
        const int64_t expected = length == -1 ? available : std::min(length, available);
        if (bytes_read != expected) {
            set_error(error, DIGEST_IO_CHANGED);
            return false;
        }
    }
    return true;
}

void digest_io_close(const DigestIoFile& file) {
    if (file.native != -1 && file.native != 0) {
        ::CloseHandle(handle_of(file));
    }
}

void digest_io_ignore_lease_signals() {} // Windows has no leases: writers are let in

// ---- Error numbers ------------------------------------------------------------------------

std::string digest_io_error_text(int error) {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring wide = length > 0 && text != nullptr ? std::wstring(text, length) : L"";
    if (text != nullptr) {
        ::LocalFree(text);
    }
    // The system's texts end in a line end.
    while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' ')) {
        wide.pop_back();
    }
    if (wide.empty()) {
        return "error " + std::to_string(static_cast<unsigned long>(error));
    }
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                            nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(std::max(bytes, 0)), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(),
                          bytes, nullptr, nullptr);
    return utf8;
}

DigestIoFailure digest_io_failure(int error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return DIGEST_IO_FAILURE_MISSING;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return DIGEST_IO_FAILURE_REFUSED;
    default:
        return DIGEST_IO_FAILURE_OTHER;
    }
}

int digest_io_no_memory_error() {
    return ERROR_NOT_ENOUGH_MEMORY;
}
