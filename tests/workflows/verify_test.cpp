// Verify through the real window: one table of expected texts against one file, then the
// failures (no file, unreadable file) and the Check tab's Browse.
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "tests/ui_text.h"
#include "tests/workflows/ui_support.h"
#include "ui/checksum_rows.h"
#include "workflows/checksum_text.h"
#include "workflows/verdict.h"
#include "workflows/verify.h"
#include "workflows/verify_attempts.h"

namespace {

const QByteArray FILE_BYTES("Verify me, byte for byte.\n");

QString Digest(const char* attemptName) {
    for (const VerifyAttempt& attempt : VERIFY_ATTEMPTS) {
        if (QString::fromLatin1(attempt.verdictName) == QLatin1String(attemptName)) {
            return OracleDigest(FILE_BYTES, attempt.algorithm, attempt.bits);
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

void ExpectMatch(const char* name, const QString& statusNotes) {
    const QString n = QString::fromLatin1(name);
    ExpectVerdict("OK - " + n + " Match", n + " Match" + statusNotes, VERIFY_COLOR_MATCH);
}

void ExpectNoMatch(const QString& path, const QString& statusNotes = QString()) {
    const QString text = "This checksum does not match for " + path;
    ExpectVerdict(text, text + statusNotes, VERIFY_COLOR_MISMATCH);
}

// Types `text` into a field as a user does, replacing what it held.
void TypeInto(WidgetId id, const QString& text) {
    ShowTabOf(id);
    auto* edit = qobject_cast<QLineEdit*>(WidgetOf(id));
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// The user takes the last character of a field away.
void BackspaceIn(WidgetId id) {
    ShowTabOf(id);
    auto* edit = qobject_cast<QLineEdit*>(WidgetOf(id));
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Backspace);
}

QString WithDigitChanged(QString digest) {
    digest[0] = digest[0] == u'0' ? u'1' : u'0';
    return digest;
}

struct ExpectedCase {
    const char* label;
    std::function<QString()> expected;
    const char* match;        // the attempt that must match, or nullptr for the no-match verdict
    QString statusNotes = {}; // what status field 0 shows after the verdict's own text
    const char* fileName = "checked.txt";
    // The field the user types the path into. On the Check tab, the Create tab showed another
    // file before.
    WidgetId typedInto = StringCreateFile;
    std::function<void()> editAfter = {}; // a user edit after the verdict, which must reset it
};

void PrintTo(const ExpectedCase& c, std::ostream* os) {
    *os << c.label;
}

QString AttemptCaseName(const char* name) {
    QString s = QString::fromLatin1(name);
    s.replace(u' ', u'_');
    return s;
}

const QString EMPTY_NOTE = QStringLiteral(" (no checksum to compare: the field is empty)");
const QString SEVERAL_LINES =
    QStringLiteral(" (not a checksum: several lines; only one line can be checked here)");
const QString LENGTH_NOTE = QStringLiteral(
    " (not a checksum: %1 hexadecimal digits, where a checksum has 8, 32, 40, 56, 64, 96 or 128)");

std::vector<ExpectedCase> ExpectedCases() {
    std::vector<ExpectedCase> cases;
    // Each attempt finds its own digest, including SHA3 224 against the equally long SHA2 224.
    for (const VerifyAttempt& attempt : VERIFY_ATTEMPTS) {
        const char* name = attempt.verdictName;
        cases.push_back({name, [name] { return Digest(name); }, name});
    }
    const std::vector<ExpectedCase> more = {
        {"UpperCase", [] { return Digest("SHA2 256").toUpper(); }, "SHA2 256"},
        {"MixedCase",
         [] {
             QString d = Digest("MD5");
             for (qsizetype i = 0; i < d.size(); i += 2)
                 d[i] = d[i].toUpper();
             return d;
         },
         "MD5"},
        {"UpperCaseCrc", [] { return Digest("CRC32").toUpper(); }, "CRC32"},
        {"SurroundingSpaces", [] { return "   " + Digest("SHA1") + "  "; }, "SHA1"},
        {"SurroundingTabs", [] { return "\t" + Digest("SHA1") + "\t"; }, "SHA1"},
        {"TrailingLineBreak", [] { return Digest("SHA3 256") + "\r\n"; }, "SHA3 256"},
        {"LeadingLineFeed", [] { return "\n" + Digest("SHA2 512"); }, "SHA2 512"},
        // Texts no digest can equal: the verdict is the no-match one, without a read of the
        // file, and the status says why the text is no checksum.
        {"InnerSpace",
         [] {
             QString d = Digest("SHA1");
             d.insert(20, u' ');
             return d;
         },
         nullptr, " (not a checksum: a space is not a hexadecimal digit)"},
        {"InnerLineBreak",
         [] {
             QString d = Digest("MD5");
             d.insert(16, u'\n');
             return d;
         },
         nullptr, SEVERAL_LINES},
        {"HexPrefix", [] { return "0x" + Digest("CRC32"); }, nullptr,
         " (not a checksum: \"x\" is not a hexadecimal digit)"},
        // An invisible character inside a checksum is named as found there.
        {"InvisibleCharacter", [] { return Digest("CRC32").insert(4, QChar(0x200B)); }, nullptr,
         " (the checksum holds U+200B)"},
        {"CharacterAboveFfff", [] { return QString::fromUtf16(u"\U0001F600") + Digest("CRC32"); },
         nullptr,
         QString::fromUtf16(u" (not a checksum: \"\U0001F600\" is not a hexadecimal digit)")},
        {"Truncated", [] { return Digest("SHA2 256").chopped(1); }, nullptr, LENGTH_NOTE.arg(63)},
        // A text of a digest's length that matches nothing: the status says which algorithms
        // it was compared as.
        {"OneDigitChanged", [] { return WithDigitChanged(Digest("SHA3 512")); }, nullptr,
         " (no match: compared as SHA-512 and SHA3-512)"},
        // Letters beyond F are no hexadecimal digits, so folding them would be wrong.
        {"NonHexLetter",
         [] {
             QString d = Digest("MD5");
             d[5] = u'G';
             return d;
         },
         nullptr, " (not a checksum: \"G\" is not a hexadecimal digit)"},
        {"NearMissCrcLength", [] { return WithDigitChanged(Digest("CRC32")); }, nullptr,
         " (no match: compared as CRC-32)"},
        {"NearMissSha1Length", [] { return WithDigitChanged(Digest("SHA1")); }, nullptr,
         " (no match: compared as SHA-1)"},
        {"NearMissSha256Length", [] { return WithDigitChanged(Digest("SHA2 256")); }, nullptr,
         " (no match: compared as SHA-256 and SHA3-256)"},
        // Lengths no digest has, and texts of a digest's length that are not hexadecimal: the
        // verdict comes without a read of the file, and is the same.
        {"LengthOfNoDigest", [] { return Digest("SHA2 384").left(48); }, nullptr,
         LENGTH_NOTE.arg(48)},
        {"LongerThanEveryDigest", [] { return Digest("SHA2 512") + Digest("CRC32"); }, nullptr,
         LENGTH_NOTE.arg(136)},
        {"NonHexOfSha256Length", [] { return QString(64, u'z'); }, nullptr,
         " (not a checksum: \"z\" is not a hexadecimal digit)"},
        {"OtherScriptDigitsOfCrcLength",
         [] { return QString::fromUtf16(u"\u0660\u0661\u0662\u0663\u0664\u0665\u0666\u0667"); },
         nullptr, QString::fromUtf16(u" (not a checksum: \"\u0660\" is not a hexadecimal digit)")},
        {"Empty", [] { return QString(); }, nullptr, EMPTY_NOTE},
        {"OnlySpaces", [] { return QStringLiteral("   "); }, nullptr, EMPTY_NOTE},

        // Lines copied from sums files are reduced to their checksum.
        {"SumLine", [] { return Digest("SHA2 256") + "  checked.txt"; }, "SHA2 256"},
        {"SumLineBinaryMark", [] { return Digest("MD5") + " *checked.txt"; }, "MD5"},
        {"SumLineFromTerminal", [] { return Digest("CRC32").toUpper() + "  checked.txt\r\n"; },
         "CRC32"},
        {"SumLineWithFolder", [] { return Digest("SHA1") + "  ./iso/checked.txt"; }, "SHA1"},
        {"SumLineOtherName", [] { return Digest("SHA3 384") + "  other.iso"; }, "SHA3 384",
         " (the line names other.iso)"},
        {"EscapedSumLine",
         [] { return "\\" + Digest("SHA2 512") + "  back\\\\slash.txt"; },
         "SHA2 512",
         {},
         "back\\slash.txt"},
        {"TagLine", [] { return "SHA256 (checked.txt) = " + Digest("SHA2 256"); }, "SHA2 256"},
        {"TagLineOtherName", [] { return "SHA3-512 (dl/other.iso) = " + Digest("SHA3 512"); },
         "SHA3 512", " (the line names dl/other.iso)"},
        // The BSD tools do not escape names; the checksum follows the last ") = ".
        {"TagLineNameWithSeparator",
         [] { return "MD5 (a) = b.txt) = " + Digest("MD5"); },
         "MD5",
         {},
         "a) = b.txt"},
        {"SumLineNearMiss", [] { return WithDigitChanged(Digest("SHA2 256")) + "  other.iso"; },
         nullptr, " (the line names other.iso) (no match: compared as SHA-256 and SHA3-256)"},
        // Anything else is compared as it stands.
        // Several lines that read as a sums file go to a results window of their own (see
        // results_window_test.cpp); other lines are compared as they stand.
        {"TwoLinesNotASumsFile", [] { return Digest("MD5") + "  checked.txt\nhello"; }, nullptr,
         SEVERAL_LINES},
        {"SumLineUnknownEscape", [] { return "\\" + Digest("MD5") + "  a\\tb"; }, nullptr,
         " (not a checksum: \"\\\" is not a hexadecimal digit)"},
        // The one-blank form of BSD md5 -r is read as a line, and said to be.
        {"SumLineOneSpace", [] { return Digest("MD5") + " checked.txt"; }, "MD5",
         " (read as a checksum and a name with one blank between them)"},
        // Blanks around a name belong to it, as coreutils reads the line; a blank picked up
        // with the copy does not make the line name another file.
        {"SumLineNameWithTrailingBlank",
         [] { return Digest("SHA1") + "  trail.txt "; },
         "SHA1",
         {},
         "trail.txt "},
        {"SumLineNameWithLeadingBlank",
         [] { return Digest("SHA1") + "   lead.txt"; },
         "SHA1",
         {},
         " lead.txt"},
        {"SumLineCopiedWithTrailingBlank", [] { return Digest("SHA1") + "  checked.txt "; },
         "SHA1"},
        // A tag names the one digest the checksum may be.
        {"TagDisagreesWithLength", [] { return "MD5 (checked.txt) = " + Digest("SHA2 256"); },
         nullptr,
         " (the tag says MD5, whose checksums have 32 digits, not 64; the checksum is the "
         "file's SHA-256)"},
        {"TagDisagreesWithMatch", [] { return "SHA3-256 (checked.txt) = " + Digest("SHA2 256"); },
         nullptr, " (the tag says SHA3-256, but the checksum is the file's SHA-256)"},
        {"TagOfNoDigestOfOurs", [] { return "BLAKE2b (checked.txt) = " + Digest("SHA3 512"); },
         nullptr,
         " (the tag BLAKE2b names no digest this program makes; the checksum is the file's "
         "SHA3-512)"},
        {"TagLineNearMiss",
         [] { return "SHA3-256 (checked.txt) = " + WithDigitChanged(Digest("SHA3 256")); }, nullptr,
         " (no match: compared as SHA3-256)"},
        {"TagOpenssl", [] { return "SHA2-224(checked.txt)= " + Digest("SHA2 224"); }, "SHA2 224"},
        // Unicode blanks, the byte-order mark and zero-width characters around a checksum are
        // trimmed; inside it, the status says which was found.
        {"UnicodeBlanksAround",
         [] { return QString::fromUtf16(u"\u00a0\ufeff") + Digest("MD5") + QChar(0x200b); }, "MD5"},
        {"ByteOrderMarkBeforeLine",
         [] { return QString(QChar(0xfeff)) + Digest("SHA2 256") + "  checked.txt"; }, "SHA2 256"},
        {"ZeroWidthInside",
         [] {
             QString d = Digest("SHA1");
             d.insert(10, QChar(0x200b));
             return d;
         },
         nullptr, " (the checksum holds U+200B)"},

        // The Check tab checks the file shown on it, also when typed there.
        {"PathTypedOnCheckTab",
         [] { return Digest("SHA2 224"); },
         "SHA2 224",
         {},
         "checked.txt",
         StringCheckFile},

        // A verdict goes as soon as what it was about is edited.
        {"EditExpectedAfterMatch",
         [] { return Digest("SHA1"); },
         "SHA1",
         {},
         "checked.txt",
         StringCreateFile,
         [] { BackspaceIn(StringExpected); }},
        {"EditExpectedAfterNoMatch", [] { return QStringLiteral("nothing"); }, nullptr,
         " (not a checksum: \"n\" is not a hexadecimal digit)", "checked.txt", StringCreateFile,
         [] { BackspaceIn(StringExpected); }},
        {"EditCheckFileAfterMatch",
         [] { return Digest("MD5"); },
         "MD5",
         {},
         "checked.txt",
         StringCreateFile,
         [] { BackspaceIn(StringCheckFile); }},
        {"EditCreateFileAfterMatch",
         [] { return Digest("MD5"); },
         "MD5",
         {},
         "checked.txt",
         StringCheckFile,
         [] { BackspaceIn(StringCreateFile); }},
    };
    cases.insert(cases.end(), more.begin(), more.end());
    return cases;
}

class VerifyExpected : public WorkflowTest, public ::testing::WithParamInterface<ExpectedCase> {};

TEST_P(VerifyExpected, VerdictTextColourAndStatus) {
    const ExpectedCase& c = GetParam();
    const QString path = MakeFile(QString::fromUtf8(c.fileName), FILE_BYTES);
    if (c.typedInto == StringCheckFile) {
        TypeInto(StringCreateFile, MakeFile("other.txt", QByteArray("another file")));
    }
    TypeInto(c.typedInto, path);
    // Both tabs show the one file.
    EXPECT_EQ(WidgetText(StringCreateFile), path);
    EXPECT_EQ(WidgetText(StringCheckFile), path);
    SetText(StringExpected, c.expected());
    std::vector<SeenMessageBox> boxes = CloseMessageBoxesDuring([] {
        Click(ButtonCheck);
        FinishChecksums();
    });
    EXPECT_TRUE(boxes.empty());
    if (c.match != nullptr) {
        ExpectMatch(c.match, c.statusNotes);
    } else {
        ExpectNoMatch(path, c.statusNotes);
    }
    if (c.editAfter) {
        c.editAfter();
        ExpectVerdict(QString(), QString(), VERIFY_COLOR_NEUTRAL);
        EXPECT_EQ(WidgetText(StringCreateFile), WidgetText(StringCheckFile));
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, VerifyExpected, ::testing::ValuesIn(ExpectedCases()),
                         [](const auto& info) {
                             return AttemptCaseName(info.param.label).toStdString();
                         });

TEST_F(WorkflowTest, CheckWithoutFileShowsNoFile) {
    SetText(StringExpected, Digest("MD5"));
    ShowVerifyResult(u"old verdict", VERIFY_COLOR_MATCH);
    ShowTabOf(ButtonCheck);
    std::vector<SeenMessageBox> boxes = CloseMessageBoxesDuring([] {
        Click(ButtonCheck);
        FinishChecksums();
    });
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
// expected text. When the text could have matched, the file was tried and the status says why it
// could not be read; a text no digest can equal needs no read at all.
TEST_F(WorkflowTest, UnreadableFileNeverMatches) {
    const struct {
        QString path;
        const char* reason;
    } paths[] = {{dir_.filePath("missing.txt"), "No such file or directory"},
                 {dir_.path(), "not a regular file"}};
    // `note`: why a text no digest can equal was not compared, without a read of the file.
    const struct {
        QString expected;
        bool tried;
        const char* note = "";
    } expectedTexts[] = {
        {QString(), false, " (no checksum to compare: the field is empty)"},
        {QStringLiteral("  "), false, " (no checksum to compare: the field is empty)"},
        {QStringLiteral("0000000g"), false, " (not a checksum: \"g\" is not a hexadecimal digit)"},
        {Digest("CRC32"), true},
        {QStringLiteral("00000000"), true},
        {Digest("SHA3 512"), true}};
    for (const auto& p : paths) {
        for (const auto& e : expectedTexts) {
            SCOPED_TRACE((p.path + " / '" + e.expected + "'").toStdString());
            SetText(StringCreateFile, p.path);
            SetText(StringExpected, e.expected);
            std::vector<SeenMessageBox> boxes = CloseMessageBoxesDuring([] {
                Click(ButtonCheck);
                FinishChecksums();
            });
            EXPECT_TRUE(boxes.empty());
            const QString text = "This checksum does not match for " + p.path;
            const QString why = " (cannot read it: " + QString::fromLatin1(p.reason) + ")";
            ExpectVerdict(text, (e.tried ? text + why : text) + QString::fromLatin1(e.note),
                          VERIFY_COLOR_MISMATCH);
        }
    }
}

// The file picked on the Check tab becomes the file of both tabs, so Check verifies it.
TEST_F(WorkflowTest, BrowseCheckFileSetsBothFileFieldsAndGenerates) {
    const QString old = MakeFile("old.txt", QByteArray("something else"));
    SetText(StringCreateFile, old);
    const QString path = MakeFile("picked.txt", FILE_BYTES);
    ShowTabOf(ButtonCheckBrowse);
    SetStatus(QStringLiteral("old status"));
    AnswerFileDialogDuring(path, [] {
        Click(ButtonCheckBrowse);
        FinishChecksums();
    });
    EXPECT_EQ(WidgetText(StringCheckFile), path);
    EXPECT_EQ(WidgetText(StringCreateFile), path);
    EXPECT_EQ(StatusText(), QString());
    for (const ChecksumRow& row : CHECKSUM_ROWS) {
        EXPECT_EQ(WidgetText(row.result), OracleDigest(FILE_BYTES, row.algorithm, row.bits));
    }
    SetText(StringExpected, Digest("SHA2 384"));
    Click(ButtonCheck);
    FinishChecksums();
    ExpectMatch("SHA2 384");

    // Cancelling changes nothing but the status text.
    AnswerFileDialogDuring(QString(), [] {
        Click(ButtonCheckBrowse);
        FinishChecksums();
    });
    EXPECT_EQ(WidgetText(StringCheckFile), path);
    EXPECT_EQ(WidgetText(StringCreateFile), path);
    EXPECT_EQ(WidgetText(TextVerifyResult), QStringLiteral("OK - SHA2 384 Match"));
    EXPECT_EQ(StatusText(), QString());

    // Another file: the green verdict was about the previous one and goes; the pasted checksum
    // stays for the next Check, which now tells the truth about the new file.
    AnswerFileDialogDuring(old, [] {
        Click(ButtonCheckBrowse);
        FinishChecksums();
    });
    EXPECT_EQ(WidgetText(StringCreateFile), old);
    ExpectVerdict(QString(), QString(), VERIFY_COLOR_NEUTRAL);
    EXPECT_EQ(WidgetText(StringExpected), Digest("SHA2 384"));
    Click(ButtonCheck);
    FinishChecksums();
    ExpectNoMatch(old, " (no match: compared as SHA-384 and SHA3-384)");
}

} // namespace
