/*
 * Answers the time from a replaceable function pointer held in one atomic, falling back to the
 * system clock while it is null.
 */
#include "core/WallClock.h"

#include <atomic>
#include <chrono>

namespace {
std::atomic<int64_t (*)()> clockSource{nullptr};
}

int64_t wallClockMs() {
    // Loaded once, so a reset to null cannot come between the test and the call.
    if (int64_t(*source)() = clockSource.load(std::memory_order_acquire)) {
        return source();
    }
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void setWallClockSource(int64_t (*source)()) {
    clockSource.store(source, std::memory_order_release);
}
