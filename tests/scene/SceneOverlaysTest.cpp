// What the scene lays over the plots: the connection popover, which takes every click and
// key while an accessory connects and fades in and out with the connection, and says without
// taking anything why a plugged-in accessory cannot be used; and the demo and replay
// watermarks.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Layer.h"
#include "2d/LayerColor.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Utils.h"
#include "core/AppState.h"
#include "core/Localization.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "scene/ConnectionPopoverLayer.h"
#include "scene/MainScene.h"
#include "scene/MenuBar.h"
#include "scene/MenuController.h"
#include "support/AlertProbe.h"
#include "support/AppStateReset.h"
#include "support/RecordingSceneHost.h"
#include "support/TempFolder.h"
#include "testing/TestHarness.h"
#include "ui/Button.h"
#include "ui/ImageView.h"

namespace {

using cocos2d::Vec2;

// A layer under the popover that notes every touch and key reaching it.
class Probe : public cocos2d::Layer {
  public:
    static Probe* make() {
        auto* probe = new Probe();
        probe->init();
        probe->autorelease();
        return probe;
    }
    void onEnter() override {
        cocos2d::Layer::onEnter();
        auto* touches = cocos2d::EventListenerTouchOneByOne::create();
        touches->onTouchBegan = [this](cocos2d::Touch*, cocos2d::Event*) {
            ++this->touches;
            return true;
        };
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, this);
        auto* keyboard = cocos2d::EventListenerKeyboard::create();
        keyboard->onKeyPressed = [this](cocos2d::EventKeyboard::KeyCode, cocos2d::Event*) { ++keys; };
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(keyboard, this);
    }
    void onExit() override {
        getEventDispatcher()->removeEventListenersForTarget(this);
        cocos2d::Layer::onExit();
    }
    int touches = 0;
    int keys = 0;
};

class SceneOverlays : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!harness.ok()) {
            GTEST_SKIP() << "no X display";
        }
        cocos2d::FileUtils::getInstance()->setSearchPaths({"res/desktop/sd", "res", ""});
        tavik_test::resetAppState(state);
        state.deviceClass = 3;
        scene = MainScene::create(host_);
        harness.runScene(scene);
        harness.stepFrames(2);
    }
    void TearDown() override {
        if (harness.ok()) {
            state.connectionPending = false;
            state.accessoryStatus.clear();
            state.accessoryConnected = false;
            state.replayActive = false;
            state.deviceClass = 3;
            cocos2d::Director::getInstance()->reset();
            state.inBackground = false;
        }
    }
    uint16_t actions() const { return state.usageCounters.counter(UsageCounters::Action); }
    static Vec2 centreOf(cocos2d::Node* node) {
        return node->convertToWorldSpace(
            Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2));
    }

    tavik_test::TempHome home_;
    tavik_test::RecordingSceneHost host_;
    cocos2d::TestHarness harness{960, 640};
    AppState& state = *AppState::getInstance();
    MainScene* scene = nullptr;
};

