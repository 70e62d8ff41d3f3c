// The file layer under digest_file: what opening refuses and the reason it gives, what it
// records of the file, the code of a failed read, and the check that the bytes read are those
// of one version of the file.
#include "digest/file_io.h"

#include "digest_test_support.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

namespace {

class FileIoTest : public TempDirTest {};

// Opens `path`, expecting failure; returns the error code given.
int open_error(const std::filesystem::path& path) {
    DigestIoFile file;
    int error = 0;
    EXPECT_FALSE(digest_io_open(path, &file, &error)) << path;
    EXPECT_EQ(file.native, -1) << path << " was left open";
    if (file.native >= 0) {
        digest_io_close(file);
    }
    return error;
}

TEST_F(FileIoTest, OpenRefusesWithTheReason) {
    const auto regular = write_file("regular", random_bytes(10, 1));
    const auto fifo = dir_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink(fifo, dir_ / "link-to-fifo");
    std::filesystem::create_symlink(dir_ / "missing", dir_ / "dangling");
    struct Case {
        std::filesystem::path path;
        int error;
    };
    const Case cases[] = {
        {"", ENOENT},
        {dir_ / "missing", ENOENT},
        {dir_ / "dangling", ENOENT},
        {regular / "below", ENOTDIR},
        {dir_, DIGEST_IO_NOT_A_FILE},
        {fifo, DIGEST_IO_NOT_A_FILE},
        {dir_ / "link-to-fifo", DIGEST_IO_NOT_A_FILE},
        {"/dev/null", DIGEST_IO_NOT_A_FILE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(open_error(c.path), c.error) << c.path;
    }
    if (::geteuid() != 0) {
        std::filesystem::permissions(regular, std::filesystem::perms::none);
        EXPECT_EQ(open_error(regular), EACCES);
    }
}

TEST_F(FileIoTest, OpenRecordsTheFileAsItWas) {
    const Bytes bytes = random_bytes(3000, 2);
    const auto path = write_file("regular", bytes);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);

    DigestIoFile file;
    int error = 0;
    ASSERT_TRUE(digest_io_open(path, &file, &error)) << error;
    EXPECT_EQ(file.device, static_cast<uint64_t>(info.st_dev));
    EXPECT_EQ(file.inode, static_cast<uint64_t>(info.st_ino));
    EXPECT_FALSE(file.block_device);
    EXPECT_EQ(file.size, 3000);
    EXPECT_EQ(file.modified, (DigestIoTime{info.st_mtim.tv_sec, info.st_mtim.tv_nsec}));
    EXPECT_EQ(file.changed, (DigestIoTime{info.st_ctim.tv_sec, info.st_ctim.tv_nsec}));

    Bytes read(4000);
    EXPECT_EQ(digest_io_read(file, read.data(), 4000, &error), 3000);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), read.begin()));
    EXPECT_TRUE(digest_io_unchanged(file, 0, -1, 3000, &error));
    digest_io_close(file);
}

