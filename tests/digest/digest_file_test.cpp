// digest_file: chunk edges, byte ranges, the bits each algorithm accepts, the registry's
// rules, files that must be refused (a FIFO without releasing its writer), a file beyond 4 GiB,
// a read that fails part-way and a file that changes while it is read. The Windows build runs
// the contents and the registry's rules; its file layer has a table of its own
// (file_io_win32_test.cpp) in place of the POSIX cases.
#include "digest_test_support.h"

#include <zlib.h>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <optional>
#include <thread>

namespace {

constexpr int64_t MIB = 1 << 20;

class DigestFileTest : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        register_all_digests();
    }
};

// ---- Contents -----------------------------------------------------------------------------

// Sizes around the 1 MiB read piece: an empty file is one read of nothing, a file of exactly
// 1 MiB ends with an empty read, one byte more with a one-byte read.
TEST_F(DigestFileTest, WholeFilesAroundTheReadPiece) {
    for (const int64_t size : {int64_t{0}, int64_t{1}, MIB - 1, MIB, MIB + 1, 2 * MIB}) {
        const Bytes bytes = random_bytes(static_cast<size_t>(size), static_cast<uint64_t>(size));
        const auto path = write_file("whole", bytes);
        for (const DigestCase& digest : ALL_DIGESTS) {
            EXPECT_EQ(digest_file(path, digest.algorithm, digest.bits),
                      reference_hex(digest, bytes))
                << digest.name << ", " << size << " bytes";
        }
    }
}

TEST_F(DigestFileTest, ByteRanges) {
    struct Range {
        int64_t file_size;
        int64_t offset;
        int64_t length;
        int64_t first; // the bytes expected: [first, last)
        int64_t last;
    };
    const Range ranges[] = {
        {3000, 1000, -1, 1000, 3000}, // from an offset to the end
        {3000, -5, -1, 0, 3000},      // offsets of 0 and below mean the start
        {3000, 0, -1, 0, 3000},
        {3000, 3000, -1, 3000, 3000}, // at the end: the empty message
        {3000, 5000, -1, 3000, 3000}, // beyond the end: the empty message
        // beyond the largest file the file system can hold, where seeking itself fails
        {3000, int64_t{1} << 50, -1, 3000, 3000},
        {3000, INT64_MAX, 10, 3000, 3000},
        {3000, 0, 50, 0, 50},
        {3000, 0, 5000, 0, 3000}, // a length past the end stops at the end
        {3000, 0, 0, 0, 0},
        {3000, 1000, 500, 1000, 1500},
        {3000, 2990, 100, 2990, 3000},
        {2 * MIB + 5, 0, MIB, 0, MIB}, // a full piece, then a request of 0 bytes
        {2 * MIB + 5, 0, MIB + 1, 0, MIB + 1},
        {2 * MIB + 5, MIB - 1, MIB + 2, MIB - 1, 2 * MIB + 1},
        {2 * MIB + 5, MIB + 3, -1, MIB + 3, 2 * MIB + 5},
    };
    for (const Range& range : ranges) {
        const Bytes bytes = random_bytes(static_cast<size_t>(range.file_size),
                                         static_cast<uint64_t>(range.file_size));
        const auto path = write_file("range", bytes);
        const Bytes part(bytes.begin() + range.first, bytes.begin() + range.last);
        for (const char* name : {"crc32", "md5"}) {
            const DigestCase& digest = digest_case(name);
            EXPECT_EQ(digest_file(path, digest.algorithm, 0, range.offset, range.length),
                      reference_hex(digest, part))
                << name << ", file of " << range.file_size << ", offset " << range.offset
                << ", length " << range.length;
        }
    }
}

// A length below -1 would ask for more than the read buffer holds: no digest.
TEST_F(DigestFileTest, NegativeLengthOtherThanToTheEndGivesEmptyText) {
    const auto path = write_file("small", random_bytes(100, 1));
    for (const int64_t length : {int64_t{-2}, int64_t{-1000}, INT64_MIN}) {
        EXPECT_EQ(digest_file(path, DIGEST_MD5, 0, 0, length), "") << length;
    }
}

// ---- Bits ---------------------------------------------------------------------------------

