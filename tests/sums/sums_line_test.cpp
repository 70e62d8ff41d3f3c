// The one checksum-line reader: every form, the escapes, the blanks coreutils keeps in a name,
// Unicode blanks around a checksum, and what each line is compared as.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "workflows/sums_line.h"
#include "workflows/verify_attempts.h"

namespace {

// The three checksums have 8, 32 and 64 hex digits, and the reader and the attempts go by that
// count: with no tag or file name to decide, a 64-digit line is tried as both "SHA2 256" and "SHA3
// 256" (the empty-text case below).
const std::string kCrc = "1c291ca3";
const std::string kMd5 = "d41d8cd98f00b204e9800998ecf8427e";
const std::string kSha256 = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
// These are raw UTF-8 byte sequences, so the trimming cases put multi-byte characters right beside
// the checksum's ASCII digits.
const std::string kNbsp = "\xC2\xA0";
const std::string kBom = "\xEF\xBB\xBF";
const std::string kZwsp = "\xE2\x80\x8B";

// The expected outcome of reading one line; every field but `kind` is compared only when the read
// gives SumsLineKind::Line, so a bad or skipped want sets only its kind.
struct Want {
    SumsLineKind kind;
    SumsLineForm form = SumsLineForm::Gnu;
    std::string checksum = {};
    std::string name = {};
    std::string tag = {};
    bool binary = false;
    // True when Unicode blanks, a byte-order mark or a zero-width character beside the checksum
    // were dropped; ASCII blanks before the line leave it false ("BlanksBeforeLine").
    bool unicodeTrimmed = false;
};

struct LineCase {
    const char* label;
    std::string text;
    // From the cases, -1 is undecided, 0 is the two-blank form already chosen (a one-blank line is
    // then bad) and 1 is the one-blank form already chosen (a two-blank line then reads as a name
    // beginning with a blank).
    int state; // -1, 0 or 1: SumsReaderState::oneSpace before the line
    Want want;
};

// Each label becomes the test's name at the instantiation below, so labels must be unique and hold
// only letters and digits.
std::vector<LineCase> Cases() {
    using K = SumsLineKind;
    using F = SumsLineForm;
    // Bad and skipped lines carry no fields, so these wants give only the kind.
    const Want bad{K::Bad};
    const Want skipped{K::Skipped};
    // "NameOfOneBlank" falls to the one-blank form because the two-blank reading would leave an
    // empty name, which "NoName" shows is bad.
    return {
        {"Text", kSha256 + "  a.iso", -1, {K::Line, F::Gnu, kSha256, "a.iso"}},
        {"Binary", kMd5 + " *a.iso", -1, {K::Line, F::Gnu, kMd5, "a.iso", "", true}},
        {"CrLf", kMd5 + "  a.iso\r", -1, {K::Line, F::Gnu, kMd5, "a.iso"}},
        {"NameWithSpaces", kCrc + "  two  spaces", -1, {K::Line, F::Gnu, kCrc, "two  spaces"}},
        {"NameWithLeadingBlank", kCrc + "   lead", -1, {K::Line, F::Gnu, kCrc, " lead"}},
        {"NameWithTrailingBlank", kCrc + "  trail ", -1, {K::Line, F::Gnu, kCrc, "trail "}},
        {"NameWithLeadingTab", kCrc + "  \tx", -1, {K::Line, F::Gnu, kCrc, "\tx"}},
        {"TabAfterChecksum", kMd5 + "\t a", -1, {K::Line, F::Gnu, kMd5, "a"}},
        {"BlanksBeforeLine", " \t" + kMd5 + "  a", -1, {K::Line, F::Gnu, kMd5, "a"}},
        {"Utf8Name",
         kMd5 + "  \xC3\xA9t\xC3\xA9 \xE2\x9C\x93",
         -1,
         {K::Line, F::Gnu, kMd5, "\xC3\xA9t\xC3\xA9 \xE2\x9C\x93"}},
        {"UpperCaseHex",
         "D41D8CD98F00B204E9800998ECF8427E  a",
         -1,
         {K::Line, F::Gnu, "D41D8CD98F00B204E9800998ECF8427E", "a"}},
        {"Escaped", "\\" + kMd5 + "  a\\\\b\\nc\\rd", -1, {K::Line, F::Gnu, kMd5, "a\\b\nc\rd"}},
        {"UnescapedBackslash", kMd5 + "  a\\nb", -1, {K::Line, F::Gnu, kMd5, "a\\nb"}},
        {"UnknownEscape", "\\" + kMd5 + "  a\\tb", -1, bad},
        {"TrailingEscape", "\\" + kMd5 + "  ab\\", -1, bad},
        // One blank between checksum and name (BSD md5 -r), decided by the first such line.
        {"OneSpace", kMd5 + " a.iso", -1, {K::Line, F::OneSpace, kMd5, "a.iso"}},
        {"OneSpaceAfterTwo", kMd5 + " a.iso", 0, bad},
        {"TwoAfterOneSpace", kMd5 + "  a.iso", 1, {K::Line, F::OneSpace, kMd5, " a.iso"}},
        {"OneSpaceStar", kMd5 + " *", -1, {K::Line, F::OneSpace, kMd5, "*"}},
        {"NameOfOneBlank", kMd5 + "  ", -1, {K::Line, F::OneSpace, kMd5, " "}},
        {"NoName", kMd5 + " ", -1, bad},
        // Tagged forms.
        {"Tag",
         "SHA256 (a.iso) = " + kSha256,
         -1,
         {K::Line, F::Tagged, kSha256, "a.iso", "SHA256"}},
        {"TagSha3",
         "SHA3-256 (a b) = " + kSha256,
         -1,
         {K::Line, F::Tagged, kSha256, "a b", "SHA3-256"}},
        {"TagBlanksInName", "MD5 ( a ) = " + kMd5, -1, {K::Line, F::Tagged, kMd5, " a ", "MD5"}},
        {"TagNameWithSeparator",
         "MD5 (x) = y) = " + kMd5,
         -1,
         {K::Line, F::Tagged, kMd5, "x) = y", "MD5"}},
        {"TagEscaped", "\\MD5 (a\\nb) = " + kMd5, -1, {K::Line, F::Tagged, kMd5, "a\nb", "MD5"}},
        {"TagUnknownAlgorithm",
         "BLAKE2b (a) = " + kMd5,
         -1,
         {K::Line, F::Tagged, kMd5, "a", "BLAKE2b"}},
        {"Openssl",
         "SHA2-256(a.iso)= " + kSha256,
         -1,
         {K::Line, F::Openssl, kSha256, "a.iso", "SHA2-256"}},
        {"OpensslMd5", "MD5(x y)= " + kMd5, -1, {K::Line, F::Openssl, kMd5, "x y", "MD5"}},
        {"TagWithoutName", "MD5 () = " + kMd5, -1, bad},
        {"TagWithoutChecksum", "MD5 (a) = ", -1, bad},
        {"TagNonHex", "MD5 (a) = " + kMd5 + "x", -1, bad},
        {"TagOneSpaceMissing", "MD5 (a)= " + kMd5, -1, bad},
        // Unicode blanks, the byte-order mark and zero-width characters around the checksum.
        {"BomBefore", kBom + kMd5 + "  a", -1, {K::Line, F::Gnu, kMd5, "a", "", false, true}},
        {"NbspBefore", kNbsp + kMd5 + "  a", -1, {K::Line, F::Gnu, kMd5, "a", "", false, true}},
        {"ZeroWidthAfterTagged",
         "MD5 (a) = " + kMd5 + kZwsp,
         -1,
         {K::Line, F::Tagged, kMd5, "a", "MD5", false, true}},
        {"NbspInsideChecksum", kMd5.substr(0, 8) + kNbsp + kMd5.substr(8) + "  a", -1, bad},
        // Skipped and bad lines.
        {"Comment", "# made by hand", -1, skipped},
        {"Empty", "", -1, skipped},
        {"Blanks", " \t ", -1, skipped},
        {"Bare", kSha256, -1, bad},
        {"NotADigestLength", "abcdef  a.iso", -1, bad},
        {"NonHexChecksum", "z41d8cd98f00b204e9800998ecf8427e  a", -1, bad},
        {"NulInName", kMd5 + "  a" + std::string(1, '\0') + "b", -1, bad},
    };
}

// The fixture holds nothing; each parameter is one LineCase.
class ReadLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReadLine, GivesWhatCoreutilsReads) {
    const LineCase& c = GetParam();
    SumsReaderState state;
    // The state is set before the read because a line can decide the form for the lines after it.
    state.oneSpace = c.state;
    const SumsLineRead read = ReadSumsLine(c.text, &state);
    // Kinds are compared as ints so a mismatch prints, and the reader's problem text is shown to
    // explain it; ASSERT stops the case before field checks that would mean nothing.
    ASSERT_EQ(int(read.kind), int(c.want.kind)) << read.problem;
    if (read.kind == SumsLineKind::Bad) {
        // Every bad line must come with a reason.
        EXPECT_FALSE(read.problem.empty());
    }
    // Skipped lines have no fields to compare.
    if (read.kind != SumsLineKind::Line)
        return;
    EXPECT_EQ(int(read.line.form), int(c.want.form));
    EXPECT_EQ(read.line.checksum, c.want.checksum);
    EXPECT_EQ(read.line.name, c.want.name);
    EXPECT_EQ(read.line.tag, c.want.tag);
    EXPECT_EQ(read.line.binary, c.want.binary);
    EXPECT_EQ(read.line.unicodeTrimmed, c.want.unicodeTrimmed);
}

