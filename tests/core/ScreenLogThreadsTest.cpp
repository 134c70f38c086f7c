// Several threads logging at once share the log's one format buffer: every
// message must come out whole, and none may be lost.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/ScreenLog.h"

TEST(ScreenLogThreads, ConcurrentLogsKeepEveryTextWhole) {
    ScreenLog* log = new ScreenLog();
    log->setLevelMask(31);
    constexpr int kThreads = 4;
    constexpr int kMessages = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([log, t] {
            for (int i = 0; i < kMessages; ++i) {
                log->log(8, "thread %d message %d %s", t, i,
                         std::string(static_cast<std::size_t>(i % 50), '.').c_str());
            }
        });
    }
    // The main thread reads meanwhile, as an update would.
    for (int i = 0; i < 100; ++i) {
        (void)log->messageTexts();
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    const std::vector<std::string> texts = log->messageTexts();
    ASSERT_EQ(texts.size(), static_cast<std::size_t>(kThreads * kMessages));
    std::set<std::string> expected;
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kMessages; ++i) {
            expected.insert("thread " + std::to_string(t) + " message " + std::to_string(i) + " " +
                            std::string(static_cast<std::size_t>(i % 50), '.'));
        }
    }
    EXPECT_EQ(std::set<std::string>(texts.begin(), texts.end()), expected);
    log->release();
}
