// digest_file_multi: the same texts as digest_file for every request, the reasons a file cannot
// be read, a read failing part-way, cancellation and progress. These tests also run in the
// ThreadSanitizer build. The reasons Linux gives are checked here; the Windows build checks its
// file layer's in file_io_win32_test.cpp instead.
#include "digest_test_support.h"

#ifndef _WIN32
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <thread>

namespace {

constexpr int64_t PIECE = DIGEST_READ_CHUNK;

std::filesystem::path make_temp_dir() {
    return ::make_temp_dir("digest_file_multi_test");
}

void write_file(const std::filesystem::path& path, const Bytes& bytes) {
    write_bytes(path, bytes);
}

// Every digest, repeated ones, an unregistered identifier, unsupported bits and -1. BLAKE3 twice
// under two names: the first split over the workers, the second fed whole by one.
std::vector<DigestRequest> mixed_requests() {
    std::vector<DigestRequest> requests;
    for (const DigestCase& digest : ALL_DIGESTS) {
        requests.push_back({digest.algorithm, digest.bits});
    }
    requests.insert(requests.begin() + 1, {DIGEST_BLAKE3, 0});
    requests.push_back({DIGEST_BLAKE3, 256});
    requests.insert(requests.begin() + 3, {{static_cast<DigestAlgorithm>(9), 0},
                                           {DIGEST_SHA2, 100},
                                           {DIGEST_SHA3, 0},
                                           {DIGEST_MD5, 0}});
    requests.push_back({DIGEST_SHA2, 100});
    requests.push_back({static_cast<DigestAlgorithm>(-1), 0});
    requests.push_back({DIGEST_SHA3, 512});
    return requests;
}

#ifndef _WIN32
// Runs the call on a thread and ends the process when it does not return: a FIFO or a device
// must not hang the caller.
DigestMultiResult multi_promptly(const std::filesystem::path& path,
                                 const std::vector<DigestRequest>& requests) {
    auto result = std::async(std::launch::async, [&] { return digest_file_multi(path, requests); });
    if (result.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "digest_file_multi(" << path << ") did not return";
        std::fflush(nullptr);
        std::_Exit(1);
    }
    return result.get();
}
#endif

void expect_all_empty(const DigestMultiResult& result, size_t count, const std::string& what) {
    ASSERT_EQ(result.digests.size(), count) << what;
    for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ(result.digests[i], "") << what << ", request " << i;
    }
}

// ---- The same texts as digest_file --------------------------------------------------------

class DigestFileMultiTier : public TierTest {};

// Sizes around the piece and beyond the ring, each request in two orders, under each CPU tier:
// the portable SHA-1 would use shared bytes as scratch space if a context let it.
TEST_P(DigestFileMultiTier, SameTextsAsDigestFile) {
    const auto dir = make_temp_dir();
    const auto path = dir / "file";
    const std::vector<DigestRequest> forward = mixed_requests();
    const std::vector<DigestRequest> backward(forward.rbegin(), forward.rend());
    for (const int64_t size :
         {int64_t{0}, int64_t{1}, PIECE - 1, PIECE, PIECE + 1, 5 * PIECE + 7}) {
        write_file(path, random_bytes(static_cast<size_t>(size), static_cast<uint64_t>(size)));
        std::map<std::pair<int32_t, int32_t>, std::string> wanted;
        for (const DigestRequest& request : forward) {
            wanted[{request.algorithm, request.bits}] =
                digest_file(path, request.algorithm, request.bits);
        }
        for (const auto* requests : {&forward, &backward}) {
            const DigestMultiResult result = digest_file_multi(path, *requests);
            EXPECT_EQ(result.outcome, DIGEST_DONE) << size << " bytes";
            EXPECT_EQ(result.error, 0);
            EXPECT_EQ(result.bytes_read, size);
            ASSERT_EQ(result.digests.size(), requests->size());
            for (size_t i = 0; i < requests->size(); ++i) {
                const DigestRequest& request = (*requests)[i];
                const std::string& want = wanted[{request.algorithm, request.bits}];
                EXPECT_EQ(result.digests[i], want) << "algorithm " << request.algorithm << ", bits "
                                                   << request.bits << ", " << size << " bytes";
                const bool exists = request.algorithm != 9 && request.bits != 100;
                EXPECT_EQ(!want.empty(), exists) << request.algorithm << "/" << request.bits;
            }
        }
    }
    std::filesystem::remove_all(dir);
}