// Another file put at the path between the look and the open is not taken for the one looked
// at, whatever its kind.
TEST_F(FileIoTest, PathPointedElsewhereBeforeTheOpenIsRefused) {
    using Make = std::function<void(const std::filesystem::path&)>;
    const Make makers[] = {
        [this](const std::filesystem::path& at) {
            std::filesystem::rename(write_file("other", random_bytes(3000, 3)), at);
        },
        [](const std::filesystem::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
        [](const std::filesystem::path& at) { std::filesystem::create_directory(at); },
    };
    for (const Make& make : makers) {
        const auto path = write_file("looked-at", random_bytes(3000, 4));
        // A second name keeps the file looked at alive, so that its inode number cannot be
        // handed on to the file made in its place.
        std::filesystem::create_hard_link(path, dir_ / "kept");
        ScopedDigestIoHook hook([&](DigestIoTestPoint point) {
            if (point == DIGEST_IO_BEFORE_OPEN) {
                std::filesystem::remove(path);
                make(path);
            }
        });
        EXPECT_EQ(open_error(path), DIGEST_IO_CHANGED);
        std::filesystem::remove(path);
        std::filesystem::remove(dir_ / "kept");
    }
}

// The count of bytes read must be what the size at open gives for the range (offset 0 and
// below: the start; length -1: to the end).
TEST_F(FileIoTest, BytesReadAgainstTheSizeAtOpen) {
    struct Case {
        int64_t offset;
        int64_t length;
        int64_t bytes_read;
        bool unchanged;
    };
    const Case cases[] = {
        {0, -1, 3000, true},   {0, -1, 2999, false},     {0, -1, 3001, false},
        {-5, -1, 3000, true},  {1000, -1, 2000, true},   {1000, -1, 3000, false},
        {3000, -1, 0, true},   {3000, -1, 1, false},     {5000, -1, 0, true},
        {0, 0, 0, true},       {0, 50, 50, true},        {0, 50, 49, false},
        {0, 5000, 3000, true}, {0, 5000, 5000, false},   {2990, 100, 10, true},
        {2990, 100, 0, false}, {INT64_MAX, 10, 0, true}, {INT64_MAX, -1, 0, true},
    };
    const auto path = write_file("regular", random_bytes(3000, 5));
    DigestIoFile file;
    ASSERT_TRUE(digest_io_open(path, &file));
    for (const Case& c : cases) {
        int error = 0;
        EXPECT_EQ(digest_io_unchanged(file, c.offset, c.length, c.bytes_read, &error), c.unchanged)
            << "offset " << c.offset << ", length " << c.length << ", read " << c.bytes_read;
        EXPECT_EQ(error, c.unchanged ? 0 : DIGEST_IO_CHANGED);
    }
    digest_io_close(file);
}

// Changes made after the open are seen at the check, with the file's modification time set far
// back first, so that one made within the same time-stamp tick as the file is seen too.
// Reading by others is no change. Writers are not shut out here: these changes open the file
// for writing and would wait for the lease; only the file's status shows them.
TEST_F(FileIoTest, ChangesAfterTheOpenAreSeen) {
    const ScopedShutOutWriters status_only(false);
    using Change = std::function<void(const std::filesystem::path&)>;
    struct Case {
        const char* name;
        Change change;
        bool unchanged;
    };
    const Case cases[] = {
        {"none", [](const std::filesystem::path&) {}, true},
        {"read by another",
         [](const std::filesystem::path& path) {
             std::ifstream other(path, std::ios::binary);
             EXPECT_EQ(std::string(std::istreambuf_iterator<char>(other), {}).size(), 3000u);
         },
         true},
        {"appended to",
         [](const std::filesystem::path& path) {
             std::ofstream(path, std::ios::binary | std::ios::app) << "x";
         },
         false},
        {"truncated",
         [](const std::filesystem::path& path) { std::filesystem::resize_file(path, 2000); },
         false},
        {"rewritten in place",
         [](const std::filesystem::path& path) {
             std::fstream(path, std::ios::binary | std::ios::in | std::ios::out) << "x";
         },
         false},
    };
    for (const Case& c : cases) {
        const auto path = write_file("changing", random_bytes(3000, 6));
        const struct timespec long_ago[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), long_ago, 0), 0);
        DigestIoFile file;
        ASSERT_TRUE(digest_io_open(path, &file)) << c.name;
        c.change(path);
        int error = 0;
        EXPECT_EQ(digest_io_unchanged(file, 0, -1, 3000, &error), c.unchanged) << c.name;
        EXPECT_EQ(error, c.unchanged ? 0 : DIGEST_IO_CHANGED) << c.name;
        digest_io_close(file);
    }
}

