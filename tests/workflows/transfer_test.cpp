// Clipboard report, drop-in and drag-out through the real window.
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <QUrl>

#include "tests/ui_text.h"
#include "tests/workflows/ui_support.h"
#include "ui/checksum_rows.h"
#include "workflows/checksum_text.h"
#include "workflows/transfer.h"
#include "workflows/verdict.h"
#include "workflows/verify.h"
#include "workflows/verify_attempts.h"

namespace {

// Every file these tests make holds these bytes, so Field() and ExpectGenerated() can work out
// each expected digest from them without reading any file back.
const QByteArray BYTES("drop and copy\n");
// The report box adds this line after the report, with EOL between them (see the box text check in
// the clipboard report test).
const QString HINT = QStringLiteral("Use Ctrl + V in your application");
// Report lines and the box text end with the platform line end, so the expected reports are built
// with it rather than a fixed "\n".
const QString EOL = QString::fromUtf16(PLATFORM_LINE_END);

QString ClipboardNow() {
    return QGuiApplication::clipboard()->text();
}

// Looks up the CHECKSUM_ROWS row whose checkbox is check and returns the oracle digest of BYTES
// for that row's algorithm and bits; a widget with no row gives a null QString, which would leave
// that report line with its label alone.
QString Field(WidgetId check) {
    for (const ChecksumRow& row : CHECKSUM_ROWS) {
        if (row.check == check)
            return OracleDigest(BYTES, row.algorithm, row.bits);
    }
    return QString();
}

// Collects every row's checkbox in table order; the AllTen case clicks each one once, which ticks
// all of them when none start ticked, as the NothingTicked case expects.
std::vector<WidgetId> AllChecks() {
    std::vector<WidgetId> checks;
    for (const ChecksumRow& row : CHECKSUM_ROWS)
        checks.push_back(row.check);
    return checks;
}

// ---- Clipboard report ----------------------------------------------------------------------

struct ReportCase {
    const char* name;
    // When true, a file of BYTES is made and Generate runs before the ticks; when false, the
    // result fields are still empty, so each report line carries its label only.
    bool generate;
    // Clicked in this order, but the report follows the row table: Md5AndSha3_512 clicks SHA-3 512
    // first and still expects the MD5 line first.
    std::vector<WidgetId> ticks;
    // True copies through the ToolClipboard command, false through the Copy Selected button.
    bool toolbar;
    QString report; // with the generated file's checksums filled in by Field()
    // With nothing to copy: the status text that says why; the clipboard keeps what it held.
    QString refusal = QString();
};

const QString TICK_FIRST = QStringLiteral("Tick the checksums to copy first");

// Field() runs here, when the suite is instantiated, so every expected report is complete before
// any test starts.
std::vector<ReportCase> ReportCases() {
    return {
        {"NothingTicked", true, {}, false, QString(), TICK_FIRST},
        {"Md5AndSha3_512",
         true,
         {CheckSha3_512, CheckMd5},
         false,
         "MD5:  " + Field(CheckMd5) + EOL + "SHA-3 512: " + Field(CheckSha3_512) + EOL},
        {"AllTen", true, AllChecks(), true,
         "MD5:  " + Field(CheckMd5) + EOL + "SHA1: " + Field(CheckSha1) + EOL + "SHA-2 224: " +
             Field(CheckSha2_224) + EOL + "SHA-2 256: " + Field(CheckSha2_256) + EOL +
             "SHA-2 384: " + Field(CheckSha2_384) + EOL + "SHA-2 512: " + Field(CheckSha2_512) +
             EOL + "SHA-3 224: " + Field(CheckSha3_224) + EOL +
             "SHA-3 256: " + Field(CheckSha3_256) + EOL + "SHA-3 384: " + Field(CheckSha3_384) +
             EOL + "SHA-3 512: " + Field(CheckSha3_512) + EOL},
        // Before any Generate "To Clipboard" is disabled; the toolbar button still works and the
        // lines carry their labels alone.
        {"BeforeGenerateFromToolbar",
         false,
         {CheckSha1, CheckSha2_256},
         true,
         "SHA1: " + EOL + "SHA-2 256: " + EOL},
        {"NothingTickedFromToolbar", false, {}, true, QString(), TICK_FIRST},
    };
}

// Lets gtest print a failing parameter by its name alone instead of dumping the struct.
void PrintTo(const ReportCase& c, std::ostream* os) {
    *os << c.name;
}

class ClipboardReport : public WorkflowTest, public ::testing::WithParamInterface<ReportCase> {};

// Runs one case: an optional Generate, the ticks, a planted clipboard text, then the copy. A
// refusal must leave the planted text, show no box and set the status; a copy must match the
// report exactly.
TEST_P(ClipboardReport, ClipboardAndMessageHoldTheTickedLines) {
    const ReportCase& c = GetParam();
    if (c.generate) {
        SetText(StringCreateFile, MakeFile("report.txt", BYTES));
        Click(ButtonGenerate);
        FinishChecksums();
    }
    for (WidgetId box : c.ticks)
        Click(box);
    // A known clipboard text, so a refused copy can be told from one that wrote something.
    QGuiApplication::clipboard()->setText(QStringLiteral("previous clipboard"));
    // The message boxes that appear while the copy runs are collected here, so the modal report
    // box can be inspected after the copy.
    std::vector<SeenMessageBox> boxes = CloseMessageBoxesDuring([&] {
        if (c.toolbar) {
            TriggerCommand(ToolClipboard);
        } else {
            Click(ButtonCopySelected);
        }
    });
    // A null refusal means a copy is expected; any non-null refusal, even an empty one, takes this
    // branch.
    if (!c.refusal.isNull()) {
        EXPECT_EQ(ClipboardNow(), QStringLiteral("previous clipboard"));
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(StatusText(), c.refusal);
        return;
    }
    EXPECT_EQ(ClipboardNow(), c.report);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, QStringLiteral("Clipboard Content"));
    // The report already ends in EOL, so the box text has two line ends before the hint, for
    // example "SHA1: " EOL "SHA-2 256: " EOL EOL HINT.
    EXPECT_EQ(boxes[0].text, c.report + EOL + HINT);
    EXPECT_EQ(boxes[0].buttonCount, 1);
    EXPECT_TRUE(boxes[0].okButton);
    EXPECT_TRUE(boxes[0].modal);
    EXPECT_TRUE(boxes[0].onMainWindow);
    // Copy Selected is enabled only after a Generate, so its state equals c.generate; the toolbar
    // cases show the command works while the button is disabled.
    EXPECT_EQ(IsWidgetEnabled(ButtonCopySelected), c.generate);
}