// BLAKE3 alone is split over every core by pieces, which reach the tree out of order: sizes
// that end on a whole piece (an empty last piece ends the file), within one, and many pieces.
TEST_P(DigestFileMultiTier, Blake3SplitOverTheWorkers) {
    const auto dir = make_temp_dir();
    const auto path = dir / "file";
    const std::vector<DigestRequest> blake3 = {{DIGEST_BLAKE3, 0}};
    for (const int64_t size : {int64_t{0}, int64_t{1024}, int64_t{2048}, PIECE, PIECE + 1024,
                               2 * PIECE, 9 * PIECE + 3333}) {
        write_file(path, random_bytes(static_cast<size_t>(size), static_cast<uint64_t>(size) + 5));
        const DigestMultiResult result = digest_file_multi(path, blake3);
        EXPECT_EQ(result.outcome, DIGEST_DONE) << size << " bytes";
        ASSERT_EQ(result.digests.size(), 1u);
        EXPECT_EQ(result.digests[0], digest_file(path, DIGEST_BLAKE3)) << size << " bytes";
        EXPECT_EQ(result.digests[0].size(), 64u) << size << " bytes";
    }
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Tiers, DigestFileMultiTier, ::testing::ValuesIn(cpu_tiers()),
                         tier_test_name);

class DigestFileMulti : public ::testing::Test {
  protected:
    void SetUp() override {
        register_all_digests();
        dir_ = make_temp_dir();
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    std::filesystem::path dir_;
};

TEST_F(DigestFileMulti, NoRequestsAndOnlyUnknownOnes) {
    const auto path = dir_ / "file";
    write_file(path, random_bytes(1000, 1));
    const DigestMultiResult none = digest_file_multi(path, {});
    EXPECT_EQ(none.outcome, DIGEST_DONE);
    EXPECT_TRUE(none.digests.empty());
    const std::vector<DigestRequest> unknown = {{static_cast<DigestAlgorithm>(9), 0},
                                                {DIGEST_SHA3, 160}};
    const DigestMultiResult result = digest_file_multi(path, unknown);
    EXPECT_EQ(result.outcome, DIGEST_DONE);
    expect_all_empty(result, unknown.size(), "unknown");
}

// Two calls at once share nothing but the read-only registry.
TEST_F(DigestFileMulti, ConcurrentCalls) {
    const auto path = dir_ / "file";
    write_file(path, random_bytes(2 * PIECE + 3, 2));
    const std::vector<DigestRequest> requests = mixed_requests();
    auto first = std::async(std::launch::async, [&] { return digest_file_multi(path, requests); });
    const DigestMultiResult second = digest_file_multi(path, requests);
    EXPECT_EQ(first.get().digests, second.digests);
    EXPECT_EQ(second.digests[0], digest_file(path, requests[0].algorithm, requests[0].bits));
}

#ifndef _WIN32
// Files whose size field is not their length (procfs says 0, sysfs 4096) give the digest of
// the bytes read, as read by anyone else.
TEST_F(DigestFileMulti, PseudoFilesGiveTheDigestOfTheBytesRead) {
    const std::vector<DigestRequest> requests = {{DIGEST_SHA2, 256}, {DIGEST_MD5, 0}};
    int tried = 0;
    for (const char* path : {"/proc/version", "/sys/devices/system/cpu/possible",
                             "/sys/kernel/mm/transparent_hugepage/enabled"}) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            continue;
        }
        ++tried;
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        const Bytes bytes(text.begin(), text.end());
        ASSERT_FALSE(bytes.empty()) << path;
        const DigestMultiResult result = digest_file_multi(path, requests);
        EXPECT_EQ(result.outcome, DIGEST_DONE) << path;
        EXPECT_EQ(result.digests[0], reference_hex(digest_case("sha256"), bytes)) << path;
        EXPECT_EQ(result.digests[1], reference_hex(digest_case("md5"), bytes)) << path;
        EXPECT_EQ(result.bytes_read, static_cast<int64_t>(bytes.size())) << path;
        EXPECT_EQ(digest_file(path, DIGEST_SHA2, 256), result.digests[0]) << path;
    }
    if (tried == 0) {
        GTEST_SKIP() << "neither /proc nor /sys is mounted here";
    }
}

