/*
 * Checks that the UserDefault singleton withstands six threads using it at once and that what they
 * wrote outlives the instance. The store is pointed at a fresh temporary folder first. The threads
 * then write, read back and flush through the same instance, and after they are joined it is
 * destroyed. A new instance has to give back the values of the last round.
 */
#include "platform/UserDefault.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using cocos2d::UserDefault;
using Bytes = std::vector<unsigned char>;

namespace {
Bytes bytesOf(const cocos2d::Data& data) {
    return data.isNull() ? Bytes() : Bytes(data.getBytes(), data.getBytes() + data.getSize());
}
}  // namespace

namespace {

// Several threads write, read and flush at once, as the USB thread, the
// usage reporter and the main thread do. Each thread owns its keys; all of
// them also hammer one shared key. Every value must arrive, none torn.
TEST(UserDefaultThreadsTest, ConcurrentWritersAndFlushes_LoseNothing) {
    UserDefault::destroyInstance();
    char pattern[] = "/tmp/tavik-userdefault-threads-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    setenv("HOME", root.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);

    constexpr int kThreads = 6;
    constexpr int kRounds = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs.
        threads.emplace_back([t] {
            UserDefault* store = UserDefault::getInstance();
            const std::string prefix = "thread" + std::to_string(t) + ".";
            for (int i = 0; i < kRounds; ++i) {
                store->setIntegerForKey(prefix + "counter", i);
                store->setStringForKey(prefix + "text",
                                       std::string(static_cast<std::size_t>(i % 50), 'a' + t));
                store->setDataForKey("shared", Bytes(64, static_cast<unsigned char>(t)));
                EXPECT_EQ(store->getIntegerForKey(prefix + "counter", -1), i);
                const Bytes shared = bytesOf(store->getDataForKey("shared"));
                // A failing ASSERT here returns from the lambda and so ends this thread alone; the
                // joins below still run.
                ASSERT_EQ(shared.size(), 64u);
                for (unsigned char b : shared) {
                    ASSERT_EQ(b, shared[0]);
                }
                // Thread t flushes in rounds t, t + 25 and so on up to 275 + t, so the flushes are
                // staggered. The writes of round 299 have no flush of their own thread after them.
                if (i % 25 == t) {
                    EXPECT_TRUE(store->flush());
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    UserDefault::destroyInstance();

    UserDefault* store = UserDefault::getInstance();
    for (int t = 0; t < kThreads; ++t) {
        const std::string prefix = "thread" + std::to_string(t) + ".";
        EXPECT_EQ(store->getIntegerForKey(prefix + "counter", -1), kRounds - 1);
        EXPECT_EQ(store->getStringForKey(prefix + "text"),
                  std::string(static_cast<std::size_t>((kRounds - 1) % 50), 'a' + t));
    }
    EXPECT_EQ(store->getDataForKey("shared").getSize(), 64u);
    UserDefault::destroyInstance();
    std::system(("rm -rf '" + root + "'").c_str());
}

}  // namespace
