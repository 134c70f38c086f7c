// The on-screen log under a real director and window (labels need a GL context):
// which levels are kept, how labels stack and take their colours, when messages
// expire, the 101-message cap and the cut of long texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "core/ScreenLog.h"
#include "testing/TestHarness.h"

namespace {

using cocos2d::Label;
using cocos2d::TestHarness;

// A log whose clock the test turns.
class ManualClockLog : public ScreenLog {
  public:
    // In milliseconds. It stands still unless a test moves it, so a message's age at an update is
    // exact.
    int64_t now = 1000000;

  protected:
    int64_t nowMs() const override { return now; }
};

// Gives each test a log of its own, without a parent unless the test attaches it. Tests that check
// labels first call update() by hand or step whole frames.
class ScreenLogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Skipping here leaves log_ null, and gtest still runs TearDown(), hence the null check
        // there.
        if (!harness_.ok()) {
            GTEST_SKIP() << "no X display";
        }
        // The new log starts with one reference, held by the fixture and given back in TearDown().
        log_ = new ManualClockLog();
        // 31 is 1 + 2 + 4 + 8 + 16, so the five single-bit levels all pass.
        log_->setLevelMask(31);
        log_->setTimeout(15.0f);
    }
    void TearDown() override {
        if (log_ != nullptr) {
            log_->release();
        }
    }

    // The labels the log holds, bottom of the child list first.
    std::vector<Label*> labels() const {
        std::vector<Label*> found;
        for (cocos2d::Node* child : log_->getChildren()) {
            if (Label* label = dynamic_cast<Label*>(child)) {
                found.push_back(label);
            }
        }
        return found;
    }

    float visibleHeight() const { return cocos2d::Director::getInstance()->getVisibleSize().height; }

    // Destroyed after TearDown() has run, so the window is still there when the fixture releases
    // the log.
    TestHarness harness_{960, 640};
    ManualClockLog* log_ = nullptr;
};

