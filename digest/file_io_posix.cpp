// The file operations of digest_file on POSIX systems.
//
// Linux has no share-deny modes: a file that another process holds open for writing is read
// as it is at the moment of each read. What comes closest is a read lease (F_SETLEASE): the
// system grants it only while no one holds the file open for writing, and an open for writing
// (or a truncation) afterwards first has to break it, waiting until the holder lets go. Taken
// for the time of the read, it shows every writer of this system, also one whose changes leave
// the file's status as it was. The owner of a file may take one, and whoever has CAP_LEASE;
// elsewhere (files of other users, file systems without leases) digest_io_unchanged tells
// from the file's status whether the bytes read belong to one version of the file.
#include "digest/file_io.h"

#include "digest/file_io_test_hook.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

#include <algorithm>
#include <atomic>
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
bool g_test_shut_out_writers = true;

void test_point(DigestIoTestPoint point) {
    if (g_test_hook) {
        g_test_hook(point);
    }
}

bool may_shut_out_writers() {
    return g_test_shut_out_writers;
}
#else
// The program's build: no hook, and nothing left of the calls.
inline void test_point(DigestIoTestPoint) {}

inline bool may_shut_out_writers() {
    return true;
}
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

// ---- Pseudo-files ---------------------------------------------------------------------------