TEST_F(DigestFileTest, BitsEachAlgorithmAccepts) {
    struct BitsCase {
        DigestAlgorithm algorithm;
        int32_t bits;
        const char* expected; // the digest made, or nullptr for none
    };
    const BitsCase cases[] = {
        {DIGEST_MD5, 0, "md5"},       {DIGEST_MD5, 160, "md5"},     {DIGEST_MD5, 512, "md5"},
        {DIGEST_MD5, -5, "md5"},      {DIGEST_CRC32, 0, "crc32"},   {DIGEST_CRC32, 64, "crc32"},
        {DIGEST_CRC32, 256, "crc32"}, {DIGEST_SHA1, 0, "sha1"},     {DIGEST_SHA1, 1, "sha1"},
        {DIGEST_SHA1, 224, "sha1"},   {DIGEST_SHA1, 512, "sha1"},   {DIGEST_SHA2, 0, "sha256"},
        {DIGEST_SHA2, 100, nullptr},  {DIGEST_SHA2, 160, nullptr},  {DIGEST_SHA2, 1024, nullptr},
        {DIGEST_SHA2, -256, nullptr}, {DIGEST_SHA3, 0, "sha3-256"}, {DIGEST_SHA3, 100, nullptr},
        {DIGEST_SHA3, 160, nullptr},  {DIGEST_SHA3, 1024, nullptr}, {DIGEST_SHA3, -256, nullptr},
    };
    const Bytes bytes = random_bytes(100, 100);
    const auto path = write_file("bits", bytes);
    for (const BitsCase& c : cases) {
        const std::string want = c.expected ? reference_hex(digest_case(c.expected), bytes) : "";
        EXPECT_EQ(digest_file(path, c.algorithm, c.bits), want)
            << "algorithm " << c.algorithm << ", bits " << c.bits;
    }
}

// ---- Registry -----------------------------------------------------------------------------

TEST_F(DigestFileTest, IdentifiersAndDuplicateRegistration) {
    const Bytes bytes = random_bytes(500, 500);
    const auto path = write_file("ids", bytes);

    EXPECT_EQ(digest_file(path, static_cast<DigestAlgorithm>(9)), "");
    EXPECT_EQ(digest_file(path, static_cast<DigestAlgorithm>(-1)),
              reference_hex(digest_case("crc32"), bytes));

    // The first registration of an identifier wins; the refused one changes nothing.
    const DigestPlugin* first = digest_lookup(DIGEST_MD5);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(digest_register(DIGEST_MD5), nullptr);
    EXPECT_EQ(digest_register(-1), nullptr); // -1 only while the registry is empty
    EXPECT_EQ(register_md5(), 1);
    EXPECT_EQ(digest_lookup(DIGEST_MD5), first);
    EXPECT_EQ(digest_file(path, DIGEST_MD5), reference_hex(digest_case("md5"), bytes));
}

TEST_F(DigestFileTest, FullRegistryRefusesFurtherClaims) {
    int32_t granted = 0;
    for (int32_t id = 1000; id < 1000 + 2 * DIGEST_REGISTRY_CAPACITY; ++id) {
        if (digest_register(id) != nullptr) {
            ++granted;
        }
    }
    // six standard algorithms were registered before
    EXPECT_EQ(granted, DIGEST_REGISTRY_CAPACITY - 6);
    EXPECT_NE(digest_lookup(1000), nullptr);
    EXPECT_EQ(digest_lookup(1000 + DIGEST_REGISTRY_CAPACITY), nullptr);

    // An entry claimed but never given operations makes no digest (and does not crash).
    const Bytes bytes = random_bytes(10, 10);
    const auto path = write_file("full", bytes);
    EXPECT_EQ(digest_file(path, static_cast<DigestAlgorithm>(1000)), "");
    EXPECT_EQ(digest_file(path, DIGEST_SHA1), reference_hex(digest_case("sha1"), bytes));
}

TEST(DigestToHex, TextForm) {
    DigestContext context{};
    EXPECT_EQ(digest_to_hex(nullptr), "");
    context.bits = 0;
    EXPECT_EQ(digest_to_hex(&context), "");
    context.bits = 7; // less than one byte
    EXPECT_EQ(digest_to_hex(&context), "");
    context.bits = 32;
    const uint8_t bytes[] = {0x0a, 0x00, 0xf0, 0x9b};
    std::memcpy(context.digest, bytes, sizeof bytes);
    EXPECT_EQ(digest_to_hex(&context), "0a00f09b");
    context.bits = 1024; // more than the digest field holds
    EXPECT_EQ(digest_to_hex(&context), "");
}

