// The checksum pass off the window's thread, through the real window: progress while it runs,
// a window that answers meanwhile, Esc and New Checksum cancelling, the latest request winning,
// the program ending at once, and the reasons a file could not be read.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include "app/startup.h"
#include "app/texts.h"
#include "qt/fonts.h"
#include "qt/main_window.h"
#include "qt/startup.h"
#include "tests/ui_text.h"
#include "tests/workflows/ui_support.h"
#include "ui/checksum_rows.h"
#include "workflows/checksum_job.h"
#include "workflows/checksum_text.h"
#include "workflows/verdict.h"
#include "workflows/verify.h"
#include "workflows/verify_attempts.h"

namespace {

// Large enough that the engine reports progress part-way (its reports are 50 ms apart), small
// enough to read quickly. Sparse: it takes no disk space.
constexpr qint64 BIG_SIZE = 96LL << 20;

// Holds the first pass that reports progress part-way on its worker thread, until opened.
class HeldPass {
  public:
    static std::shared_ptr<HeldPass> Install() {
        auto held = std::make_shared<HeldPass>();
        SetChecksumJobProgressHook(
            [held](int64_t done, int64_t total) { held->Hold(done, total); });
        return held;
    }
    // Handles the window's events until the pass is held; false if it never was.
    // The report it is held at was handed to the window before, and is shown once this returns.
    bool WaitUntilHeld() {
        const bool held = QTest::qWaitFor([this] { return holding_.load(); }, 60000);
        QCoreApplication::processEvents();
        return held;
    }
    bool Holding() const { return holding_.load(); }
    int64_t Done() const { return done_.load(); }
    int64_t Total() const { return total_.load(); }
    void Open() {
        const std::lock_guard<std::mutex> lock(lock_);
        open_ = true;
        opened_.notify_all();
    }

  private:
    void Hold(int64_t done, int64_t total) {
        if (done <= 0 || done >= total)
            return;
        std::unique_lock<std::mutex> lock(lock_);
        if (held_once_)
            return;
        held_once_ = true;
        done_ = done;
        total_ = total;
        holding_ = true;
        // A bound, so that a test that forgets to open fails instead of hanging.
        opened_.wait_for(lock, std::chrono::seconds(60), [this] { return open_; });
        holding_ = false;
    }

    std::mutex lock_;
    std::condition_variable opened_;
    bool open_ = false;
    bool held_once_ = false;
    std::atomic<bool> holding_{false};
    std::atomic<int64_t> done_{0};
    std::atomic<int64_t> total_{0};
};

class ChecksumJobTest : public WorkflowTest {
  protected:
    void TearDown() override {
        if (held_ != nullptr)
            held_->Open();
        WorkflowTest::TearDown();
        SetExitFunction(nullptr);
    }
    QString MakeSparseFile(const QString& name, qint64 size) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_TRUE(file.resize(size));
        return path;
    }
    // Starts Generate on a big file and holds its pass part-way.
    QString StartHeldGenerate() {
        held_ = HeldPass::Install();
        const QString big = MakeSparseFile("big.bin", BIG_SIZE);
        SetText(StringCreateFile, big);
        Click(ButtonGenerate);
        EXPECT_TRUE(held_->WaitUntilHeld());
        return big;
    }
    // Lets a cancelled pass run out and its stale result arrive, if it was going to.
    void LetStalePassesEnd() {
        held_->Open();
        WaitForChecksumWorkers();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    std::shared_ptr<HeldPass> held_;
};

void ExpectFieldsEmpty() {
    for (const ChecksumRow& row : CHECKSUM_ROWS)
        EXPECT_EQ(WidgetText(row.result), QString()) << row.reportLabel;
}

void ExpectFieldsAre(const QByteArray& bytes) {
    for (const ChecksumRow& row : CHECKSUM_ROWS) {
        EXPECT_EQ(WidgetText(row.result), OracleDigest(bytes, row.algorithm, row.bits))
            << row.reportLabel;
    }
}

TEST_F(ChecksumJobTest, WindowAnswersAndShowsProgressWhileAPassRuns) {
    StartHeldGenerate();
    ASSERT_TRUE(held_->Holding());
    EXPECT_TRUE(ChecksumJobRunning());
    const int percent = int(held_->Done() * 100 / held_->Total());
    EXPECT_EQ(StatusProgress()->value(), percent);
    EXPECT_TRUE(StatusText().startsWith("Computing checksums: " + QString::number(percent) + " %"))
        << StatusText().toStdString();
    EXPECT_TRUE(StatusText().endsWith(". Esc cancels")) << StatusText().toStdString();
    ExpectFieldsEmpty();

    // Timers fire and widgets repaint while the pass is held on its worker.
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired; }, 10000));
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    } counter;
    QWidget* status = StatusProgress();
    status->installEventFilter(&counter);
    status->update();
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 10000));
    status->removeEventFilter(&counter);
    // And the user can type.
    SetText(StringExpected, QString());
    QTest::keyClicks(WidgetOf(StringExpected), QStringLiteral("abc"));
    EXPECT_EQ(WidgetText(StringExpected), QStringLiteral("abc"));

    held_->Open();
    FinishChecksums();
    ExpectFieldsAre(QByteArray(BIG_SIZE, '\0'));
    EXPECT_EQ(StatusProgress()->value(), 0);
    EXPECT_EQ(StatusText(), QString());
}

