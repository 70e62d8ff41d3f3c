/*
 * Shared harness for the Qt tests: one QApplication for the run, an exit function that records the
 * status instead of exiting, and per-test build and teardown of the main window.
 */
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>

#include "app/dispatch.h"
#include "app/startup.h"
#include "app/texts.h"
#include "qt/about_window.h"
#include "qt/fonts.h"
#include "qt/main_window.h"
#include "qt/startup.h"
#include "tests/qt/qt_support.h"

namespace {
int g_exit_status = -1;
void RecordExit(int status) {
    g_exit_status = status;
}
} // namespace

void Settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        // Deferred deletions are sent explicitly because processEvents alone does not run them
        // here; repeating three times also handles events posted while earlier ones ran.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

int ObservedExitStatus() {
    return g_exit_status;
}

void FrontEndTest::SetUp() {
    g_exit_status = -1;
    SetExitFunction(RecordExit);
    PrepareResources();
    SetupMainWindow();
    PostSizeEvent();
    Settle();
}

void FrontEndTest::TearDown() {
    CloseAboutWindow();
    DestroyMainWindow();
    Settle();
    // Cleared only after Settle, so an exit requested by the last queued events is still recorded.
    SetExitFunction(nullptr);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Test discovery runs this binary without the test environment: offscreen unless told.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    // Otherwise closing the windows in TearDown could quit the application before later tests run.
    application.setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
