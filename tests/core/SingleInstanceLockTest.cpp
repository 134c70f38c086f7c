// The lock that keeps a second copy of the program from starting: held across processes, dropped
// when its holder ends however it ends.
#include "core/SingleInstanceLock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TempFolder.h"

using tavik_test::TempFolder;

namespace {

using Result = SingleInstanceLock::Result;

// What a fresh process finds when it tries the lock.
Result acquireInChild(const std::string& path) {
    const pid_t child = fork();
    if (child == 0) {
        SingleInstanceLock lock;
        _exit(static_cast<int>(lock.acquire(path)));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return static_cast<Result>(WEXITSTATUS(status));
}

TEST(SingleInstanceLock, OneHolderAtATimeAndAKilledHolderLetsGo) {
    TempFolder folder;
    const std::string path = folder / "tavik.lock";
    {
        SingleInstanceLock first;
        ASSERT_EQ(first.acquire(path), Result::Acquired);
        EXPECT_TRUE(first.isHeld());
        EXPECT_EQ(acquireInChild(path), Result::HeldByAnother);
        first.release();
        EXPECT_EQ(acquireInChild(path), Result::Acquired);
    }

    // A holder killed outright leaves the file but not the lock.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        SingleInstanceLock lock;
        const char held = lock.acquire(path) == Result::Acquired ? 'y' : 'n';
        (void)!write(ready[1], &held, 1);
        pause();
        _exit(0);
    }
    char held = 0;
    ASSERT_EQ(read(ready[0], &held, 1), 1);
    EXPECT_EQ(held, 'y');
    EXPECT_EQ(acquireInChild(path), Result::HeldByAnother);
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    SingleInstanceLock after;
    EXPECT_EQ(after.acquire(path), Result::Acquired);
    close(ready[0]);
    close(ready[1]);

    SingleInstanceLock nowhere;
    EXPECT_EQ(nowhere.acquire(folder / "missing/tavik.lock"), Result::Unavailable);
    EXPECT_FALSE(nowhere.isHeld());
}

}  // namespace
