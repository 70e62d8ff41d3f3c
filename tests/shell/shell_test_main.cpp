/*
 * Shell test harness: one QApplication for the run, an exit function that only records the status,
 * and a main window built before each test and destroyed after it.
 */
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>

#include "shell/about_window.h"
#include "shell/app.h"
#include "shell/dispatch.h"
#include "shell/main_window.h"
#include "tests/shell/shell_support.h"

namespace {
int g_exit_status = -1;
void RecordExit(int status) {
    g_exit_status = status;
}
} // namespace

void Settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        // Sending deferred deletions explicitly frees objects released with deleteLater, which
        // processEvents alone leaves pending here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

int ObservedExitStatus() {
    return g_exit_status;
}

void ShellTest::SetUp() {
    // Reset first so a status recorded by an earlier test is never read as this one's.
    g_exit_status = -1;
    SetExitFunction(RecordExit);
    PrepareResources();
    SetupMainWindow();
    PostSizeEvent();
    Settle();
}

void ShellTest::TearDown() {
    CloseAboutWindow();
    DestroyMainWindow();
    Settle();
    SetExitFunction(nullptr);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Test discovery runs this binary without the test environment: offscreen unless told.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    // Keeps the application alive when TearDown closes its last window.
    application.setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
