// The application texts and the date mask behind the build line.
#include <QDateTime>
#include <QTimeZone>

#include "shell/app.h"
#include "tests/shell/shell_support.h"

TEST(AppTexts, AreComposedFromTheirParts) {
    ComposeAppTexts();
    EXPECT_EQ(AppTitle(), "Orvane Checksum & Tool Text");
    EXPECT_EQ(AppVersion(), "2.1");
    // The tag is one word followed by one blank; the rest is fixed.
    const QString build = BuildLine();
    const qsizetype blank = build.indexOf(' ');
    ASSERT_GT(blank, 0);
    EXPECT_EQ(build.mid(blank + 1), "5.61/64 Bits - 2017/10/04 - 18:15:25");
    const QStringList maker = MakerLine().split(" - ");
    ASSERT_EQ(maker.size(), 2);
    EXPECT_TRUE(maker[0].startsWith("https://")) << maker[0].toStdString();
    EXPECT_TRUE(maker[0].endsWith(".example")) << maker[0].toStdString();
    EXPECT_TRUE(maker[1].contains('@')) << maker[1].toStdString();
    EXPECT_TRUE(maker[1].endsWith(".example")) << maker[1].toStdString();
}

TEST(AppTexts, DateMaskWritesEachFieldWithLeadingZeros) {
    struct Case {
        qint64 seconds;
        const char* mask;
        const char* expected;
    };
    const Case cases[] = {
        {1507140925, "%yyyy/%mm/%dd - %hh:%ii:%ss", "2017/10/04 - 18:15:25"},
        {0, "%yyyy/%mm/%dd - %hh:%ii:%ss", "1970/01/01 - 00:00:00"},
        {951782400, "%dd.%mm.%yyyy", "29.02.2000"},          // leap day
        {1507140925, "built %hh%ii%ss%%", "built 181525%%"}, // other text stays
        {1507140925, "%y %m %yyyy", "%y %m 2017"},           // partial tokens are text
    };
    for (const Case& c : cases) {
        const QDateTime time = QDateTime::fromSecsSinceEpoch(c.seconds, QTimeZone::utc());
        EXPECT_EQ(FormatDateMask(QString::fromLatin1(c.mask), time),
                  QString::fromLatin1(c.expected))
            << c.mask;
    }
}
