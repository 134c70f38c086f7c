#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "scene/HistoryWake.h"

using std::chrono::microseconds;
using std::chrono::milliseconds;

// A pass serves the requests made before the wait it follows returned; a request made while
// it runs waits for the next pass.
TEST(HistoryWake, APassServesOnlyTheRequestsMadeBeforeItsWaitReturned) {
    HistoryWake wake;
    const uint64_t first = wake.notify();
    EXPECT_TRUE(wake.wait(milliseconds(0)));
    const uint64_t during = wake.notify();  // the pass has already read the history
    wake.passDone();
    EXPECT_TRUE(wake.waitForPass(first, microseconds(0)));
    EXPECT_FALSE(wake.waitForPass(during, microseconds(0)));

    EXPECT_TRUE(wake.wait(milliseconds(0)));  // woken by the request made during the pass
    wake.passDone();
    EXPECT_TRUE(wake.waitForPass(during, microseconds(0)));
    EXPECT_FALSE(wake.wait(milliseconds(0)));  // nothing asked since
}

TEST(HistoryWake, WithoutAPassTheFrameGoesOnAfterTheCeiling) {
    HistoryWake wake;
    wake.passDone();  // a pass before any request serves none
    EXPECT_FALSE(wake.waitForPass(wake.notify(), microseconds(1000)));
}

TEST(HistoryWake, AWaitingFrameReturnsWhenTheWorkersPassEnds) {
    HistoryWake wake;
    std::atomic<bool> stop{false};
    std::atomic<int> passes{0};
    std::thread worker([&] {
        while (!stop) {
            ++passes;
            wake.passDone();
            wake.wait(milliseconds(100));
        }
    });
    for (int i = 0; i < 20; ++i) {
        const int before = passes.load();
        EXPECT_TRUE(wake.waitForPass(wake.notify(), microseconds(30000000))) << "request " << i;
        EXPECT_GT(passes.load(), before);
    }
    stop = true;
    wake.notify();
    worker.join();
}
