// A hook into the file layer for tests: a callback run at fixed points of opening and reading,
// where a test can change the file (truncate it, append to it, put another file at its path)
// at an exact moment instead of racing a reader.
//
// Only the test build of the file layer (the digest_file_io_test_hook object, compiled from
// the same source with ORVANE_DIGEST_IO_TEST_HOOK) defines digest_io_set_test_hook; the
// digest library that the program links has no hook, so calling it from there fails to link.
#pragma once

#include <functional>

enum DigestIoTestPoint {
    DIGEST_IO_BEFORE_OPEN,  // digest_io_open: the path has been looked at, not yet opened
    DIGEST_IO_BEFORE_READ,  // digest_io_read: on entry, before any byte of this piece
    DIGEST_IO_BEFORE_CHECK, // digest_io_unchanged: on entry, before the file is looked at
};

using DigestIoTestHook = std::function<void(DigestIoTestPoint point)>;

// Installs `hook` for every file until it is replaced; an empty function removes it.
void digest_io_set_test_hook(DigestIoTestHook hook);

// Whether the file layer shuts writers out where the system lets it (file_io.h): on unless a
// test turns it off to reach the comparisons made without. A test that changes the file from
// the hook while writers are shut out must open it with O_NONBLOCK: an ordinary open for
// writing waits for the reader to let go, and the reader is the thread running the hook.
void digest_io_set_test_shut_out_writers(bool shut_out);