#ifndef _WIN32
// ---- Files that are refused ---------------------------------------------------------------

// digest_file on a thread, failing the test (and ending the process, since the call cannot be
// abandoned) when it does not return: a FIFO or /dev/zero must not hang the window.
std::string digest_file_promptly(const std::filesystem::path& path) {
    auto result = std::async(std::launch::async, [path] { return digest_file(path, DIGEST_MD5); });
    if (result.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "digest_file(" << path << ") did not return";
        std::fflush(nullptr);
        std::_Exit(1);
    }
    return result.get();
}

TEST_F(DigestFileTest, FilesThatCannotBeDigestedGiveEmptyText) {
    const auto fifo = dir_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::filesystem::path refused[] = {
        "", dir_ / "missing", dir_, fifo, "/dev/zero", "/dev/null",
    };
    for (const auto& path : refused) {
        if (path.string().starts_with("/dev/") && !std::filesystem::exists(path)) {
            continue;
        }
        EXPECT_EQ(digest_file_promptly(path), "") << path;
    }
}

TEST_F(DigestFileTest, FileWithoutReadPermissionGivesEmptyText) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "running as root, who can read any file";
    }
    const auto path = write_file("locked", random_bytes(10, 10));
    std::filesystem::permissions(path, std::filesystem::perms::none);
    EXPECT_EQ(digest_file(path, DIGEST_MD5), "");
}

// Whether process `pid` sleeps inside open(), which for the writer below means that it still
// waits for a reader of its FIFO; nothing when /proc does not tell.
std::optional<bool> sleeping_in_open(pid_t pid) {
    const std::string folder = "/proc/" + std::to_string(pid);
    std::ifstream stat_file(folder + "/stat");
    std::ifstream syscall_file(folder + "/syscall");
    std::string stat_line;
    std::string call;
    if (!std::getline(stat_file, stat_line) || !(syscall_file >> call)) {
        return std::nullopt;
    }
    // "pid (name) state ...": the name may hold spaces and parentheses of its own.
    const size_t name_end = stat_line.rfind(')');
    if (name_end == std::string::npos || name_end + 2 >= stat_line.size()) {
        return std::nullopt;
    }
    const bool sleeping = stat_line[name_end + 2] == 'S';
    bool in_open = call == std::to_string(SYS_openat);
#ifdef SYS_open
    in_open = in_open || call == std::to_string(SYS_open);
#endif
    return sleeping && in_open; // a running process shows "running" instead of a number
}

// A writer that waits in open() for a reader is released by any open for reading, even a
// non-blocking one, and would die of SIGPIPE on its first write once that reader closed again:
// the FIFO must be refused without being opened.
TEST_F(DigestFileTest, FifoWithAWaitingWriterIsRefusedAndTheWriterKeepsWaiting) {
    const auto fifo = dir_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        // Only async-signal-safe calls in the child of a process that may have threads.
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        ::_exit(fd >= 0 ? 0 : 2);
    }

    // A generous bound only: the writer normally reaches its open at once.
    std::optional<bool> waiting;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((waiting = sleeping_in_open(writer)) == false &&
           std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (waiting == true) {
        EXPECT_EQ(digest_file_promptly(fifo), "");
        EXPECT_EQ(sleeping_in_open(writer), true) << "digest_file released the FIFO's writer";
    }

    // Release the writer (if it still waits) and collect it.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (reader < 0) {
        ::kill(writer, SIGKILL);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(writer, &status, 0), writer);
    if (reader >= 0) {
        ::close(reader);
    }
    if (!waiting.has_value()) {
        GTEST_SKIP() << "/proc does not show where the writer waits";
    }
    ASSERT_EQ(waiting, true) << "the writer never came to wait in open()";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer status " << status;
}

// ---- Beyond 4 GiB -------------------------------------------------------------------------

static_assert(sizeof(z_off_t) == 8, "zlib's combine must take 64-bit lengths");

