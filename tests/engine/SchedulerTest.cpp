// The scheduler on its own: per-frame priorities, timers, one-shots, changes from callbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cocos2d.h"

using namespace cocos2d;

namespace {

// A plain type, not a Ref: per-frame scheduling needs just an update(float) member. It logs only
// its name, because these tests check order and not elapsed time.
struct Target {
    explicit Target(std::vector<std::string>* log, std::string name) : log(log), name(std::move(name)) {}
    void update(float) { log->push_back(name); }
    std::vector<std::string>* log;
    std::string name;
};

// Derives from Ref because CC_SCHEDULE_SELECTOR casts the method to a member pointer of Ref.
class Ticker : public Ref {
  public:
    void tick(float dt) {
        ++calls;
        lastDt = dt;
    }
    int calls = 0;
    float lastDt = 0;
};

// Lower priorities run first, and equal ones in the order they were added: "b-5" before "e-5",
// "a0" before "c0".
TEST(SchedulerTest, PerFrameUpdatesRunByPriorityThenInOrderAdded) {
    Scheduler scheduler;
    std::vector<std::string> log;
    Target a(&log, "a0"), b(&log, "b-5"), c(&log, "c0"), d(&log, "d3"), e(&log, "e-5");
    scheduler.scheduleUpdate(&a, 0, false);
    scheduler.scheduleUpdate(&b, -5, false);
    scheduler.scheduleUpdate(&c, 0, false);
    scheduler.scheduleUpdate(&d, 3, false);
    scheduler.scheduleUpdate(&e, -5, false);
    scheduler.update(0.016f);
    EXPECT_EQ(log, (std::vector<std::string>{"b-5", "e-5", "a0", "c0", "d3"}));

    log.clear();
    scheduler.pauseTarget(&a);
    // Scheduling a target that is already present replaces its priority. "c0" runs once, now
    // behind "d3", and not in both places.
    scheduler.scheduleUpdate(&c, 10, false);  // again: moves it
    scheduler.update(0.016f);
    EXPECT_EQ(log, (std::vector<std::string>{"b-5", "e-5", "d3", "c0"}));
}

// Four timers share one target and are told apart by selector or key. The repeat count excludes
// the first call, so 2 means three calls; a delay replaces only the first wait, so 2 s and then 1
// s gives two calls in 3 s.
TEST(SchedulerTest, TimersFireAtTheirIntervalAndRepeatCount) {
    Scheduler scheduler;
    Ticker ticker;
    int everyFrame = 0;
    int threeTimes = 0;
    int delayed = 0;
    scheduler.schedule(CC_SCHEDULE_SELECTOR(Ticker::tick), &ticker, 0.5f, false);
    scheduler.schedule([&](float) { ++everyFrame; }, &ticker, 0.0f, false, "frame");
    scheduler.schedule([&](float) { ++threeTimes; }, &ticker, 0.1f, 2, 0.0f, false, "three");
    scheduler.schedule([&](float) { ++delayed; }, &ticker, 1.0f, CC_REPEAT_FOREVER, 2.0f, false, "delayed");
    for (int i = 0; i < 30; ++i) {
        scheduler.update(0.1f);  // 3 s in all
    }
    EXPECT_EQ(everyFrame, 30);
    EXPECT_EQ(ticker.calls, 6);  // at 0.5, 1.0, ... 3.0 (within float rounding of a frame)
    // A timer can fire only when a frame arrives, so the time it reports may differ from 0.5 by up
    // to one frame of 0.1.
    EXPECT_NEAR(ticker.lastDt, 0.5f, 0.11f);
    EXPECT_EQ(threeTimes, 3);
    EXPECT_FALSE(scheduler.isScheduled("three", &ticker));
    EXPECT_EQ(delayed, 2);  // at 2 s and 3 s
}

// The first update spans ten periods but fires once, and the surplus is forgotten. Counting
// restarts at zero: 0.05 is too early, and 0.05 + 0.06 = 0.11 passes the 0.1 interval.
TEST(SchedulerTest, LongFrameFiresATimerOnceAndDropsMissedPeriods) {
    Scheduler scheduler;
    int fired = 0;
    int target = 0;
    scheduler.schedule([&](float) { ++fired; }, &target, 0.1f, false, "t");
    scheduler.update(1.0f);
    EXPECT_EQ(fired, 1);
    scheduler.update(0.05f);
    EXPECT_EQ(fired, 1);
    scheduler.update(0.06f);
    EXPECT_EQ(fired, 2);
}

TEST(SchedulerTest, ScheduleOnceWithNoDelayFiresOnTheNextFrame) {
    Scheduler scheduler;
    int fired = 0;
    int target = 0;
    // A repeat count of 0 means a single call. The check before the first update shows that
    // scheduling itself does not call back.
    scheduler.schedule([&](float) { ++fired; }, &target, 0.0f, 0, 0.0f, false, "once");
    EXPECT_EQ(fired, 0);
    scheduler.update(0.016f);
    scheduler.update(0.016f);
    EXPECT_EQ(fired, 1);
}

TEST(SchedulerTest, CallbacksMayScheduleAndUnscheduleDuringAFrame) {
    Scheduler scheduler;
    std::vector<std::string> log;
    int t1 = 0, t2 = 0, t3 = 0;
    // Per-frame callbacks run before timers here. "first" cancels a callback still ahead in this
    // frame and adds one at -100, whose place has already passed.
    scheduler.schedulePerFrame(
        [&](float) {
            log.push_back("first");
            scheduler.unscheduleUpdate(&t2);  // later in this frame: must not run
            scheduler.schedulePerFrame([&](float) { log.push_back("new"); }, &t3, -100, false);
        },
        &t1, 0, false);
    scheduler.schedulePerFrame([&](float) { log.push_back("second"); }, &t2, 1, false);
    scheduler.schedule(
        [&](float) {
            log.push_back("timer");
            // This drops the target's per-frame callback and also the timer that is running right
            // now, so neither shows in the second frame.
            scheduler.unscheduleAllForTarget(&t1);
        },
        &t1, 0.0f, false, "k");
    scheduler.update(0.016f);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "timer"}));
    log.clear();
    scheduler.update(0.016f);
    EXPECT_EQ(log, (std::vector<std::string>{"new"}));  // added last frame, runs from this one
}

TEST(SchedulerTest, ATimerMayRescheduleItsOwnKey) {
    Scheduler scheduler;
    int target = 0;
    int calls = 0;
    // The function captures itself by reference so that it can hand a copy to the scheduler, and
    // must therefore outlive the updates below. Each one-shot schedules its successor under its
    // own key: the successor must survive the end of the old timer, yet wait for the next frame,
    // hence three calls in three updates.
    std::function<void(float)> again = [&](float) {
        ++calls;
        scheduler.schedule(again, &target, 0.0f, 0, 0.0f, false, "k");
    };
    scheduler.schedule(again, &target, 0.0f, 0, 0.0f, false, "k");
    for (int i = 0; i < 3; ++i) {
        scheduler.update(0.016f);
    }
    EXPECT_EQ(calls, 3);
}

}  // namespace
