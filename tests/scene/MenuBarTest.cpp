// The tool bar's busy indicator under a real director and window: the wish made
// from any thread reaches both wheels within a frame, on the main thread, and a
// tool bar made anew shows the current wish from its first frame.
#include <gtest/gtest.h>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "base/Director.h"
#include "platform/FileUtils.h"
#include "scene/MenuBar.h"
#include "testing/TestHarness.h"

namespace {

class MenuBarTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!harness_.ok()) {
            GTEST_SKIP() << "no X display";
        }
        // The program's own search paths: the wheels' images are found there.
        cocos2d::FileUtils::getInstance()->setSearchPaths({"res/desktop/sd", "res", ""});
        MenuBar::hideBusyIndicator();
        scene_ = cocos2d::Scene::create();
        harness_.runScene(scene_);
        bar_ = makeBar();
        harness_.step();
    }
    void TearDown() override { MenuBar::hideBusyIndicator(); }

    MenuBar* makeBar() {
        MenuBar* bar = MenuBar::create(3);
        bar->setContentSize(cocos2d::Size(960.0f, 75.0f));
        bar->recreateMenuBar();
        scene_->addChild(bar, 70);
        return bar;
    }

    // The brightest pixel in the square the wheels turn in.
    int brightestNearWheels() const {
        int brightest = 0;
        for (int y = 22; y < 54; ++y) {
            for (int x = 906; x < 940; ++x) {
                cocos2d::Color4B pixel = harness_.pixelAt(x, y);
                brightest = std::max({brightest, int(pixel.r), int(pixel.g), int(pixel.b)});
            }
        }
        return brightest;
    }

    cocos2d::TestHarness harness_{960, 640};
    cocos2d::Scene* scene_ = nullptr;
    MenuBar* bar_ = nullptr;
};

TEST_F(MenuBarTest, WheelsFollowTheWishWithinAFrame) {
    ASSERT_NE(bar_->getOuterWheel(), nullptr);
    ASSERT_NE(bar_->getInnerWheel(), nullptr);
    EXPECT_EQ(bar_->getOuterWheel()->getOpacity(), 0);
    EXPECT_EQ(brightestNearWheels(), 0) << "hidden wheels draw nothing";

    struct Step {
        bool show;
        uint8_t opacity;
    };
    const Step steps[] = {{true, 255}, {true, 255}, {false, 0}, {true, 255}};
    for (const Step& s : steps) {
        s.show ? MenuBar::showBusyIndicator() : MenuBar::hideBusyIndicator();
        EXPECT_EQ(MenuBar::busyIndicatorRequested.load(), s.show);
        harness_.step();
        EXPECT_EQ(bar_->getOuterWheel()->getOpacity(), s.opacity);
        EXPECT_EQ(bar_->getInnerWheel()->getOpacity(), s.opacity);
    }
    EXPECT_GT(brightestNearWheels(), 128) << "shown wheels are drawn at the bar's right end";
}

TEST_F(MenuBarTest, NewToolBarShowsTheCurrentWishAndItsWheelsTurn) {
    MenuBar::showBusyIndicator();
    MenuBar* fresh = makeBar();
    EXPECT_EQ(fresh->getOuterWheel()->getOpacity(), 255) << "applied while it is built";

    const float outerBefore = fresh->getOuterWheel()->getRotation();
    const float innerBefore = fresh->getInnerWheel()->getRotation();
    harness_.stepFrames(10);
    EXPECT_GT(fresh->getOuterWheel()->getRotation(), outerBefore) << "outer wheel turns clockwise";
    EXPECT_LT(fresh->getInnerWheel()->getRotation(), innerBefore) << "inner wheel turns the other way";
    EXPECT_EQ(fresh->getOuterWheel()->getNumberOfRunningActions(), 1u);
}

}  // namespace