// A program writing the file all the while, through a shared writable mapping whose pages
// stay dirty (which moves neither the size nor a time stamp) or through pwrite: never a
// digest. With writers shut out, the writer is seen at once; with only the file's status to
// go by, pwrite's changes show, the mapping's stay unseen (file_io.h), so the mapping is not
// tried there.
TEST_F(DigestFileMulti, ConcurrentWriterNeverGivesADigest) {
    if (!leases_available(dir_)) {
        GTEST_SKIP() << "no leases in " << dir_;
    }
    const int64_t size = 3 * PIECE + 5;
    const std::vector<DigestRequest> requests = {{DIGEST_SHA2, 256}, {DIGEST_SHA3, 256}};
    for (const bool mapping : {true, false}) {
        const auto path = dir_ / "written";
        write_file(path, random_bytes(static_cast<size_t>(size), 8));
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        uint8_t* mapped = nullptr;
        if (mapping) {
            void* region = ::mmap(nullptr, static_cast<size_t>(size), PROT_READ | PROT_WRITE,
                                  MAP_SHARED, fd, 0);
            ASSERT_NE(region, MAP_FAILED);
            mapped = static_cast<uint8_t*>(region);
        }
        std::atomic<bool> stop{false};
        std::atomic<int64_t> writes{0};
        std::thread writer([&] {
            uint64_t state = 1;
            for (; !stop.load(); writes.fetch_add(1)) {
                state = state * 6364136223846793005ull + 1442695040888963407ull;
                const int64_t at =
                    static_cast<int64_t>((state >> 20) % static_cast<uint64_t>(size));
                const auto byte = static_cast<uint8_t>(state >> 56);
                if (mapped != nullptr) {
                    *static_cast<volatile uint8_t*>(mapped + at) = byte;
                } else {
                    EXPECT_EQ(::pwrite(fd, &byte, 1, at), 1);
                }
            }
        });
        const char* what = mapping ? "mapping" : "pwrite";
        for (int run = 0; run < 3; ++run) {
            const DigestMultiResult result = digest_file_multi(path, requests);
            EXPECT_EQ(result.outcome, DIGEST_OPEN_FOR_WRITING) << what;
            expect_all_empty(result, requests.size(), what);
            EXPECT_EQ(digest_file(path, DIGEST_SHA2, 256), "") << what;
        }
        if (!mapping) {
            // However the threads are scheduled, the writer writes while the file is read.
            ScopedDigestIoHook hook([&](DigestIoTestPoint point) {
                if (point == DIGEST_IO_BEFORE_READ) {
                    const int64_t before = writes.load();
                    while (writes.load() < before + 2) {
                        std::this_thread::yield();
                    }
                }
            });
            const ScopedShutOutWriters status_only(false);
            for (int run = 0; run < 3; ++run) {
                const DigestMultiResult result = digest_file_multi(path, requests);
                EXPECT_EQ(result.outcome, DIGEST_CHANGED) << what << ", status only";
                expect_all_empty(result, requests.size(), what);
                EXPECT_EQ(digest_file(path, DIGEST_SHA2, 256), "") << what << ", status only";
            }
        }
        stop.store(true);
        writer.join();
        if (mapped != nullptr) {
            ::munmap(mapped, static_cast<size_t>(size));
        }
        ::close(fd);
    }
}

// ---- Files that cannot be read ------------------------------------------------------------

