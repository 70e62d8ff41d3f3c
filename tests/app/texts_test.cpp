// The application texts and the date mask behind the build line.
#include <string>

#include <gtest/gtest.h>

#include "app/texts.h"

namespace {

std::string Narrow(const std::u16string& text) {
    return std::string(text.begin(), text.end()); // the texts here are ASCII
}

} // namespace

TEST(AppTexts, AreComposedFromTheirParts) {
    ComposeAppTexts();
    EXPECT_EQ(AppTitle(), u"Orvane Checksum & Tool Text");
    EXPECT_EQ(AppVersion(), u"2.1");
    // The tag is one word followed by one blank; the rest is fixed.
    const std::string build = Narrow(BuildLine());
    const std::size_t blank = build.find(' ');
    ASSERT_NE(blank, std::string::npos);
    ASSERT_GT(blank, 0u);
    EXPECT_EQ(build.substr(blank + 1), "5.61/64 Bits - 2017/10/04 - 18:15:25");
    const std::string maker = Narrow(MakerLine());
    const std::size_t dash = maker.find(" - ");
    ASSERT_NE(dash, std::string::npos);
    ASSERT_EQ(maker.find(" - ", dash + 1), std::string::npos);
    const std::string web = maker.substr(0, dash);
    const std::string mail = maker.substr(dash + 3);
    EXPECT_TRUE(web.starts_with("https://")) << web;
    EXPECT_TRUE(web.ends_with(".example")) << web;
    EXPECT_NE(mail.find('@'), std::string::npos) << mail;
    EXPECT_TRUE(mail.ends_with(".example")) << mail;
}

TEST(AppTexts, DateMaskWritesEachFieldWithLeadingZeros) {
    struct Case {
        int64_t seconds;
        const char16_t* mask;
        const char16_t* expected;
    };
    const Case cases[] = {
        {1507140925, u"%yyyy/%mm/%dd - %hh:%ii:%ss", u"2017/10/04 - 18:15:25"},
        {0, u"%yyyy/%mm/%dd - %hh:%ii:%ss", u"1970/01/01 - 00:00:00"},
        {951782400, u"%dd.%mm.%yyyy", u"29.02.2000"},          // leap day
        {1507140925, u"built %hh%ii%ss%%", u"built 181525%%"}, // other text stays
        {1507140925, u"%y %m %yyyy", u"%y %m 2017"},           // partial tokens are text
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatDateMask(c.mask, c.seconds), c.expected) << Narrow(c.mask);
    }
}
