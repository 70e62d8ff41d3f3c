// The workflows and text tools as plain C++: linked against the in-memory widget operations
// instead of Qt, they read and write widgets, the clipboard and message boxes the same way.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "digest/registry.h"
#include "tests/plain/memory_ui.h"
#include "texttools/actions.h"
#include "ui/checksum_rows.h"
#include "workflows/generate.h"
#include "workflows/transfer.h"
#include "workflows/verify.h"

namespace {

// Published digests of "abc".
constexpr char16_t kCrc32Abc[] = u"352441c2";
constexpr char16_t kMd5Abc[] = u"900150983cd24fb0d6963f7d28e17f72";
constexpr char16_t kSha1Abc[] = u"a9993e364706816aba3e25717850c26c9cd0d89d";
constexpr char16_t kSha256Abc[] =
    u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

std::string Narrow(const std::u16string& text) {
    return std::filesystem::path(text).string();
}

class PlainWorkflows : public ::testing::Test {
  protected:
    void SetUp() override {
        memory_ui::Reset();
        dir_ =
            std::filesystem::temp_directory_path() /
            ("orvane-plain-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::u16string MakeFile(const char* name, const std::string& bytes) {
        const std::filesystem::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.u16string();
    }
    std::filesystem::path dir_;
};

TEST_F(PlainWorkflows, CheckFindsTheFirstMatchingAttemptOrReportsNone) {
    const std::u16string path = MakeFile("abc.txt", "abc");
    struct Case {
        std::u16string expected;
        std::u16string verdict; // empty: no attempt matches
    };
    const Case cases[] = {
        {u"352441C2", u"CRC32"},
        {u"  " + std::u16string(kMd5Abc) + u"\r\n", u"MD5"},
        {kSha1Abc, u"SHA1"},
        {kSha256Abc, u"SHA2 256"},
        {u"0x" + std::u16string(kCrc32Abc), u""},
        {u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.expected));
        SetWidgetText(StringCreateFile, path);
        SetWidgetText(StringExpected, c.expected);
        OnCheck();
        if (c.verdict.empty()) {
            const std::u16string none = u"This checksum does not match for " + path;
            EXPECT_EQ(GetWidgetText(TextVerifyResult), none);
            EXPECT_EQ(GetStatusText(), none);
            EXPECT_EQ(GetWidgetBackground(TextVerifyResult), VERIFY_COLOR_MISMATCH);
        } else {
            EXPECT_EQ(GetWidgetText(TextVerifyResult), u"OK - " + c.verdict + u" Match");
            EXPECT_EQ(GetStatusText(), c.verdict + u" Match");
            EXPECT_EQ(GetWidgetBackground(TextVerifyResult), VERIFY_COLOR_MATCH);
        }
    }
    EXPECT_TRUE(memory_ui::Messages().empty());

    SetWidgetText(StringCreateFile, u"");
    OnCheck();
    ASSERT_EQ(memory_ui::Messages().size(), 1u);
    EXPECT_EQ(memory_ui::Messages()[0].title, u"No file");
    EXPECT_EQ(memory_ui::Messages()[0].text, u"Select a file to check");
    EXPECT_EQ(GetWidgetBackground(TextVerifyResult), VERIFY_COLOR_NEUTRAL);
}

TEST_F(PlainWorkflows, DropsGenerateForOneFileNameNoneForSeveralAndVerifyText) {
    const std::u16string abc = MakeFile("abc.txt", "abc");
    EnableWidget(ButtonCopySelected, false);
    OnDrop({{abc}, u"file:///ignored"});
    EXPECT_EQ(GetWidgetText(StringCreateFile), abc);
    EXPECT_EQ(GetWidgetText(StringCheckFile), abc);
    EXPECT_EQ(GetWidgetText(StringResultMd5), kMd5Abc);
    EXPECT_EQ(GetWidgetText(StringResultSha2_256), kSha256Abc);
    EXPECT_TRUE(IsWidgetEnabled(ButtonCopySelected));

    OnDrop({{}, u"\t" + std::u16string(kSha1Abc) + u"\n"});
    EXPECT_EQ(GetWidgetText(StringExpected), kSha1Abc);
    EXPECT_EQ(GetWidgetText(TextVerifyResult), u"OK - SHA1 Match");

    const std::u16string other = MakeFile("other.txt", "other");
    OnDrop({{abc, other}, u""});
    EXPECT_EQ(GetWidgetText(StringCreateFile), abc + u"\n" + other);
    for (const ChecksumRow& row : CHECKSUM_ROWS) {
        EXPECT_EQ(GetWidgetText(row.result), u"") << row.reportLabel;
    }
}

TEST_F(PlainWorkflows, ReportDragAndBrowseGoThroughThePlatformServices) {
    SetWidgetText(StringResultMd5, u"m");
    SetWidgetText(StringResultSha3_512, u"s");
    memory_ui::SetChecked(CheckSha3_512, true);
    memory_ui::SetChecked(CheckMd5, true);
    OnCopySelected();
    const std::u16string report =
        std::u16string(u"MD5:  m") + PLATFORM_LINE_END + u"SHA-3 512: s" + PLATFORM_LINE_END;
    EXPECT_EQ(GetClipboardText(), report);
    ASSERT_EQ(memory_ui::Messages().size(), 1u);
    EXPECT_EQ(memory_ui::Messages()[0].title, u"Clipboard Content");
    EXPECT_EQ(memory_ui::Messages()[0].text,
              report + PLATFORM_LINE_END + u"Use Ctrl + V in your application");

    OnDragChecksum(ImageDragSha1); // an empty field starts no drag
    OnDragChecksum(ImageDragSha3_512);
    ASSERT_EQ(memory_ui::Drags().size(), 1u);
    EXPECT_EQ(memory_ui::Drags()[0].source, ImageDragSha3_512);
    EXPECT_EQ(memory_ui::Drags()[0].text, u"s");

    const std::u16string abc = MakeFile("abc.txt", "abc");
    SetStatusText(u"old status");
    memory_ui::AnswerFileDialog(abc);
    OnBrowseCreateFile();
    EXPECT_EQ(GetStatusText(), u"");
    EXPECT_EQ(GetWidgetText(StringCreateFile), abc);
    EXPECT_EQ(GetWidgetText(StringResultSha1), kSha1Abc);
}

TEST_F(PlainWorkflows, StrikeOfNothingIsReportedAndStruckAllTheSame) {
    memory_ui::SetChecked(CheckAutoClipboard, true);
    SetWidgetText(EditorStrikeOutput, u"old result");
    OnStrike();
    ASSERT_EQ(memory_ui::Messages().size(), 1u);
    EXPECT_EQ(memory_ui::Messages()[0].title, u"Error");
    EXPECT_EQ(memory_ui::Messages()[0].text, u"Nothing to encode");
    EXPECT_EQ(GetWidgetText(EditorStrikeOutput), u" \u0336   ");
    EXPECT_EQ(GetClipboardText(), u" \u0336   ");
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    register_crc32();
    register_md5();
    register_sha1();
    register_sha2();
    register_sha3();
    return RUN_ALL_TESTS();
}
