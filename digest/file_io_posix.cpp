// The file operations of digest_file on POSIX systems.
//
// Linux has no share-deny modes: a file that another process holds open for writing is read
// as it is at the moment of each read; nothing here tries to lock writers out.
#include "digest/file_io.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

static_assert(sizeof(off_t) == 8, "64-bit file offsets are required");

bool digest_io_open(const std::filesystem::path& path, DigestIoFile* file, int* error) {
    // O_NONBLOCK keeps open() from waiting for a writer when the path names a FIFO; it is
    // cleared below once the file is known to be one that can be read to its end.
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    // On a refusal `error` gets the system's error number, or 0 when the kind was refused.
    const auto refuse = [&](int code) {
        if (error != nullptr) {
            *error = code;
        }
        if (fd >= 0) {
            ::close(fd);
        }
        return false;
    };
    if (fd < 0) {
        return refuse(errno);
    }

    // A directory opens fine on Linux, and FIFOs, sockets and character devices such as
    // /dev/zero either block or never end: only regular files and block devices have a length.
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return refuse(errno);
    }
    if (!S_ISREG(info.st_mode) && !S_ISBLK(info.st_mode)) {
        return refuse(0);
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        return refuse(errno);
    }
    file->native = fd;
    return true;
}

bool digest_io_seek(DigestIoFile file, int64_t offset) {
    const int fd = static_cast<int>(file.native);
    const off_t target = static_cast<off_t>(offset);
    if (::lseek(fd, target, SEEK_SET) == target) {
        return true;
    }
    // File systems refuse positions beyond the largest file they can hold, and block devices
    // positions beyond their end. Either lies past the end of this file, where reading gives
    // nothing: standing at the end reads the same.
    const off_t end = ::lseek(fd, 0, SEEK_END);
    return end >= 0 && target >= end;
}

int64_t digest_io_size(DigestIoFile file) {
    const int fd = static_cast<int>(file.native);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return -1;
    }
    if (!S_ISBLK(info.st_mode)) {
        return info.st_size;
    }
    // A block device reports no size in stat; its end is where seeking to the end lands.
    const off_t here = ::lseek(fd, 0, SEEK_CUR);
    const off_t end = ::lseek(fd, 0, SEEK_END);
    if (here < 0 || ::lseek(fd, here, SEEK_SET) != here) {
        return -1;
    }
    return end;
}

int64_t digest_io_read(DigestIoFile file, uint8_t* buffer, uint32_t size, int* error) {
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
            if (error != nullptr) {
                *error = errno;
            }
            return -1;
        }
    }
    return filled;
}

void digest_io_close(DigestIoFile file) {
    if (file.native >= 0) {
        ::close(static_cast<int>(file.native));
    }
}