// After a pass that could not read its file the ticked fields are empty: their labels alone are
// not worth the user's clipboard, from the button or the toolbar, and the status says why.
TEST_F(WorkflowTest, ReportOfAnUnreadableFileIsNotCopied) {
    // The path is never created, so Generate has a file it cannot read and leaves the ticked
    // fields empty.
    SetText(StringCreateFile, dir_.filePath(QStringLiteral("missing.bin")));
    Click(ButtonGenerate);
    FinishChecksums();
    Click(CheckMd5);
    Click(CheckSha2_256);
    // Both routes must refuse in the same way; the planted clipboard text is set again on each
    // pass so neither pass depends on the other.
    for (bool toolbar : {false, true}) {
        SCOPED_TRACE(toolbar ? "toolbar" : "button");
        QGuiApplication::clipboard()->setText(QStringLiteral("previous clipboard"));
        std::vector<SeenMessageBox> boxes = CloseMessageBoxesDuring([&] {
            if (toolbar) {
                TriggerCommand(ToolClipboard);
            } else {
                Click(ButtonCopySelected);
            }
        });
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(ClipboardNow(), QStringLiteral("previous clipboard"));
        EXPECT_EQ(StatusText(),
                  QStringLiteral(
                      "Nothing copied: the file could not be read, so there are no checksums"));
    }
    // Once a file is read, its checksums go out as usual.
    SetText(StringCreateFile, MakeFile("report.txt", BYTES));
    // MD5 and SHA-2 256 stay ticked from before, so only those two lines go out, in table order.
    Click(ButtonGenerate);
    FinishChecksums();
    CloseMessageBoxesDuring([] { Click(ButtonCopySelected); });
    EXPECT_EQ(ClipboardNow(),
              "MD5:  " + Field(CheckMd5) + EOL + "SHA-2 256: " + Field(CheckSha2_256) + EOL);
}

