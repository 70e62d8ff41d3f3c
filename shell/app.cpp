#include "shell/app.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QProxyStyle>
#include <QTimeZone>

#include "digest/registry.h"
#include "shell/about_window.h"
#include "shell/dispatch.h"
#include "shell/images.h"
#include "shell/main_window.h"
#include "shell/version.h"
#include "workflows/checksum_job.h"

namespace {

// The build line is made of these parts rather than written out, so each one stays a fact of
// its own: the tool's tag, its version, the word size and the build time.
constexpr const char* kBuildToolTag = "GCC";
constexpr float kBuildToolVersion = 5.61f;
constexpr int kWordSize = 64;
constexpr qint64 kBuildTimestamp = 1507140925;
constexpr const char* kBuildTimeMask = "%yyyy/%mm/%dd - %hh:%ii:%ss";
constexpr const char* kMakerWeb = "https://orvane.example";
constexpr const char* kMakerMail = "contact@orvane.example";

struct AppTexts {
    QString title;
    QString version;
    QString build_line;
    QString maker_line;
};
AppTexts g_texts;

// A face missing on this system falls back to a sans-serif rather than the toolkit's default.
constexpr const char* kFallbackFace = "DejaVu Sans";

QFont g_default_font;
std::array<QFont, FONT_COUNT> g_fonts;

// How each font is made: face, size in points, weight.
struct FontSpec {
    const char* face;
    int points;
    bool bold;
};
constexpr FontSpec kDefaultFontSpec = {"Verdana", 8, false}; // FontDefault, which has no id
constexpr std::array<FontSpec, FONT_COUNT> kFontSpecs = {{
    {"Verdana", 10, false}, // FontText
    {"Tahoma", 10, false},  // FontEditor
    {"Verdana", 16, true},  // FontTitle
    {"Verdana", 8, false},  // FontSmall
}};

QFont MakeFont(const FontSpec& spec) {
    QFont font;
    font.setFamilies({QString::fromLatin1(spec.face), QString::fromLatin1(kFallbackFace)});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(spec.points);
    font.setBold(spec.bold);
    return font;
}

void CreateDefaultFont() {
    g_default_font = MakeFont(kDefaultFontSpec);
    QApplication::setFont(g_default_font);
}

void CreateFont(FontId id) {
    g_fonts[id] = MakeFont(kFontSpecs[id]);
}

// The toolkit's own look, with the check box caption set as close to its box as native check
// boxes set it, so that the captions fit the boxes' table widths.
class ShellStyle : public QProxyStyle {
  public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_CheckBoxLabelSpacing) {
            return 4;
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
    // Alt pressed and released alone takes the menu bar, whatever the base style's habit.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_MenuBar_AltKeyNavigation) {
            return 1;
        }
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

void UseShellStyle() {
    if (dynamic_cast<ShellStyle*>(QApplication::style()) == nullptr) {
        QApplication::setStyle(new ShellStyle());
    }
}

[[noreturn]] void ExitProcess(int status) {
    std::exit(status);
}

ExitFunction g_exit_function = nullptr;

} // namespace

// ---- Application texts ----------------------------------------------------------------------

QString FormatDateMask(const QString& mask, const QDateTime& time) {
    const QDate date = time.date();
    const QTime clock = time.time();
    const auto two = [](int value) {
        return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
    };
    const struct {
        const char* token;
        QString value;
    } fields[] = {
        {"%yyyy", QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'))},
        {"%mm", two(date.month())},
        {"%dd", two(date.day())},
        {"%hh", two(clock.hour())},
        {"%ii", two(clock.minute())},
        {"%ss", two(clock.second())},
    };
    QString out;
    for (qsizetype i = 0; i < mask.size();) {
        bool replaced = false;
        for (const auto& field : fields) {
            const QLatin1StringView token(field.token);
            if (mask.mid(i, token.size()) == token) {
                out += field.value;
                i += token.size();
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
    g_texts.title = QStringLiteral("Orvane Checksum & Tool Text");
    g_texts.version = QString::fromLatin1(kProgramVersion);
    const QDateTime built = QDateTime::fromSecsSinceEpoch(kBuildTimestamp, QTimeZone::utc());
    g_texts.build_line = QString::fromLatin1(kBuildToolTag) + QLatin1Char(' ') +
                         QString::number(static_cast<double>(kBuildToolVersion), 'f', 2) +
                         QLatin1Char('/') + QString::number(kWordSize) +
                         QStringLiteral(" Bits - ") +
                         FormatDateMask(QString::fromLatin1(kBuildTimeMask), built);
    g_texts.maker_line =
        QString::fromLatin1(kMakerWeb) + QStringLiteral(" - ") + QString::fromLatin1(kMakerMail);
}

const QString& AppTitle() {
    return g_texts.title;
}
const QString& AppVersion() {
    return g_texts.version;
}
const QString& BuildLine() {
    return g_texts.build_line;
}
const QString& MakerLine() {
    return g_texts.maker_line;
}

// ---- Fonts ----------------------------------------------------------------------------------

const QFont& DefaultFont() {
    return g_default_font;
}

const QFont& GetFont(FontId font) {
    if (font < 0 || font >= FONT_COUNT) {
        return g_default_font;
    }
    return g_fonts[font];
}

// ---- Start-up -------------------------------------------------------------------------------

void PrepareResources() {
    UseShellStyle();
    CreateDefaultFont();
    DecodeImage(ImageArrow);
    CreateFont(FontText);
    CreateFont(FontEditor);
    DecodeImage(ImageLogo);
    CreateFont(FontTitle);
    CreateFont(FontSmall);
    register_all_digests();
    ComposeAppTexts();
    const QImage icon = DecodeProgramIcon();
    if (!icon.isNull()) {
        QApplication::setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    }
}

int RunApplication(int argc, char** argv) {
    // The first argument is the file to checksum; Qt sees only the program name, so no argument
    // can turn into one of its own options. Its bytes are the file's name, whether or not they
    // are valid text.
    const std::filesystem::path file =
        argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::path();
    const bool has_file = argc > 1;
    static int qt_argc = 1;
    static char* qt_argv[] = {argv[0], nullptr};
    static QApplication* application = new QApplication(qt_argc, qt_argv);
    application->setQuitOnLastWindowClosed(false);
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopFileName));

    PrepareResources();
    SetupMainWindow();
    if (has_file) {
        RunStartupFile(file);
    }
    // The first size change of the window is handled once the loop runs, as every later one.
    PostSizeEvent();
    application->exec();
    ExitProgram();
    return 0;
}

// ---- Exit -----------------------------------------------------------------------------------

void SetExitFunction(ExitFunction function) {
    g_exit_function = function;
}

void ExitProgram() {
    // A checksum pass is not waited for: it is cancelled, and if its worker thread is still
    // alive the process ends without the static destructors the worker might still use.
    const bool worker_alive = AbandonChecksumJobs();
    CloseAboutWindow();
    DestroyMainWindow();
    ReleaseImages();
    g_default_font = QFont();
    g_fonts = {};
    if (g_exit_function != nullptr) {
        g_exit_function(0);
        return;
    }
    if (worker_alive) {
        std::fflush(nullptr);
        std::_Exit(0);
    }
    ExitProcess(0);
}
