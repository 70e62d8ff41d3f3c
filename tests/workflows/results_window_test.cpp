// The results window of a sums-file check, through the real widgets: counts, the summary line,
// failures first or alone, Copy Results, Stop; and the ways a sums file comes in from the main
// window.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "digest/file_io_test_hook.h"
#include "tests/workflows/ui_support.h"
#include "ui/widget_ops.h"
#include "workflows/file_fields.h"
#include "workflows/sums_actions.h"
#include "workflows/sums_write.h"
#include "workflows/verify.h"

namespace {

const QByteArray kBytes("sums file test bytes\n");

QWidget* ResultsWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QStringLiteral("ResultsWindow") && widget->isVisible())
            return widget;
    }
    return nullptr;
}

template <typename T> T* Part(QWidget* window, const char* name) {
    return window->findChild<T*>(QString::fromLatin1(name));
}

// Handles events until the run shown in `window` has ended (its Stop button goes grey).
bool RunEnds(QWidget* window) {
    return QTest::qWaitFor([&] { return !Part<QPushButton>(window, "ResultsStop")->isEnabled(); },
                           60000);
}

QStringList Column(QWidget* window, int column) {
    const QAbstractItemModel* model = Part<QTableView>(window, "ResultsTable")->model();
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

// Holds every folder walk at each entry under `folder` until the walk is told to stop: a tree
// as slow as a whole disk, without the disk. A walk with no way to stop is a failure.
class WalkHold {
  public:
    explicit WalkHold(const QString& folder) {
        const std::string under = (std::filesystem::path(folder.toStdString()) / "").native();
        SetSumsWalkTestHook(
            [this, under](const std::filesystem::path& entry, const std::atomic<bool>* cancel) {
                if (entry.native().rfind(under, 0) != 0)
                    return;
                ++held_;
                if (cancel == nullptr) {
                    ADD_FAILURE() << "a folder walk that cannot be stopped: " << entry;
                    return;
                }
                while (!cancel->load())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                ++letGo_;
            });
    }
    ~WalkHold() { SetSumsWalkTestHook({}); }
    WalkHold(const WalkHold&) = delete;
    WalkHold& operator=(const WalkHold&) = delete;
    int Held() const { return held_.load(); }
    int LetGo() const { return letGo_.load(); }

  private:
    std::atomic<int> held_{0};
    std::atomic<int> letGo_{0};
};

class ResultsWindowTest : public WorkflowTest {
  protected:
    // a.txt as listed, b.txt changed since, c.txt gone: written as a SHA256SUMS.
    QString MakeSums() {
        MakeFile("a.txt", kBytes);
        MakeFile("b.txt", kBytes + "changed");
        const QString sha256 = OracleDigest(kBytes, DIGEST_SHA2, 256);
        return MakeFile(
            "SHA256SUMS",
            (sha256 + "  a.txt\n" + sha256 + "  b.txt\n" + sha256 + "  c.txt\n").toUtf8());
    }
    // slow/ holds three files, one/ a single one.
    void MakeTrees() {
        QDir(dir_.path()).mkpath("slow");
        QDir(dir_.path()).mkpath("one");
        for (const char* name : {"slow/a.txt", "slow/b.txt", "slow/c.txt", "one/d.txt"})
            MakeFile(name, kBytes);
    }
    void TearDown() override {
        digest_io_set_test_hook({});
        if (QWidget* window = ResultsWindow())
            window->close();
        WorkflowTest::TearDown();
    }
};

TEST_F(ResultsWindowTest, VerifySumsFileShowsCountsSummaryAndCopies) {
    const QString sums = MakeSums();
    AnswerFileDialogDuring(sums, [] { OnVerifySumsFile(); });
    QWidget* window = ResultsWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(RunEnds(window));
    // Not modal: the main window stays usable.
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(window->windowTitle(), "SHA256SUMS - Results");
    EXPECT_EQ(Part<QLabel>(window, "ResultsSummary")->text(), "1 OK, 1 failed, 1 missing");
    EXPECT_FALSE(Part<QWidget>(window, "ResultsProgress")->isVisible());
    // Failures first, then the rest in the list's order.
    EXPECT_EQ(Column(window, 0), QStringList({"b.txt", "c.txt", "a.txt"}));
    EXPECT_EQ(Column(window, 1), QStringList({"SHA-256", "SHA-256", "SHA-256"}));
    EXPECT_EQ(Column(window, 2), QStringList({"FAILED", "MISSING", "OK"}));

    QTest::mouseClick(Part<QCheckBox>(window, "ResultsFailuresOnly"), Qt::LeftButton, {},
                      QPoint(6, 6));
    EXPECT_EQ(Column(window, 0), QStringList({"b.txt", "c.txt"}));
    QTest::mouseClick(Part<QPushButton>(window, "ResultsCopy"), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              "b.txt\tSHA-256\tFAILED\nc.txt\tSHA-256\tMISSING\n1 OK, 1 failed, 1 missing\n");

    // Esc closes a window whose run has ended.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(ResultsWindow(), nullptr);
}

// The table's columns as the Win32 window has them; a click on a column's head sorts by it, the
// next the other way round; Ctrl+C copies the rows selected; Close closes.
TEST_F(ResultsWindowTest, ColumnsSortCopyRowsAndClose) {
    const QString sums = MakeSums();
    AnswerFileDialogDuring(sums, [] { OnVerifySumsFile(); });
    QWidget* window = ResultsWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(RunEnds(window));
    auto* table = Part<QTableView>(window, "ResultsTable");
    QStringList captions;
    for (int column = 0; column < table->model()->columnCount(); ++column)
        captions << table->model()->headerData(column, Qt::Horizontal).toString();
    EXPECT_EQ(captions, QStringList({"File", "Algorithm", "Result"}));
    QHeaderView* head = table->horizontalHeader();
    const auto click = [&](int column) {
        QTest::mouseClick(head->viewport(), Qt::LeftButton, {},
                          QPoint(head->sectionViewportPosition(column) + 5, head->height() / 2));
    };
    click(2);
    EXPECT_EQ(Column(window, 2), QStringList({"FAILED", "MISSING", "OK"}));
    click(2);
    EXPECT_EQ(Column(window, 2), QStringList({"OK", "MISSING", "FAILED"}));
    click(0);
    EXPECT_EQ(Column(window, 0), QStringList({"a.txt", "b.txt", "c.txt"}));

    table->setFocus();
    table->selectRow(1);
    table->selectionModel()->select(table->model()->index(2, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              "b.txt\tSHA-256\tFAILED\nc.txt\tSHA-256\tMISSING\n");

    QTest::mouseClick(Part<QPushButton>(window, "ResultsClose"), Qt::LeftButton);
    EXPECT_EQ(ResultsWindow(), nullptr);
}

TEST_F(ResultsWindowTest, StopCancelsWhatIsNotCheckedYet) {
    const QString sums = MakeSums();
    // Every read waits until the test lets it go: the files in hand are finished, and what was
    // not started by then never is.
    std::mutex mutex;
    std::condition_variable changed;
    bool reading = false, release = false;
    digest_io_set_test_hook([&](DigestIoTestPoint point) {
        if (point != DIGEST_IO_BEFORE_READ)
            return;
        std::unique_lock lock(mutex);
        reading = true;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
    });
    AnswerFileDialogDuring(sums, [] { OnVerifySumsFile(); });
    QWidget* window = ResultsWindow();
    ASSERT_NE(window, nullptr);
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return reading; });
    }
    QTest::qWait(150); // a progress report reaches the window
    EXPECT_TRUE(Part<QPushButton>(window, "ResultsStop")->isEnabled());
    QTest::mouseClick(Part<QPushButton>(window, "ResultsStop"), Qt::LeftButton);
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    ASSERT_TRUE(RunEnds(window));
    const QString summary = Part<QLabel>(window, "ResultsSummary")->text();
    EXPECT_TRUE(summary.endsWith("not checked")) << summary.toStdString();
    EXPECT_TRUE(Column(window, 2).contains("NOT CHECKED"));
}