// Test names come from the case names, which therefore use no spaces or other characters gtest
// does not accept in a name.
INSTANTIATE_TEST_SUITE_P(Selections, ClipboardReport, ::testing::ValuesIn(ReportCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Drop-in ---------------------------------------------------------------------------------

enum class Over { Window, CreateFileEdit, ResultField, ExpectedEdit };

// Gives a drop point in main-window coordinates. Named fields first have their tab shown, then
// their centre is mapped into the window; Over::Window is the horizontal middle, 40 pixels above
// the bottom edge.
QPoint PointOver(Over over) {
    QWidget* window = MainWindow();
    auto centre = [&](WidgetId id) {
        ShowTabOf(id);
        QWidget* w = WidgetOf(id);
        return w->mapTo(window, w->rect().center());
    };
    switch (over) {
    case Over::Window:
        return {window->width() / 2, window->height() - 40};
    case Over::CreateFileEdit:
        return centre(StringCreateFile);
    case Over::ResultField:
        return centre(StringResultSha2_256);
    case Over::ExpectedEdit:
        return centre(StringExpected);
    }
    // Reached only with a value outside the enum; it also keeps the function from ending without a
    // return.
    return {};
}

// Builds a new QMimeData for DropOnMainWindow. An empty file list sets no URLs, and a null text
// sets no explicit text, while an empty non-null text would still replace the URL text.
QMimeData* FilesAndText(const QStringList& files, const QString& text) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& f : files)
        urls.append(QUrl::fromLocalFile(f));
    if (!urls.isEmpty())
        data->setUrls(urls);
    // setUrls offers the URLs as text too, as file managers do; an explicit text replaces that.
    if (!text.isNull())
        data->setText(text);
    return data;
}

// A successful file drop shows the path in both file fields and every row's digest of BYTES,
// clears the expected text and the verdict, puts the verdict back to the neutral colour and
// enables Copy Selected.
void ExpectGenerated(const QString& path) {
    EXPECT_EQ(WidgetText(StringCreateFile), path);
    EXPECT_EQ(WidgetText(StringCheckFile), path);
    for (const ChecksumRow& row : CHECKSUM_ROWS) {
        EXPECT_EQ(WidgetText(row.result), OracleDigest(BYTES, row.algorithm, row.bits))
            << row.reportLabel;
    }
    EXPECT_EQ(WidgetText(StringExpected), QString());
    EXPECT_EQ(WidgetText(TextVerifyResult), QString());
    EXPECT_EQ(GetWidgetBackground(TextVerifyResult), VERIFY_COLOR_NEUTRAL);
    EXPECT_TRUE(IsWidgetEnabled(ButtonCopySelected));
}

// Leaves a verdict and an expected text behind, which every drop must reset.
void LeaveOldVerdict() {
    // A non-empty expected text and a mismatch-coloured verdict, so ExpectGenerated() can see both
    // reset by the drop.
    SetText(StringExpected, QStringLiteral("old expected"));
    ShowVerifyResult(u"old verdict", VERIFY_COLOR_MISMATCH);
}

// Prints the place as its enum number; readable names come from PlaceName().
void PrintTo(Over over, std::ostream* os) {
    *os << int(over);
}

class FileDrop : public WorkflowTest, public ::testing::WithParamInterface<Over> {};

// The previous path and the old verdict must give way to the dropped file, whichever of the four
// places receives it.
TEST_P(FileDrop, LocalFileIsGeneratedWhereverItIsDropped) {
    const QString path = MakeFile("dropped.txt", BYTES);
    SetText(StringCreateFile, QStringLiteral("/some/previous/path"));
    LeaveOldVerdict();
    const QPoint at = PointOver(GetParam());
    DropOnMainWindow(at, FilesAndText({path}, QString()));
    FinishChecksums();
    ExpectGenerated(path);
}

