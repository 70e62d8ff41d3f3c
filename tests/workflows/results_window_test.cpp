// The results window of a sums-file check, through the real widgets: counts, the summary line,
// failures first or alone, Copy Results, Stop; and the ways a sums file comes in from the main
// window.
#include <atomic>
#include <condition_variable>
#include <mutex>

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "digest/file_io_test_hook.h"
#include "tests/workflows/ui_support.h"
#include "ui/widget_ops.h"
#include "workflows/file_fields.h"
#include "workflows/sums_actions.h"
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
// SHA256SUMS and SHA512SUMS beside each other, and coreutils checks both.
TEST_F(ResultsWindowTest, CreateSumsFileWritesWhatCoreutilsChecks) {
    MakeFile("a.txt", kBytes);
    MakeFile("b c.txt", kBytes + "2");
    QDir(dir_.path()).mkpath("sub");
    MakeFile("sub/d.txt", kBytes + "3");
    bool asked = false;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        asked = true;
        auto* chosen = Part<QLineEdit>(dialog, "SumsCreateChosen");
        chosen->setText(dir_.path());
        emit chosen->editingFinished();
        EXPECT_EQ(Part<QLabel>(dialog, "SumsCreateCount")->text(), "3 files in 2 folders");
        EXPECT_EQ(Part<QLineEdit>(dialog, "SumsCreateOutput")->text(), dir_.filePath("SHA256SUMS"));
        Part<QCheckBox>(dialog, "SumsCreateDigest5")->setChecked(true); // SHA-2 512
        QTest::mouseClick(Part<QPushButton>(dialog, "SumsCreateOk"), Qt::LeftButton);
    });
    OnCreateSumsFile();
    ASSERT_TRUE(asked);
    QWidget* window = ResultsWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(RunEnds(window));
    EXPECT_EQ(Part<QLabel>(window, "ResultsSummary")->text(),
              "3 written to SHA256SUMS, SHA512SUMS");
    for (const char* tool :
         {"sha256sum -c --quiet SHA256SUMS", "sha512sum -c --quiet SHA512SUMS"}) {
        QProcess check;
        check.setWorkingDirectory(dir_.path());
        check.start("sh", {"-c", tool});
        ASSERT_TRUE(check.waitForFinished(30000));
        EXPECT_EQ(check.exitCode(), 0) << tool;
    }
}

} // namespace