// The CRC-32 of `count` zero bytes, built by doubling with zlib's combine.
uLong crc32_of_zeros(int64_t count) {
    uLong result = crc32(0L, Z_NULL, 0);
    const uint8_t zero = 0;
    uLong power = crc32(0L, &zero, 1);
    for (z_off_t span = 1; count > 0; count >>= 1, span *= 2) {
        if (count & 1) {
            result = crc32_combine(result, power, span);
        }
        power = crc32_combine(power, power, span);
    }
    return result;
}

// A sparse file a little over 4 GiB with data at the start, across the 4 GiB mark and at the
// end: offsets, counts and lengths must not be cut to 32 bits anywhere.
TEST_F(DigestFileTest, SparseFileBeyond4GiB) {
    constexpr int64_t FOUR_GIB = int64_t{1} << 32;
    constexpr int64_t SIZE = FOUR_GIB + MIB + 123;
    struct Piece {
        int64_t offset;
        Bytes bytes;
    };
    const Piece pieces[] = {
        {0, random_bytes(4096, 1)},
        {FOUR_GIB - 2048, random_bytes(4096, 2)},
        {SIZE - 3000, random_bytes(3000, 3)},
    };
    const auto path = dir_ / "sparse";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    bool written = ::ftruncate(fd, SIZE) == 0;
    for (const Piece& piece : pieces) {
        written = written && ::pwrite(fd, piece.bytes.data(), piece.bytes.size(), piece.offset) ==
                                 static_cast<ssize_t>(piece.bytes.size());
    }
    ::close(fd);
    if (!written) {
        GTEST_SKIP() << "this file system cannot hold a sparse file of " << SIZE << " bytes";
    }

    uLong crc = crc32(0L, Z_NULL, 0);
    int64_t position = 0;
    for (const Piece& piece : pieces) {
        const int64_t gap = piece.offset - position;
        crc = crc32_combine(crc, crc32_of_zeros(gap), gap);
        crc = crc32(crc, piece.bytes.data(), static_cast<uInt>(piece.bytes.size()));
        position = piece.offset + static_cast<int64_t>(piece.bytes.size());
    }
    char want[9];
    std::snprintf(want, sizeof want, "%08lx", static_cast<unsigned long>(crc));
    EXPECT_EQ(digest_file(path, DIGEST_CRC32), want);

    const DigestCase& md5 = digest_case("md5");
    EXPECT_EQ(digest_file(path, DIGEST_MD5, 0, pieces[1].offset, 4096),
              reference_hex(md5, pieces[1].bytes));
    EXPECT_EQ(digest_file(path, DIGEST_MD5, 0, pieces[2].offset),
              reference_hex(md5, pieces[2].bytes));
}

// ---- A read that fails part-way -----------------------------------------------------------

// The process's own memory file delivers the bytes of a mapping and then fails with EIO at the
// unmapped page after it: a genuine I/O error in the middle of a regular file. A digest of the
// bytes before the error would be a failure reported as success.
TEST_F(DigestFileTest, ReadFailingPartWayGivesEmptyText) {
    const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    void* mapped =
        ::mmap(nullptr, 3 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    auto* region = static_cast<uint8_t*>(mapped);
    const Bytes pattern = random_bytes(2 * page, 7);
    std::memcpy(region, pattern.data(), pattern.size());
    ASSERT_EQ(::munmap(region + 2 * page, page), 0);

    const std::filesystem::path memory = "/proc/self/mem";
    const auto address = static_cast<int64_t>(reinterpret_cast<intptr_t>(region));
    const auto readable = static_cast<int64_t>(2 * page);
    const std::string whole = digest_file(memory, DIGEST_MD5, 0, address, readable);
    if (whole.empty()) {
        ::munmap(region, 2 * page);
        GTEST_SKIP() << memory << " cannot be read here";
    }
    EXPECT_EQ(whole, reference_hex(digest_case("md5"), pattern));
    EXPECT_EQ(digest_file(memory, DIGEST_MD5, 0, address, readable + 1), "");
    EXPECT_EQ(digest_file(memory, DIGEST_MD5, 0, address), "");
    ::munmap(region, 2 * page);
}

#endif // _WIN32

// ---- A file that changes while it is read -------------------------------------------------

constexpr int64_t CHANGING_SIZE = 2 * MIB + MIB / 2; // read in three pieces

#ifndef _WIN32
// Opens the file for writing as a program that must not wait would: while the reader shuts
// writers out, the open fails (-1), and the reader has been told.
int open_for_writing(const std::filesystem::path& path, int flags = 0) {
    return ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | flags);
}