// Whether the open file lies on a file system that makes its files' contents as they are read:
// procfs reports a size of 0, sysfs one of 4096 for 23 bytes, and either may give other bytes
// at the next read. Nothing about their length can be compared.
bool made_when_read(int fd) {
#ifdef __linux__
    struct statfs kind {};
    if (::fstatfs(fd, &kind) != 0) {
        return false;
    }
    switch (static_cast<unsigned long>(kind.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case BPF_FS_MAGIC:
        return true;
    default:
        return false;
    }
#else
    static_cast<void>(fd);
    return false;
#endif
}

// made_when_read for a file on the file system `device`. A folder of sums is thousands of files
// on one file system, so each thread remembers the answer for the last one it asked about
// rather than asking once per file. (A device number is reused only once its file system is
// unmounted; a stale answer then costs the check of a length, not a wrong digest: a regular
// file taken for a pseudo-file is compared by its status alone, and the reverse is reported
// as changed.)
bool made_when_read_on(int fd, dev_t device) {
    struct Known {
        dev_t device;
        bool valid;
        bool made;
    };
    thread_local Known known{0, false, false};
    if (!known.valid || known.device != device) {
        known = {device, true, made_when_read(fd)};
    }
    return known.made;
}

// ---- Shutting writers out -------------------------------------------------------------------

#ifdef __linux__
// Set once the program has SIGIO ignored: a lease's break signal then needs no redirecting.
std::atomic<bool> g_lease_signal_ignored{false};

// Takes a read lease on the open file: 0 when it is held, else why not (EAGAIN: someone holds
// the file open for writing; EACCES: neither the owner nor CAP_LEASE; EINVAL: the file system
// has no leases, or they are switched off).
//
// A lease's holder learns of a break by a signal, SIGIO unless another is set, whose default
// action ends the process; and the system makes the caller the lease's signal owner. Here the
// break is looked for instead (F_GETLEASE reports F_UNLCK from the moment it begins), so no
// signal is wanted: the owner is removed right after the lease is taken, and for the moment
// between the two the signal is SIGURG, which is ignored unless a program asks for it. A
// program that ignores SIGIO altogether (digest_io_ignore_lease_signals) needs neither step.
int take_read_lease(int fd) {
    const bool quiet = g_lease_signal_ignored.load(std::memory_order_relaxed);
    if ((!quiet && ::fcntl(fd, F_SETSIG, SIGURG) != 0) || ::fcntl(fd, F_SETLEASE, F_RDLCK) != 0) {
        return errno;
    }
    if (!quiet) {
        ::fcntl(fd, F_SETOWN, 0);
    }
    return 0;
}

// True while the lease is held and no one has begun to break it.
bool lease_intact(int fd) {
    return ::fcntl(fd, F_GETLEASE) == F_RDLCK;
}

// Lets go of the lease, so that a writer waiting for it goes on at once.
void release_lease(int fd) {
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
}
#else
// Other systems offer nothing comparable: their files are left to digest_io_unchanged.
int take_read_lease(int) {
    return EINVAL;
}
bool lease_intact(int) {
    return false;
}
void release_lease(int) {}
#endif

// ---- Time-stamp ticks -----------------------------------------------------------------------

#ifdef CLOCK_REALTIME_COARSE
constexpr clockid_t STAMP_CLOCK = CLOCK_REALTIME_COARSE; // what Linux stamps files with
#else
constexpr clockid_t STAMP_CLOCK = CLOCK_REALTIME;
#endif

int64_t nanoseconds_of(const struct timespec& time) {
    return static_cast<int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// The granularity the change time betrays by its trailing digits: FAT keeps even seconds,
// exFAT hundredths, others nanoseconds. A guess can only err towards a finer one.
int64_t granularity_of(const struct timespec& time) {
    if (time.tv_nsec == 0) {
        return time.tv_sec % 2 == 0 ? 2'000'000'000 : 1'000'000'000;
    }
    int64_t step = 1;
    while (step < 100'000'000 && time.tv_nsec % (step * 10) == 0) {
        step *= 10;
    }
    return step;
}

// Looks at the open file, and when its change time lies in a tick that is not over yet, waits
// for the tick to end and looks again. A change made in the tick of the change before it gets
// the same time stamps, so a change after the look could not be told from the version looked
// at; once the tick has passed, any change gets other stamps. The clock that stamps files is
// read before the look. Waits about two seconds at most (FAT's ticks), and not for a change
// time far in the future, which the clock only meets again by chance. Returns 0, an errno
// value when the file could not be looked at, or DIGEST_IO_CHANGED when it changed during
// the wait: it is being written.
int look_after_the_tick(int fd, struct stat* info) {
    struct timespec clock {};
    ::clock_gettime(STAMP_CLOCK, &clock);
    if (::fstat(fd, info) != 0) {
        return errno;
    }
    const int64_t next_tick = nanoseconds_of(info->st_ctim) + granularity_of(info->st_ctim);
    for (;;) {
        const int64_t now = nanoseconds_of(clock);
        if (next_tick <= now || next_tick - now > 2'100'000'000) {
            break;
        }
        const int64_t wait = std::min<int64_t>(next_tick - now, 100'000'000);
        const struct timespec pause = {0, static_cast<long>(wait)};
        ::nanosleep(&pause, nullptr);
        ::clock_gettime(STAMP_CLOCK, &clock);
    }
    struct stat again {};
    if (::fstat(fd, &again) != 0) {
        return errno;
    }
    if (time_of(again.st_ctim) != time_of(info->st_ctim) || again.st_size != info->st_size) {
        return DIGEST_IO_CHANGED;
    }
    return 0;
}

} // namespace

#ifdef ORVANE_DIGEST_IO_TEST_HOOK
void digest_io_set_test_hook(DigestIoTestHook hook) {
    g_test_hook = std::move(hook);
}

void digest_io_set_test_shut_out_writers(bool shut_out) {
    g_test_shut_out_writers = shut_out;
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
    // terminal from becoming the controlling one. O_NONBLOCK is cleared from a block device
    // once it is confirmed; reads of a regular file ignore it, and the rare file system that
    // does not has it cleared at its first refused read (digest_io_read).
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        set_error(error, errno);
        return false;
    }

    // Writers are shut out first and the file looked at after, so that no change made before
    // the lease was taken escapes, and one look serves both purposes: it confirms that the
    // file opened is the one looked at, and it is the status recorded. A lease asked of
    // anything but a regular file is refused (EINVAL), so one taken on a file put at the path
    // meanwhile is dropped with the descriptor when the look below finds it a stranger.
    struct stat opened {};
    int64_t length = 0;
    int code = 0;
    bool shut_out = false;
    const bool pseudo = made_when_read_on(fd, seen.st_dev);
    int refused = EINVAL;
    // Only regular files take leases; pseudo-files change without any writer.
    if (S_ISREG(seen.st_mode) && !pseudo && may_shut_out_writers()) {
        refused = take_read_lease(fd);
        shut_out = refused == 0;
    }
    if (::fstat(fd, &opened) != 0) {
        code = errno;
    } else if (opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino) {
        code = DIGEST_IO_CHANGED;
    } else if (!readable_to_end(opened)) {
        code = DIGEST_IO_NOT_A_FILE;
    } else if (refused == EAGAIN) {
        // Any refusal but this one leaves the file to digest_io_unchanged's comparisons.
        code = DIGEST_IO_OPEN_FOR_WRITING;
    } else {
        // Without the lease, the look waits for the time stamps' tick to pass when the file
        // changed within it.
        if (S_ISREG(opened.st_mode) && !pseudo && !shut_out) {
            code = look_after_the_tick(fd, &opened);
        }
        if (code == 0 && length_of(fd, opened, &length, &code) && S_ISBLK(opened.st_mode)) {
            const int flags = ::fcntl(fd, F_GETFL);
            if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
                code = errno;
            }
        }
    }
    if (code != 0) {
        ::close(fd); // the lease, if taken, goes with the descriptor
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
    file->writers_shut_out = shut_out;
    file->made_when_read = pseudo;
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
    // A writer waits in its open until the lease is let go: one look per piece keeps that
    // wait short, and what is read after letting go could be anything.
    if (file.writers_shut_out && !lease_intact(fd)) {
        release_lease(fd);
        set_error(error, DIGEST_IO_OPEN_FOR_WRITING);
        return -1;
    }
    uint32_t filled = 0;
    // read() may deliver less than asked without being at the end (a signal, a network or
    // FUSE file system): only a result of 0 marks the end of the file.
    while (filled < size) {
        const ssize_t got = ::read(fd, buffer + filled, size - filled);
        if (got > 0) {
            filled += static_cast<uint32_t>(got);
        } else if (got == 0) {
            break;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // A file system that honours O_NONBLOCK on regular files: wait for the bytes.
            const int flags = ::fcntl(fd, F_GETFL);
            if (flags < 0 || (flags & O_NONBLOCK) == 0 ||
                ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
                set_error(error, EAGAIN);
                return -1;
            }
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
    // An intact lease means that no one opened the file for writing since it was taken. One
    // being broken means that a writer waits for it: nothing has been written yet, but the
    // wait may already have run out (the system lets a writer in after lease-break-time
    // seconds), so the bytes are not vouched for.
    if (file.writers_shut_out && !lease_intact(fd)) {
        release_lease(fd);
        set_error(error, DIGEST_IO_OPEN_FOR_WRITING);
        return false;
    }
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
    // one tick, which ends the reading early. Contents made as they are read have a length of
    // their own; a size of 0 then and now is what /proc reports even where its file system
    // is not recognised, while a real empty file that grew meanwhile shows in the size.
    if (!file.made_when_read && file.size != 0) {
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

void digest_io_ignore_lease_signals() {
#ifdef __linux__
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    if (::sigaction(SIGIO, &ignore, nullptr) == 0) {
        g_lease_signal_ignored.store(true, std::memory_order_relaxed);
    }
#endif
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
