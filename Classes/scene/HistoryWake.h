// Wakes the worker thread when the history has something new to show, so that a stored sweep is
// loaded within a frame instead of at the worker's next period; the period stays the longest wait.
//
// Threads: notify from any thread, wait from the worker only.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

class HistoryWake {
  public:
    // The one the program's worker waits on.
    static HistoryWake& shared();

    // The next wait (or the one under way) returns at once.
    void notify();
    // Returns when notified since the last wait, or after ceiling. True when notified.
    bool wait(std::chrono::milliseconds ceiling);

  private:
    std::mutex mutex_;
    std::condition_variable woken_;
    bool notified_ = false;  // guarded by mutex_
};
