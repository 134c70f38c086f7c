// Wakes the worker thread when the history has something new to show, so that a stored sweep is
// loaded within a frame instead of at the worker's next period; the period stays the longest wait.
// The frame that asks for a stored sweep may wait a little for the pass it asked for, so that the
// sweep is drawn in that frame rather than in the next one.
//
// Threads: notify and waitForPass from any thread, wait and passDone from the worker only.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class HistoryWake {
  public:
    // The one the program's worker waits on.
    static HistoryWake& shared();

    // The next wait (or the one under way) returns at once. Returns the request's number for
    // waitForPass.
    uint64_t notify();
    // Returns when notified since the last wait, or after ceiling. True when notified. The pass
    // that follows serves every request made before this returned.
    bool wait(std::chrono::milliseconds ceiling);
    // The worker's pass after the last wait has ended.
    void passDone();
    // Returns once a pass that serves `request` has ended (true), or after ceiling (false).
    bool waitForPass(uint64_t request, std::chrono::microseconds ceiling);
    // All the time spent in waitForPass so far, in microseconds: a frame's own drawing cost is
    // its time less what it waited here.
    uint64_t passWaitMicros() const { return passWaitMicros_.load(std::memory_order_relaxed); }

  private:
    std::mutex mutex_;
    std::condition_variable woken_;
    std::condition_variable passEnded_;
    bool notified_ = false;  // guarded by mutex_
    uint64_t requests_ = 0;  // requests made; guarded by mutex_
    uint64_t taken_ = 0;     // requests the pass under way serves; guarded by mutex_
    uint64_t served_ = 0;    // requests served by ended passes; guarded by mutex_
    std::atomic<uint64_t> passWaitMicros_{0};
};