// Takes away the calling thread's power to read any file (capabilities belong to a thread on
// Linux), so that root meets permissions like anyone; given back on destruction.
class WithoutReadOverride {
  public:
    WithoutReadOverride() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        if (::syscall(SYS_capget, &header_, saved_) != 0) {
            return;
        }
        __user_cap_data_struct reduced[2];
        std::memcpy(reduced, saved_, sizeof reduced);
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        active_ = ::syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~WithoutReadOverride() {
        if (active_) {
            ::syscall(SYS_capset, &header_, saved_);
        }
    }
    bool active() const { return active_ || ::geteuid() != 0; }

  private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};

TEST_F(DigestFileMulti, FilesThatCannotBeOpenedSayWhy) {
    const auto fifo = dir_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto plain = dir_ / "plain";
    write_file(plain, random_bytes(10, 3));
    struct Case {
        std::filesystem::path path;
        DigestOutcome outcome;
        int error;
    };
    const Case cases[] = {
        {dir_ / "missing", DIGEST_MISSING, ENOENT},
        {"", DIGEST_MISSING, ENOENT},
        {plain / "below", DIGEST_OPEN_FAILED, ENOTDIR},
        {dir_, DIGEST_NOT_A_FILE, 0},
        {fifo, DIGEST_NOT_A_FILE, 0},
        {"/dev/zero", DIGEST_NOT_A_FILE, 0},
        {"/dev/null", DIGEST_NOT_A_FILE, 0},
    };
    const std::vector<DigestRequest> requests = mixed_requests();
    for (const Case& c : cases) {
        if (c.path.string().starts_with("/dev/") && !std::filesystem::exists(c.path)) {
            continue;
        }
        const DigestMultiResult result = multi_promptly(c.path, requests);
        EXPECT_EQ(result.outcome, c.outcome) << c.path;
        EXPECT_EQ(result.error, c.error) << c.path;
        EXPECT_EQ(result.error_text, c.error != 0 ? std::strerror(c.error) : "") << c.path;
        EXPECT_EQ(result.bytes_read, 0);
        expect_all_empty(result, requests.size(), c.path.string());
    }
}

TEST_F(DigestFileMulti, FileWithoutReadPermission) {
    const auto path = dir_ / "locked";
    write_file(path, random_bytes(10, 4));
    std::filesystem::permissions(path, std::filesystem::perms::none);
    const std::vector<DigestRequest> requests = mixed_requests();
    DigestMultiResult result;
    {
        WithoutReadOverride guard;
        if (!guard.active()) {
            GTEST_SKIP() << "running as root and unable to give up reading any file";
        }
        result = digest_file_multi(path, requests);
    }
    EXPECT_EQ(result.outcome, DIGEST_NO_PERMISSION);
    EXPECT_EQ(result.error, EACCES);
    EXPECT_EQ(result.error_text, std::strerror(EACCES));
    expect_all_empty(result, requests.size(), "locked");
}

// ---- A read that fails part-way -----------------------------------------------------------

// The descriptor this process holds on `target`, or -1.
int descriptor_of(const std::filesystem::path& target) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error) == target) {
            return std::stoi(entry.path().filename().string());
        }
    }
    return -1;
}

