// A stop flag for work a ui callback does on a worker's thread. A callback whose signature has
// no room for one (the Create dialog's count, which a window may also call on its own thread)
// still stops early when asked: the worker sets its flag for the thread around the call, and
// long work looks at ThreadStopFlag() between steps. Each thread has its own, so nothing is
// shared between calls; the window's thread has none.
#pragma once

#include <atomic>

namespace thread_stop_detail {
inline thread_local const std::atomic<bool>* t_flag = nullptr;
} // namespace thread_stop_detail

// The flag set for this thread, or null.
inline const std::atomic<bool>* ThreadStopFlag() {
    return thread_stop_detail::t_flag;
}

// Sets `flag` for this thread while it lives.
class ThreadStopScope {
  public:
    explicit ThreadStopScope(const std::atomic<bool>* flag)
        : previous_(thread_stop_detail::t_flag) {
        thread_stop_detail::t_flag = flag;
    }
    ~ThreadStopScope() { thread_stop_detail::t_flag = previous_; }
    ThreadStopScope(const ThreadStopScope&) = delete;
    ThreadStopScope& operator=(const ThreadStopScope&) = delete;

  private:
    const std::atomic<bool>* previous_;
};