// Several lines in the checksum field go to the sums verifier, names relative to the folder of
// the file being checked; the verdict stays as it was.
TEST_F(ResultsWindowTest, SeveralLinesInTheChecksumFieldAreASumsFile) {
    const QString sums = MakeSums();
    QFile file(sums);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(file.readAll());
    const QString checked = MakeFile("a.txt", kBytes);
    ShowFilePath(checked.toStdU16String(), std::filesystem::path(checked.toStdString()));
    SetWidgetText(StringExpected, lines.toStdU16String());
    ShowTabOf(ButtonCheck);
    Click(ButtonCheck);
    QWidget* window = ResultsWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(RunEnds(window));
    EXPECT_EQ(window->windowTitle(), "Pasted lines - Results");
    EXPECT_EQ(Part<QLabel>(window, "ResultsSummary")->text(), "1 OK, 1 failed, 1 missing");
    EXPECT_TRUE(GetWidgetText(TextVerifyResult).empty());
}

// Create Sums File: a folder chosen in the dialog, SHA-256 and SHA-512 ticked; the run writes
// SHA256SUMS and SHA512SUMS beside each other, and coreutils checks both. The link in the
// folder is left out, and the results say so.
TEST_F(ResultsWindowTest, CreateSumsFileWritesWhatCoreutilsChecks) {
    MakeFile("a.txt", kBytes);
    MakeFile("b c.txt", kBytes + "2");
    QDir(dir_.path()).mkpath("sub");
    MakeFile("sub/d.txt", kBytes + "3");
    ASSERT_TRUE(QFile::link(dir_.filePath("a.txt"), dir_.filePath("link")));
    bool asked = false;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        asked = true;
        auto* chosen = Part<QLineEdit>(dialog, "SumsCreateChosen");
        chosen->setText(dir_.path());
        emit chosen->editingFinished();
        auto* count = Part<QLabel>(dialog, "SumsCreateCount");
        EXPECT_TRUE(QTest::qWaitFor([&] { return count->text() != "Counting..."; }));
        EXPECT_EQ(count->text(), "3 files in 2 folders, 1 left out");
        EXPECT_EQ(Part<QLineEdit>(dialog, "SumsCreateOutput")->text(), dir_.filePath("SHA256SUMS"));
        // The ten digests as the Win32 dialog offers them, SHA-256 ticked; the two forms.
        QStringList digests;
        for (int i = 0; i < 10; ++i) {
            auto* box = Part<QCheckBox>(dialog, ("SumsCreateDigest" + std::to_string(i)).c_str());
            digests << (box->isChecked() ? "+" : "") + box->text();
        }
        EXPECT_EQ(digests, QStringList({"MD5", "SHA-1", "SHA-2 224 bits", "+SHA-2 256 bits",
                                        "SHA-2 384 bits", "SHA-2 512 bits", "SHA-3 224 bits",
                                        "SHA-3 256 bits", "SHA-3 384 bits", "SHA-3 512 bits"}));
        EXPECT_TRUE(Part<QRadioButton>(dialog, "SumsCreateGnu")->isChecked());
        EXPECT_EQ(Part<QRadioButton>(dialog, "SumsCreateGnu")->text(),
                  "&GNU: checksum  name (sha256sum)");
        EXPECT_EQ(Part<QRadioButton>(dialog, "SumsCreateBsd")->text(),
                  "&BSD: SHA256 (name) = checksum");
        Part<QCheckBox>(dialog, "SumsCreateDigest5")->setChecked(true); // SHA-2 512
        QTest::mouseClick(Part<QPushButton>(dialog, "SumsCreateOk"), Qt::LeftButton);
    });
    OnCreateSumsFile();
    ASSERT_TRUE(asked);
    QWidget* window = ResultsWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(RunEnds(window));
    EXPECT_EQ(Part<QLabel>(window, "ResultsSummary")->text(),
              "3 written to SHA256SUMS, SHA512SUMS, 1 left out");
    EXPECT_EQ(Column(window, 0), QStringList({"link"}));
    EXPECT_EQ(Column(window, 2), QStringList({"LEFT OUT: symbolic link, not followed"}));
    for (const char* tool :
         {"sha256sum -c --quiet SHA256SUMS", "sha512sum -c --quiet SHA512SUMS"}) {
        QProcess check;
        check.setWorkingDirectory(dir_.path());
        check.start("sh", {"-c", tool});
        ASSERT_TRUE(check.waitForFinished(30000));
        EXPECT_EQ(check.exitCode(), 0) << tool;
    }
}