TEST_F(SceneOverlays, WhileAnAccessoryConnectsNoClickOrKeyReachesWhatLiesBeneath) {
    Probe* probe = Probe::make();
    scene->addChild(probe, 0);
    MenuBar* bar = MenuController::getInstance()->getMenuBar();
    ASSERT_NE(bar, nullptr);
    ConnectionPopoverLayer* popover = scene->getConnectionPopover();
    ASSERT_NE(popover, nullptr);
    EXPECT_EQ(popover->getParent(), nullptr);
    EXPECT_EQ(popover->getLabel()->getString(), localizedString("CONNECTING_TO_ACCESSORY_MSG"));

    // Without the popover both arrive; the tool bar's button acts.
    harness.tap(Vec2(480, 400));
    harness.keyPress(cocos2d::EventKeyboard::KeyCode::KEY_UP_ARROW);
    EXPECT_EQ(probe->touches, 1);
    EXPECT_EQ(probe->keys, 1);

    state.connectionPending = true;
    harness.stepFrames(40);
    EXPECT_EQ(popover->getParent(), scene);
    EXPECT_EQ(popover->getLocalZOrder(), 99);
    EXPECT_EQ(popover->getOpacity(), 255);
    EXPECT_TRUE(scene->isConnectionPopoverShown());
    EXPECT_FALSE(scene->isConnectionPopoverAnimating());
    EXPECT_TRUE(scene->isKeyboardClaimed());
    // For the eye: <build folder>/connection-popover.png.
    cocos2d::utils::captureScreen(nullptr, std::string(TAVIK_BINARY_DIR) + "/connection-popover.png");
    harness.step();

    const uint16_t before = actions();
    harness.tap(Vec2(480, 400));
    harness.tap(centreOf(bar->getCursorsButton()));
    harness.keyPress(cocos2d::EventKeyboard::KeyCode::KEY_UP_ARROW);
    harness.keyRelease(cocos2d::EventKeyboard::KeyCode::KEY_UP_ARROW);
    harness.stepFrames(5);
    EXPECT_EQ(probe->touches, 1);
    EXPECT_EQ(probe->keys, 1);
    EXPECT_EQ(actions(), before);
    EXPECT_EQ(MenuController::getInstance()->getCurrentMenuType(), MenuType::None);

    // Connected: the popover goes and everything reaches its target again.
    state.connectionPending = false;
    harness.stepFrames(40);
    EXPECT_EQ(popover->getParent(), nullptr);
    EXPECT_FALSE(scene->isConnectionPopoverShown());
    harness.tap(Vec2(480, 400));
    harness.keyPress(cocos2d::EventKeyboard::KeyCode::KEY_UP_ARROW);
    EXPECT_EQ(probe->touches, 2);
    EXPECT_EQ(probe->keys, 2);
}

TEST_F(SceneOverlays, AnAccessoryThatCannotBeUsedIsToldOnceAndTakesNoClickOrKey) {
    Probe* probe = Probe::make();
    scene->addChild(probe, 0);
    ConnectionPopoverLayer* popover = scene->getConnectionPopover();
    ASSERT_NE(popover, nullptr);
    const std::string device = "Tavik Pro (1a2b:0007, USB 001/004)";

    // Connecting names the device and takes everything.
    state.accessoryStatus.setConnectingDevice(device);
    state.connectionPending = true;
    harness.stepFrames(40);
    EXPECT_TRUE(popover->isModal());
    EXPECT_EQ(popover->getLabel()->getString(),
              localizedString("CONNECTING_TO_ACCESSORY_MSG") + "\n" + device);

    // The device turns out held by another program: one alert, and a box near the top that
    // lets every click and key through to the instrument.
    AccessoryProblem busy{AccessoryFault::Busy, device, "LIBUSB_ERROR_BUSY", 0x1a2b};
    state.accessoryStatus.report(busy);
    state.connectionPending = false;
    harness.stepFrames(5);
    EXPECT_EQ(tavik_test::waitingAlerts(scene).size(), 1u);
    EXPECT_EQ(popover->getParent(), scene);
    EXPECT_FALSE(popover->isModal());
    EXPECT_FALSE(popover->getDimLayer()->isVisible());
    EXPECT_NE(popover->getMessage().find(device), std::string::npos);
    EXPECT_GT(popover->getLabel()->getPosition().y, 500.0f);
    tavik_test::topAlert(scene)->dismiss(0);
    harness.stepFrames(40);
    harness.tap(Vec2(480, 600));
    harness.keyPress(cocos2d::EventKeyboard::KeyCode::KEY_UP_ARROW);
    EXPECT_EQ(probe->touches, 1);
    EXPECT_EQ(probe->keys, 1);

    // Tried again and refused the same way: nothing new to tell.
    state.accessoryStatus.report(busy);
    harness.stepFrames(5);
    EXPECT_TRUE(tavik_test::waitingAlerts(scene).empty());

    // A device that does not answer leaves the plot empty: the box says why in its middle.
    state.accessoryStatus.report({AccessoryFault::NoAnswer, device, "", 0x1a2b});
    harness.stepFrames(5);
    EXPECT_EQ(tavik_test::waitingAlerts(scene).size(), 1u);
    EXPECT_NEAR(popover->getLabel()->getPosition().y, 320.0f, 1.0f);
    // For the eye: <build folder>/accessory-problem-popover.png.
    cocos2d::utils::captureScreen(nullptr, std::string(TAVIK_BINARY_DIR) + "/accessory-problem-popover.png");
    harness.step();

    // Usable at last: the box goes, and the alert that was still up with it.
    state.accessoryStatus.clear();
    harness.stepFrames(40);
    EXPECT_EQ(popover->getParent(), nullptr);
    EXPECT_TRUE(tavik_test::waitingAlerts(scene).empty());
}

