// The workflows and text tools as plain C++: linked against the in-memory widget operations
// instead of Qt, they read and write widgets, the clipboard and message boxes the same way.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include <gtest/gtest.h>

#include "app/dispatch.h"
#include "app/startup.h"
#include "digest/registry.h"
#include "tests/plain/memory_ui.h"
#include "texttools/actions.h"
#include "ui/checksum_rows.h"
#include "workflows/checksum_job.h"
#include "workflows/file_digest.h"
#include "workflows/file_fields.h"
#include "workflows/generate.h"
#include "workflows/sums_actions.h"
#include "workflows/sums_run.h"
#include "workflows/transfer.h"
#include "workflows/verdict.h"
#include "workflows/verify.h"

namespace {

// Published digests of "abc".
constexpr char16_t CRC32_ABC[] = u"352441c2";
constexpr char16_t MD5_ABC[] = u"900150983cd24fb0d6963f7d28e17f72";
constexpr char16_t SHA1_ABC[] = u"a9993e364706816aba3e25717850c26c9cd0d89d";
constexpr char16_t SHA256_ABC[] =
    u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

// Runs the window's side of the checksum pass until it has ended.
void FinishChecksums() {
    memory_ui::RunJobsUntil([] { return !ChecksumJobRunning(); });
}

// As the user types into a text field: its text changes, and the front end reports the edit.
void TypeInto(WidgetId field, const std::u16string& text) {
    SetWidgetText(field, text);
    DispatchWidgetEvent(field, WidgetEventType::TextEdited);
}

std::string Narrow(const std::u16string& text) {
    return std::filesystem::path(text).string();
}

class PlainWorkflows : public ::testing::Test {
  protected:
    void SetUp() override {
        memory_ui::Reset();
        ShowFilePath(std::u16string(), std::filesystem::path()); // no file from an earlier test
        dir_ =
            std::filesystem::temp_directory_path() /
            ("orvane-plain-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        CancelChecksumJob();
        WaitForChecksumWorkers();
        std::filesystem::remove_all(dir_);
    }
    std::u16string MakeFile(const char* name, const std::string& bytes) {
        const std::filesystem::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.u16string();
    }
    std::filesystem::path dir_;
};

TEST_F(PlainWorkflows, CheckFindsTheFirstMatchingAttemptOrReportsNone) {
    const std::u16string path = MakeFile("abc.txt", "abc");
    struct Case {
        std::u16string expected;
        std::u16string verdict;   // empty: no attempt matches
        std::u16string note = {}; // after the no-match verdict in the status
    };
    const Case cases[] = {
        {u"352441C2", u"CRC32"},
        {u"  " + std::u16string(MD5_ABC) + u"\r\n", u"MD5"},
        {SHA1_ABC, u"SHA1"},
        {SHA256_ABC, u"SHA2 256"},
        {std::u16string(SHA1_ABC) + u" *abc.txt", u"SHA1"}, // a sums-file line of this file
#ifdef _WIN32
        {std::u16string(SHA1_ABC) + u" *folder\\abc.txt", u"SHA1"}, // with Windows' separator
#endif
        {u"0x" + std::u16string(CRC32_ABC), u"",
         u" (not a checksum: \"x\" is not a hexadecimal digit)"},
        {u"", u"", u" (no checksum to compare: the field is empty)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.expected));
        TypeInto(StringCheckFile, path);
        SetWidgetText(StringExpected, c.expected);
        OnCheck();
        FinishChecksums();
        if (c.verdict.empty()) {
            const std::u16string none = u"This checksum does not match for " + path;
            EXPECT_EQ(GetWidgetText(TextVerifyResult), none);
            EXPECT_EQ(GetStatusText(), none + c.note);
            EXPECT_EQ(GetWidgetBackground(TextVerifyResult), VERIFY_COLOR_MISMATCH);
        } else {
            EXPECT_EQ(GetWidgetText(TextVerifyResult), u"OK - " + c.verdict + u" Match");
            EXPECT_EQ(GetStatusText(), c.verdict + u" Match");
            EXPECT_EQ(GetWidgetBackground(TextVerifyResult), VERIFY_COLOR_MATCH);
        }
    }
    EXPECT_TRUE(memory_ui::Messages().empty());

    TypeInto(StringCheckFile, u"");
    OnCheck();
    ASSERT_EQ(memory_ui::Messages().size(), 1u);
    EXPECT_EQ(memory_ui::Messages()[0].title, u"No file");
    EXPECT_EQ(memory_ui::Messages()[0].text, u"Select a file to check");
    EXPECT_EQ(GetWidgetBackground(TextVerifyResult), VERIFY_COLOR_NEUTRAL);
}

TEST_F(PlainWorkflows, DropsGenerateForOneFileNameNoneForSeveralAndVerifyText) {
    const std::u16string abc = MakeFile("abc.txt", "abc");
    EnableWidget(ButtonCopySelected, false);
    OnDrop({{abc}, u"file:///ignored"});
    FinishChecksums();
    EXPECT_EQ(GetWidgetText(StringCreateFile), abc);
    EXPECT_EQ(GetWidgetText(StringCheckFile), abc);
    EXPECT_EQ(GetWidgetText(StringResultMd5), MD5_ABC);
    EXPECT_EQ(GetWidgetText(StringResultSha2_256), SHA256_ABC);
    EXPECT_TRUE(IsWidgetEnabled(ButtonCopySelected));

    OnDrop({{}, u"\t" + std::u16string(SHA1_ABC) + u"\n"});
    FinishChecksums();
    EXPECT_EQ(GetWidgetText(StringExpected), SHA1_ABC);
    EXPECT_EQ(GetWidgetText(TextVerifyResult), u"OK - SHA1 Match");

    const std::u16string other = MakeFile("other.txt", "other");
    OnDrop({{abc, other}, u""});
    FinishChecksums();
    EXPECT_EQ(GetWidgetText(StringCreateFile), abc + u"\n" + other);
    for (const ChecksumRow& row : CHECKSUM_ROWS) {
        EXPECT_EQ(GetWidgetText(row.result), u"") << row.reportLabel;
    }
}

// A file dropped on the checksum field is checked as a sums file when its name or its first
// lines say it is one, in a results window of its own; any other file is the file to check.
TEST_F(PlainWorkflows, SumsFileDroppedOnTheChecksumFieldIsChecked) {
    const std::u16string abc = MakeFile("abc", "abc");
    const std::string sha256 = Narrow(SHA256_ABC);
    const std::u16string byName = MakeFile("SHA256SUMS", sha256 + "  abc\n" + sha256 + "  gone\n");
    const std::u16string byContent = MakeFile("list.txt", "# mine\n" + sha256 + "  abc\n");
    SetWidgetText(StringExpected, u"typed");
    for (const std::u16string& sums : {byName, byContent}) {
        DropData drop{{sums}, u""};
        drop.onChecksumField = true;
        OnDrop(drop);
        ASSERT_FALSE(memory_ui::ResultsWindows().empty());
        const std::shared_ptr<ResultsSource> run = memory_ui::ResultsWindows().back();
        memory_ui::RunJobsUntil([&] { return !run->Running(); });
        EXPECT_EQ(Narrow(run->Summary()), sums == byName ? "1 OK, 1 missing" : "1 OK");
        // The main window is as it was.
        EXPECT_EQ(GetWidgetText(StringExpected), u"typed");
        EXPECT_TRUE(GetWidgetText(StringCheckFile).empty());
    }
    EXPECT_EQ(memory_ui::ResultsWindows().size(), 2u);
    // Dropped elsewhere, or not a sums file: the file to check, as before.
    DropData elsewhere{{byName}, u""};
    OnDrop(elsewhere);
    DropData plain{{abc}, u""};
    plain.onChecksumField = true;
    OnDrop(plain);
    FinishChecksums();
    EXPECT_EQ(memory_ui::ResultsWindows().size(), 2u);
    EXPECT_TRUE(GetWidgetText(StringCheckFile) == abc);
}

// The program opened with a file: a sums file by its name is checked in a results window, its
// own checksums left for Generate; any other file is checksummed; several files (Send To) are
// shown as a drop of several shows them, nothing computed, and the status says so.
TEST_F(PlainWorkflows, OpenedWithASumsFileOrSeveralFiles) {
    const std::u16string abc = MakeFile("abc", "abc");
    const std::u16string sums = MakeFile("files.sha256", Narrow(SHA256_ABC) + "  abc\n");
    RunStartupFile(std::filesystem::path(sums));
    ASSERT_EQ(memory_ui::ResultsWindows().size(), 1u);
    const std::shared_ptr<ResultsSource> run = memory_ui::ResultsWindows().back();
    memory_ui::RunJobsUntil([&] { return !run->Running(); });
    EXPECT_EQ(Narrow(run->Title()), "files.sha256");
    EXPECT_EQ(Narrow(run->Summary()), "1 OK");
    EXPECT_TRUE(GetWidgetText(StringCreateFile) == sums) << "Generate makes its own checksums";
    EXPECT_TRUE(GetWidgetText(StringResultSha2_256).empty());
    EXPECT_FALSE(ChecksumJobRunning());

    RunStartupFiles({std::filesystem::path(abc)});
    FinishChecksums();
    EXPECT_EQ(GetWidgetText(StringResultSha2_256), SHA256_ABC);
    EXPECT_EQ(memory_ui::ResultsWindows().size(), 1u);

    RunStartupFiles({std::filesystem::path(abc), std::filesystem::path(sums)});
    FinishChecksums();
    EXPECT_TRUE(GetWidgetText(StringCreateFile) == abc + u"\n" + sums);
    EXPECT_TRUE(GetWidgetText(StringResultSha2_256).empty());
    EXPECT_TRUE(GetStatusText() == SEVERAL_FILES_NOTE);
    EXPECT_EQ(memory_ui::ResultsWindows().size(), 1u);
}

#ifndef _WIN32
// A sums file that cannot be written whole (a full disk: here a limit on the size of files) is
// not written at all: the file it would replace stays as it was, no part of the new one is left
// beside it, and the results say why.
TEST_F(PlainWorkflows, CreateWritesTheSumsFileWholeOrNotAtAll) {
    std::filesystem::create_directories(dir_ / "tree");
    for (int i = 0; i < 20; ++i)
        MakeFile(("tree/" + std::to_string(i)).c_str(), std::to_string(i));
    const std::filesystem::path output = dir_ / "SHA256SUMS";
    MakeFile("SHA256SUMS", "old\n");
    const VerifyAttempt sha256 = VERIFY_ATTEMPTS[4];
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN); // a failed write, not a killed process
    rlimit small = before;
    small.rlim_cur = 512; // 20 lines of 67 bytes do not fit
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::shared_ptr<SumsRun> run =
        SumsRun::Create({dir_ / "tree"}, {sha256}, false, {output}, u"SHA256SUMS");
    run->Start({});
    memory_ui::RunJobsUntil([&] { return !run->Running(); });
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    std::ifstream in(output, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old\n");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"SHA256SUMS", "tree"}));
    ASSERT_EQ(run->Rows().size(), 1u);
    EXPECT_EQ(Narrow(run->Rows()[0].result), "CANNOT WRITE: File too large");
}
#endif

// Create asks before it replaces a file, naming every file it is to write (SHA512SUMS beside
// the SHA256SUMS the dialog named), and writes nothing when told No; told Yes, it leaves the
// old sums files out of the new list.
TEST_F(PlainWorkflows, CreateAsksBeforeReplacingAndNamesEveryFile) {
    MakeFile("abc", "abc");
    MakeFile("SHA512SUMS", "old\n");
    SumsCreateRequest request;
    request.chosen = {dir_};
    request.digests[std::size_t(AlgorithmId::Sha2_256)] = true;
    request.digests[std::size_t(AlgorithmId::Sha2_512)] = true;
    request.output = dir_ / "SHA256SUMS";
    const std::string sha512 = digest_file(dir_ / "abc", DIGEST_SHA2, 512);
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        memory_ui::Reset();
        memory_ui::AnswerSumsCreation(request);
        memory_ui::AnswerNextQuestion(yes);
        OnCreateSumsFile();
        ASSERT_EQ(memory_ui::Questions().size(), 1u);
        EXPECT_EQ(memory_ui::Questions()[0].text,
                  u"A file is there already. Replace it?\n\nTo be written:\n" +
                      (dir_ / "SHA256SUMS").u16string() + u"\n" +
                      (dir_ / "SHA512SUMS").u16string() + u" (replaces the file there)");
        if (!yes) {
            EXPECT_TRUE(memory_ui::ResultsWindows().empty());
            EXPECT_FALSE(std::filesystem::exists(dir_ / "SHA256SUMS"));
            continue;
        }
        ASSERT_EQ(memory_ui::ResultsWindows().size(), 1u);
        const std::shared_ptr<ResultsSource> run = memory_ui::ResultsWindows().back();
        memory_ui::RunJobsUntil([&] { return !run->Running(); });
    }
    std::ifstream in(dir_ / "SHA512SUMS", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), sha512 + "  abc\n");
}

// File > Verify Sums File... opens nothing on the window's thread: the run reads the sums file
// a slice of lines at a time, so a FIFO is refused with a reason instead of being waited on,
// and a list longer than a slice is read and checked whole.
TEST_F(PlainWorkflows, VerifySumsFileReadsTheFileOnTheRunsThread) {
    MakeFile("abc", "abc");
    std::string many;
    for (int i = 0; i < 5000; ++i) // more than a slice
        many += Narrow(SHA256_ABC) + "  abc\n";
    const std::u16string long_list = MakeFile("SHA256SUMS", many);
    struct Case {
        std::u16string sums;
        const char* summary;
        std::size_t rows;
        const char* first;
    };
    std::vector<Case> cases = {
        {(dir_ / "absent").u16string(), "0 OK, 1 unreadable", 1,
         "UNREADABLE: No such file or directory"},
        {long_list, "5000 OK", 5000, "OK"},
    };
#ifndef _WIN32
    ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    cases.push_back(
        {(dir_ / "fifo").u16string(), "0 OK, 1 unreadable", 1, "UNREADABLE: not a regular file"});
#endif
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.sums));
        memory_ui::AnswerFileDialog(c.sums);
        OnVerifySumsFile();
        ASSERT_FALSE(memory_ui::ResultsWindows().empty());
        const std::shared_ptr<ResultsSource> run = memory_ui::ResultsWindows().back();
        memory_ui::RunJobsUntil([&] { return !run->Running(); });
        EXPECT_EQ(Narrow(run->Summary()), c.summary);
        ASSERT_EQ(run->Rows().size(), c.rows);
        EXPECT_EQ(Narrow(run->Rows()[0].result), c.first);
    }
}