// Esc with the focus in a text field, Esc elsewhere, and New Checksum all cancel: "Cancelled",
// the bar at 0, the fields empty, and nothing of the cancelled pass arrives later.
TEST_F(ChecksumJobTest, EscAndNewChecksumCancelAGenerate) {
    const struct {
        const char* name;
        void (*act)();
    } cases[] = {
        {"Esc in a text field",
         [] {
             ShowTabOf(StringCreateFile);
             QApplication::setActiveWindow(MainWindow());
             WidgetOf(StringCreateFile)->setFocus();
             QTest::keyClick(WidgetOf(StringCreateFile), Qt::Key_Escape);
         }},
        {"Esc on a button",
         [] {
             QApplication::setActiveWindow(MainWindow());
             WidgetOf(ButtonGenerate)->setFocus();
             QTest::keyClick(WidgetOf(ButtonGenerate), Qt::Key_Escape);
         }},
        {"New Checksum", [] { TriggerCommand(ToolNewChecksum); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartHeldGenerate();
        c.act();
        EXPECT_FALSE(ChecksumJobRunning());
        EXPECT_EQ(StatusText(), QStringLiteral("Cancelled"));
        EXPECT_EQ(StatusProgress()->value(), 0);
        ExpectFieldsEmpty();
        LetStalePassesEnd();
        EXPECT_EQ(StatusText(), QStringLiteral("Cancelled"));
        EXPECT_EQ(StatusProgress()->value(), 0);
        ExpectFieldsEmpty();
    }
    // Esc with nothing running changes nothing.
    SetStatus(QStringLiteral("kept"));
    QTest::keyClick(WidgetOf(StringCreateFile), Qt::Key_Escape);
    EXPECT_EQ(StatusText(), QStringLiteral("kept"));
}

TEST_F(ChecksumJobTest, EscCancelsACheckAndLeavesTheVerdictReset) {
    held_ = HeldPass::Install();
    SetText(StringCreateFile, MakeSparseFile("big.bin", BIG_SIZE));
    SetText(StringExpected, OracleDigest(QByteArray(BIG_SIZE, '\0'), DIGEST_SHA2, 256));
    ShowVerifyResult(u"old verdict", VERIFY_COLOR_MATCH);
    Click(ButtonCheck);
    ASSERT_TRUE(held_->WaitUntilHeld());
    EXPECT_TRUE(StatusText().startsWith(QStringLiteral("Checking: ")))
        << StatusText().toStdString();
    QApplication::setActiveWindow(MainWindow());
    WidgetOf(StringExpected)->setFocus();
    QTest::keyClick(WidgetOf(StringExpected), Qt::Key_Escape);
    LetStalePassesEnd();
    EXPECT_EQ(WidgetText(TextVerifyResult), QString());
    EXPECT_EQ(GetWidgetBackground(TextVerifyResult), VERIFY_COLOR_NEUTRAL);
    EXPECT_EQ(StatusText(), QStringLiteral("Cancelled"));
    EXPECT_EQ(StatusProgress()->value(), 0);
}

// The latest request wins: a second Generate during a first shows only the second file's
// checksums, also after the first pass has run out.
TEST_F(ChecksumJobTest, SecondGenerateDuringAFirstGivesOnlyTheSecondsResults) {
    StartHeldGenerate();
    const QByteArray small("the second file");
    SetText(StringCreateFile, MakeFile("small.txt", small));
    Click(ButtonGenerate);
    FinishChecksums();
    ExpectFieldsAre(small);
    EXPECT_EQ(StatusText(), QString());
    LetStalePassesEnd();
    ExpectFieldsAre(small);
    EXPECT_EQ(StatusText(), QString());
    EXPECT_EQ(StatusProgress()->value(), 0);
}

// A close command ends the program with 0 without waiting for the pass (held here until after).
TEST_F(ChecksumJobTest, CloseCommandDuringAPassExitsAtOnceWithZero) {
    static int status = -1;
    status = -1;
    SetExitFunction([](int code) { status = code; });
    StartHeldGenerate();
    QCloseEvent close;
    QCoreApplication::sendEvent(MainWindow(), &close);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(held_->Holding()) << "the exit waited for the pass";
}

// The real exit, in a child process: the held worker would end the child with 3 if the exit
// waited for it.
TEST_F(ChecksumJobTest, QuitDuringAPassEndsTheProcessWithZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SetChecksumJobProgressHook([](int64_t done, int64_t total) {
                if (done > 0 && done < total) {
                    std::this_thread::sleep_for(std::chrono::seconds(30));
                    std::_Exit(3);
                }
            });
            SetText(StringCreateFile, MakeSparseFile("big.bin", BIG_SIZE));
            Click(ButtonGenerate);
            if (!QTest::qWaitFor([] { return StatusProgress()->value() > 0; }, 60000))
                std::_Exit(5); // no progress part-way
            CommandAction(MenuQuit)->trigger();
            std::_Exit(4); // ExitProgram returned
        },
        ::testing::ExitedWithCode(0), "");
}