// A folder that takes long to count: the dialog says it is counting and answers the user
// meanwhile; a newer choice is counted at once, and the older walk stops where it was.
TEST_F(ResultsWindowTest, ASlowCountLeavesTheDialogAnsweringAndTheLatestChoiceWins) {
    MakeTrees();
    const WalkHold hold(dir_.filePath("slow"));
    bool asked = false;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        asked = true;
        auto* chosen = Part<QLineEdit>(dialog, "SumsCreateChosen");
        auto* count = Part<QLabel>(dialog, "SumsCreateCount");
        chosen->setText(dir_.filePath("slow"));
        emit chosen->editingFinished();
        EXPECT_EQ(count->text(), "Counting...");
        EXPECT_TRUE(QTest::qWaitFor([&] { return hold.Held() == 1; }));
        auto* bsd = Part<QRadioButton>(dialog, "SumsCreateBsd");
        QTest::mouseClick(bsd, Qt::LeftButton, {}, QPoint(6, bsd->height() / 2));
        EXPECT_TRUE(bsd->isChecked());
        EXPECT_EQ(Part<QLineEdit>(dialog, "SumsCreateOutput")->text(),
                  dir_.filePath("slow/CHECKSUMS"));
        EXPECT_EQ(count->text(), "Counting...");

        chosen->setText(dir_.filePath("one"));
        emit chosen->editingFinished();
        EXPECT_TRUE(QTest::qWaitFor([&] { return count->text() == "1 file in 1 folder"; }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return hold.LetGo() == 1; }));
        QTest::qWait(50); // whatever the older walk hands back comes in meanwhile
        EXPECT_EQ(count->text(), "1 file in 1 folder");
        EXPECT_EQ(hold.Held(), 1); // of three entries
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    OnCreateSumsFile();
    EXPECT_TRUE(asked);
    EXPECT_EQ(ResultsWindow(), nullptr);
}