TEST_F(ScreenLogTest, LevelsPassTheMaskOrGiveNoMessage) {
    struct Case {
        int32_t level;
        bool kept;
    };
    // A level is kept when it shares a bit with the mask: 24 is 8 + 16 and passes, while 32 and 64
    // lie outside 31 and 0 has no bit at all.
    const Case cases[] = {{1, true},   {2, true},  {4, true},   {8, true}, {16, true},
                          {32, false}, {0, false}, {64, false}, {24, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Kept messages pile up over the cases, so each case compares with the count just before
        // it.
        const std::size_t before = log_->messageCount();
        screenLogMessage* message = log_->log(c.level, "level %d", static_cast<int>(c.level));
        EXPECT_EQ(message != nullptr, c.kept);
        EXPECT_EQ(log_->messageCount(), before + (c.kept ? 1 : 0));
    }
    // Level 8 passes the mask, so the null result comes from the null format.
    EXPECT_EQ(log_->log(8, nullptr), nullptr);
    EXPECT_EQ(ScreenLog().levelMask(), 0) << "a new log keeps nothing until given a mask";
}

TEST_F(ScreenLogTest, NewestLabelAtAFifthOfTheHeightOlderOnesAboveInLevelColours) {
    log_->log(4, "first");
    log_->log(8, "second");
    log_->log(1, "third %s", "and newest");
    log_->update(0.0f);

    const float base = 0.2f * visibleHeight();
    const float line = visibleHeight() / 50.0f - 1.0f;
    std::vector<Label*> made = labels();
    ASSERT_EQ(made.size(), 3u);
    struct Expected {
        const char* text;
        float y;
        cocos2d::Color3B color;
    };
    // The children come oldest first, while the heights run the other way: the newest message sits
    // at base.
    const Expected expected[] = {{"first", base + 2 * line, cocos2d::Color3B(255, 127, 32)},
                                 {"second", base + line, cocos2d::Color3B(32, 255, 32)},
                                 {"third and newest", base, cocos2d::Color3B(255, 32, 32)}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(made[i]->getString(), expected[i].text);
        EXPECT_NEAR(made[i]->getPositionY(), expected[i].y, 1e-3);
        EXPECT_FLOAT_EQ(made[i]->getPositionX(), 2.0f);
        EXPECT_EQ(made[i]->getColor(), expected[i].color);
    }

    // A later message pushes the others up by one more line.
    log_->log(16, "fourth");
    log_->update(0.0f);
    made = labels();
    ASSERT_EQ(made.size(), 4u);
    EXPECT_NEAR(made[0]->getPositionY(), base + 3 * line, 1e-3);
    EXPECT_NEAR(made[3]->getPositionY(), base, 1e-3);
    EXPECT_EQ(made[3]->getColor(), cocos2d::Color3B(255, 255, 255));
}

TEST_F(ScreenLogTest, MessageLivesForItsLifetimeAndGoesAtTheFirstUpdateAfter) {
    const int64_t t = log_->now;
    log_->log(8, "short-lived");
    log_->update(0.0f);
    // An age of exactly 15000 ms is still inside the lifetime; the message goes only once it is
    // older, here at 15001 ms.
    log_->now = t + 15000;
    log_->update(0.0f);
    EXPECT_EQ(log_->messageCount(), 1u) << "still within 15 s";
    EXPECT_EQ(labels().size(), 1u);

    log_->now = t + 15001;
    log_->update(0.0f);
    EXPECT_EQ(log_->messageCount(), 0u);
    EXPECT_TRUE(labels().empty()) << "the label goes with its message";
}

TEST_F(ScreenLogTest, UpdateKeepsTheNewest101Messages) {
    for (int i = 0; i < 150; ++i) {
        log_->log(8, "message %d", i);
    }
    log_->update(0.0f);
    const std::vector<std::string> texts = log_->messageTexts();
    // Of messages 0 to 149 the oldest 49, numbers 0 to 48, are dropped.
    ASSERT_EQ(texts.size(), 101u);
    EXPECT_EQ(texts.front(), "message 49");
    EXPECT_EQ(texts.back(), "message 149");
    EXPECT_EQ(labels().size(), 101u);
}

TEST_F(ScreenLogTest, LongTextIsCutToTheFormatBuffer) {
    const std::string longText(9000, 'x');
    ASSERT_NE(log_->log(8, "%s", longText.c_str()), nullptr);
    // Read with no update in between, so the cut is already made when log() returns.
    ASSERT_EQ(log_->messageTexts().size(), 1u);
    EXPECT_EQ(log_->messageTexts()[0], std::string(8190, 'x'));
}

TEST_F(ScreenLogTest, ChangedTextRemakesTheLabelInPlaceAndRestartsTheLifetime) {
    const int64_t t = log_->now;
    screenLogMessage* older = log_->log(8, "older");
    log_->log(8, "newer");
    log_->update(0.0f);
    const float olderY = labels()[0]->getPositionY();

    // The lifetime starts again from this change: at t + 20000 the changed message is 10 s old and
    // "newer" 20 s.
    log_->now = t + 10000;
    log_->updateMessage(older, "older, changed %d", 2);
    log_->update(0.0f);
    std::vector<Label*> made = labels();
    ASSERT_EQ(made.size(), 2u);
    // The remade label is added last among the children.
    EXPECT_EQ(made[1]->getString(), "older, changed 2");
    // Height follows the order of the messages, not that of the children, so the remade label
    // keeps its place.
    EXPECT_NEAR(made[1]->getPositionY(), olderY, 1e-3);

    log_->now = t + 20000;  // the unchanged message has expired, the changed one not
    log_->update(0.0f);
    EXPECT_EQ(log_->messageTexts(), std::vector<std::string>{"older, changed 2"});

    // Text set on the message itself, without updateMessage(), must also reach the label at the
    // next update.
    older->setText("set directly");
    log_->update(0.0f);
    ASSERT_EQ(labels().size(), 1u);
    EXPECT_EQ(labels()[0]->getString(), "set directly");

    // A message no longer in the log is left alone.
    screenLogMessage* gone = log_->log(8, "gone");
    // "gone" was logged at t + 20000, so it is 40 s old here and the update removes it.
    log_->now = t + 60000;
    log_->update(0.0f);
    log_->updateMessage(gone, "must not be written");
    EXPECT_TRUE(log_->messageTexts().empty());
}

TEST_F(ScreenLogTest, ClearAndAttachTo) {
    log_->log(8, "one");
    log_->log(8, "two");
    log_->update(0.0f);
    log_->clear();
    EXPECT_EQ(log_->messageCount(), 0u);
    EXPECT_TRUE(labels().empty());

    // Both nodes are autoreleased and stay alive here because the test runs no frame that would
    // empty the pool.
    cocos2d::Node* first = cocos2d::Node::create();
    cocos2d::Node* second = cocos2d::Node::create();
    log_->attachTo(first);
    EXPECT_EQ(log_->getParent(), first);
    EXPECT_EQ(log_->getLocalZOrder(), ScreenLog::kAttachedZOrder);
    log_->attachTo(second);
    EXPECT_EQ(log_->getParent(), second);
    EXPECT_EQ(first->getChildrenCount(), 0u);
    // Gives back the parent's reference before TearDown() releases the fixture's.
    log_->removeFromParentAndCleanup(false);
}

TEST_F(ScreenLogTest, UpdatesRunEveryFrameOffTheStage) {
    // Never added to the running scene, the log still retires its messages.
    log_->log(8, "expires");
    // The test never calls update() itself: the frames run by step() must reach the log on their
    // own.
    harness_.runScene(cocos2d::Scene::create());
    harness_.step();
    EXPECT_EQ(labels().size(), 1u);
    log_->now += 15001;
    harness_.step();
    EXPECT_EQ(log_->messageCount(), 0u);
}

}  // namespace
