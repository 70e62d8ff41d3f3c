// Writing and checking sums files, held to coreutils' sha256sum and sha512sum on the same files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "digest/file_io_test_hook.h"
#include "digest/registry.h"
#include "workflows/sums_verify.h"
#include "workflows/sums_write.h"

namespace fs = std::filesystem;

namespace {

const VerifyAttempt kSha256 = VERIFY_ATTEMPTS[4];
const VerifyAttempt kSha512 = VERIFY_ATTEMPTS[6];

void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = char(random());
    return bytes;
}

// Runs a shell command in `folder`; its exit status, its standard output in `out`.
int RunIn(const fs::path& folder, const std::string& command, std::string* out) {
    const std::string line = "cd '" + folder.string() + "' && " + command + " 2>/dev/null";
    FILE* pipe = popen(line.c_str(), "r");
    if (pipe == nullptr)
        return -1;
    char buffer[4096];
    out->clear();
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out->append(buffer, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<SumsResult> Check(const SumsList& list, const std::atomic<bool>* cancel = nullptr) {
    std::vector<SumsResult> results(list.entries.size());
    std::size_t expected = 0;
    VerifySums(
        list,
        [&](std::size_t index, const SumsResult& result) {
            EXPECT_EQ(index, expected++); // in the lines' order
            results[index] = result;
        },
        {}, cancel);
    EXPECT_EQ(expected, list.entries.size());
    return results;
}

class SumsFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("orvane-sums-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        digest_io_set_test_hook({});
        fs::remove_all(dir_);
    }
    fs::path dir_;
};

// A small tree written as SHA256SUMS and SHA512SUMS, checked by coreutils and by us; then one
// byte of one file changed and another file deleted: exactly those two fail, for both.
TEST_F(SumsFiles, RoundTripWithCoreutils) {
    const fs::path tree = dir_ / "tree";
    WriteFile(tree / "top.txt", "hello\n");
    WriteFile(tree / "with space.txt", "a b c");
    WriteFile(tree / "new\nline", "newline");
    WriteFile(tree / "back\\slash", "backslash");
    WriteFile(tree / "empty", "");
    WriteFile(tree / "sub" / "deep" / "large.bin", RandomBytes(BATCH_LARGE_FILE + 12345, 1));
    WriteFile(tree / "sub" / "caf\xC3\xA9.txt", "utf-8");
    fs::create_symlink("top.txt", tree / "link");
    // An unreadable file: without permission to read it, or for root, one whose reads fail.
    std::vector<fs::path> chosen{tree};
    std::string unreadable;
    if (geteuid() != 0) {
        WriteFile(tree / "secret", "x");
        chmod((tree / "secret").c_str(), 0);
        unreadable = "secret";
    } else {
        chosen.push_back("/proc/self/mem");
        unreadable = fs::path("/proc/self/mem").lexically_relative(tree).string();
    }

    const SumsWritePlan plan =
        PlanSumsWrite(chosen, tree, {tree / "SHA256SUMS", tree / "SHA512SUMS"});
    ASSERT_EQ(plan.skipped.size(), 1u);
    EXPECT_EQ(plan.skipped[0].name, "link");
    const SumsWriteResult made = MakeSums(plan, {kSha256, kSha512}, false);
    ASSERT_EQ(made.texts.size(), 2u);
    ASSERT_EQ(made.unreadable.size(), 1u);
    EXPECT_EQ(made.unreadable[0].name, unreadable);
    EXPECT_EQ(made.written, 7u);
    EXPECT_EQ(made.texts[0].find(unreadable), std::string::npos);
    WriteFile(tree / "SHA256SUMS", made.texts[0]);
    WriteFile(tree / "SHA512SUMS", made.texts[1]);
    // Sorted byte by byte, names relative to the sums file, escaped as coreutils escapes.
    EXPECT_EQ(made.texts[0].substr(0, 1), "\\");
    EXPECT_NE(made.texts[0].find("  sub/deep/large.bin\n"), std::string::npos);

    std::string out;
    EXPECT_EQ(RunIn(tree, "sha256sum -c SHA256SUMS", &out), 0) << out;
    EXPECT_EQ(RunIn(tree, "sha512sum -c SHA512SUMS", &out), 0) << out;
    // The tagged form too.
    WriteFile(dir_ / "tagged", MakeSums(plan, {kSha256}, true).texts[0]);
    EXPECT_EQ(RunIn(tree, "sha256sum -c ../tagged", &out), 0) << out;

    for (const char* sums : {"SHA256SUMS", "SHA512SUMS"}) {
        SumsList list;
        std::string error;
        ASSERT_TRUE(ReadSumsFile(tree / sums, tree, &list, &error)) << error;
        const SumsCounts counts = CountSumsResults(Check(list));
        EXPECT_EQ(counts.ok, 7u) << sums;
        EXPECT_EQ(SumsSummaryText(counts), "7 OK");
    }

    {
        std::fstream file(tree / "sub" / "deep" / "large.bin",
                          std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(BATCH_LARGE_FILE + 100);
        file.put('\x5a' ^ RandomBytes(BATCH_LARGE_FILE + 101, 1).back());
    }
    fs::remove(tree / "with space.txt");
    EXPECT_EQ(RunIn(tree, "sha256sum -c SHA256SUMS | grep -v ': OK$'", &out), 0);
    EXPECT_EQ(out, "sub/deep/large.bin: FAILED\nwith space.txt: FAILED open or read\n");
    for (const char* sums : {"SHA256SUMS", "SHA512SUMS"}) {
        SumsList list;
        std::string error;
        ASSERT_TRUE(ReadSumsFile(tree / sums, tree, &list, &error)) << error;
        const std::vector<SumsResult> results = Check(list);
        std::vector<std::string> failed;
        for (std::size_t i = 0; i < results.size(); ++i) {
            if (results[i].kind != SumsResultKind::Ok)
                failed.push_back(SumsDisplayName(list.entries[i]) + ": " +
                                 SumsResultText(list.entries[i], results[i]));
        }
        EXPECT_EQ(failed, (std::vector<std::string>{"sub/deep/large.bin: FAILED",
                                                    "with space.txt: MISSING"}))
            << sums;
        EXPECT_EQ(SumsSummaryText(CountSumsResults(results)), "5 OK, 1 failed, 1 missing");
    }
}

// Every kind of line gives its result, in order, with the algorithm that matched.
TEST_F(SumsFiles, ResultPerLine) {
    WriteFile(dir_ / "abc", "abc");
    const std::string sha256 = digest_file(dir_ / "abc", DIGEST_SHA2, 256);
    const std::string sha3 = digest_file(dir_ / "abc", DIGEST_SHA3, 256);
    const std::string text = "# comment\n" + sha256 + "  abc\r\n" + // 2
                             sha3 + "  abc\n" +                     // 3: the second of its length
                             "\n" + "SHA3-256 (abc) = " + sha256 + "\n" + // 5: not what it says
                             "MD5 (abc) = " + sha256 + "\n" +             // 6: length vs tag
                             "garbage\n" +                                // 7
                             sha256 + "  nothere\n" +                     // 8
                             sha256 + "  ../abc\n";                       // 9: outside
    const SumsList list = ReadSumsText(text, "CHECKSUMS", dir_);
    const std::vector<SumsResult> results = Check(list);
    std::vector<std::string> got;
    for (std::size_t i = 0; i < results.size(); ++i)
        got.push_back(std::to_string(list.entries[i].lineNumber) + " " +
                      SumsDisplayName(list.entries[i]) + " " + results[i].algorithm + " " +
                      SumsResultText(list.entries[i], results[i]));
    EXPECT_EQ(got, (std::vector<std::string>{
                       "2 abc SHA-256 OK",
                       "3 abc SHA3-256 OK",
                       "5 abc SHA3-256 FAILED",
                       "6 abc  BAD LINE 6",
                       "7   BAD LINE 7",
                       "8 nothere SHA-256 or SHA3-256 MISSING",
                       "9 ../abc (outside the folder) SHA-256 or SHA3-256 MISSING",
                   }));
    EXPECT_EQ(SumsSummaryText(CountSumsResults(results)), "2 OK, 1 failed, 2 missing, 2 bad lines");
}

// A file that changes while it is read is never OK: for a small file read by one worker and a
// large one read through the one-pass engine; with writers shut out (a writer's open is seen)
// and without (the change is seen in the file's status).
TEST_F(SumsFiles, ChangedWhileReadIsUnreadable) {
    for (const bool shutOut : {false, true}) {
        for (const std::size_t size : {std::size_t(100), std::size_t(BATCH_LARGE_FILE + 1)}) {
            SCOPED_TRACE(std::to_string(size) + (shutOut ? " shut out" : " not shut out"));
            const fs::path file = dir_ / "f";
            WriteFile(file, RandomBytes(size, 2));
            const std::string sha256 = digest_file(file, DIGEST_SHA2, 256);
            // Two attempts of the same length, so the large file goes through the one-pass
            // engine.
            const SumsList list = ReadSumsText(sha256 + "  f\n", "", dir_);
            std::atomic<bool> changed{false};
            digest_io_set_test_shut_out_writers(shutOut);
            digest_io_set_test_hook([&](DigestIoTestPoint point) {
                if (point != DIGEST_IO_BEFORE_CHECK || changed.exchange(true))
                    return;
                // The reader is this thread: an open that waited for it would wait forever.
                const int fd = open(file.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK);
                if (fd >= 0) {
                    EXPECT_EQ(write(fd, "more", 4), 4);
                    close(fd);
                }
            });
            const std::vector<SumsResult> results = Check(list);
            digest_io_set_test_hook({});
            digest_io_set_test_shut_out_writers(true);
            EXPECT_TRUE(changed.load());
            EXPECT_EQ(SumsResultText(list.entries[0], results[0]),
                      shutOut ? "UNREADABLE: another program has it open for writing"
                              : "UNREADABLE: changed while it was read");
        }
    }
}

TEST_F(SumsFiles, CancelledRunChecksNothingFurther) {
    std::string text;
    for (int i = 0; i < 50; ++i) {
        WriteFile(dir_ / std::to_string(i), std::to_string(i));
        text += digest_file(dir_ / std::to_string(i), DIGEST_MD5) + "  " + std::to_string(i) + "\n";
    }
    const SumsList list = ReadSumsText(text, "MD5SUMS", dir_);
    std::atomic<bool> cancel{true};
    const SumsCounts counts = CountSumsResults(Check(list, &cancel));
    EXPECT_EQ(counts.notChecked, 50u);
    EXPECT_EQ(SumsSummaryText(counts), "0 OK, 50 not checked");
}

TEST(SumsText, SignedListsAndWhatLooksLikeSums) {
    const std::string md5 = "d41d8cd98f00b204e9800998ecf8427e";
    const std::string signed_list = "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\n" + md5 +
                                    "  a\n- " + md5 + "  b\n-----BEGIN PGP SIGNATURE-----\n" +
                                    "iQIzBAEBCAAdFiEE\n-----END PGP SIGNATURE-----\n";
    const SumsList list = ReadSumsText(signed_list, "", {});
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(list.entries[1].line.name, "b");
    EXPECT_EQ(list.entries[1].lineNumber, 5u);
    EXPECT_FALSE(list.entries[1].bad);

    EXPECT_TRUE(LooksLikeSums("\xEF\xBB\xBF# sums\n" + md5 + "  a\r\n" + md5 + "  b\r\n"));
    EXPECT_FALSE(LooksLikeSums(md5));
    EXPECT_FALSE(LooksLikeSums("hello world\n" + md5 + "  a\n"));
    EXPECT_FALSE(LooksLikeSums(""));
    EXPECT_TRUE(IsSumsFileName("SHA256SUMS"));
    EXPECT_TRUE(IsSumsFileName("Fedora-Workstation-41-x86_64-CHECKSUM"));
    EXPECT_TRUE(IsSumsFileName("x.iso.sha256"));
    EXPECT_FALSE(IsSumsFileName("x.iso"));
}

// Read a piece at a time, a sums file gives what its whole text gives, line numbers included;
// a line longer than the limit is one bad line, read no further, and the lines after it count.
TEST_F(SumsFiles, ReadPieceByPieceAsWhole) {
    const std::string md5 = "d41d8cd98f00b204e9800998ecf8427e";
    const std::string overlong(SUMS_LINE_LIMIT + 1, 'x');
    const std::string signed_list = "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\n" + md5 +
                                    "  a\n-----BEGIN PGP SIGNATURE-----\nx\n" +
                                    "-----END PGP SIGNATURE-----\n" + md5 + "  after\n";
    const std::string texts[] = {
        "\xEF\xBB\xBF" + md5 + "  a\r\n# c\n\n" + md5 + "  b",
        md5 + "  a\n" + overlong + "\n" + md5 + "  b\n",
        md5 + "  a\n" + overlong + md5 + "  b\n" + overlong, // one line each, no line feed
        std::string(3 * 64 * 1024 + 17, '\0'),               // /dev/zero's start
        signed_list,
        "",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        WriteFile(dir_ / "MD5SUMS", text);
        const SumsList whole = ReadSumsText(text, "MD5SUMS", {});
        SumsFileReader reader;
        std::string error;
        ASSERT_TRUE(reader.Open(dir_ / "MD5SUMS", true, &error)) << error;
        std::vector<std::string> pieces, expected;
        SumsEntry entry;
        while (reader.Next(&entry, &error))
            pieces.push_back(std::to_string(entry.lineNumber) + (entry.bad ? " bad " : " ") +
                             entry.line.name + " " + entry.problem);
        EXPECT_EQ(error, "");
        EXPECT_EQ(reader.BytesRead(), text.size());
        for (const SumsEntry& e : whole.entries)
            expected.push_back(std::to_string(e.lineNumber) + (e.bad ? " bad " : " ") +
                               e.line.name + " " + e.problem);
        EXPECT_EQ(pieces, expected);
    }
    const SumsList read = ReadSumsText(texts[2], "", {});
    ASSERT_EQ(read.entries.size(), 3u);
    EXPECT_EQ(read.entries[1].problem,
              "a line longer than " + std::to_string(SUMS_LINE_LIMIT) + " bytes");
    EXPECT_EQ(ReadSumsText(signed_list, "", {}).entries.back().line.name, "after");
}

// A sums file the window is to read must be a regular file: a FIFO is refused unopened (an
// open would wait for a writer), and so is a folder, with a reason.
TEST_F(SumsFiles, OnlyRegularFilesAreOpenedWhereAsked) {
    ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    const struct {
        fs::path file;
        bool regularOnly;
        const char* error;
    } cases[] = {
        {dir_ / "fifo", true, "not a regular file"},
        {dir_, true, "Is a directory"},
        {dir_, false, "Is a directory"},
        {dir_ / "absent", true, "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        SumsFileReader reader;
        std::string error;
        EXPECT_FALSE(reader.Open(c.file, c.regularOnly, &error));
        EXPECT_EQ(error, c.error);
    }
}

// A file's lease is taken only when its read starts: while a large file has every core, the
// files after it are not open, so another program's write to them is never held off.
TEST_F(SumsFiles, NoFileIsHeldBeforeItsTurn) {
    const fs::path large = dir_ / "large", small = dir_ / "small";
    WriteFile(large, RandomBytes(BATCH_LARGE_FILE * 2, 4));
    WriteFile(small, "s");
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    std::vector<BatchItem> items(2);
    items[0].path = large;
    items[0].requests.assign(cores, DigestRequest{DIGEST_SHA2, 256});
    items[1].path = small;
    items[1].requests = {{DIGEST_SHA2, 256}};
    // Which of the two files are open now, by this process's descriptors.
    const auto open = [&](const fs::path& file) {
        for (const fs::directory_entry& fd : fs::directory_iterator("/proc/self/fd")) {
            std::error_code error;
            if (fs::read_symlink(fd.path(), error) == file)
                return true;
        }
        return false;
    };
    std::atomic<int> both{0};
    digest_io_set_test_hook([&](DigestIoTestPoint point) {
        if (point == DIGEST_IO_BEFORE_READ && open(large) && open(small))
            ++both;
    });
    std::size_t done = 0;
    DigestBatch(items, [&](std::size_t, DigestMultiResult&& result) {
        EXPECT_EQ(result.outcome, DIGEST_DONE);
        ++done;
    });
    digest_io_set_test_hook({});
    EXPECT_EQ(done, 2u);
    EXPECT_EQ(both.load(), 0);
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    register_all_digests();
    return RUN_ALL_TESTS();
}
