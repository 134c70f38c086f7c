#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "core/AppState.h"

namespace {

// Threads that take the three AppState locks in the documented order, in every
// combination a subsystem uses, must never deadlock and must each see the data
// their lock guards unchanged by others while they hold it.
TEST(AppStateLocks, ThreadsTakingTheLocksInOrderNeverDeadlock) {
    AppState& state = *AppState::getInstance();
    // Plain counters, each written only under its own lock: a missing exclusion
    // shows as a data race under TSan and as a lost count here.
    long measurementCount = 0, accessPointCount = 0, powerCount = 0;
    constexpr int kRounds = 400;

    auto work = [&](int kind) {
        for (int i = 0; i < kRounds; ++i) {
            switch ((kind + i) % 5) {
                case 0: {  // a whole-state operation (reset after a device change, configuration load)
                    AppState::AllLocksGuard all(state);
                    ++measurementCount;
                    ++accessPointCount;
                    ++powerCount;
                    state.resetMeasurements(true);
                    break;
                }
                case 1: {  // the history loader's access-point rebuild
                    SpinLockGuard m(state.measurementDataLock);
                    SpinLockGuard a(state.accessPointListLock);
                    ++measurementCount;
                    ++accessPointCount;
                    (void)state.peakLevel();
                    break;
                }
                case 2: {  // the power packet handler
                    SpinLockGuard m(state.measurementDataLock);
                    SpinLockGuard p(state.powerDataLock);
                    ++measurementCount;
                    ++powerCount;
                    state.clearPowerTrace();
                    break;
                }
                case 3: {  // a table sort
                    SpinLockGuard a(state.accessPointListLock);
                    ++accessPointCount;
                    state.sortAccessPointsUsingCriteria(SpectrumSettings::Rssi, SpectrumSettings::Descending);
                    break;
                }
                default: {  // raw power samples alone
                    SpinLockGuard p(state.powerDataLock);
                    ++powerCount;
                    break;
                }
            }
            // Flags polled without a lock.
            state.runState = i % 4;
            (void)state.accessoryConnected.load();
            state.displayRangeHigh = -10.0f - float(i % 3);
            state.usageCounters.add(UsageCounters::Action);
        }
    };

    constexpr int kThreads = 6;
    state.usageCounters.clear();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(work, t);
    for (auto& t : threads)
        t.join();

    // Each thread runs each of the five kinds kRounds / 5 times.
    constexpr long perKind = kThreads * kRounds / 5;
    EXPECT_EQ(measurementCount, 3 * perKind);
    EXPECT_EQ(accessPointCount, 3 * perKind);
    EXPECT_EQ(powerCount, 3 * perKind);
    EXPECT_EQ(state.usageCounters.counter(UsageCounters::Action), uint16_t(kThreads * kRounds));
}

TEST(AppStateLocks, AHeldLockIsRetriedUntilReleased) {
    AppState& state = *AppState::getInstance();
    std::atomic<bool> acquired{false};
    std::thread waiter;
    {
        SpinLockGuard held(state.powerDataLock);
        waiter = std::thread([&] {
            SpinLockGuard mine(state.powerDataLock);
            acquired = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(acquired) << "the lock is still held here";
    }
    waiter.join();
    EXPECT_TRUE(acquired);
}

}  // namespace
