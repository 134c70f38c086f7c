// The channel guide's popover on real GL under Xvfb: a fixed size that holds every
// title of the language, its texts, and which touches (and Escape) close it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "2d/Label.h"
#include "2d/Layer.h"
#include "2d/Scene.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerTouchOneByOne.h"
#include "core/AppState.h"
#include "core/ChannelPlan.h"
#include "display/ChannelGuidePopoverLayer.h"
#include "platform/FileUtils.h"
#include "testing/TestHarness.h"
#include "ui/Button.h"
#include "ui/ImageView.h"

using namespace cocos2d;

namespace {

// Counts the close calls, so a test can tell one close from two, and keeps the popover it was
// handed. The pointer is not owned; the tests only compare it.
struct RecordingDelegate : ChannelGuidePopoverLayerDelegate {
    void channelGuidePopoverDidClose(ChannelGuidePopoverLayer* popover) override {
        ++closes;
        last = popover;
    }
    int closes = 0;
    ChannelGuidePopoverLayer* last = nullptr;
};

class ChannelGuidePopoverTest : public ::testing::Test {
  protected:
    // Search paths and device class are set before the popover is created, so that its creation
    // already finds them. A failed ASSERT here ends the set-up and the test body is not run.
    void SetUp() override {
        harness = std::make_unique<TestHarness>(640, 480);
        ASSERT_TRUE(harness->ok());
        FileUtils::getInstance()->setSearchPaths({"res/desktop/sd", "res", ""});
        AppState::getInstance()->deviceClass = 3;
        scene = Scene::create();
        harness->runScene(scene);
        // Under the popover: a layer that takes every touch left to it.
        Layer* below = Layer::create();
        // Added before the popover at the same z-order, so it lies beneath it: with scene graph
        // priority the popover's listener is asked first, and this layer counts just the touches
        // that the popover lets through.
        scene->addChild(below);
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](Touch*, Event*) {
            ++touchesBelow;
            return true;
        };
        below->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, below);
        popover = ChannelGuidePopoverLayer::create();
        ASSERT_NE(popover, nullptr);
        popover->setPosition(kLeft, kBottom);
        popover->setDelegate(&delegate);
        scene->addChild(popover);
        harness->step();
    }
    // Frees the harness while delegate and touchesBelow still exist. Left to the destructor, these
    // two would go first, as members are destroyed in reverse order, though the popover and the
    // touch listener point to them.
    void TearDown() override { harness.reset(); }
    // Turns a point of the popover's own space into world space by adding its position: (20, 50)
    // becomes (120, 150).
    Vec2 world(float x, float y) const { return Vec2(kLeft + x, kBottom + y); }

    static constexpr float kLeft = 100, kBottom = 100;
    std::unique_ptr<TestHarness> harness;
    Scene* scene = nullptr;
    ChannelGuidePopoverLayer* popover = nullptr;
    RecordingDelegate delegate;
    int touchesBelow = 0;
};

TEST_F(ChannelGuidePopoverTest, TextsChangeButNotTheSize) {
    const Size size = popover->getContentSize();
    // A loose lower bound, needed because the next check would also pass if popover and background
    // were both empty.
    EXPECT_GT(size.width, 100.0f);
    EXPECT_FLOAT_EQ(popover->background()->getContentSize().width, size.width);
    popover->setChannel(ChannelPlan::Wifi2p4GHz20MHz, 6, 2427.0f, 2447.0f);
    EXPECT_EQ(popover->titleLabel()->getString(), "20 MHz Channel 6");
    EXPECT_EQ(popover->spanLabel()->getString(), "2427 MHz – 2447 MHz");
    // 99 is no plan, so the title goes blank while the span still updates. Halves round up: 2406.5
    // gives 2407, where rounding to even would give 2406.
    popover->setChannel(static_cast<ChannelPlan>(99), 6, 2403.5f, 2406.5f);
    EXPECT_EQ(popover->titleLabel()->getString(), "");
    EXPECT_EQ(popover->spanLabel()->getString(), "2404 MHz – 2407 MHz");
    EXPECT_EQ(popover->getContentSize(), size);
    // The close icon in the top-right corner, 2 points in.
    const Rect icon = popover->closeButton()->getBoundingBox();
    EXPECT_FLOAT_EQ(icon.getMaxX(), size.width - 2);
    EXPECT_FLOAT_EQ(icon.getMaxY(), size.height - 2);
}