// A read that fails part-way: the process's own memory file, moved before the first read to a
// mapping of one piece and a page followed by an unmapped page.
TEST_F(ChecksumJobTest, ReadFailingPartWayIsReportedInTheSystemsWords) {
    const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const size_t mapped_size = DIGEST_READ_CHUNK + 2 * page;
    void* mapped =
        ::mmap(nullptr, mapped_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    auto* region = static_cast<char*>(mapped);
    ASSERT_EQ(::munmap(region + mapped_size - page, page), 0);
    const std::string target = "/proc/" + std::to_string(::getpid()) + "/mem";
    auto moved = std::make_shared<std::atomic<bool>>(false);
    SetChecksumJobProgressHook([region, target, moved](int64_t done, int64_t) {
        if (done != 0 || moved->load())
            return;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
            if (std::filesystem::read_symlink(entry.path(), error) == target) {
                const int fd = std::stoi(entry.path().filename().string());
                const auto at = reinterpret_cast<intptr_t>(region);
                moved->store(::lseek(fd, at, SEEK_SET) == at);
            }
        }
    });
    const QString memory = QStringLiteral("/proc/self/mem");
    SetText(StringCreateFile, memory);
    Click(ButtonGenerate);
    FinishChecksums();
    SetChecksumJobProgressHook({});
    WaitForChecksumWorkers();
    ::munmap(region, mapped_size - page);
    if (!moved->load())
        GTEST_SKIP() << "/proc/self/mem cannot be opened or positioned here";
    ExpectFieldsEmpty();
    EXPECT_EQ(StatusText(), "Cannot read " + memory + ": " + QString::fromLocal8Bit(strerror(EIO)));
}

} // namespace
