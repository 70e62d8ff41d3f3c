// Generate and New Checksum through the real window: ten fields against OpenSSL, failures that
// empty the fields, and what New Checksum clears and keeps.
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <sys/stat.h>

#include <QFile>
#include <QProgressBar>

#include "app/dispatch.h"
#include "app/startup.h"
#include "qt/main_window.h"
#include "tests/ui_text.h"
#include "tests/workflows/ui_support.h"
#include "ui/checksum_rows.h"
#include "workflows/checksum_text.h"
#include "workflows/generate.h"
#include "workflows/verdict.h"
#include "workflows/verify.h"
#include "workflows/verify_attempts.h"

namespace {

// A text line of 44 bytes followed by 300 bytes char(i * 7), 344 bytes in all; the values wrap
// past 255 (for i = 40, 280 keeps its low 8 bits as 24), so the file holds a zero byte and bytes
// outside ASCII.
QByteArray SmallFileBytes() {
    QByteArray bytes("The quick brown fox jumps over the lazy dog\n");
    for (int i = 0; i < 300; ++i)
        bytes.append(char(i * 7));
    return bytes;
}

// Types the path key by key, as a user would, after clearing the field so an earlier path cannot
// remain in front of it; the tab is shown first so the field can take the keys.
void TypePath(const QString& path) {
    ShowTabOf(StringCreateFile);
    auto* edit = qobject_cast<QLineEdit*>(WidgetOf(StringCreateFile));
    ASSERT_NE(edit, nullptr);
    edit->clear();
    QTest::keyClicks(edit, path);
}

// Every result field must equal the oracle's digest of `bytes` for that row's algorithm and bit
// length; a failure names the row's report label.
void ExpectFieldsAre(const QByteArray& bytes) {
    for (const ChecksumRow& row : CHECKSUM_ROWS) {
        EXPECT_EQ(WidgetText(row.result), OracleDigest(bytes, row.algorithm, row.bits))
            << row.reportLabel;
    }
}

void ExpectFieldsEmpty() {
    for (const ChecksumRow& row : CHECKSUM_ROWS) {
        EXPECT_EQ(WidgetText(row.result), QString()) << row.reportLabel;
    }
}

struct FileCase {
    const char* name;
    QByteArray bytes;
};

void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

// Runs the same Generate test once per file in the Files instance list.
class GenerateFile : public WorkflowTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(GenerateFile, TenFieldsEqualTheOracleAndToClipboardIsEnabled) {
    const QString path = MakeFile(QString::fromLatin1(GetParam().name), GetParam().bytes);
    TypePath(path);
    // Copy Selected stays grey until a Generate has filled the fields.
    EXPECT_FALSE(IsWidgetEnabled(ButtonCopySelected));
    Click(ButtonGenerate);
    FinishChecksums();
    ExpectFieldsAre(GetParam().bytes);
    EXPECT_TRUE(IsWidgetEnabled(ButtonCopySelected));
    // A second run over the unchanged file gives the same texts.
    Click(ButtonGenerate);
    FinishChecksums();
    ExpectFieldsAre(GetParam().bytes);
}

// Names the instances by index; the empty file checks the digests of zero bytes.
INSTANTIATE_TEST_SUITE_P(Files, GenerateFile,
                         ::testing::Values(FileCase{"small.bin", SmallFileBytes()},
                                           FileCase{"empty.bin", QByteArray()}),
                         [](const auto& info) { return info.index == 0 ? "Small" : "Empty"; });

// With no path, Generate changes nothing and Copy Selected stays grey.
TEST_F(WorkflowTest, GenerateWithEmptyPathChangesNothing) {
    Click(ButtonGenerate);
    FinishChecksums();
    ExpectFieldsEmpty();
    EXPECT_FALSE(IsWidgetEnabled(ButtonCopySelected));

    const QByteArray bytes = SmallFileBytes();
    TypePath(MakeFile("a.bin", bytes));
    Click(ButtonGenerate);
    FinishChecksums();
    // After a good run, emptying the path and pressing Generate again must leave the earlier
    // results and the enabled button in place.
    SetText(StringCreateFile, QString());
    Click(ButtonGenerate);
    FinishChecksums();
    ExpectFieldsAre(bytes);
    EXPECT_TRUE(IsWidgetEnabled(ButtonCopySelected));
}

// Paths that name no readable file: every field is emptied, no box opens, the report can still
// be copied, and the status text says why in the system's words. The path is used exactly as
// typed.
TEST_F(WorkflowTest, GenerateOnUnreadablePathsEmptiesAllFieldsAndSaysWhy) {
    const QString real = MakeFile("real.bin", SmallFileBytes());
    const QString fifo = dir_.filePath("fifo");
    // mkfifo returns 0 on success; the named pipe stands for a path that is not a regular file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        QString path;
        const char* reason;
    } cases[] = {
        {dir_.filePath("missing.bin"), "No such file or directory"},
        {QStringLiteral(" ") + real, "No such file or directory"},
        {real + QStringLiteral(" "), "No such file or directory"},
        {dir_.filePath("missing/inner.bin"), "No such file or directory"},
        {dir_.path(), "not a regular file"}, // a folder
        {fifo, "not a regular file"},        // would never end; is not opened at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Each case first fills the fields from the real file, so that an empty field afterwards
        // shows it was emptied and is not left over from before.
        TypePath(real);
        Click(ButtonGenerate);
        FinishChecksums();
        ASSERT_FALSE(WidgetText(StringResultMd5).isEmpty());
        // Collects and closes any message box opened during the failing Generate; the list must
        // come back empty.
        std::vector<SeenMessageBox> boxes = CloseMessageBoxesDuring([&] {
            TypePath(c.path);
            Click(ButtonGenerate);
            FinishChecksums();
        });
        EXPECT_TRUE(boxes.empty());
        ExpectFieldsEmpty();
        EXPECT_TRUE(IsWidgetEnabled(ButtonCopySelected));
        // The status reads "Cannot read ", the path exactly as typed, ": " and the reason.
        EXPECT_EQ(StatusText(), "Cannot read " + c.path + ": " + QString::fromLatin1(c.reason));
        // The progress bar is left at zero after the failure.
        EXPECT_EQ(StatusProgress()->value(), 0);
    }
}