// Writers are shut out where the system lets the user do so: a file that a writer holds open
// is refused; one the user may not take a lease on is read with its status to go by; contents
// made as they are read are recognised by their file system.
TEST_F(FileIoTest, WritersShutOutWhereTheSystemAllows) {
    if (!leases_available(dir_)) {
        GTEST_SKIP() << "no leases in " << dir_;
    }
    const auto path = write_file("regular", random_bytes(3000, 7));
    DigestIoFile file;
    ASSERT_TRUE(digest_io_open(path, &file));
    EXPECT_TRUE(file.writers_shut_out);
    EXPECT_FALSE(file.made_when_read);
    // Another reader changes nothing; an attempt to write is seen by the next read.
    const int reader = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(reader, 0);
    ::close(reader);
    Bytes buffer(4000);
    EXPECT_EQ(digest_io_read(file, buffer.data(), 100), 100);
    EXPECT_LT(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK), 0);
    EXPECT_EQ(errno, EWOULDBLOCK);
    int error = 0;
    EXPECT_EQ(digest_io_read(file, buffer.data(), 100, &error), -1);
    EXPECT_EQ(error, DIGEST_IO_OPEN_FOR_WRITING);
    EXPECT_FALSE(digest_io_unchanged(file, 0, -1, 100, &error));
    EXPECT_EQ(error, DIGEST_IO_OPEN_FOR_WRITING);
    // Let go of: a writer gets in at once.
    const int writer = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    EXPECT_GE(writer, 0);
    digest_io_close(file);

    EXPECT_EQ(open_error(path), DIGEST_IO_OPEN_FOR_WRITING);
    ::close(writer);

    // Neither the owner nor allowed to take leases (root gives up CAP_LEASE for this thread).
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved[2]{};
    bool dropped = false;
    if (::geteuid() == 0 && ::chown(path.c_str(), 65534, 65534) == 0 &&
        ::syscall(SYS_capget, &header, saved) == 0) {
        __user_cap_data_struct reduced[2] = {saved[0], saved[1]};
        reduced[0].effective &= ~(1u << CAP_LEASE);
        dropped = ::syscall(SYS_capset, &header, reduced) == 0;
    }
    if (dropped || ::geteuid() != 0) {
        const auto other = dropped ? path : std::filesystem::path("/etc/passwd");
        ASSERT_TRUE(digest_io_open(other, &file));
        EXPECT_FALSE(file.writers_shut_out) << other;
        digest_io_close(file);
    }
    if (dropped) {
        ::syscall(SYS_capset, &header, saved);
    }

    for (const char* pseudo : {"/proc/version", "/sys/kernel/mm/transparent_hugepage/enabled"}) {
        if (digest_io_open(pseudo, &file)) {
            EXPECT_TRUE(file.made_when_read) << pseudo;
            EXPECT_FALSE(file.writers_shut_out) << pseudo;
            digest_io_close(file);
        }
    }
}

// A program that ignores SIGIO takes its leases without redirecting their signal: a writer that
// breaks one is still seen, and the process lives on. (In a child process: SIGIO stays ignored.)
TEST_F(FileIoTest, LeasesTakenQuietlyWhereSigioIsIgnored) {
    if (!leases_available(dir_)) {
        GTEST_SKIP() << "no leases in " << dir_;
    }
    const auto path = write_file("quiet", random_bytes(3000, 8));
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            digest_io_ignore_lease_signals();
            DigestIoFile file;
            if (!digest_io_open(path, &file) || !file.writers_shut_out)
                std::_Exit(3);
            // The writer's open breaks the lease: the system signals the lease's holder.
            if (::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK) >= 0)
                std::_Exit(4);
            ::usleep(100000);
            Bytes buffer(4000);
            int error = 0;
            if (digest_io_read(file, buffer.data(), 100, &error) != -1 ||
                error != DIGEST_IO_OPEN_FOR_WRITING)
                std::_Exit(5);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// The process's own memory file fails with EIO at an unmapped page: the read reports it.
TEST_F(FileIoTest, FailedReadGivesItsErrno) {
    const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    void* mapped =
        ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    auto* region = static_cast<uint8_t*>(mapped);
    std::memset(region, 0x5a, page);
    ASSERT_EQ(::munmap(region + page, page), 0);

    DigestIoFile file;
    if (!digest_io_open("/proc/self/mem", &file)) {
        ::munmap(region, page);
        GTEST_SKIP() << "/proc/self/mem cannot be opened here";
    }
    Bytes buffer(2 * page);
    int error = 0;
    EXPECT_TRUE(digest_io_seek(file, static_cast<int64_t>(reinterpret_cast<intptr_t>(region))));
    EXPECT_EQ(digest_io_read(file, buffer.data(), static_cast<uint32_t>(2 * page), &error), -1);
    EXPECT_EQ(error, EIO);
    digest_io_close(file);
    ::munmap(region, page);
}

} // namespace
