// The pure parts of Verify: reading a sums-file line, and which attempts a text's length allows.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/workflows/ui_support.h"
#include "workflows/checksum_line.h"
#include "workflows/verify_attempts.h"

namespace {

// Checks the pure parsing that Verify relies on, without a window. A table of labelled texts is
// fed through ParseChecksumLine, and each result is compared field by field with the expected
// checksum, the unescaped name and the name as written. An expected nullopt means the text is not
// a line and is compared as it stands. ChecksumToCompare is checked for trimming, and
// DigestTextLength and AttemptsOfLength are checked against OracleDigest output and a table of
// lengths.
const std::u16string kCrc = u"1c291ca3";
const std::u16string kMd5 = u"d41d8cd98f00b204e9800998ecf8427e";
const std::u16string kSha256 = u"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// An absent line means ParseChecksumLine must reject the text; otherwise all three fields must
// match.
struct LineCase {
    const char* label;
    std::u16string text;
    std::optional<ChecksumLine> line;
};

// Lets gtest print a case by its label in failure messages instead of dumping the struct's bytes.
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.label;
}

std::vector<LineCase> LineCases() {
    // The name and written name differ only when escapes are decoded, as in the Escaped case:
    // written keeps "\\n", the name holds a real line break.
    const auto line = [](std::u16string checksum, std::u16string name, std::u16string written) {
        return std::optional<ChecksumLine>(ChecksumLine{checksum, name, written});
    };
    return {
        {"Text", kSha256 + u"  a.iso", line(kSha256, u"a.iso", u"a.iso")},
        {"Binary", kMd5 + u" *a.iso", line(kMd5, u"a.iso", u"a.iso")},
        {"NameWithSpaces", kCrc + u"  two  spaces ", line(kCrc, u"two  spaces ", u"two  spaces ")},
        // Blanks around a name belong to it, as coreutils reads the line.
        {"NameStartingWithABlank", kCrc + u"   two  spaces ",
         line(kCrc, u" two  spaces ", u" two  spaces ")},
        {"NameStartingWithATab", kCrc + u"  \tzzz", line(kCrc, u"\tzzz", u"\tzzz")},
        {"NameWithFolder", kMd5 + u"  ./dl/a.iso", line(kMd5, u"./dl/a.iso", u"./dl/a.iso")},
        {"UpperCaseHex", u"D41D8CD98F00B204E9800998ECF8427E  a",
         line(u"D41D8CD98F00B204E9800998ECF8427E", u"a", u"a")},
        {"Escaped", u"\\" + kMd5 + u"  a\\\\b\\nc\\rd",
         line(kMd5, u"a\\b\nc\rd", u"a\\\\b\\nc\\rd")},
        {"UnescapedBackslash", kMd5 + u"  a\\nb", line(kMd5, u"a\\nb", u"a\\nb")},
        {"Tag", u"SHA256 (a.iso) = " + kSha256, line(kSha256, u"a.iso", u"a.iso")},
        {"TagSha3", u"SHA3-256 (a b) = " + kSha256, line(kSha256, u"a b", u"a b")},
        {"TagNameWithSeparator", u"MD5 (x) = y) = " + kMd5, line(kMd5, u"x) = y", u"x) = y")},
        {"TagEscaped", u"\\MD5 (a\\nb) = " + kMd5, line(kMd5, u"a\nb", u"a\\nb")},
        // Not lines: compared as they stand.
        {"Bare", kSha256, std::nullopt},
        {"OneSpace", kMd5 + u" a.iso", line(kMd5, u"a.iso", u"a.iso")},
        {"TabSeparator", kMd5 + u"\t a.iso", line(kMd5, u"a.iso", u"a.iso")},
        {"NoName", kMd5 + u" ", std::nullopt},
        {"OnlyBlanksAfter", kMd5 + u"   ", std::nullopt},
        {"NotADigestLength", u"abcdef  a.iso", std::nullopt},
        {"NonHexChecksum", u"z41d8cd98f00b204e9800998ecf8427e  a", std::nullopt},
        {"TwoLines", kMd5 + u"  a\n" + kMd5 + u"  b", std::nullopt},
        {"LineBreakInside", kMd5 + u"  a\rb", std::nullopt},
        {"UnknownEscape", u"\\" + kMd5 + u"  a\\tb", std::nullopt},
        {"TrailingEscape", u"\\" + kMd5 + u"  ab\\", std::nullopt},
        {"TagWithoutName", u"MD5 () = " + kMd5, std::nullopt},
        {"TagWithoutAlgorithm", u"(a) = " + kMd5, std::nullopt},
        {"TagOneSpaceMissing", u"MD5 (a)= " + kMd5, std::nullopt},
        {"TagNonHex", u"MD5 (a) = " + kMd5 + u"x", std::nullopt},
        {"Empty", u"", std::nullopt},
    };
}

class ParseLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ParseLine, ChecksumAndName) {
    const std::optional<ChecksumLine> got = ParseChecksumLine(GetParam().text);
    const std::optional<ChecksumLine>& want = GetParam().line;
    // Asserted, not expected, so a missing result is never dereferenced below.
    ASSERT_EQ(got.has_value(), want.has_value());
    if (!want)
        return;
    EXPECT_TRUE(got->checksum == want->checksum);
    EXPECT_TRUE(got->name == want->name);
    EXPECT_TRUE(got->writtenName == want->writtenName);
}

// The label becomes the test name, so every label must be unique and made only of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Lines, ParseLine, ::testing::ValuesIn(LineCases()),
                         [](const auto& info) { return std::string(info.param.label); });

// A text that parses as a line is reduced to its checksum after trimming; any other text is only
// trimmed, keeping its inner blanks.
TEST(ChecksumToCompare, TrimsAndReducesLines) {
    EXPECT_TRUE(ChecksumToCompare(u"  " + kMd5 + u"  a.iso\r\n") == kMd5);
    EXPECT_TRUE(ChecksumToCompare(u"\t" + kMd5 + u" ") == kMd5);
    EXPECT_TRUE(ChecksumToCompare(u" not a line ") == u"not a line");
}

// The lengths come from the algorithms' own output sizes, checked against OpenSSL and zlib.
TEST(AttemptsOfLength, EachLengthNamesTheAttemptsOfThatLengthInOrder) {
    // Each attempt's expected text length must equal the length of a real digest of "x", so both
    // tables agree with the algorithms.
    for (const VerifyAttempt& attempt : VERIFY_ATTEMPTS) {
        SCOPED_TRACE(attempt.verdictName);
        const QString digest = OracleDigest(QByteArray("x"), attempt.algorithm, attempt.bits);
        EXPECT_EQ(DigestTextLength(attempt.algorithm, attempt.bits), std::size_t(digest.size()));
    }
    // Lengths 0, 63 and 65 name no attempt; a shared length lists SHA2 before SHA3.
    const struct {
        std::size_t length;
        std::vector<std::string> names;
    } cases[] = {
        {8, {"CRC32"}},
        {32, {"MD5"}},
        {40, {"SHA1"}},
        {56, {"SHA2 224", "SHA3 224"}},
        {64, {"SHA2 256", "SHA3 256"}},
        {96, {"SHA2 384", "SHA3 384"}},
        {128, {"SHA2 512", "SHA3 512"}},
        {0, {}},
        {63, {}},
        {65, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> names;
        // Names are collected in the order returned, so a change in that order fails the
        // comparison.
        for (const VerifyAttempt& attempt : AttemptsOfLength(c.length))
            names.push_back(attempt.verdictName);
        EXPECT_EQ(names, c.names) << c.length;
    }
}

} // namespace
