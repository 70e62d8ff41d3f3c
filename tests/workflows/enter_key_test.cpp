// Enter in a text field runs the action of the field's tab: Generate on the Create tab, Check on
// the Check tab, for Return and keypad Enter alike, and for read-only fields as for editable ones.
#include <QTest>

#include "tests/ui_text.h"
#include "tests/workflows/ui_support.h"
#include "ui/checksum_rows.h"
#include "workflows/checksum_text.h"
#include "workflows/verdict.h"
#include "workflows/verify.h"
#include "workflows/verify_attempts.h"

namespace {

// The file's content; each digest the test expects is computed from these bytes by the oracle,
// never written out.
const QByteArray FILE_BYTES("Enter stands for the tab's button.\n");

// One row of the table: which field gets the key, which key and modifiers, and whether Generate
// (Create tab) or Check (Check tab) must be the outcome.
struct EnterCase {
    const char* name;
    WidgetId field;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool generates; // true: Generate runs; false: Check runs
};

// Lets gtest print the case's name instead of the raw bytes of the struct when a case fails.
void PrintTo(const EnterCase& c, std::ostream* os) {
    *os << c.name;
}

class EnterKeyTest : public WorkflowTest, public ::testing::WithParamInterface<EnterCase> {};

// True only when every result field of CHECKSUM_ROWS is empty; used before the key press, and
// after a Check case to show Generate did not run.
bool ResultsEmpty() {
    for (const ChecksumRow& row : CHECKSUM_ROWS) {
        if (!WidgetText(row.result).isEmpty())
            return false;
    }
    return true;
}

} // namespace

TEST_P(EnterKeyTest, EnterRunsTheActionOfTheFieldsTab) {
    const EnterCase& c = GetParam();
    const QString path = MakeFile("enter.bin", FILE_BYTES);
    const QString md5 = OracleDigest(FILE_BYTES, DIGEST_MD5, 0);
    const QString sha256 = OracleDigest(FILE_BYTES, DIGEST_SHA2, 256);
    SetText(StringCreateFile, path);
    SetText(StringCheckFile, path);
    // With the file's SHA-256 in Expected, a Check run yields "OK - SHA2 256 Match", so the
    // verdict text shows Check ran.
    SetText(StringExpected, sha256);
    // Clears the verdict so that any verdict seen afterwards can only come from this key press.
    ShowVerifyResult(std::u16string(), VERIFY_COLOR_NEUTRAL);
    ASSERT_TRUE(ResultsEmpty());

    // The field's tab must be showing for the field to take focus and receive the key.
    ShowTabOf(c.field);
    QWidget* field = WidgetOf(c.field);
    field->setFocus();
    QTest::keyClick(field, c.key, c.modifiers);

    if (c.generates) {
        // The SHA3-512 result turning non-empty is the sign that Generate has run; the MD5 result
        // is then compared with the oracle.
        EXPECT_TRUE(QTest::qWaitFor([] { return !WidgetText(StringResultSha3_512).isEmpty(); }));
        EXPECT_EQ(WidgetText(StringResultMd5), md5);
        EXPECT_EQ(WidgetText(TextVerifyResult), "") << "Check must not run";
    } else {
        EXPECT_TRUE(QTest::qWaitFor([] { return !WidgetText(TextVerifyResult).isEmpty(); }));
        EXPECT_EQ(WidgetText(TextVerifyResult), "OK - SHA2 256 Match");
        EXPECT_TRUE(ResultsEmpty()) << "Generate must not run";
    }
    // Expected must still hold exactly the digest in every case: Enter must add no character or
    // line break.
    EXPECT_EQ(WidgetText(StringExpected), sha256) << "Enter types nothing into the field";
}

// Each instance is named after its case; ReadOnlyResult_Return shows that a read-only result field
// on the Create tab still runs Generate.
INSTANTIATE_TEST_SUITE_P(
    Fields, EnterKeyTest,
    ::testing::Values(
        EnterCase{"CreateFile_Return", StringCreateFile, Qt::Key_Return, Qt::NoModifier, true},
        EnterCase{"CreateFile_KeypadEnter", StringCreateFile, Qt::Key_Enter, Qt::KeypadModifier,
                  true},
        EnterCase{"ReadOnlyResult_Return", StringResultSha1, Qt::Key_Return, Qt::NoModifier, true},
        EnterCase{"Expected_Return", StringExpected, Qt::Key_Return, Qt::NoModifier, false},
        EnterCase{"Expected_KeypadEnter", StringExpected, Qt::Key_Enter, Qt::KeypadModifier, false},
        EnterCase{"CheckFile_Return", StringCheckFile, Qt::Key_Return, Qt::NoModifier, false}),
    [](const ::testing::TestParamInfo<EnterCase>& info) { return std::string(info.param.name); });