// Names each instance after its case's label.
INSTANTIATE_TEST_SUITE_P(Lines, ReadLine, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.label); });

// What a line is compared as: its tag alone, else the sums file's name when the length fits,
// else every attempt of its length in the Check tab's order.
TEST(AttemptsOfLine, TagThenFileNameThenLength) {
    // The attempt taken from a usual sums-file name, passed below as the hint that decides between
    // digests of the same length.
    const std::optional<VerifyAttempt> sha256File = AttemptOfSumsFileName("SHA256SUMS");
    // `text` is a tag prefix or empty for the GNU form, `fromName` is the file-name hint, `names`
    // lists the expected attempts' verdict names in order, and `problem` says whether a reason is
    // expected.
    const struct {
        const char* text;
        std::optional<VerifyAttempt> fromName;
        std::vector<std::string> names;
        bool problem;
    } cases[] = {
        {"SHA3-256 (a) = ", std::nullopt, {"SHA3 256"}, false},
        {"SHA256 (a) = ", std::nullopt, {"SHA2 256"}, false},
        {"MD5 (a) = ", std::nullopt, {}, true},     // a 64-digit MD5
        {"BLAKE2b (a) = ", std::nullopt, {}, true}, // no digest of ours
        {"", std::nullopt, {"SHA2 256", "SHA3 256"}, false},
        {"", sha256File, {"SHA2 256"}, false},
        {"SHA3-256 (a) = ", sha256File, {"SHA3 256"}, false},
    };
    // Each line ends in the 64-digit checksum: after the tag prefix, or as "<digits>  a" when the
    // text is empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text =
            *c.text ? std::string(c.text) + kSha256 : kSha256 + "  a"; // all 64 digits
        // Read with no reader state, so no earlier line has chosen a form.
        const SumsLineRead read = ReadSumsLine(text, nullptr);
        ASSERT_EQ(int(read.kind), int(SumsLineKind::Line));
        // A tag wins over the file name ("SHA3-256" with a SHA256SUMS hint gives "SHA3 256"); a
        // tag whose digest length differs from the line, or that names no known digest, gives no
        // attempts and a problem.
        const LineAttempts attempts = AttemptsOfLine(read.line, c.fromName);
        std::vector<std::string> names;
        for (const VerifyAttempt& attempt : attempts.attempts)
            names.push_back(attempt.verdictName);
        EXPECT_EQ(names, c.names);
        // A problem is expected exactly where the table says, and its text is printed on a
        // mismatch.
        EXPECT_EQ(!attempts.problem.empty(), c.problem) << attempts.problem;
    }
    // A 128-digit line in a SHA256SUMS is compared by its length.
    const SumsLineRead long_line = ReadSumsLine(kSha256 + kSha256 + "  a", nullptr);
    // 128 digits do not fit SHA256SUMS's digest, so the hint is dropped and both attempts of that
    // length are tried.
    EXPECT_EQ(AttemptsOfLine(long_line.line, sha256File).attempts.size(), 2u);
}

