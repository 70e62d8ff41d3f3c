// Verify through the real window: one table of expected texts against one file, then the
// failures (no file, unreadable file) and the Check tab's Browse.
#include <QImage>
#include <QLabel>

#include "tests/ui_text.h"
#include "tests/workflows/ui_support.h"
#include "ui/checksum_rows.h"
#include "workflows/verify.h"

namespace {

const QByteArray kFileBytes("Verify me, byte for byte.\n");

QString Digest(const char* attemptName) {
    for (const VerifyAttempt& attempt : VERIFY_ATTEMPTS) {
        if (QString::fromLatin1(attempt.name) == QLatin1String(attemptName)) {
            return OracleDigest(kFileBytes, attempt.algorithm, attempt.bits);
        }
    }
    ADD_FAILURE() << "no attempt " << attemptName;
    return QString();
}

// The colour a user sees: a pixel of the label's own background, away from its centred text.
QColor ShownBackground(WidgetId id) {
    QWidget* widget = WidgetOf(id);
    const QImage image = widget->grab().toImage();
    return image.pixelColor(2, image.height() / 2);
}

void ExpectVerdict(const QString& text, const QString& status, Colour colour) {
    EXPECT_EQ(WidgetText(TextVerifyResult), text);
    EXPECT_EQ(StatusText(), status);
    EXPECT_EQ(GetWidgetBackground(TextVerifyResult), colour);
    EXPECT_EQ(ShownBackground(TextVerifyResult).rgb(), ToQColor(colour).rgb());
}

void ExpectMatch(const char* name) {
    const QString n = QString::fromLatin1(name);
    ExpectVerdict("OK - " + n + " Match", n + " Match", VERIFY_COLOR_MATCH);
}

void ExpectNoMatch(const QString& path) {
    const QString text = "This checksum does not match for " + path;
    ExpectVerdict(text, text, VERIFY_COLOR_MISMATCH);
}

struct ExpectedCase {
    const char* label;
    std::function<QString()> expected;
    const char* match;  // the attempt that must match, or nullptr for the no-match verdict
};

void PrintTo(const ExpectedCase& c, std::ostream* os) { *os << c.label; }

QString AttemptCaseName(const char* name) {
    QString s = QString::fromLatin1(name);
    s.replace(u' ', u'_');
    return s;
}

std::vector<ExpectedCase> ExpectedCases() {
    std::vector<ExpectedCase> cases;
    // Each attempt finds its own digest, including SHA3 224 against the equally long SHA2 224.
    for (const VerifyAttempt& attempt : VERIFY_ATTEMPTS) {
        const char* name = attempt.name;
        cases.push_back({name, [name] { return Digest(name); }, name});
    }
    const std::vector<ExpectedCase> more = {
        {"UpperCase", [] { return Digest("SHA2 256").toUpper(); }, "SHA2 256"},
        {"MixedCase", [] {
             QString d = Digest("MD5");
             for (qsizetype i = 0; i < d.size(); i += 2) d[i] = d[i].toUpper();
             return d;
         }, "MD5"},
        {"UpperCaseCrc", [] { return Digest("CRC32").toUpper(); }, "CRC32"},
        {"SurroundingSpaces", [] { return "   " + Digest("SHA1") + "  "; }, "SHA1"},
        {"SurroundingTabs", [] { return "\t" + Digest("SHA1") + "\t"; }, "SHA1"},
        {"TrailingLineBreak", [] { return Digest("SHA3 256") + "\r\n"; }, "SHA3 256"},
        {"LeadingLineFeed", [] { return "\n" + Digest("SHA2 512"); }, "SHA2 512"},
        {"InnerSpace", [] { QString d = Digest("SHA1"); d.insert(20, u' '); return d; }, nullptr},
        {"InnerLineBreak", [] { QString d = Digest("MD5"); d.insert(16, u'\n'); return d; }, nullptr},
        {"HexPrefix", [] { return "0x" + Digest("CRC32"); }, nullptr},
        {"Truncated", [] { return Digest("SHA2 256").chopped(1); }, nullptr},
        {"OneDigitChanged", [] {
             QString d = Digest("SHA3 512");
             d[0] = d[0] == u'0' ? u'1' : u'0';
             return d;
         }, nullptr},
        // Letters beyond F are no hexadecimal digits, so folding them would be wrong.
        {"NonHexLetter", [] { QString d = Digest("MD5"); d[5] = u'G'; return d; }, nullptr},
        {"Empty", [] { return QString(); }, nullptr},
        {"OnlySpaces", [] { return QStringLiteral("   "); }, nullptr},
    };
    cases.insert(cases.end(), more.begin(), more.end());
    return cases;
}

class VerifyExpected : public WorkflowTest, public ::testing::WithParamInterface<ExpectedCase> {};

TEST_P(VerifyExpected, VerdictTextColourAndStatus) {
    const QString path = MakeFile("checked.txt", kFileBytes);
    SetText(StringCreateFile, path);
    SetText(StringExpected, GetParam().expected());
    std::vector<SeenMessageBox> boxes = CloseMessageBoxesDuring([] { Click(ButtonCheck); });
    EXPECT_TRUE(boxes.empty());
    if (GetParam().match != nullptr) {
        ExpectMatch(GetParam().match);
    } else {
        ExpectNoMatch(path);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, VerifyExpected, ::testing::ValuesIn(ExpectedCases()),
                         [](const auto& info) {
                             return AttemptCaseName(info.param.label).toStdString();
                         });

TEST_F(WorkflowTest, CheckWithoutFileShowsNoFileEvenWithCheckFileSet) {
    SetText(StringCheckFile, MakeFile("only-here.txt", kFileBytes));
    SetText(StringExpected, Digest("MD5"));
    ShowVerifyResult(u"old verdict", VERIFY_COLOR_MATCH);
    ShowTabOf(ButtonCheck);
    std::vector<SeenMessageBox> boxes = CloseMessageBoxesDuring([] { Click(ButtonCheck); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, QStringLiteral("No file"));
    EXPECT_EQ(boxes[0].text, QStringLiteral("Select a file to check"));
    EXPECT_EQ(boxes[0].buttonCount, 1);
    EXPECT_TRUE(boxes[0].okButton);
    EXPECT_TRUE(boxes[0].modal);
    EXPECT_TRUE(boxes[0].onMainWindow);
    ExpectVerdict(QString(), QString(), VERIFY_COLOR_NEUTRAL);
}

// A file that cannot be read has no digest, and no digest matches anything, not even an empty
// expected text.
TEST_F(WorkflowTest, UnreadableFileNeverMatches) {
    const QString paths[] = {dir_.filePath("missing.txt"), dir_.path()};
    const QString expectedTexts[] = {QString(), QStringLiteral("  "), Digest("CRC32"),
                                     QStringLiteral("00000000")};
    for (const QString& path : paths) {
        for (const QString& expected : expectedTexts) {
            SCOPED_TRACE((path + " / '" + expected + "'").toStdString());
            SetText(StringCreateFile, path);
            SetText(StringExpected, expected);
            std::vector<SeenMessageBox> boxes = CloseMessageBoxesDuring([] { Click(ButtonCheck); });
            EXPECT_TRUE(boxes.empty());
            ExpectNoMatch(path);
        }
    }
}

// The file picked on the Check tab becomes the file of both tabs, so Check verifies it.
TEST_F(WorkflowTest, BrowseCheckFileSetsBothFileFieldsAndGenerates) {
    const QString old = MakeFile("old.txt", QByteArray("something else"));
    SetText(StringCreateFile, old);
    const QString path = MakeFile("picked.txt", kFileBytes);
    ShowTabOf(ButtonCheckBrowse);
    SetStatus(QStringLiteral("old status"));
    AnswerFileDialogDuring(path, [] { Click(ButtonCheckBrowse); });
    EXPECT_EQ(WidgetText(StringCheckFile), path);
    EXPECT_EQ(WidgetText(StringCreateFile), path);
    EXPECT_EQ(StatusText(), QString());
    for (const ChecksumRow& row : CHECKSUM_ROWS) {
        EXPECT_EQ(WidgetText(row.result), OracleDigest(kFileBytes, row.algorithm, row.bits));
    }
    SetText(StringExpected, Digest("SHA2 384"));
    Click(ButtonCheck);
    ExpectMatch("SHA2 384");

    // Cancelling changes nothing but the status text.
    AnswerFileDialogDuring(QString(), [] { Click(ButtonCheckBrowse); });
    EXPECT_EQ(WidgetText(StringCheckFile), path);
    EXPECT_EQ(WidgetText(StringCreateFile), path);
    EXPECT_EQ(WidgetText(TextVerifyResult), QStringLiteral("OK - SHA2 384 Match"));
    EXPECT_EQ(StatusText(), QString());

    // Another file: the green verdict was about the previous one and goes; the pasted checksum
    // stays for the next Check, which now tells the truth about the new file.
    AnswerFileDialogDuring(old, [] { Click(ButtonCheckBrowse); });
    EXPECT_EQ(WidgetText(StringCreateFile), old);
    ExpectVerdict(QString(), QString(), VERIFY_COLOR_NEUTRAL);
    EXPECT_EQ(WidgetText(StringExpected), Digest("SHA2 384"));
    Click(ButtonCheck);
    ExpectNoMatch(old);
}

}  // namespace
