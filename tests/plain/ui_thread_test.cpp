// The in-memory window keeps the same promise about jobs from workers as the real toolkits.
#include <gtest/gtest.h>

#include "tests/plain/memory_ui.h"
#include "tests/ui/run_on_ui_thread_contract.h"

namespace {

TEST(MemoryUiJobs, JobsFromWorkersRunOnTheWindowThreadInOrder) {
    memory_ui::Reset();
    CheckJobsFromWorkersRunOnTheWindowThreadInOrder([](const std::function<bool()>& done) {
        memory_ui::RunJobsUntil(done);
        return done();
    });
}

} // namespace