// Indexes by enum value, so the array must list the names in the order the enum declares them, or
// the test names would be wrong.
std::string PlaceName(const ::testing::TestParamInfo<Over>& info) {
    static const char* const names[] = {"Window", "CreateFileEdit", "ResultField", "ExpectedEdit"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Places, FileDrop,
                         ::testing::Values(Over::Window, Over::CreateFileEdit, Over::ResultField,
                                           Over::ExpectedEdit),
                         PlaceName);

// The drop also carries text, a SHA1 of the same bytes; ExpectGenerated() requires an empty
// expected field, so the files win and nothing is verified.
TEST_F(WorkflowTest, DropOfFilesAndTextIsAFileDrop) {
    const QString path = MakeFile("both.txt", BYTES);
    LeaveOldVerdict();
    DropOnMainWindow(PointOver(Over::Window),
                     FilesAndText({path}, OracleDigest(BYTES, DIGEST_SHA1, 0)));
    FinishChecksums();
    ExpectGenerated(path);
}

// The file manager's name is exact: a name ending in a space is that file, not its neighbour.
TEST_F(WorkflowTest, DroppedFileNameKeepsItsSpaces) {
    MakeFile("spaced.txt", QByteArray("the neighbour"));
    // The neighbour holds other bytes, so if the trailing space were lost the results would be
    // digests of "the neighbour" and ExpectGenerated() would fail.
    const QString path = MakeFile("spaced.txt ", BYTES);
    DropOnMainWindow(PointOver(Over::Window), FilesAndText({path}, QString()));
    FinishChecksums();
    ExpectGenerated(path);
}

// Both paths appear joined by a line feed and every result is empty, the stale MD5 included, while
// Copy Selected is still enabled.
TEST_F(WorkflowTest, DropOfTwoFilesGivesOneTextThatNamesNoFile) {
    const QString first = MakeFile("one.txt", BYTES);
    const QString second = MakeFile("two.txt", BYTES);
    SetText(StringResultMd5, QStringLiteral("stale"));
    DropOnMainWindow(PointOver(Over::Window), FilesAndText({first, second}, QString()));
    FinishChecksums();
    EXPECT_EQ(WidgetText(StringCreateFile), first + "\n" + second);
    EXPECT_EQ(WidgetText(StringCheckFile), first + "\n" + second);
    for (const ChecksumRow& row : CHECKSUM_ROWS)
        EXPECT_EQ(WidgetText(row.result), QString());
    EXPECT_TRUE(IsWidgetEnabled(ButtonCopySelected));
}

// Two paths joined by a line feed can be a real path on this system; still, a drop of two files
// checksums nothing, and neither do Generate and Check on the joined text until it is edited.
// Each says why in the status instead of naming the joined text as a file it cannot read.
TEST_F(WorkflowTest, DropOfTwoFilesOpensNothingEvenWhereTheJoinedNameExists) {
    const QString first = MakeFile("one.txt", BYTES);
    const QString second = MakeFile("two.txt", BYTES);
    const QString joined = first + "\n" + second;
    // With first "/t/one.txt" and second "/t/two.txt", joined is "/t/one.txt\n/t/two.txt", and
    // this creates the directory "/t/one.txt\n/t" so that the joined name can exist as a file.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(joined).path()));
    QFile planted(joined);
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.write(BYTES);
    planted.close();
    SetText(StringResultMd5, QStringLiteral("stale"));
    DropOnMainWindow(PointOver(Over::Window), FilesAndText({first, second}, QString()));
    FinishChecksums();
    EXPECT_EQ(WidgetText(StringCreateFile), joined);
    EXPECT_EQ(WidgetText(StringCheckFile), joined);
    for (const ChecksumRow& row : CHECKSUM_ROWS)
        EXPECT_EQ(WidgetText(row.result), QString());
    EXPECT_TRUE(IsWidgetEnabled(ButtonCopySelected));
    const QString several =
        QStringLiteral("Several files dropped: checksums are made for one file at a time");
    EXPECT_EQ(StatusText(), several);

    // The status is cleared before each button, so the later checks show that Generate and Check
    // set it again themselves.
    SetStatus(QString());
    Click(ButtonGenerate);
    FinishChecksums();
    for (const ChecksumRow& row : CHECKSUM_ROWS)
        EXPECT_EQ(WidgetText(row.result), QString());
    EXPECT_EQ(StatusText(), several);
    // The planted file holds BYTES, so a mismatch here shows that Check never read the joined
    // name.
    SetText(StringExpected, OracleDigest(BYTES, DIGEST_MD5, 0));
    SetStatus(QString());
    Click(ButtonCheck);
    FinishChecksums();
    EXPECT_EQ(WidgetText(TextVerifyResult), "This checksum does not match for " + joined);
    EXPECT_EQ(StatusText(), several);

    // Once the user edits the text it is a path like any other.
    ShowTabOf(StringCreateFile);
    auto* edit = qobject_cast<QLineEdit*>(WidgetOf(StringCreateFile));
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->end(false);
    // Presses Backspace second.size() + 1 times, removing the second path and the line feed before
    // it; for a 10-character path that is 11 presses, leaving first.
    for (qsizetype i = 0; i <= second.size(); ++i)
        QTest::keyClick(edit, Qt::Key_Backspace);
    ASSERT_EQ(WidgetText(StringCreateFile), first);
    Click(ButtonGenerate);
    FinishChecksums();
    EXPECT_EQ(WidgetText(StringResultMd5), OracleDigest(BYTES, DIGEST_MD5, 0));
    // After a real single path is generated, the status from the multi-file drop is cleared.
    EXPECT_EQ(StatusText(), QString());
}

// Several file managers and browsers send file://localhost/path.
TEST_F(WorkflowTest, FileUrlOfLocalhostIsALocalFile) {
    const QString path = MakeFile("local host.txt", BYTES);
    QUrl url = QUrl::fromLocalFile(path);
    // A URL with the host localhost; the file name has a space, so the path must come back exactly
    // from the URL.
    url.setHost(QStringLiteral("localhost"));
    auto* data = new QMimeData;
    data->setUrls({url});
    DropOnMainWindow(PointOver(Over::Window), data);
    FinishChecksums();
    ExpectGenerated(path);
}

// A file of another machine is no local file: the file fields keep theirs and nothing is
// computed.
TEST_F(WorkflowTest, FileUrlOfAnotherHostIsNoLocalFile) {
    // The file exists and the field already names it; the drop must change neither file field, so
    // only the host makes it foreign.
    const QString path = MakeFile("here.txt", BYTES);
    SetText(StringCreateFile, path);
    QUrl url = QUrl::fromLocalFile(path);
    url.setHost(QStringLiteral("otherhost"));
    auto* data = new QMimeData;
    data->setUrls({url});
    // Any box the drop raises is closed here; this test checks only the fields.
    CloseMessageBoxesDuring([&] {
        DropOnMainWindow(PointOver(Over::Window), data);
        FinishChecksums();
    });
    EXPECT_EQ(WidgetText(StringCreateFile), path);
    EXPECT_EQ(WidgetText(StringCheckFile), path);
    for (const ChecksumRow& row : CHECKSUM_ROWS)
        EXPECT_EQ(WidgetText(row.result), QString());
}

// Each dropped text goes into the expected field trimmed of surrounding blanks and is verified at
// once against the file already named; a text that is no checksum gives a mismatch verdict.
TEST_F(WorkflowTest, TextDropIsTrimmedAndVerifiedAtOnce) {
    const QString path = MakeFile("verify.txt", BYTES);
    const QString sha1 = OracleDigest(BYTES, DIGEST_SHA1, 0);
    const QString md5 = OracleDigest(BYTES, DIGEST_MD5, 0);
    const QString crc = OracleDigest(BYTES, DIGEST_CRC32, 0);
    const struct {
        const char* name;
        Over over;
        QString dropped;
        QString shownExpected;
        // A null match means a mismatch verdict is expected; otherwise it names the algorithm the
        // verdict reports.
        const char* match;
    } cases[] = {
        {"plain", Over::Window, sha1, sha1, "SHA1"},
        {"web page selection", Over::Window, "  " + sha1 + " ", sha1, "SHA1"},
        {"terminal line", Over::ExpectedEdit, "\t" + md5.toUpper() + "\r\n", md5.toUpper(), "MD5"},
        {"over the file field", Over::CreateFileEdit, md5, md5, "MD5"},
        {"not a checksum", Over::Window, QStringLiteral(" hello "), QStringLiteral("hello"),
         nullptr},
        // A checksum line for a name that begins with blanks, as coreutils reads it, kept whole.
        // (Text longer than the field takes is refused whole: long_text_test.cpp.)
        {"checksum and a long tail", Over::Window, crc + QString(30000, u' ') + "zzz",
         crc + QString(30000, u' ') + "zzz", "CRC32"},
        // Cut anywhere, it would be no line and match nothing.
        {"long tagged line", Over::Window, "CRC32 (" + QString(30000, u'x') + ") = " + crc,
         "CRC32 (" + QString(30000, u'x') + ") = " + crc, "CRC32"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The path and the old verdict are reset on each pass, so every case starts from the same
        // state.
        SetText(StringCreateFile, path);
        LeaveOldVerdict();
        std::vector<SeenMessageBox> boxes = CloseMessageBoxesDuring([&] {
            // An empty file list with a text makes this a text-only drop.
            DropOnMainWindow(PointOver(c.over), FilesAndText({}, c.dropped));
            FinishChecksums();
        });
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(WidgetText(StringExpected), c.shownExpected);
        EXPECT_EQ(WidgetText(StringCreateFile), path);
        if (c.match != nullptr) {
            EXPECT_EQ(WidgetText(TextVerifyResult),
                      QStringLiteral("OK - %1 Match").arg(QLatin1String(c.match)));
            EXPECT_EQ(GetWidgetBackground(TextVerifyResult), VERIFY_COLOR_MATCH);
        } else {
            EXPECT_EQ(WidgetText(TextVerifyResult), "This checksum does not match for " + path);
            EXPECT_EQ(GetWidgetBackground(TextVerifyResult), VERIFY_COLOR_MISMATCH);
        }
    }
}

// With no file named, the drop still fills the expected field but asks for a file instead of
// giving a verdict.
TEST_F(WorkflowTest, TextDropWithoutFileAsksForOne) {
    std::vector<SeenMessageBox> boxes = CloseMessageBoxesDuring([] {
        DropOnMainWindow(PointOver(Over::Window), FilesAndText({}, QStringLiteral("abcd")));
        FinishChecksums();
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, QStringLiteral("No file"));
    EXPECT_EQ(boxes[0].text, QStringLiteral("Select a file to check"));
    EXPECT_EQ(WidgetText(StringExpected), QStringLiteral("abcd"));
    EXPECT_EQ(WidgetText(TextVerifyResult), QString());
}

// The strike editor takes dropped text itself, where it is dropped; the checksum workflows
// never see it.
TEST_F(WorkflowTest, TextDroppedOnTheStrikeEditorGoesIntoTheEditor) {
    // A file and an expected text are set first, so a checksum workflow reacting to the drop would
    // show in these fields.
    SetText(StringCreateFile, MakeFile("kept.txt", BYTES));
    SetText(StringExpected, QStringLiteral("kept"));
    ShowTabOf(EditorStrikeInput);
    QWidget* editor = WidgetOf(EditorStrikeInput);
    // The drop point is the centre of the strike editor, mapped into main-window coordinates for
    // DropOnMainWindow.
    const QPoint at = editor->mapTo(MainWindow(), editor->rect().center());
    std::vector<SeenMessageBox> boxes = CloseMessageBoxesDuring([&] {
        DropOnMainWindow(at, FilesAndText({}, QStringLiteral("dropped words")));
        FinishChecksums();
    });
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(WidgetText(EditorStrikeInput), QStringLiteral("dropped words"));
    EXPECT_EQ(WidgetText(StringExpected), QStringLiteral("kept"));
    EXPECT_EQ(WidgetText(TextVerifyResult), QString());
}

// ---- Drag-out --------------------------------------------------------------------------------

TEST_F(WorkflowTest, DragOutOffersTheRowTextAsPlainTextForCopy) {
    SetText(StringCreateFile, MakeFile("drag.txt", BYTES));
    Click(ButtonGenerate);
    FinishChecksums();
    for (const ChecksumRow& row : CHECKSUM_ROWS) {
        SCOPED_TRACE(row.reportLabel);
        // Starts a drag from each row's drag image after Generate; the drag must offer that row's
        // digest as text/plain with copy as its only action.
        const CapturedDrag drag = DragFrom(row.dragImage);
        ASSERT_TRUE(drag.started);
        EXPECT_EQ(drag.text, OracleDigest(BYTES, row.algorithm, row.bits));
        EXPECT_TRUE(drag.formats.contains(QStringLiteral("text/plain")));
        EXPECT_EQ(drag.actions, Qt::CopyAction);
    }
}

// Without a Generate every result field is empty, so no row's drag image may start a drag.
TEST_F(WorkflowTest, DragOutOfAnEmptyRowStartsNothing) {
    for (const ChecksumRow& row : CHECKSUM_ROWS) {
        SCOPED_TRACE(row.reportLabel);
        EXPECT_FALSE(DragFrom(row.dragImage).started);
    }
}

} // namespace
