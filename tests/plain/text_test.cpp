// The shared text helpers: UTF-8 and UTF-16 both ways, with every kind of broken input replaced
// rather than passed on, and the small counting and suffix helpers.
#include <gtest/gtest.h>

#include <string>

#include "ui/text.h"

namespace {

TEST(Utf, ConvertsBothWaysAndReplacesWhatIsBroken) {
    const struct {
        const char* what;
        std::string utf8;
        std::u16string utf16;
    } both[] = {
        {"ascii", "abc", u"abc"},
        {"two, three and four bytes", "\xC3\xA9\xE2\x80\x8B\xF0\x9F\x98\x80",
         u"\u00e9\u200b\U0001F600"},
        {"empty", "", u""},
    };
    for (const auto& c : both) {
        EXPECT_EQ(Utf8Of(c.utf16), c.utf8) << c.what;
        EXPECT_TRUE(Utf16Of(c.utf8) == c.utf16) << c.what;
    }
    // Each byte that begins no valid sequence is one U+FFFD; reading goes on with the next byte.
    const struct {
        const char* what;
        std::string utf8;
        std::u16string utf16;
    } broken[] = {
        {"stray byte",
         "a\xFF"
         "b",
         u"a\uFFFDb"},
        {"overlong NUL", "\xC0\x80", u"\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"cut at the end", "x\xE2\x80", u"x\uFFFD\uFFFD"},
        {"lone continuation",
         "\x80"
         "a",
         u"\uFFFDa"},
    };
    for (const auto& c : broken)
        EXPECT_TRUE(Utf16Of(c.utf8) == c.utf16) << c.what;
    EXPECT_EQ(Utf8Of(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(Utf8Of(u"a" + std::u16string(1, char16_t(0xDC00)) + u"b"), "a\xEF\xBF\xBD"
                                                                         "b");
}

TEST(TextHelpers, SurrogatesSuffixesAndCounts) {
    EXPECT_TRUE(IsHighSurrogate(0xD800) && IsHighSurrogate(0xDBFF));
    EXPECT_FALSE(IsHighSurrogate(0xDC00) || IsHighSurrogate(0xD7FF));
    EXPECT_TRUE(IsLowSurrogate(0xDC00) && IsLowSurrogate(0xDFFF));
    EXPECT_FALSE(IsLowSurrogate(0xDBFF) || IsLowSurrogate(0xE000));
    EXPECT_TRUE(EndsWith("SHA256SUMS", "SUMS"));
    EXPECT_TRUE(EndsWith("x", ""));
    EXPECT_FALSE(EndsWith("UMS", "SUMS"));
    EXPECT_EQ(CountText(1, "line", "lines"), "1 line");
    EXPECT_EQ(CountText(0, "line", "lines"), "0 lines");
    EXPECT_TRUE(CountText(12345, u"file", u"files") == u"12345 files");
    EXPECT_TRUE(DecimalText(0) == u"0");
}

} // namespace
