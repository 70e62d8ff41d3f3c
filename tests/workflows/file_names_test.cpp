// File names that are not valid text: Qt shows each stray byte as U+FFFD, and that text encodes
// to other bytes, which may name another file (a decoy). The file opened must be the one named,
// whether the name came from the command line, a drop or the dialog. Also the file URLs a drop
// may carry.
#include <filesystem>
#include <fstream>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "app/dispatch.h"
#include "app/startup.h"
#include "tests/ui_text.h"
#include "tests/workflows/ui_support.h"
#include "ui/checksum_rows.h"
#include "ui/qt/file_names.h"

namespace {

const QByteArray REAL_BYTES("the file that was named\n");
const QByteArray DECOY_BYTES("a decoy with the name's shown spelling\n");

std::filesystem::path PathOf(const QByteArray& bytes) {
    return std::filesystem::path(bytes.toStdString());
}

void WriteFile(const QByteArray& name, const QByteArray& bytes) {
    std::ofstream out(PathOf(name), std::ios::binary);
    out.write(bytes.constData(), bytes.size());
    ASSERT_TRUE(out.good()) << name.toStdString();
}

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

// A file whose name holds the bytes FF FE, and beside it the decoy, whose name is the UTF-8 of
// the text Qt shows for the first.
class NonUtf8Name : public WorkflowTest {
  protected:
    void SetUp() override {
        WorkflowTest::SetUp();
        real_ = QFile::encodeName(dir_.path()) + "/name-\xFF\xFE.bin";
        shown_ = QFile::decodeName(real_);
        decoy_ = QFile::encodeName(shown_);
        if (decoy_ == real_)
            GTEST_SKIP() << "file names keep their bytes through Qt's text here";
        WriteFile(real_, REAL_BYTES);
        WriteFile(decoy_, DECOY_BYTES);
    }
    void TearDown() override {
        // Qt's folder removal sees these names only as text, so they go by their bytes here.
        std::error_code ignored;
        for (const QByteArray& name :
             {real_, decoy_, QFile::encodeName(dir_.path()) + "/dir-\xFF"}) {
            std::filesystem::remove_all(PathOf(name), ignored);
        }
        WorkflowTest::TearDown();
    }
    QByteArray real_;
    QString shown_;
    QByteArray decoy_;
};

TEST_F(NonUtf8Name, CommandLineArgumentChecksumsTheNamedFile) {
    RunStartupFile(PathOf(real_));
    FinishChecksums();
    EXPECT_EQ(WidgetText(StringCreateFile), shown_);
    EXPECT_EQ(WidgetText(StringCheckFile), shown_);
    ExpectFieldsAre(REAL_BYTES);
    // The Check tab keeps the name too.
    SetText(StringExpected, OracleDigest(REAL_BYTES, DIGEST_SHA2, 256));
    Click(ButtonCheck);
    FinishChecksums();
    EXPECT_EQ(WidgetText(TextVerifyResult), QStringLiteral("OK - SHA2 256 Match"));
}

TEST_F(NonUtf8Name, DroppedUrlChecksumsTheNamedFile) {
    for (const QByteArray& host : {QByteArray(), QByteArray("localhost")}) {
        SCOPED_TRACE(host.toStdString());
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromEncoded("file://" + host + real_.toPercentEncoding("/"))});
        DropOnMainWindow({MainWindow()->width() / 2, MainWindow()->height() - 40}, data);
        FinishChecksums();
        EXPECT_EQ(WidgetText(StringCreateFile), shown_);
        ExpectFieldsAre(REAL_BYTES);
    }
}

// Qt's dialog gives only the shown text, which stands for both files alike: rather than guess,
// nothing is opened.
TEST_F(NonUtf8Name, DialogChoiceThatCannotBeToldApartOpensNothing) {
    AnswerFileDialogDuring(shown_, [] { Click(ButtonCreateBrowse); });
    FinishChecksums();
    EXPECT_EQ(WidgetText(StringCreateFile), shown_);
    ExpectFieldsEmpty();
}

// Once the user edits the field, it names what it shows.
TEST_F(NonUtf8Name, AfterAnEditTheFieldNamesWhatItShows) {
    RunStartupFile(PathOf(real_));
    FinishChecksums();
    ExpectFieldsAre(REAL_BYTES);
    auto* edit = qobject_cast<QLineEdit*>(WidgetOf(StringCreateFile));
    ASSERT_NE(edit, nullptr);
    ShowTabOf(StringCreateFile);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClicks(edit, QStringLiteral("x"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(WidgetText(StringCreateFile), shown_);
    Click(ButtonGenerate);
    FinishChecksums();
    ExpectFieldsAre(DECOY_BYTES);
}

TEST_F(NonUtf8Name, ShownPathResolvesToTheOneNameThatShowsAlike) {
    EXPECT_EQ(ResolveShownPath(PathOf(decoy_)), std::filesystem::path()) << "two names show alike";
    ASSERT_TRUE(QFile::remove(QFile::decodeName(decoy_)));
    EXPECT_EQ(ResolveShownPath(PathOf(decoy_)), PathOf(real_));
    // A folder part too.
    const QByteArray folder = QFile::encodeName(dir_.path()) + "/dir-\xFF";
    ASSERT_TRUE(std::filesystem::create_directory(PathOf(folder)));
    WriteFile(folder + "/inner.txt", REAL_BYTES);
    EXPECT_EQ(ResolveShownPath(PathOf(QFile::encodeName(QFile::decodeName(folder + "/inner.txt")))),
              PathOf(folder + "/inner.txt"));
    // Names without U+FFFD are taken as they are.
    EXPECT_EQ(ResolveShownPath("/no/such/plain name"),
              std::filesystem::path("/no/such/plain name"));
}

TEST(LocalFileOfUrl, OnlyFileUrlsOfThisMachine) {
    const struct {
        const char* url;
        const char* native; // nullptr: no local file
    } cases[] = {
        {"file:///tmp/a%20b", "/tmp/a b"},
        {"file://localhost/tmp/a", "/tmp/a"},
        {"file://LOCALHOST/tmp/a", "/tmp/a"},
        {"file:///tmp/%C3%A4-%FF%FE", "/tmp/\xC3\xA4-\xFF\xFE"},
        {"file://server/share/a", nullptr},
        {"file://localhost.example/tmp/a", nullptr},
        {"http://localhost/tmp/a", nullptr},
        {"file://", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const std::optional<LocalFile> file = LocalFileOfUrl(QUrl::fromEncoded(c.url));
        ASSERT_EQ(file.has_value(), c.native != nullptr);
        if (!file)
            continue;
        EXPECT_EQ(file->native, std::filesystem::path(c.native));
        EXPECT_EQ(file->text, QFile::decodeName(c.native));
    }
}

} // namespace
