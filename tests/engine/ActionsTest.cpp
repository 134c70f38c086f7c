// Actions on the stepped clock of the test harness.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cocos2d.h"
#include "testing/TestHarness.h"

using namespace cocos2d;

namespace {

// Checks the timing, order and lifetime of cocos2d actions and scheduled callbacks by advancing
// the harness by chosen frame times. Each test starts with a fresh scene holding one node,
// attaches actions, steps the clock, then reads the node's position, opacity, rotation or count of
// running actions. The raw scene and node pointers own nothing, so they are for use only before
// TearDown resets the harness.
class ActionsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        harness = std::make_unique<TestHarness>(320, 240);
        ASSERT_TRUE(harness->ok());
        scene = Scene::create();
        harness->runScene(scene);
        // The zero step spends no action time, yet nodes added from here on join a running scene,
        // so their actions advance from the test's first step.
        harness->step(0);  // the scene enters the stage
        node = Node::create();
        scene->addChild(node);
    }
    void TearDown() override { harness.reset(); }
    std::unique_ptr<TestHarness> harness;
    Scene* scene = nullptr;
    Node* node = nullptr;
};

TEST_F(ActionsTest, MoveToFollowsTheClockAndEnds) {
    node->setPosition(0, 0);
    node->runAction(MoveTo::create(0.5f, Vec2(100, 50)));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    // The first step after runAction already counts in full: 0.25 of 0.5 s is half way, (50, 25).
    harness->step(0.25f);
    EXPECT_NEAR(node->getPositionX(), 50, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 25, 1e-3);
    harness->step(0.25f);
    EXPECT_EQ(node->getPosition(), Vec2(100, 50));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, SixtyFramesPerSecondFinishAHalfSecondMoveOnTheThirtiethFrame) {
    node->runAction(MoveTo::create(0.5f, Vec2(60, 0)));
    // 29 frames of 1/60 s make about 0.483 s, just short of 0.5; the thirtieth must end the move
    // in spite of float rounding in the sum.
    harness->stepFrames(29);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    harness->step();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(node->getPositionX(), 60);
}

TEST_F(ActionsTest, ZeroSecondActionsEndOnTheNextPass) {
    int called = 0;
    node->runAction(Sequence::create(FadeTo::create(0, 10), CallFunc::create([&] { ++called; }), nullptr));
    EXPECT_EQ(called, 0);
    // runAction alone calls nothing; a single pass, even of zero length, carries the sequence
    // through both instant parts.
    harness->step(0);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(node->getOpacity(), 10);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, SequenceRunsItsPartsInOrderOnce) {
    std::vector<std::string> log;
    node->runAction(Sequence::create(
        CallFunc::create([&] { log.push_back("start"); }), DelayTime::create(1.0f),
        CallFunc::create([&] { log.push_back("after 1 s"); }), MoveTo::create(1.0f, Vec2(10, 0)),
        CallFunc::create([&] { log.push_back("moved"); }), nullptr));
    harness->step(0.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));
    // The clock is now at 1.1 s. The delay ends at 1.0 and the 0.1 s left over goes into the move,
    // hence x = 10 x 0.1 = 1.
    harness->step(0.6f);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "after 1 s"}));
    EXPECT_NEAR(node->getPositionX(), 1.0f, 1e-3);
    harness->step(5.0f);  // one long frame passes the rest in order
    EXPECT_EQ(log, (std::vector<std::string>{"start", "after 1 s", "moved"}));
    EXPECT_EQ(node->getPositionX(), 10);
}

TEST_F(ActionsTest, SpawnRunsTogetherAndLastsAsLongAsTheLongest) {
    node->setOpacity(255);
    node->runAction(Spawn::create(FadeOut::create(1.0f), MoveTo::create(2.0f, Vec2(20, 0)), nullptr));
    harness->step(1.0f);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_NEAR(node->getPositionX(), 10, 1e-3);
    // The fade is over, but the spawn counts as one action until its longer part, the move, ends.
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    harness->step(1.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    node->runAction(FadeIn::create(0.5f));
    harness->step(0.25f);
    // Half of 255 is 127.5, so the tolerance accepts rounding either way.
    EXPECT_NEAR(node->getOpacity(), 128, 1);
}

TEST_F(ActionsTest, RepeatForeverKeepsItsPeriod) {
    node->runAction(RepeatForever::create(RotateBy::create(1.0f, 360)));
    // 1.5 s at 360 degrees a second is 540. Dropping the time left over at a round's end could
    // lose up to 3.6 degrees a round, more than the tolerance allows.
    harness->stepFrames(150, 0.01f);  // 1.5 rounds
    EXPECT_NEAR(node->getRotation(), 540, 0.5);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionsTest, CleanupStopsAPendingSequence) {
    int called = 0;
    node->runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([&] { ++called; }), nullptr));
    harness->step(0.5f);
    // Keeps the node readable after its removal; the release at the end balances it.
    node->retain();  // the scene held the only other reference
    node->removeFromParentAndCleanup(true);
    harness->step(1.0f);
    EXPECT_EQ(called, 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    node->release();
}

TEST_F(ActionsTest, ActionsWaitWhileTheNodeIsOffTheStage) {
    Node* loose = Node::create();
    loose->runAction(MoveTo::create(1.0f, Vec2(100, 0)));
    harness->step(0.5f);
    EXPECT_EQ(loose->getPositionX(), 0);  // not running: paused
    scene->addChild(loose);
    harness->step(0.5f);
    // Only the half second on the stage counts: 50, not 100.
    EXPECT_NEAR(loose->getPositionX(), 50, 1e-3);
}

TEST_F(ActionsTest, AnActionMayStopItsNodeFromItsOwnCallback) {
    node->runAction(Sequence::create(CallFunc::create([&] { node->stopAllActions(); }),
                                     MoveTo::create(1, Vec2(9, 9)), nullptr));
    node->runAction(RotateBy::create(1.0f, 90));
    // The callback fires inside this step, with the rotation already attached, so it must stop
    // that too, and the move behind it in its own sequence must never start.
    harness->step(0.5f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(node->getPosition(), Vec2::ZERO);
}

TEST_F(ActionsTest, ScheduledUpdatesAndOneShotsOnNodes) {
    class Counter : public Node {
      public:
        static Counter* create() {
            auto* c = new Counter();
            c->init();
            c->autorelease();
            return c;
        }
        void update(float dt) override { total += dt; }
        void once(float) { ++onceCalls; }
        float total = 0;
        int onceCalls = 0;
    };
    Counter* counter = Counter::create();
    counter->scheduleUpdate();
    // Both are scheduled before the node is on the stage and must still run once it is added.
    counter->scheduleOnce(CC_SCHEDULE_SELECTOR(Counter::once), 0.3f);
    scene->addChild(counter);
    // Four frames make 0.4 s, past the 0.3 s delay, so the one-shot has fired exactly once.
    harness->stepFrames(4, 0.1f);
    EXPECT_NEAR(counter->total, 0.4f, 1e-5);
    EXPECT_EQ(counter->onceCalls, 1);
    counter->unscheduleUpdate();
    // A further update would bring the total to 0.5.
    harness->step(0.1f);
    EXPECT_NEAR(counter->total, 0.4f, 1e-5);
}

}  // namespace