TEST_F(SceneOverlays, AConnectionDoneWithinTheFadeInFadesInFullyThenOut) {
    ConnectionPopoverLayer* popover = scene->getConnectionPopover();
    ASSERT_NE(popover, nullptr);
    state.connectionPending = true;
    harness.stepFrames(6);
    EXPECT_TRUE(scene->isConnectionPopoverAnimating());
    state.connectionPending = false;
    uint8_t brightest = 0;
    for (int frame = 0; frame < 40; ++frame) {
        harness.step();
        brightest = std::max(brightest, popover->getOpacity());
    }
    EXPECT_EQ(brightest, 255);  // the fade in ran to its end before the fade out
    harness.stepFrames(20);
    EXPECT_FALSE(scene->isConnectionPopoverShown());
    EXPECT_EQ(popover->getParent(), nullptr);
    // Shown again for the next connection.
    state.connectionPending = true;
    harness.stepFrames(40);
    EXPECT_EQ(popover->getParent(), scene);
}

TEST_F(SceneOverlays, AfterAResizeTheDimLayerCoversTheNewWindow) {
    state.connectionPending = true;
    harness.stepFrames(40);
    harness.view()->setFrameSize(800, 600);
    harness.stepFrames(3);
    ConnectionPopoverLayer* popover = scene->getConnectionPopover();
    EXPECT_EQ(popover->getDimLayer()->getContentSize().width, 800.0f);
    EXPECT_EQ(popover->getDimLayer()->getContentSize().height, 600.0f);
    const cocos2d::Color4B corner = harness.pixelAt(795, 595);
    EXPECT_LT(corner.r, 60);  // dimmed, not the tool bar or a plot in full colour
    harness.view()->setFrameSize(960, 640);
    harness.stepFrames(2);
}

TEST(ConnectionPopoverFont, ByInterfaceClassAndTenOutsideTheTable) {
    EXPECT_EQ(ConnectionPopoverLayer::fontSizeFor(0), 20.0f);
    EXPECT_EQ(ConnectionPopoverLayer::fontSizeFor(3), 24.0f);
    EXPECT_EQ(ConnectionPopoverLayer::fontSizeFor(4), 10.0f);
    EXPECT_EQ(ConnectionPopoverLayer::fontSizeFor(-1), 10.0f);
}

TEST_F(SceneOverlays, TheDemoWatermarkShowsOnlyForTheDemoAndTheReplayOneDuringAReplay) {
    cocos2d::ui::ImageView* demo = scene->getDemoWatermark();
    cocos2d::ui::ImageView* replay = scene->getReplayWatermark();
    ASSERT_NE(demo, nullptr);
    ASSERT_NE(replay, nullptr);
    EXPECT_EQ(demo->getLocalZOrder(), 65);
    // Over the plots, above the tool bar, inside the window.
    const cocos2d::Rect box = demo->getBoundingBox();
    EXPECT_GE(box.getMinY(), MenuController::getMenuBarHeight(3) - 1.0f);
    EXPECT_LE(box.getMaxX(), 960.0f);
    struct Case {
        const char* name;
        bool connected;
        uint8_t internalHardware;
        bool replay;
        uint8_t demoOpacity;
        uint8_t replayOpacity;
    } cases[] = {
        {"demo", false, 0, false, 65, 0},
        {"accessory", true, 0, false, 0, 0},
        {"demo of an internal accessory", false, 3, false, 0, 0},
        {"replay", false, 0, true, 0, 65},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state.accessoryConnected = c.connected;
        state.demoSettings.internalHardware = c.internalHardware;
        state.replayActive = c.replay;
        harness.step();
        EXPECT_EQ(demo->getOpacity(), c.demoOpacity);
        EXPECT_EQ(replay->getOpacity(), c.replayOpacity);
    }
    state.demoSettings.internalHardware = 0;
}

}  // namespace