// Each tag as the tools write it, with case, hyphen and underscore variants; nullptr means the tag
// maps to no attempt.
TEST(AttemptOfTag, EveryNameTheToolsWrite) {
    const struct {
        const char* tag;
        const char* attempt;
    } cases[] = {
        {"CRC32", "CRC32"},       {"MD5", "MD5"},           {"SHA1", "SHA1"},
        {"SHA-1", "SHA1"},        {"SHA224", "SHA2 224"},   {"SHA2-224", "SHA2 224"},
        {"SHA256", "SHA2 256"},   {"SHA2-256", "SHA2 256"}, {"SHA-256", "SHA2 256"},
        {"sha256", "SHA2 256"},   {"SHA384", "SHA2 384"},   {"SHA2-384", "SHA2 384"},
        {"SHA512", "SHA2 512"},   {"SHA2-512", "SHA2 512"}, {"SHA3-224", "SHA3 224"},
        {"SHA3-256", "SHA3 256"}, {"SHA3-384", "SHA3 384"}, {"SHA3-512", "SHA3 512"},
        {"SHA3_512", "SHA3 512"}, {"BLAKE2b", nullptr},     {"SHA512t256", nullptr},
        {"SM3", nullptr},         {"RMD160", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<VerifyAttempt> attempt = AttemptOfTag(c.tag);
        // An empty string stands for "no attempt" on both sides, so a missing result and a missing
        // expectation compare equal.
        EXPECT_EQ(attempt ? std::string(attempt->verdictName) : std::string(),
                  c.attempt ? std::string(c.attempt) : std::string())
            << c.tag;
    }
    // What we write reads back as the same attempt.
    for (const VerifyAttempt& attempt : VERIFY_ATTEMPTS)
        EXPECT_STREQ(AttemptOfTag(TagOfAttempt(attempt))->verdictName, attempt.verdictName);
}

// Names with a SUMS or SUM suffix, or an extension naming a digest, map to an attempt; names that
// mention no digest give none.
TEST(AttemptOfSumsFileName, UsualNames) {
    const struct {
        const char* file;
        const char* attempt;
    } cases[] = {
        {"SHA256SUMS", "SHA2 256"},
        {"sha256sums.txt", "SHA2 256"},
        {"SHA1SUMS", "SHA1"},
        {"MD5SUMS", "MD5"},
        {"SHA512SUM", "SHA2 512"},
        {"SHA3-256SUMS", "SHA3 256"},
        {"x.iso.sha256", "SHA2 256"},
        {"x.iso.sha3-512", "SHA3 512"},
        {"x.md5", "MD5"},
        {"x.iso.sha256sum", "SHA2 256"},
        {"CHECKSUMS", nullptr},
        {"notes.txt", nullptr},
        {"Fedora-CHECKSUM", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<VerifyAttempt> attempt = AttemptOfSumsFileName(c.file);
        EXPECT_EQ(attempt ? std::string(attempt->verdictName) : std::string(),
                  c.attempt ? std::string(c.attempt) : std::string())
            << c.file;
    }
}

// Names are written as coreutils writes them, and read back to the same bytes.
TEST(SumsLineWriting, EscapesRoundTrip) {
    // Each name holds a character the writers escape or a leading blank, and is written in both
    // forms and read back.
    for (const std::string name : {"plain", "a b", "back\\slash", "new\nline", "cr\rx", " lead"}) {
        for (const bool tagged : {false, true}) {
            const std::string written = tagged ? TaggedSumsLine(VERIFY_ATTEMPTS[4], kSha256, name)
                                               : GnuSumsLine(kSha256, name);
            // Writers end the line with '\n'; the reader takes a line without it, so the last byte
            // is cut off before reading.
            ASSERT_EQ(written.back(), '\n');
            const SumsLineRead read =
                ReadSumsLine(std::string_view(written).substr(0, written.size() - 1), nullptr);
            ASSERT_EQ(int(read.kind), int(SumsLineKind::Line)) << written;
            EXPECT_EQ(read.line.name, name);
            EXPECT_EQ(read.line.checksum, kSha256);
        }
    }
    // A name containing a backslash makes the line start with a backslash and doubles the one in
    // the name.
    EXPECT_EQ(GnuSumsLine(kMd5, "a\\b"), "\\" + kMd5 + "  a\\\\b\n");
    // The tagged form is the tag, a blank, the name in parentheses, " = " and the checksum.
    EXPECT_EQ(TaggedSumsLine(VERIFY_ATTEMPTS[8], kSha256, "x"), "SHA3-256 (x) = " + kSha256 + "\n");
}

// The character is given as "U+" followed by its code point in hex.
TEST(CodePointText, NamesTheCharacter) {
    EXPECT_EQ(CodePointText("\xE2\x80\x8B"), "U+200B");
}

} // namespace