// A writer that holds the file open, and mapped shared and writable with its first page dirty,
// from before the reading starts.
struct HeldWriter {
    int fd = -1;
    uint8_t* mapped = nullptr;
};

// Each change is made through the file layer's test hook at an exact point of the reading
// (before the second piece, and before the final check), so nothing depends on timing; through
// digest_file and digest_file_multi, with writers shut out as the system allows and with only
// the file's status to go by. A change is never reported as done: with writers shut out, every
// open for writing shows; without, every change but a writer's through a mapping whose pages
// are already dirty (a limit, not asserted).
TEST_F(DigestFileTest, ChangesWhileReadAreNeverDone) {
    enum Seen { DONE, CHANGED, WRITER, UNSEEN };
    using Change = std::function<void(const std::filesystem::path&, HeldWriter&)>;
    const auto resize = [](int64_t size) {
        return [size](const std::filesystem::path& path, HeldWriter&) {
            const int fd = open_for_writing(path);
            if (fd >= 0) {
                EXPECT_EQ(::ftruncate(fd, size), 0);
                ::close(fd);
            }
        };
    };
    const auto append = [](const std::filesystem::path& path, HeldWriter&) {
        const int fd = open_for_writing(path, O_APPEND);
        if (fd >= 0) {
            EXPECT_EQ(::write(fd, "appended", 8), 8);
            ::close(fd);
        }
    };
    const auto flip = [](int fd, int64_t offset) {
        uint8_t byte = 0;
        ASSERT_EQ(::pread(fd, &byte, 1, offset), 1);
        byte ^= 0xff;
        ASSERT_EQ(::pwrite(fd, &byte, 1, offset), 1);
    };
    const auto rewrite_at = [flip](int64_t offset) {
        return [flip, offset](const std::filesystem::path& path, HeldWriter&) {
            const int fd = open_for_writing(path);
            if (fd >= 0) {
                flip(fd, offset);
                ::close(fd);
            }
        };
    };
    const Change nothing = [](const std::filesystem::path&, HeldWriter&) {};
    const Change read_by_another = [](const std::filesystem::path& path, HeldWriter&) {
        std::ifstream other(path, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(other), {}).size(),
                  static_cast<size_t>(CHANGING_SIZE));
    };
    const Change opened_only = [](const std::filesystem::path& path, HeldWriter&) {
        const int fd = open_for_writing(path);
        if (fd >= 0) {
            ::close(fd);
        }
    };
    const Change held_rewrite = [flip](const std::filesystem::path&, HeldWriter& writer) {
        flip(writer.fd, 10);
    };
    const Change mapped_rewrite = [](const std::filesystem::path&, HeldWriter& writer) {
        writer.mapped[10] ^= 0xff;
    };
    struct Case {
        const char* name;
        bool held; // a writer holds the file from before the open
        Change before_second_piece;
        Change before_check; // may be empty
        Seen shut_out;       // with writers shut out
        Seen status_only;    // without
    };
    const Case cases[] = {
        {"none", false, nothing, {}, DONE, DONE},
        {"read by another", false, read_by_another, {}, DONE, DONE},
        {"opened for writing, nothing written", false, opened_only, {}, WRITER, DONE},
        {"truncated", false, resize(MIB + MIB / 2), {}, WRITER, CHANGED},
        {"emptied", false, resize(0), {}, WRITER, CHANGED},
        {"appended to", false, append, {}, WRITER, CHANGED},
        // The same size and, but for the wait at open, the same time-stamp tick.
        {"rewritten in place ahead of the reading",
         false,
         rewrite_at(2 * MIB),
         {},
         WRITER,
         CHANGED},
        {"rewritten in place behind the reading", false, rewrite_at(10), {}, WRITER, CHANGED},
        // Reading stops early at the cut; the size is back when the file is looked at again,
        // possibly within the same time-stamp tick: the count of bytes read shows it.
        {"cut short while read and grown back to its size", false, resize(MIB + 10),
         resize(CHANGING_SIZE), WRITER, CHANGED},
        {"held open for writing, rewritten behind the reading",
         true,
         held_rewrite,
         {},
         WRITER,
         CHANGED},
        {"mapped with its pages dirty, rewritten behind the reading",
         true,
         mapped_rewrite,
         {},
         WRITER,
         UNSEEN},
    };
    const bool leases = leases_available(dir_);
    const Bytes bytes = random_bytes(CHANGING_SIZE, 13);
    const std::string expected = reference_hex(digest_case("sha3-512"), bytes);
    const DigestRequest request[] = {{DIGEST_SHA3, 512}};
    for (const bool shut_out : {true, false}) {
        if (shut_out && !leases) {
            std::printf("No leases in %s: writers cannot be shut out there\n", dir_.c_str());
            continue;
        }
        const ScopedShutOutWriters mode(shut_out);
        for (const Case& c : cases) {
            for (const bool multi : {false, true}) {
                const std::string what = std::string(c.name) + (multi ? ", one pass" : "") +
                                         (shut_out ? ", writers shut out" : ", status only");
                const auto path = write_file("changing", bytes);
                HeldWriter writer;
                if (c.held) {
                    writer.fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
                    ASSERT_GE(writer.fd, 0);
                    void* mapped = ::mmap(nullptr, CHANGING_SIZE, PROT_READ | PROT_WRITE,
                                          MAP_SHARED, writer.fd, 0);
                    ASSERT_NE(mapped, MAP_FAILED);
                    writer.mapped = static_cast<uint8_t*>(mapped);
                    // A store: the first page is dirty from here on.
                    *static_cast<volatile uint8_t*>(writer.mapped + 10) = bytes[10];
                }
                const struct timespec long_ago[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
                ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), long_ago, 0), 0);
                int reads = 0;
                ScopedDigestIoHook hook([&](DigestIoTestPoint point) {
                    if (point == DIGEST_IO_BEFORE_READ && ++reads == 2) {
                        c.before_second_piece(path, writer);
                    } else if (point == DIGEST_IO_BEFORE_CHECK && c.before_check) {
                        c.before_check(path, writer);
                    }
                });
                const Seen seen = shut_out ? c.shut_out : c.status_only;
                if (multi) {
                    const DigestMultiResult result = digest_file_multi(path, request);
                    const DigestOutcome outcomes[] = {DIGEST_DONE, DIGEST_CHANGED,
                                                      DIGEST_OPEN_FOR_WRITING};
                    if (seen != UNSEEN) {
                        EXPECT_EQ(result.outcome, outcomes[seen]) << what;
                        EXPECT_EQ(result.digests[0], seen == DONE ? expected : "") << what;
                    }
                } else if (seen != UNSEEN) {
                    EXPECT_EQ(digest_file(path, DIGEST_SHA3, 512), seen == DONE ? expected : "")
                        << what;
                } else {
                    digest_file(path, DIGEST_SHA3, 512);
                }
                if (!(c.held && shut_out)) {
                    EXPECT_GE(reads, 2) << what;
                }
                if (writer.mapped != nullptr) {
                    ::munmap(writer.mapped, CHANGING_SIZE);
                    ::close(writer.fd);
                }
            }
        }
    }
}
#endif // _WIN32

// Others reading the file meanwhile (which may move its access time) change nothing.
TEST_F(DigestFileTest, FileReadByOthersMeanwhileKeepsItsDigest) {
    const Bytes bytes = random_bytes(CHANGING_SIZE, 14);
    const auto path = write_file("shared", bytes);
    int reads = 0;
    ScopedDigestIoHook hook([&](DigestIoTestPoint point) {
        if (point == DIGEST_IO_BEFORE_READ) {
            ++reads;
            std::ifstream other(path, std::ios::binary);
            const std::string all{std::istreambuf_iterator<char>(other), {}};
            EXPECT_EQ(all.size(), bytes.size());
        }
    });
    EXPECT_EQ(digest_file(path, DIGEST_SHA3, 512), reference_hex(digest_case("sha3-512"), bytes));
    EXPECT_EQ(reads, 3);
}

} // namespace
