// The file operations of digest_file on POSIX systems.
//
// Linux has no share-deny modes: a file that another process holds open for writing is read
// as it is at the moment of each read. Nothing here tries to lock writers out; instead
// digest_io_unchanged tells afterwards whether the bytes read belong to one version of the file.
#include "digest/file_io.h"

#include "digest/file_io_test_hook.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

static_assert(sizeof(off_t) == 8, "64-bit file offsets are required");

namespace {

void set_error(int* error, int code) {
    if (error != nullptr) {
        *error = code;
    }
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

// ---- What a file is -----------------------------------------------------------------------

bool readable_to_end(const struct stat& info) {
    // A directory opens fine on Linux, and FIFOs, sockets and character devices such as
    // /dev/zero either block or never end: only regular files and block devices have a length.
    return S_ISREG(info.st_mode) || S_ISBLK(info.st_mode);
}

DigestIoTime time_of(const struct timespec& time) {
    return {static_cast<int64_t>(time.tv_sec), static_cast<int64_t>(time.tv_nsec)};
}

// The length of the open file: the status field for a regular file; a block device reports 0
// there, so its length is where its end lies. The position is left where it was.
bool length_of(int fd, const struct stat& info, int64_t* length, int* error) {
    if (!S_ISBLK(info.st_mode)) {
        *length = static_cast<int64_t>(info.st_size);
        return true;
    }
    const off_t here = ::lseek(fd, 0, SEEK_CUR);
    const off_t end = here < 0 ? -1 : ::lseek(fd, 0, SEEK_END);
    if (end < 0 || ::lseek(fd, here, SEEK_SET) != here) {
        set_error(error, errno);
        return false;
    }
    *length = static_cast<int64_t>(end);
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
    // Look before opening: opening is itself an act on some files (it releases a writer that
    // waits on a FIFO, which then dies of SIGPIPE when we close; a tape rewinds on close; a
    // watchdog arms), so only the kinds that are plain data are opened at all.
    struct stat seen {};
    if (::stat(path.c_str(), &seen) != 0) {
        set_error(error, errno);
        return false;
    }
    if (!readable_to_end(seen)) {
        set_error(error, DIGEST_IO_NOT_A_FILE);
        return false;
    }
    test_point(DIGEST_IO_BEFORE_OPEN);

    // Between the look and the open another file can be put at the path; the check on the
    // opened descriptor below catches that, but the open itself has then already happened.
    // O_NONBLOCK keeps even that open from waiting for a FIFO writer, and O_NOCTTY keeps a
    // terminal from becoming the controlling one. O_NONBLOCK is cleared once the file is
    // confirmed.
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        set_error(error, errno);
        return false;
    }

    struct stat opened {};
    int64_t length = 0;
    int code = 0;
    if (::fstat(fd, &opened) != 0) {
        code = errno;
    } else if (opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino) {
        code = DIGEST_IO_CHANGED;
    } else if (!readable_to_end(opened)) {
        code = DIGEST_IO_NOT_A_FILE;
    } else if (!length_of(fd, opened, &length, &code)) {
        // code set by length_of
    } else {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
            code = errno;
        }
    }
    if (code != 0) {
        ::close(fd);
        set_error(error, code);
        return false;
    }

    file->native = fd;
    file->device = static_cast<uint64_t>(opened.st_dev);
    file->inode = static_cast<uint64_t>(opened.st_ino);
    file->block_device = S_ISBLK(opened.st_mode);
    file->size = length;
    file->modified = time_of(opened.st_mtim);
    file->changed = time_of(opened.st_ctim);
    return true;
}

bool digest_io_seek(const DigestIoFile& file, int64_t offset, int* error) {
    const int fd = static_cast<int>(file.native);
    const off_t target = static_cast<off_t>(offset);
    if (::lseek(fd, target, SEEK_SET) == target) {
        return true;
    }
    const int seek_error = errno;
    // File systems refuse positions beyond the largest file they can hold, and block devices
    // positions beyond their end. Either lies past the end of this file, where reading gives
    // nothing: standing at the end reads the same.
    const off_t end = ::lseek(fd, 0, SEEK_END);
    if (end >= 0 && target >= end) {
        return true;
    }
    set_error(error, seek_error);
    return false;
}

int64_t digest_io_read(const DigestIoFile& file, uint8_t* buffer, uint32_t size, int* error) {
    test_point(DIGEST_IO_BEFORE_READ);
    const int fd = static_cast<int>(file.native);
    uint32_t filled = 0;
    // read() may deliver less than asked without being at the end (a signal, a network or
    // FUSE file system): only a result of 0 marks the end of the file.
    while (filled < size) {
        const ssize_t got = ::read(fd, buffer + filled, size - filled);
        if (got > 0) {
            filled += static_cast<uint32_t>(got);
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            set_error(error, errno);
            return -1;
        }
    }
    return filled;
}

bool digest_io_unchanged(const DigestIoFile& file, int64_t offset, int64_t length,
                         int64_t bytes_read, int* error) {
    test_point(DIGEST_IO_BEFORE_CHECK);
    const int fd = static_cast<int>(file.native);
    struct stat now {};
    if (::fstat(fd, &now) != 0) {
        set_error(error, errno);
        return false;
    }
    int64_t size_now = 0;
    if (!length_of(fd, now, &size_now, error)) {
        return false;
    }
    // The change time moves with every write, truncation and attribute change, and cannot be
    // set back by a user; the modification time and size are compared as well because some
    // file systems keep them more finely. None of them sees a change that keeps the size and
    // falls in the same time-stamp tick as the change before the open (see file_io.h).
    if (size_now != file.size || time_of(now.st_mtim) != file.modified ||
        time_of(now.st_ctim) != file.changed) {
        set_error(error, DIGEST_IO_CHANGED);
        return false;
    }

    // The bytes the size at open gives for the range. They also catch a change that the
    // time stamps miss, such as a truncation followed by a regrowth to the old size within
    // one tick, which ends the reading early. A size of 0 then and now is what /proc and
    // similar file systems report for files whose contents are made as they are read; a real
    // empty file that grew meanwhile shows in the size compared above.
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
    if (file.native >= 0) {
        ::close(static_cast<int>(file.native));
    }
}

// ---- Error numbers ------------------------------------------------------------------------

DigestIoFailure digest_io_failure(int error) {
    switch (error) {
    case ENOENT:
        return DIGEST_IO_FAILURE_MISSING;
    case EACCES:
    case EPERM:
        return DIGEST_IO_FAILURE_REFUSED;
    default:
        return DIGEST_IO_FAILURE_OTHER;
    }
}

std::string digest_io_error_text(int error) {
    return std::generic_category().message(error);
}

int digest_io_no_memory_error() {
    return ENOMEM;
}
