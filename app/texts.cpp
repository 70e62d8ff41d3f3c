/*
 * Builds the program's title, version, build line and maker line once into file-level strings,
 * which the accessors hand out by reference. ComposeAppTexts must run before any accessor,
 * MainWindowTitle or ComposeAboutInfo, or they see empty strings. The build line joins the tool
 * tag, its version, the word size and the build time formatted by FormatDateMask, a small token
 * replacer over a UTC date.
 */
#include "app/texts.h"

#include <chrono>

#include "app/version.h"

namespace {

// The build line is made of these parts rather than written out, so each one stays a fact of
// its own: the tool's tag, its version, the word size and the build time.
constexpr const char* BUILD_TOOL_TAG = "GCC";
constexpr const char* BUILD_TOOL_VERSION = "5.61"; // two decimals
constexpr int WORD_SIZE = 64;
constexpr int64_t BUILD_TIMESTAMP = 1507140925;
constexpr const char16_t* BUILD_TIME_MASK = u"%yyyy/%mm/%dd - %hh:%ii:%ss";
constexpr const char* MAKER_WEB = "https://orvane.example";
constexpr const char* MAKER_MAIL = "contact@orvane.example";

struct AppTexts {
    std::u16string title;
    std::u16string version;
    std::u16string build_line;
    std::u16string maker_line;
};
AppTexts g_texts;

// Widens char by char, so the result is right only for ASCII text.
std::u16string Widen(std::string_view ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

// Pads with leading zeros to at least `width` characters and never truncates: Digits(7, 2) gives
// "07", while Digits(123, 2) stays "123".
std::u16string Digits(int64_t value, int width) {
    std::u16string text = Widen(std::to_string(value));
    if (text.size() < std::size_t(width))
        text.insert(0, std::size_t(width) - text.size(), u'0');
    return text;
}

} // namespace

std::u16string FormatDateMask(std::u16string_view mask, int64_t seconds) {
    using namespace std::chrono;
    const sys_seconds time{std::chrono::seconds(seconds)};
    // Splits the instant into its day and the time since midnight; floor rather than truncation
    // keeps days before 1970 right when `seconds` is negative.
    const sys_days day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{time - day};
    const struct {
        std::u16string_view token;
        std::u16string value;
    } fields[] = {
        {u"%yyyy", Digits(int(date.year()), 4)},      {u"%mm", Digits(unsigned(date.month()), 2)},
        {u"%dd", Digits(unsigned(date.day()), 2)},    {u"%hh", Digits(clock.hours().count(), 2)},
        {u"%ii", Digits(clock.minutes().count(), 2)}, {u"%ss", Digits(clock.seconds().count(), 2)},
    };
    std::u16string out;
    // At each position the first token that matches is written as its value and skipped whole;
    // otherwise one character is copied, so "%x" or a lone "%" passes through unchanged.
    for (std::size_t i = 0; i < mask.size();) {
        bool replaced = false;
        for (const auto& field : fields) {
            if (mask.substr(i, field.token.size()) == field.token) {
                out += field.value;
                i += field.token.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            out += mask[i];
            ++i;
        }
    }
    return out;
}

void ComposeAppTexts() {
    g_texts.title = u"Orvane Checksum & Tool Text";
    g_texts.version = Widen(PROGRAM_VERSION);
    g_texts.build_line = Widen(BUILD_TOOL_TAG) + u' ' + Widen(BUILD_TOOL_VERSION) + u'/' +
                         Widen(std::to_string(WORD_SIZE)) + u" Bits - " +
                         FormatDateMask(BUILD_TIME_MASK, BUILD_TIMESTAMP);
    g_texts.maker_line = Widen(MAKER_WEB) + u" - " + Widen(MAKER_MAIL);
}

const std::u16string& AppTitle() {
    return g_texts.title;
}
const std::u16string& AppVersion() {
    return g_texts.version;
}
const std::u16string& BuildLine() {
    return g_texts.build_line;
}
const std::u16string& MakerLine() {
    return g_texts.maker_line;
}

std::u16string MainWindowTitle() {
    return AppTitle() + u" v" + AppVersion();
}

std::u16string ComposeAboutInfo() {
    return u"Version: " + AppVersion() + u" - Freeware\r\nCompilation: " + BuildLine() + u"\r\n" +
           MakerLine();
}
