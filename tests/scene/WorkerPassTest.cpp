// One pass of the worker thread against a running MainScene: the busy
// indicator's decision and the waterfall rebuild flags for each mode, scan and
// connection state, and nothing at all without a tool bar or a scene.
#include <gtest/gtest.h>

#include "2d/Sprite.h"
#include "base/Director.h"
#include "core/AppState.h"
#include "platform/FileUtils.h"
#include "scene/AppDelegate.h"
#include "scene/MainScene.h"
#include "scene/MenuBar.h"
#include "scene/MenuController.h"
#include "support/RecordingSceneHost.h"
#include "support/TempFolder.h"
#include "testing/TestHarness.h"

namespace {

// Each test sets the shared AppState, calls AppDelegate::runWorkerPass() directly on the test's
// own thread, and reads back two results: the busy indicator request on MenuBar and the three
// waterfall rebuild flags. SetUp puts a MainScene on a harness and steps one frame, so a pass
// finds a running scene and a tool bar; two of the tests then take one of these away. AppState,
// MenuBar's request flag and MenuController outlive a test, so what one test leaves in them
// reaches the next unless it is put back.
class WorkerPassTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!harness_.ok()) {
            GTEST_SKIP() << "no X display";
        }
        // The program's own search paths: the wheels' images are found there.
        cocos2d::FileUtils::getInstance()->setSearchPaths({"res/desktop/sd", "res", ""});
        scene_ = MainScene::create(host_);
        harness_.runScene(scene_);
        harness_.step();
        // A fatal failure here keeps the test body from running, so the bodies use the scene and
        // its tool bar without null checks.
        ASSERT_EQ(MainScene::getRunningMainScene(), scene_);
        ASSERT_NE(MenuController::getInstance()->getMenuBar(), nullptr) << "the scene makes the tool bar";
    }
    // This also runs after a skipped SetUp, so it touches static and singleton state only, never
    // scene_, which is still null then.
    void TearDown() override {
        AppState* state = AppState::getInstance();
        state->commonSettings.spectrumMode = 1;
        state->ssidScanInProgress = false;
        state->accessoryConnected = false;
        MenuBar::hideBusyIndicator();
    }

    static void clearWaterfallFlags() {
        AppState* state = AppState::getInstance();
        SpinLockGuard lock(state->measurementDataLock);
        state->spectrumSubGHz.waterfallNeedsRebuild = false;
        state->spectrum2p4GHz.waterfallNeedsRebuild = false;
        state->spectrum5GHz.waterfallNeedsRebuild = false;
    }
    // Counts the bands whose flag is up, 0 to 3, under one lock so that the three are read as one
    // state.
    static int raisedWaterfallFlags() {
        AppState* state = AppState::getInstance();
        SpinLockGuard lock(state->measurementDataLock);
        return int(state->spectrumSubGHz.waterfallNeedsRebuild) +
               int(state->spectrum2p4GHz.waterfallNeedsRebuild) +
               int(state->spectrum5GHz.waterfallNeedsRebuild);
    }

    tavik_test::TempHome home_;            // the scene saves configuration 0 when it leaves
    tavik_test::RecordingSceneHost host_;  // outlives the scene the harness holds
    cocos2d::TestHarness harness_{960, 640};
    MainScene* scene_ = nullptr;
};

TEST_F(WorkerPassTest, BusyIndicatorAndWaterfallFlagsByModeScanAndConnection) {
    struct Case {
        const char* name;
        uint8_t spectrumMode;
        bool scanning;
        bool connected;
        bool busyAfter;
        int flagsRaised;
    };
    // The flags depend on mode 1 and a connection, whatever the scan does; the indicator depends
    // on mode 1 and a scan, connected or not. Scanning without an accessory thus gives busy with 0
    // flags, and idle with one gives not busy with 3.
    const Case cases[] = {
        {"spectrum, scanning, connected", 1, true, true, true, 3},
        {"spectrum, idle, connected", 1, false, true, false, 3},
        {"spectrum, scanning, no accessory", 1, true, false, true, 0},
        {"spectrum, idle, no accessory", 1, false, false, false, 0},
        {"power meter, scanning, connected", 0, true, true, false, 0},
        {"power meter, idle, connected", 0, false, true, false, 0},
    };
    AppState* state = AppState::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state->commonSettings.spectrumMode = c.spectrumMode;
        state->ssidScanInProgress = c.scanning;
        state->accessoryConnected = c.connected;
        // A pending reload shows the indicator for the pass only: it ends off unless a scan runs.
        scene_->requestHistoryReload();
        // Starts from the opposite of the expected value, so a pass that leaves the request
        // untouched fails the case.
        MenuBar::busyIndicatorRequested = !c.busyAfter;
        clearWaterfallFlags();

        AppDelegate::runWorkerPass();

        EXPECT_EQ(MenuBar::busyIndicatorRequested.load(), c.busyAfter);
        EXPECT_EQ(raisedWaterfallFlags(), c.flagsRaised);
        // The wheel's opacity is read only after a frame has run with the new request.
        harness_.step();
        const uint8_t opacity = c.busyAfter ? 255 : 0;
        EXPECT_EQ(MenuController::getInstance()->getMenuBar()->getOuterWheel()->getOpacity(), opacity);
    }
}

TEST_F(WorkerPassTest, WithoutAToolBarTheIndicatorIsLeftAlone) {
    AppState* state = AppState::getInstance();
    MenuController::getInstance()->setParentNode(nullptr);
    state->commonSettings.spectrumMode = 1;
    state->ssidScanInProgress = true;
    // Hidden during a scan, then shown without one: each start is the reverse of what a pass with
    // a tool bar would decide, so an unchanged value shows that the pass kept out.
    MenuBar::hideBusyIndicator();
    AppDelegate::runWorkerPass();
    EXPECT_FALSE(MenuBar::busyIndicatorRequested.load());

    state->ssidScanInProgress = false;
    MenuBar::showBusyIndicator();
    AppDelegate::runWorkerPass();
    EXPECT_TRUE(MenuBar::busyIndicatorRequested.load());
    MenuController::getInstance()->setParentNode(scene_);
}

TEST_F(WorkerPassTest, NoRunningSceneNoPass) {
    cocos2d::Director::getInstance()->reset();
    ASSERT_EQ(MainScene::getRunningMainScene(), nullptr);
    AppState* state = AppState::getInstance();
    // Connected and scanning would raise flags and indicator in spectrum mode if a scene were
    // running.
    state->accessoryConnected = true;
    state->ssidScanInProgress = true;
    clearWaterfallFlags();
    MenuBar::hideBusyIndicator();
    AppDelegate::runWorkerPass();
    EXPECT_EQ(raisedWaterfallFlags(), 0);
    EXPECT_FALSE(MenuBar::busyIndicatorRequested.load());
}

}  // namespace
