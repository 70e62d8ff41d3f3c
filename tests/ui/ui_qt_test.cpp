// The Qt implementation of the widget operations where no window is needed: jobs handed to the
// window's thread from workers.
#include <thread>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include "ui/widget_ops.h"

namespace {

// Workers post from their own threads; every job runs later, on the thread that runs the event
// loop, in the order each worker posted its jobs, and not before the loop takes it.
TEST(RunOnUiThread, JobsFromWorkersRunOnTheWindowThreadInOrder) {
    const std::thread::id window_thread = std::this_thread::get_id();
    constexpr int WORKERS = 4;
    constexpr int JOBS = 50;
    std::vector<std::vector<int>> seen(WORKERS); // touched only by the window thread
    bool all_on_window_thread = true;
    std::vector<std::thread> workers;
    for (int w = 0; w < WORKERS; ++w) {
        workers.emplace_back([&, w] {
            for (int j = 0; j < JOBS; ++j) {
                RunOnUiThread([&, w, j] {
                    all_on_window_thread &= std::this_thread::get_id() == window_thread;
                    seen[w].push_back(j);
                });
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    for (const std::vector<int>& jobs : seen)
        EXPECT_TRUE(jobs.empty()) << "ran before the loop";

    QElapsedTimer timer;
    timer.start();
    auto done = [&] {
        for (const std::vector<int>& jobs : seen) {
            if (jobs.size() < JOBS)
                return false;
        }
        return true;
    };
    while (!done() && timer.elapsed() < 10000)
        QCoreApplication::processEvents();
    EXPECT_TRUE(all_on_window_thread);
    for (int w = 0; w < WORKERS; ++w) {
        ASSERT_EQ(seen[w].size(), std::size_t(JOBS)) << "worker " << w;
        for (int j = 0; j < JOBS; ++j)
            EXPECT_EQ(seen[w][j], j) << "worker " << w;
    }
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
