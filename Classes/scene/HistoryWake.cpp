#include "scene/HistoryWake.h"

HistoryWake& HistoryWake::shared() {
    static HistoryWake wake;
    return wake;
}

void HistoryWake::notify() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        notified_ = true;
    }
    woken_.notify_all();
}

bool HistoryWake::wait(std::chrono::milliseconds ceiling) {
    std::unique_lock<std::mutex> lock(mutex_);
    const bool notified = woken_.wait_for(lock, ceiling, [this] { return notified_; });
    notified_ = false;
    return notified;
}
