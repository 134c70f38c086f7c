/*
 * Pairs each request with the pass that serves it through three counters under one mutex: notify
 * numbers a request, wait notes how many the coming pass takes on, passDone publishes that number,
 * and waitForPass blocks until it reaches the caller's.
 */
#include "scene/HistoryWake.h"

HistoryWake& HistoryWake::shared() {
    static HistoryWake wake;
    return wake;
}

uint64_t HistoryWake::notify() {
    uint64_t request = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        notified_ = true;
        request = ++requests_;
    }
    woken_.notify_all();
    return request;
}

bool HistoryWake::wait(std::chrono::milliseconds ceiling) {
    std::unique_lock<std::mutex> lock(mutex_);
    const bool notified = woken_.wait_for(lock, ceiling, [this] { return notified_; });
    notified_ = false;
    // A request made after this point belongs to the next pass: with taken_ at 4, request 5 is
    // still unserved when this pass ends.
    taken_ = requests_;
    return notified;
}

void HistoryWake::passDone() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        served_ = taken_;
    }
    passEnded_.notify_all();
}

bool HistoryWake::waitForPass(uint64_t request, std::chrono::microseconds ceiling) {
    const auto start = std::chrono::steady_clock::now();
    bool served = false;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        served = passEnded_.wait_for(lock, ceiling, [this, request] { return served_ >= request; });
    }
    const auto waited =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    passWaitMicros_.fetch_add(static_cast<uint64_t>(waited.count()), std::memory_order_relaxed);
    return served;
}
