// The file operations digest_file needs: look at a path and open it for reading, move to a
// 64-bit offset, read a piece, confirm that the file did not change while it was read, close.
// Each platform supplies them in its own unit (file_io_posix.cpp, file_io_win32.cpp) behind
// the same declarations.
//
// A caller reads one file like this:
//
//     DigestIoFile file;
//     int error = 0;
//     if (!digest_io_open(path, &file, &error)) ...                 // error says why
//     if (offset > 0 && !digest_io_seek(file, offset, &error)) ...
//     int64_t bytes_read = 0;
//     ... repeat: n = digest_io_read(file, buffer, request, &error); n < 0 is a failed read;
//         bytes_read += n; stop after a read shorter than its request ...
//     if (!digest_io_unchanged(file, offset, length, bytes_read, &error)) ...  // no digest
//     digest_io_close(file);
//
// Every error code is the system's error number (positive: an errno value on POSIX, a
// GetLastError code on Windows) or one of the DIGEST_IO_ codes below (negative), so the two
// never collide. Passing nullptr for `error` is always allowed; digest_io_error_text and
// digest_io_failure, at the end, read the system's numbers for callers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// The path names something other than a regular file or a block device: a directory, a FIFO,
// a socket or a character device. Only regular files and block devices have a length and can
// be opened without side effects (opening a FIFO releases a writer waiting on it; opening a
// tape or watchdog device acts on the device), so anything else is refused before it is opened.
// On Windows: a folder, and every name of a device (NUL, the console, a named pipe, a volume),
// which are refused by their names.
inline constexpr int DIGEST_IO_NOT_A_FILE = -1;

// The file is not the one it was: the path was pointed at another file between the look and
// the open (digest_io_open), or the file changed while it was read (digest_io_unchanged).
inline constexpr int DIGEST_IO_CHANGED = -2;

// Another program holds the file open for writing (digest_io_open), or opened it for writing
// while it was read (digest_io_read, digest_io_unchanged). A writer can change the contents in
// ways that leave no trace in the file's status (a shared writable mapping whose pages are
// already dirty changes neither size nor time stamps), so bytes read while one is present
// cannot be vouched for. Only given where the system lets the reader shut writers out for the
// time of the read (see digest_io_open); elsewhere writers go unseen.
inline constexpr int DIGEST_IO_OPEN_FOR_WRITING = -3;

// A time stamp of the file as the operating system reports it.
struct DigestIoTime {
    int64_t seconds = 0;
    int64_t nanoseconds = 0;
    friend bool operator==(const DigestIoTime&, const DigestIoTime&) = default;
};

// An open file and what it was when it was opened. Filled by digest_io_open; the caller only
// passes it on. `native` is a descriptor on POSIX and a HANDLE on Windows, -1 while nothing is
// open; on Windows `device` and `inode` are the volume serial number and the file index.
struct DigestIoFile {
    intptr_t native = -1;
    uint64_t device = 0; // with `inode`: which file this is
    uint64_t inode = 0;
    bool block_device = false;
    int64_t size = 0;      // in bytes; for a block device its length, not the status field
    DigestIoTime modified; // last change of the contents
    DigestIoTime changed;  // last change of the contents or of any attribute
    // No other program can open the file for writing while it is open here, and none had it
    // open for writing when it was opened: its contents stay as they are until an attempt to
    // open it for writing is seen (digest_io_read and digest_io_unchanged then fail).
    bool writers_shut_out = false;
    // The contents are made as they are read (/proc, /sys and their like): the size field says
    // nothing about their length, and two reads may differ.
    bool made_when_read = false;
};

// Looks at `path` and opens it for reading. Only regular files and block devices are opened;
// anything else is refused without being opened (DIGEST_IO_NOT_A_FILE), and opening never
// waits for a writer. The opened file must be the very file that was looked at, still of an
// accepted kind; otherwise it is closed again (DIGEST_IO_CHANGED). Where the system lets the
// user shut writers out for the time of the read, that is done (`writers_shut_out`), and a file
// that another program holds open for writing is refused (DIGEST_IO_OPEN_FOR_WRITING).
// Elsewhere a file whose change time lies in the current time-stamp tick is looked at again
// once the tick is over (see digest_io_unchanged), DIGEST_IO_CHANGED if it changed meanwhile. On
// success `*file` holds the descriptor and the file's identity, size and time stamps, and
// reading starts at offset 0. On failure nothing is left open and `*error` (when given) says
// why: an errno value from looking at or opening the path (ENOENT, EACCES, ...), or one of the
// codes above.
bool digest_io_open(const std::filesystem::path& path, DigestIoFile* file, int* error = nullptr);