// The process's own memory file, moved (from the first progress report, before the first read)
// to a mapping of one piece and a page followed by an unmapped page: the first piece arrives
// whole, the second read fails with EIO. The digests of the first piece must not be returned.
TEST_F(DigestFileMulti, ReadFailingPartWayEmptiesEveryDigest) {
    const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const size_t mapped_size = static_cast<size_t>(PIECE) + 2 * page;
    void* mapped =
        ::mmap(nullptr, mapped_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    auto* region = static_cast<uint8_t*>(mapped);
    const Bytes pattern = random_bytes(mapped_size - page, 5);
    std::memcpy(region, pattern.data(), pattern.size());
    ASSERT_EQ(::munmap(region + mapped_size - page, page), 0);

    const std::filesystem::path memory = "/proc/self/mem";
    const std::filesystem::path target = "/proc/" + std::to_string(::getpid()) + "/mem";
    bool moved = false;
    const auto move_to_region = [&](int64_t done, int64_t) {
        if (done == 0 && !moved) {
            const int fd = descriptor_of(target);
            moved = fd >= 0 && ::lseek(fd, reinterpret_cast<intptr_t>(region), SEEK_SET) ==
                                   reinterpret_cast<intptr_t>(region);
        }
    };
    const std::vector<DigestRequest> requests = mixed_requests();
    const DigestMultiResult result = digest_file_multi(memory, requests, move_to_region);
    ::munmap(region, mapped_size - page);
    if (!moved) {
        GTEST_SKIP() << memory << " cannot be opened or positioned here (outcome " << result.outcome
                     << ")";
    }
    EXPECT_EQ(result.outcome, DIGEST_READ_FAILED);
    EXPECT_EQ(result.error, EIO);
    EXPECT_EQ(result.error_text, std::strerror(EIO));
    EXPECT_EQ(result.bytes_read, PIECE);
    expect_all_empty(result, requests.size(), "read failing part-way");
}

#endif // _WIN32

// ---- Progress and cancellation ------------------------------------------------------------

// A callback slower than the reports' spacing, so that one comes before every piece.
constexpr auto SLOWER_THAN_REPORTS = std::chrono::milliseconds(60);

struct Report {
    int64_t done;
    int64_t total;
};

TEST_F(DigestFileMulti, ProgressGrowsToTheTotal) {
    const auto path = dir_ / "file";
    const int64_t size = 4 * PIECE + 9;
    write_file(path, random_bytes(static_cast<size_t>(size), 6));
    std::vector<Report> reports;
    const auto record = [&](int64_t done, int64_t total) {
        reports.push_back({done, total});
        std::this_thread::sleep_for(SLOWER_THAN_REPORTS);
    };
    const DigestMultiResult result = digest_file_multi(path, mixed_requests(), record);
    EXPECT_EQ(result.outcome, DIGEST_DONE);
    EXPECT_EQ(result.digests[0], digest_file(path, DIGEST_CRC32));
    // one before each of the five reads, and the last when every digest is made
    ASSERT_EQ(reports.size(), 6u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(reports[i].done, static_cast<int64_t>(i) * PIECE) << i;
        EXPECT_EQ(reports[i].total, size) << i;
    }
    EXPECT_EQ(reports.back().done, size);
    EXPECT_EQ(reports.back().total, size);
}

// A cancel from the progress callback: nothing more is read, no report follows, and every
// digest is empty. Also a flag raised before the call, and one raised at the first report.
TEST_F(DigestFileMulti, CancelFromProgressStopsBeforeTheNextPiece) {
    const auto path = dir_ / "file";
    write_file(path, random_bytes(static_cast<size_t>(8 * PIECE), 7));
    const std::vector<DigestRequest> requests = mixed_requests();
    for (const int64_t cancel_at : {int64_t{-1}, int64_t{0}, 3 * PIECE}) {
        std::atomic<bool> cancel{cancel_at < 0};
        int64_t cancelled_at = -1;
        int reports_after = 0;
        const auto watch = [&](int64_t done, int64_t) {
            if (cancel.load()) {
                ++reports_after;
            } else if (done >= cancel_at) {
                cancelled_at = done;
                cancel.store(true);
            }
            std::this_thread::sleep_for(SLOWER_THAN_REPORTS);
        };
        const DigestMultiResult result = digest_file_multi(path, requests, watch, &cancel);
        EXPECT_EQ(result.outcome, DIGEST_CANCELLED) << cancel_at;
        EXPECT_EQ(result.error, 0);
        EXPECT_EQ(result.bytes_read, std::max<int64_t>(cancelled_at, 0)) << cancel_at;
        EXPECT_EQ(reports_after, cancel_at < 0 ? 1 : 0) << cancel_at;
        expect_all_empty(result, requests.size(), "cancelled");
    }
}

} // namespace