// A Create run walks its folders on its own thread: the window is told it is gathering the
// files while it does, and Cancel stops the walk. Then, unhindered, the run writes the sums file.
TEST_F(PlainWorkflows, CreateRunGathersOffTheWindowsThreadAndCancelStopsTheWalk) {
    std::filesystem::create_directories(dir_ / "tree");
    MakeFile("tree/abc", "abc");
    MakeFile("tree/def", "def");
    const std::filesystem::path output = dir_ / "tree" / "SHA256SUMS";
    const VerifyAttempt sha256 = VERIFY_ATTEMPTS[4];
    const auto create = [&] {
        return SumsRun::Create({dir_ / "tree"}, {sha256}, false, {output}, u"SHA256SUMS");
    };

    // The walk holds at its first entry until it is told to stop.
    std::atomic<int> held{0};
    SetSumsWalkTestHook([&](const std::filesystem::path&, const std::atomic<bool>* cancel) {
        ++held;
        while (cancel != nullptr && !cancel->load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    {
        const std::shared_ptr<SumsRun> run = create();
        run->Start({});
        EXPECT_EQ(Narrow(run->ProgressText()), "Gathering files: 0 found. Esc cancels");
        while (held.load() == 0) // nothing is handed over while the walk is held
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_TRUE(run->Running());
        run->Cancel();
        memory_ui::RunJobsUntil([&] { return !run->Running(); });
        EXPECT_EQ(held.load(), 1); // stopped at the entry it held
        EXPECT_EQ(Narrow(run->Summary()), "Cancelled: nothing written");
        EXPECT_TRUE(run->Rows().empty());
        EXPECT_FALSE(std::filesystem::exists(output));
    }
    SetSumsWalkTestHook({});

    const std::shared_ptr<SumsRun> run = create();
    run->Start({});
    memory_ui::RunJobsUntil([&] { return !run->Running(); });
    EXPECT_EQ(Narrow(run->Summary()), "2 written to SHA256SUMS");
    std::ifstream in(output, std::ios::binary);
    const std::string written{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(written, Narrow(SHA256_ABC) +
                           "  abc\n"
                           "cb8379ac2098aa165029e3938a51da0bcecfc008fd6795f401178647f96c5b34  "
                           "def\n");
}

TEST_F(PlainWorkflows, ReportDragAndBrowseGoThroughThePlatformServices) {
    SetWidgetText(StringResultMd5, u"m");
    SetWidgetText(StringResultSha3_512, u"s");
    memory_ui::SetChecked(CheckSha3_512, true);
    memory_ui::SetChecked(CheckMd5, true);
    OnCopySelected();
    const std::u16string report =
        std::u16string(u"MD5:  m") + PLATFORM_LINE_END + u"SHA-3 512: s" + PLATFORM_LINE_END;
    EXPECT_EQ(GetClipboardText(), report);
    ASSERT_EQ(memory_ui::Messages().size(), 1u);
    EXPECT_EQ(memory_ui::Messages()[0].title, u"Clipboard Content");
    EXPECT_EQ(memory_ui::Messages()[0].text,
              report + PLATFORM_LINE_END + u"Use Ctrl + V in your application");

    OnDragChecksum(ImageDragSha1); // an empty field starts no drag
    OnDragChecksum(ImageDragSha3_512);
    ASSERT_EQ(memory_ui::Drags().size(), 1u);
    EXPECT_EQ(memory_ui::Drags()[0].source, ImageDragSha3_512);
    EXPECT_EQ(memory_ui::Drags()[0].text, u"s");

    const std::u16string abc = MakeFile("abc.txt", "abc");
    SetStatusText(u"old status");
    memory_ui::AnswerFileDialog(abc);
    OnBrowseCreateFile();
    FinishChecksums();
    EXPECT_EQ(GetStatusText(), u"");
    EXPECT_EQ(GetWidgetText(StringCreateFile), abc);
    EXPECT_EQ(GetWidgetText(StringResultSha1), SHA1_ABC);
}

// A text no digest can equal gets its verdict at once: no pass starts, nothing is read.
TEST_F(PlainWorkflows, CheckOfATextNoDigestCanEqualReadsNothing) {
    const std::u16string path = MakeFile("abc.txt", "abc");
    for (const std::u16string& expected :
         {std::u16string(u""), std::u16string(u"352441c"), std::u16string(u"352441c2a"),
          std::u16string(u"35244 c2"), std::u16string(u"z52441c2")}) {
        SCOPED_TRACE(Narrow(expected));
        TypeInto(StringCheckFile, path);
        SetWidgetText(StringExpected, expected);
        OnCheck();
        EXPECT_FALSE(ChecksumJobRunning());
        EXPECT_EQ(GetWidgetText(TextVerifyResult), u"This checksum does not match for " + path);
        EXPECT_EQ(GetWidgetBackground(TextVerifyResult), VERIFY_COLOR_MISMATCH);
    }
}

// Passes that were cancelled, or overtaken by a later request, never reach the widgets, even when
// they hand their results over afterwards.
TEST_F(PlainWorkflows, LatestRequestWinsAndCancelledPassesNeverReachTheWidgets) {
    const std::filesystem::path big = dir_ / "big.bin";
    std::ofstream(big, std::ios::binary).close();
    std::filesystem::resize_file(big, 64u << 20); // sparse
    std::mutex lock;
    std::condition_variable opened;
    bool open = false;
    std::atomic<bool> held{false};
    SetChecksumJobProgressHook([&](int64_t done, int64_t total) {
        if (done <= 0 || done >= total || held.exchange(true))
            return;
        RunOnUiThread([] {}); // wakes the test's loop
        std::unique_lock<std::mutex> guard(lock);
        opened.wait(guard, [&] { return open; });
    });
    TypeInto(StringCreateFile, big.u16string());
    OnGenerate();
    memory_ui::RunJobsUntil([&] { return held.load(); });
    EXPECT_GT(memory_ui::Progress(), 0);
    EXPECT_NE(GetStatusText().find(u"Computing checksums: "), std::u16string::npos);

    const std::u16string abc = MakeFile("abc.txt", "abc");
    TypeInto(StringCreateFile, abc);
    OnGenerate(); // overtakes the held pass
    FinishChecksums();
    EXPECT_EQ(GetWidgetText(StringResultMd5), MD5_ABC);

    TypeInto(StringCreateFile, big.u16string());
    OnGenerate();
    OnCancelChecksums();
    EXPECT_EQ(GetStatusText(), u"Cancelled");
    {
        const std::lock_guard<std::mutex> guard(lock);
        open = true;
    }
    opened.notify_all();
    SetChecksumJobProgressHook({});
    WaitForChecksumWorkers();
    memory_ui::RunQueuedJobs();
    EXPECT_EQ(GetStatusText(), u"Cancelled");
    EXPECT_EQ(memory_ui::Progress(), 0);
    for (const ChecksumRow& row : CHECKSUM_ROWS)
        EXPECT_EQ(GetWidgetText(row.result), u"") << row.reportLabel;
}

// Holds the next checksum pass at its first progress report, before it reads anything, on the
// worker's thread until released.
class PassHold {
  public:
    PassHold() {
        SetChecksumJobProgressHook([this](int64_t, int64_t) {
            if (held_.exchange(true))
                return;
            RunOnUiThread([] {}); // wakes the test's loop
            std::unique_lock<std::mutex> guard(lock_);
            opened_.wait(guard, [&] { return open_; });
        });
    }
    ~PassHold() {
        Release();
        SetChecksumJobProgressHook({});
    }
    // Runs the window's side until the running pass is held, or has ended unheld (false).
    bool WaitUntilHeld() {
        memory_ui::RunJobsUntil([&] { return held_.load() || !ChecksumJobRunning(); });
        return held_.load();
    }
    void Release() {
        {
            const std::lock_guard<std::mutex> guard(lock_);
            open_ = true;
        }
        opened_.notify_all();
    }

  private:
    std::mutex lock_;
    std::condition_variable opened_;
    bool open_ = false;
    std::atomic<bool> held_{false};
};

// A pass belongs to the inputs it was started from. A change of any of them while it runs cancels
// it as Esc does, and what it hands back later never reaches the widgets; a change of anything
// else, or a dialog that was cancelled, leaves it running to its end.
TEST_F(PlainWorkflows, AChangeOfAPassInputCancelsItAndNothingElseDoes) {
    const std::filesystem::path big = dir_ / "big.bin";
    std::ofstream(big, std::ios::binary).close();
    std::filesystem::resize_file(big, 3u << 20); // sparse; read in several pieces
    const std::u16string other = MakeFile("other.txt", "other");
    ShowFilePath(big.u16string(), big);
    OnGenerate();
    FinishChecksums();
    std::vector<std::u16string> digests;
    for (const ChecksumRow& row : CHECKSUM_ROWS)
        digests.push_back(GetWidgetText(row.result));
    const std::u16string sha3 = GetWidgetText(StringResultSha3_512);
    ASSERT_EQ(sha3.size(), 128u);

    struct Case {
        const char* name;
        bool check; // the pass is a Check of the SHA3-512 checksum, else a Generate
        std::function<void()> change;
        bool cancels;
        bool digestsShown; // the ten fields show the file's checksums after the release
    };
    const Case cases[] = {
        {"edit the expected text during Check", true,
         [] { TypeInto(StringExpected, std::u16string(128, u'0')); }, true, true},
        {"edit the Check file field during Check", true, [&] { TypeInto(StringCheckFile, other); },
         true, false},
        {"edit the Create file field during Generate", false,
         [&] { TypeInto(StringCreateFile, other); }, true, false},
        {"cancel Browse during Generate", false,
         [] {
             memory_ui::AnswerFileDialog(u"");
             OnBrowseCreateFile();
         },
         false, true},
        {"cancel Browse during Check", true,
         [] {
             memory_ui::AnswerFileDialog(u"");
             OnBrowseCheckFile();
         },
         false, true},
        {"edit the expected text during Generate", false, [] { TypeInto(StringExpected, u"abc"); },
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowFilePath(big.u16string(), big);
        OnGenerate();
        FinishChecksums();
        SetWidgetText(StringExpected, sha3);
        {
            PassHold hold;
            c.check ? OnCheck() : OnGenerate();
            ASSERT_TRUE(hold.WaitUntilHeld());
            c.change();
            hold.Release();
            WaitForChecksumWorkers();
        }
        memory_ui::RunQueuedJobs(); // what the released worker handed back
        EXPECT_FALSE(ChecksumJobRunning());
        EXPECT_EQ(memory_ui::Progress(), 0);
        if (c.cancels) {
            EXPECT_EQ(GetStatusText(), u"Cancelled");
            EXPECT_EQ(GetWidgetText(TextVerifyResult), u"");
            EXPECT_EQ(GetWidgetBackground(TextVerifyResult), VERIFY_COLOR_NEUTRAL);
        } else if (c.check) {
            EXPECT_EQ(GetWidgetText(TextVerifyResult), u"OK - SHA3 512 Match");
        }
        for (std::size_t i = 0; i < CHECKSUM_ROWS.size(); ++i) {
            EXPECT_EQ(GetWidgetText(CHECKSUM_ROWS[i].result),
                      c.digestsShown ? digests[i] : std::u16string())
                << CHECKSUM_ROWS[i].reportLabel;
        }
    }
}

TEST(ChecksumProgressText, PercentThenSpeedAndTimeLeftOnceTheyCanBeTold) {
    struct Case {
        const char16_t* what;
        int64_t done, total;
        double seconds;
        const char16_t* text;
    };
    const Case cases[] = {
        {u"Computing checksums", 0, 0, 0.0, u"Computing checksums: 0 %. Esc cancels"},
        {u"Checking", 500, 1000, 0.4, u"Checking: 50 %. Esc cancels"},
        {u"Computing checksums", 2'800'000'000, 10'000'000'000, 2.0,
         u"Computing checksums: 28 % at 1.4 GB/s, about 6 s left. Esc cancels"},
        {u"Checking", 3'700'000'000, 10'000'000'000, 2.642857,
         u"Checking: 37 % at 1.4 GB/s, about 5 s left. Esc cancels"},
        {u"Checking", 1'000'000, 1'000'000'000, 1.0,
         u"Checking: 0 % at 1.0 MB/s, about 17 min left. Esc cancels"},
        {u"Checking", 1000, 10'000'000, 1.0,
         u"Checking: 0 % at 1.0 kB/s, about 2 h 47 min left. Esc cancels"},
        {u"Checking", 999, 1998, 1.0, u"Checking: 50 % at 999 B/s, about 1 s left. Esc cancels"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChecksumProgressText(c.what, c.done, c.total, c.seconds), c.text)
            << Narrow(c.text);
    }
}

TEST_F(PlainWorkflows, APathKeptAsBytesOpensThatFileUntilItsTextIsSetAnew) {
    // Bytes that are no UTF-8 (on Windows: lone surrogates, no UTF-16) show as U+FFFD; the file
    // of that shown spelling is a decoy.
#ifdef _WIN32
    const std::filesystem::path real = dir_ / std::wstring(L"name-\xdc00\xd800");
#else
    const std::filesystem::path real = dir_ / std::string("name-\xff\xfe");
#endif
    std::ofstream(real, std::ios::binary) << "abc";
    const std::filesystem::directory_iterator made(dir_);
    if (made == std::filesystem::directory_iterator() ||
        made->path().filename() != real.filename()) {
        // Wine keeps Windows names on a Linux file system, which has no spelling for them.
        GTEST_SKIP() << "this file system cannot hold a name that is not valid text";
    }
    const std::u16string shown = FilePathText(real);
    ASSERT_EQ(shown, (dir_ / "name-").u16string() + u"\ufffd\ufffd");
    std::ofstream(LocalFilePath(shown), std::ios::binary) << "decoy";

    ShowFilePath(shown, real);
    EXPECT_EQ(GetWidgetText(StringCheckFile), shown);
    OnGenerate();
    FinishChecksums();
    EXPECT_EQ(GetWidgetText(StringResultMd5), MD5_ABC);
    SetWidgetText(StringExpected, SHA1_ABC);
    OnCheck();
    FinishChecksums();
    EXPECT_EQ(GetWidgetText(TextVerifyResult), u"OK - SHA1 Match");

    // Text set anew names what it shows.
    TypeInto(StringCreateFile, shown);
    OnGenerate();
    FinishChecksums();
    EXPECT_EQ(Narrow(GetWidgetText(StringResultMd5)), "1c203242ab4b4509233ca210d50d2cc5");
}

// The file both tabs work on is one record of shown text and name: a drop writes each file field
// once and resets the verdict once, a change of tab keeps the record, and an edit replaces it.
TEST_F(PlainWorkflows, TheShownFileIsOneRecordThatADropSetsOnceAndAnEditReplaces) {
    // Bytes that are no UTF-8 (on Windows: a lone surrogate) show as U+FFFD; the file of that
    // shown spelling is a decoy.
#ifdef _WIN32
    const std::filesystem::path real = dir_ / std::wstring(L"drop-\xdc00");
#else
    const std::filesystem::path real = dir_ / std::string("drop-\xff");
#endif
    std::ofstream(real, std::ios::binary) << "abc";
    const std::filesystem::directory_iterator made(dir_);
    if (made == std::filesystem::directory_iterator() ||
        made->path().filename() != real.filename()) {
        // Wine keeps Windows names on a Linux file system, which has no spelling for them.
        GTEST_SKIP() << "this file system cannot hold a name that is not valid text";
    }
    const std::u16string shown = FilePathText(real);
    std::ofstream(LocalFilePath(shown), std::ios::binary) << "decoy";
    ShowVerifyResult(u"an old verdict", VERIFY_COLOR_MATCH);

    const int verdictWrites = memory_ui::BackgroundWrites(TextVerifyResult);
    const int createWrites = memory_ui::TextWrites(StringCreateFile);
    const int checkWrites = memory_ui::TextWrites(StringCheckFile);
    OnDrop({{shown}, u"file:///ignored", {real}});
    EXPECT_EQ(memory_ui::TextWrites(StringCreateFile) - createWrites, 1);
    EXPECT_EQ(memory_ui::TextWrites(StringCheckFile) - checkWrites, 1);
    EXPECT_EQ(memory_ui::BackgroundWrites(TextVerifyResult) - verdictWrites, 1);
    EXPECT_EQ(GetWidgetBackground(TextVerifyResult), VERIFY_COLOR_NEUTRAL);
    FinishChecksums();
    EXPECT_EQ(GetWidgetText(StringResultMd5), MD5_ABC);
    EXPECT_EQ(CurrentFile().text, shown);
    EXPECT_EQ(CurrentFile().native.native(), real.native());

    DispatchWidgetEvent(PanelMain, WidgetEventType::TabChanged);
    EXPECT_EQ(CurrentFile().text, shown);
    EXPECT_EQ(CurrentFile().native.native(), real.native());
    SetWidgetText(StringExpected, SHA1_ABC);
    OnCheck();
    FinishChecksums();
    EXPECT_EQ(GetWidgetText(TextVerifyResult), u"OK - SHA1 Match");

    // The user's edit, even to the same text, names what the field shows, in both fields.
    TypeInto(StringCheckFile, shown);
    EXPECT_EQ(GetWidgetText(StringCreateFile), shown);
    EXPECT_EQ(CurrentFile().native.native(), LocalFilePath(shown).native());
    EXPECT_EQ(GetWidgetText(TextVerifyResult), u"");
    EXPECT_EQ(GetWidgetBackground(TextVerifyResult), VERIFY_COLOR_NEUTRAL);
    OnGenerate();
    FinishChecksums();
    EXPECT_EQ(Narrow(GetWidgetText(StringResultMd5)), "1c203242ab4b4509233ca210d50d2cc5");
}

TEST_F(PlainWorkflows, StrikeOfNothingIsReportedAndStruckAllTheSame) {
    memory_ui::SetChecked(CheckAutoClipboard, true);
    SetWidgetText(EditorStrikeOutput, u"old result");
    OnStrike();
    ASSERT_EQ(memory_ui::Messages().size(), 1u);
    EXPECT_EQ(memory_ui::Messages()[0].title, u"Error");
    EXPECT_EQ(memory_ui::Messages()[0].text, u"Nothing to encode");
    EXPECT_EQ(GetWidgetText(EditorStrikeOutput), u" \u0336   ");
    EXPECT_EQ(GetClipboardText(), u" \u0336   ");
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    register_all_digests();
    return RUN_ALL_TESTS();
}