// Moves to `offset` bytes from the start. An offset past the end succeeds and leaves nothing to
// read. False when the position could not be set; `*error` is then an errno value.
bool digest_io_seek(const DigestIoFile& file, int64_t offset, int* error = nullptr);

// Reads until `size` bytes have arrived or the file ends. Returns the number of bytes read
// (0 to `size`; fewer than `size` only at the end of the file), or -1 when the read failed,
// with the errno value in `*error`, or DIGEST_IO_OPEN_FOR_WRITING once another program has
// tried to open a file whose writers were shut out for writing: the reader then lets go at
// once, so that the other program waits no longer than one read.
int64_t digest_io_read(const DigestIoFile& file, uint8_t* buffer, uint32_t size,
                       int* error = nullptr);

// Called after the last read: true when the file is as it was at open and `bytes_read` is what
// its size at open gives for the range read. The range is given as to digest_file: `offset`
// 0 or below is the start, `length` -1 means to the end. False means the bytes read are not
// the contents of one version of the file, and no digest may be made of them: `*error` is
// DIGEST_IO_CHANGED, DIGEST_IO_OPEN_FOR_WRITING, or an errno value when the file could not be
// looked at again.
//
// Compared: whether writers stayed shut out (where they were), the size, the modification time
// and the change time (which moves with every change of contents or attributes, also one that
// sets the modification time back), and the count of bytes read. Not compared: the access
// time, so files that others merely read are unaffected. For contents made when read (see
// DigestIoFile) the size is not held against the bytes read.
//
// What stays unseen:
// - With writers shut out, only changes made outside this system's file layer: another machine
//   writing to a shared disk or a network file system's server, a virtual machine's host
//   writing a shared folder, the server of a user-space file system changing what it serves,
//   writes to the block device beneath the file system.
// - Without (a file the user may not take a lease on, or a file system without leases), also
//   every change that leaves the status as it was: a writer through a shared writable mapping
//   whose pages are already dirty (the page is only marked again after the system has written
//   it back, so no time stamp moves), and a change that keeps the size and falls within the
//   time-stamp tick of the change seen at open. Linux took time stamps from a clock advancing
//   every few milliseconds (4 ms on Debian 12's 6.1) until 6.13, which gives a change after a
//   look at the file a stamp of its own on ext4, XFS, Btrfs and tmpfs; FAT keeps 2 seconds.
//   digest_io_open waits for the tick to pass when the file changed within it, so this is
//   left to file systems whose granularity the change time's digits do not betray.
bool digest_io_unchanged(const DigestIoFile& file, int64_t offset, int64_t length,
                         int64_t bytes_read, int* error = nullptr);

// Closes the file; a file that is not open is left alone.
void digest_io_close(const DigestIoFile& file);

// For a program with no use for SIGIO: ignores it in the whole process, so that taking a read
// lease needs no signal of its own set and no owner cleared afterwards (two system calls fewer
// for every file, which counts when a sums file lists thousands of small ones). Call it at
// start-up, before the first file is opened and before any thread starts. Systems without
// leases have nothing to quiet.
void digest_io_ignore_lease_signals();

// ---- The system's error numbers -----------------------------------------------------------

// What a caller makes of an error number: no file by that name, access refused (on Windows
// also a file that another program holds open without sharing it), or anything else.
enum DigestIoFailure {
    DIGEST_IO_FAILURE_OTHER,
    DIGEST_IO_FAILURE_MISSING,
    DIGEST_IO_FAILURE_REFUSED,
};
DigestIoFailure digest_io_failure(int error);

// The system's own text for one of its error numbers, in UTF-8, without a line end.
std::string digest_io_error_text(int error);

// The system's error number for memory that could not be had.
int digest_io_no_memory_error();
