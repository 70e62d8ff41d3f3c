#include "qt/startup.h"

#include <filesystem>

#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include "app/dispatch.h"
#include "app/front_end.h"
#include "app/startup.h"
#include "app/version.h"
#include "qt/about_window.h"
#include "qt/fonts.h"
#include "qt/images.h"
#include "qt/main_window.h"

namespace {

// At the program's end: every window goes, then the fonts and images they showed.
void CloseWindows() {
    CloseAboutWindow();
    DestroyMainWindow();
    ReleaseImages();
    ReleaseFonts();
}

} // namespace

void PrepareResources() {
    UseProgramStyle();
    CreateDefaultFont();
    DecodeImage(ImageArrow);
    CreateFont(FontText);
    CreateFont(FontEditor);
    DecodeImage(ImageLogo);
    CreateFont(FontTitle);
    CreateFont(FontSmall);
    FrontEnd front_end;
    front_end.toggle_about = ToggleAboutWindow;
    front_end.close_about = CloseAboutWindow;
    front_end.lay_out_main = OnResize;
    front_end.apply_on_top = OnToggleOnTop;
    front_end.close_windows = CloseWindows;
    InstallFrontEnd(front_end);
    PrepareProgram();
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
    QGuiApplication::setDesktopFileName(QString::fromLatin1(DESKTOP_FILE_NAME));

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