// Closing the dialog mid-count stops the walk before the dialog is gone, and nothing the walk
// hands back reaches it afterwards.
TEST_F(ResultsWindowTest, ClosingTheDialogMidCountStopsTheCount) {
    MakeTrees();
    const WalkHold hold(dir_.filePath("slow"));
    QPointer<QWidget> asked;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        asked = dialog;
        auto* chosen = Part<QLineEdit>(dialog, "SumsCreateChosen");
        chosen->setText(dir_.filePath("slow"));
        emit chosen->editingFinished();
        EXPECT_TRUE(QTest::qWaitFor([&] { return hold.Held() == 1; }));
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    OnCreateSumsFile();
    EXPECT_EQ(hold.LetGo(), 1);
    EXPECT_EQ(hold.Held(), 1);
    QTest::qWait(50);
    EXPECT_TRUE(asked.isNull());
    EXPECT_EQ(ResultsWindow(), nullptr);
}

// After Create, the run walks the folder itself: the results window says it is gathering the
// files, and Stop ends the walk with nothing written.
TEST_F(ResultsWindowTest, CreateRunShowsItIsGatheringTheFilesAndStopEndsIt) {
    MakeTrees();
    const WalkHold hold(dir_.filePath("slow"));
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto* chosen = Part<QLineEdit>(dialog, "SumsCreateChosen");
        chosen->setText(dir_.filePath("slow"));
        emit chosen->editingFinished();
        // Created before the count is done.
        QTest::mouseClick(Part<QPushButton>(dialog, "SumsCreateOk"), Qt::LeftButton);
    });
    OnCreateSumsFile();
    QWidget* window = ResultsWindow();
    ASSERT_NE(window, nullptr);
    // The dialog's count has ended; the run's own walk is held.
    EXPECT_TRUE(QTest::qWaitFor([&] { return hold.Held() == hold.LetGo() + 1; }));
    auto* progress = Part<QLabel>(window, "ResultsProgressText");
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->text(), "Gathering files: 0 found. Esc cancels");
    ASSERT_TRUE(Part<QPushButton>(window, "ResultsStop")->isEnabled());
    QTest::mouseClick(Part<QPushButton>(window, "ResultsStop"), Qt::LeftButton);
    ASSERT_TRUE(RunEnds(window));
    EXPECT_EQ(Part<QLabel>(window, "ResultsSummary")->text(), "Cancelled: nothing written");
    EXPECT_FALSE(QFile::exists(dir_.filePath("slow/SHA256SUMS")));
}

} // namespace