// The titles of the language in use, each with the widest channel number (the Japanese screens'
// test runs this in Japanese, whose titles widen the popover).
TEST_F(ChannelGuidePopoverTest, EveryTitleFits) {
    // Leaves 2 points free on either side of the title.
    const float room = popover->getContentSize().width - 4;
    // Counts through the enum's values, so the plans from B to Wifi5GHz160MHz must stay
    // contiguous; a new plan placed after the last one would not be tested.
    for (int plan = static_cast<int>(ChannelPlan::B); plan <= static_cast<int>(ChannelPlan::Wifi5GHz160MHz);
         ++plan) {
        popover->setChannel(static_cast<ChannelPlan>(plan), 165, 5170, 5330);
        EXPECT_LE(popover->titleLabel()->getContentSize().width, room) << popover->titleLabel()->getString();
    }
}

TEST_F(ChannelGuidePopoverTest, TouchesInsideAreClaimedAndNearTheIconClose) {
    const Size size = popover->getContentSize();
    // Elsewhere inside: claimed, nothing closes.
    harness->tap(world(20, size.height / 2));
    harness->step();
    // The layer below claims whatever reaches it, so a count of 0 shows that the popover swallowed
    // the tap.
    EXPECT_EQ(touchesBelow, 0);
    EXPECT_EQ(delegate.closes, 0);
    EXPECT_EQ(popover->getParent(), scene);
    // Outside: not the popover's.
    harness->tap(world(-5, size.height / 2));
    EXPECT_EQ(touchesBelow, 1);

    // Beside the icon, within half its size: closes when the touch begins.
    const Rect icon = popover->closeButton()->getBoundingBox();
    // Closing takes the popover out of the scene, which gives up its reference. This one keeps the
    // object valid for the getParent() check and is given back at the end.
    popover->retain();
    // A third of the icon's width left of its edge: for an icon 30 points wide that is 10 points,
    // inside the limit of 15. No touch end has been sent when the checks below run.
    harness->touchBegan(0, world(icon.getMinX() - icon.size.width / 3, icon.getMidY()));
    EXPECT_EQ(delegate.closes, 1);
    EXPECT_EQ(delegate.last, popover);
    EXPECT_EQ(popover->getParent(), nullptr);
    harness->touchEnded(0, world(icon.getMinX() - icon.size.width / 3, icon.getMidY()));
    harness->step();
    // Still the one tap from outside: the touch that closed the popover was not handed on, even
    // though the popover left the scene while handling it.
    EXPECT_EQ(touchesBelow, 1);
    popover->release();
}

TEST_F(ChannelGuidePopoverTest, ATapOnTheIconClosesWithOrWithoutADelegate) {
    // The pass with the delegate must come first: it closes the fixture's popover, so the second
    // pass has just its own in the scene.
    for (bool withDelegate : {true, false}) {
        SCOPED_TRACE(withDelegate);
        if (!withDelegate) {
            popover = ChannelGuidePopoverLayer::create();
            ASSERT_NE(popover, nullptr);
            popover->setPosition(kLeft, kBottom);
            scene->addChild(popover);
            harness->step();
        }
        const Rect icon = popover->closeButton()->getBoundingBox();
        harness->tap(world(icon.getMidX(), icon.getMidY()));
        EXPECT_EQ(popover->getParent(), nullptr);
        harness->step();
        // Holds in both passes: the first tap raises the count to 1, and the second popover has no
        // delegate to tell.
        EXPECT_EQ(delegate.closes, 1);
    }
}

TEST_F(ChannelGuidePopoverTest, EscapeClosesItAndGoesNoFurther) {
    int heardBelow = 0;
    auto* below = EventListenerKeyboard::create();
    below->onKeyPressed = [&heardBelow](EventKeyboard::KeyCode, Event*) { ++heardBelow; };
    // Bound to the scene itself, which ranks behind its children, so the popover hears the key
    // first and can stop it.
    scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(below, scene);
    harness->keyPress(EventKeyboard::KeyCode::KEY_ESCAPE);
    EXPECT_EQ(popover->getParent(), nullptr);
    EXPECT_EQ(delegate.closes, 1);
    EXPECT_EQ(heardBelow, 0);
    harness->step();
    harness->keyPress(EventKeyboard::KeyCode::KEY_ESCAPE);  // closed: the key goes on
    EXPECT_EQ(delegate.closes, 1);
    // Also proves that the listener works, so the 0 after the first press was the popover's doing.
    EXPECT_EQ(heardBelow, 1);
}

}  // namespace
