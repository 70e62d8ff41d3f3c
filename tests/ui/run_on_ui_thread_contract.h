// What every implementation of RunOnUiThread promises, written once and run against each (Qt,
// Win32, in memory): jobs posted by workers run later, on the thread that runs the window's loop,
// in the order each worker posted them, and none before the loop takes it. `pump_until` runs the
// implementation's loop until its argument holds or a time limit passes, and says which.
#pragma once

#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ui/widget_ops.h"

inline void CheckJobsFromWorkersRunOnTheWindowThreadInOrder(
    const std::function<bool(const std::function<bool()>&)>& pump_until) {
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

    EXPECT_TRUE(pump_until([&] {
        for (const std::vector<int>& jobs : seen) {
            if (jobs.size() < JOBS)
                return false;
        }
        return true;
    })) << "not every job ran";
    EXPECT_TRUE(all_on_window_thread);
    for (int w = 0; w < WORKERS; ++w) {
        ASSERT_EQ(seen[w].size(), std::size_t(JOBS)) << "worker " << w;
        for (int j = 0; j < JOBS; ++j)
            EXPECT_EQ(seen[w][j], j) << "worker " << w;
    }
}