// Start-up hands the command line's file to the same Generate; both tabs show it.
TEST_F(WorkflowTest, StartUpFileIsGenerated) {
    const QByteArray bytes = SmallFileBytes();
    const QString path = MakeFile("argument.bin", bytes);
    // The path is passed as local file-name bytes, the form a command line argument takes.
    RunStartupFile(QFile::encodeName(path).toStdString());
    FinishChecksums();
    EXPECT_EQ(WidgetText(StringCreateFile), path);
    EXPECT_EQ(WidgetText(StringCheckFile), path);
    ExpectFieldsAre(bytes);
    EXPECT_TRUE(IsWidgetEnabled(ButtonCopySelected));
}

// Sets up a full workflow first: generated fields, two boxes clicked, a Check with a text that is
// no checksum, and a status text.
TEST_F(WorkflowTest, NewChecksumClearsTheWorkflowButKeepsBoxesAndButton) {
    const QString path = MakeFile("a.bin", SmallFileBytes());
    TypePath(path);
    Click(ButtonGenerate);
    FinishChecksums();
    Click(CheckMd5);
    Click(CheckSha3_512);
    SetText(StringCheckFile, path);
    SetText(StringExpected, QStringLiteral("not a checksum"));
    Click(ButtonCheck);
    FinishChecksums();
    ASSERT_FALSE(StatusText().isEmpty());

    // TriggerCommand runs the toolbar's New Checksum command as a click on it would.
    TriggerCommand(ToolNewChecksum);
    FinishChecksums();

    EXPECT_EQ(WidgetText(TextVerifyResult), QString());
    EXPECT_EQ(GetWidgetBackground(TextVerifyResult), VERIFY_COLOR_NEUTRAL);
    EXPECT_EQ(StatusText(), QString());
    EXPECT_EQ(WidgetText(StringCreateFile), QString());
    EXPECT_EQ(WidgetText(StringExpected), QString());
    ExpectFieldsEmpty();
    EXPECT_EQ(WidgetText(StringCheckFile), QString()); // both tabs show the one file
    // Only the MD5 and SHA3-512 boxes must be ticked after New Checksum; every other box must be
    // clear.
    for (const ChecksumRow& row : CHECKSUM_ROWS) {
        const bool ticked = row.check == CheckMd5 || row.check == CheckSha3_512;
        EXPECT_EQ(GetCheckState(row.check), ticked) << row.reportLabel;
    }
    EXPECT_TRUE(IsWidgetEnabled(ButtonCopySelected));

    // Nothing is left to generate from.
    Click(ButtonGenerate);
    FinishChecksums();
    ExpectFieldsEmpty();
}

TEST_F(WorkflowTest, BrowseCreateFileGeneratesTheChosenFileAndCancelKeepsEverything) {
    const QByteArray bytes = SmallFileBytes();
    const QString path = MakeFile("chosen.bin", bytes);
    SetStatus(QStringLiteral("old status"));
    // The dialog is answered with `path`; choosing a file both sets the two file fields and
    // generates, and the old status is cleared.
    AnswerFileDialogDuring(path, [] {
        Click(ButtonCreateBrowse);
        FinishChecksums();
    });
    EXPECT_EQ(WidgetText(StringCreateFile), path);
    EXPECT_EQ(WidgetText(StringCheckFile), path);
    ExpectFieldsAre(bytes);
    EXPECT_EQ(StatusText(), QString());

    SetStatus(QStringLiteral("old status"));
    // An empty answer acts as Cancel: the field and the results stay as they were, and the status
    // is still expected to be empty.
    AnswerFileDialogDuring(QString(), [] {
        Click(ButtonCreateBrowse);
        FinishChecksums();
    });
    EXPECT_EQ(WidgetText(StringCreateFile), path);
    ExpectFieldsAre(bytes);
    EXPECT_EQ(StatusText(), QString());
}

} // namespace
