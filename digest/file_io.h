// The file operations digest_file and digest_file_multi need: open an existing file for reading,
// move to a 64-bit offset, learn the length, read a piece, close. Each platform supplies them in
// its own unit (file_io_posix.cpp here; a Windows unit would sit behind the same declarations).
#pragma once

#include <cstdint>
#include <filesystem>

// An open file: a descriptor on POSIX (a HANDLE would fit the same field on Windows).
struct DigestIoFile {
    intptr_t native = -1;
};

// Opens `path` for reading. Only files that end (regular files and block devices) are
// accepted; anything else is closed again and refused, and opening never waits for a writer.
// On failure `*error` (when given) is the system's error number, or 0 for a refused kind.
bool digest_io_open(const std::filesystem::path& path, DigestIoFile* file, int* error = nullptr);

// The length of the open file in bytes as it is now (a block device's too), or -1.
int64_t digest_io_size(DigestIoFile file);

// Moves to `offset` bytes from the start (an offset past the end leaves nothing to read).
// False when the position could not be set.
bool digest_io_seek(DigestIoFile file, int64_t offset);

// Reads until `size` bytes have arrived or the file ends. Returns the number of bytes read
// (0 to `size`; fewer than `size` only at the end of the file), or -1 when the read failed,
// with the system's error number in `*error` when given.
int64_t digest_io_read(DigestIoFile file, uint8_t* buffer, uint32_t size, int* error = nullptr);

void digest_io_close(DigestIoFile file);
