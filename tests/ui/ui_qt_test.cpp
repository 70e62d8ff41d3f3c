// The Qt implementation of the widget operations where no window is needed: jobs handed to the
// window's thread from workers.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include "tests/ui/run_on_ui_thread_contract.h"
#include "ui/widget_ops.h"

namespace {

TEST(RunOnUiThread, JobsFromWorkersRunOnTheWindowThreadInOrder) {
    CheckJobsFromWorkersRunOnTheWindowThreadInOrder([](const std::function<bool()>& done) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 10000)
            QCoreApplication::processEvents();
        return done();
    });
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
