// Start-up in this process, on the test harness's window (start-up keeps a view
// it finds): what start-up leaves behind for the other threads and subsystems,
// the delayed start of the USB link, entering and leaving the background, and
// the worker's stop from both of its callers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accessory/AccessoryCommunication.h"
#include "accessory/AccessoryCommunicationDelegate.h"
#include "base/Director.h"
#include "core/AppState.h"
#include "core/Formatting.h"
#include "core/ScreenLog.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "platform/UserDefault.h"
#include "scene/AppDelegate.h"
#include "scene/MainScene.h"
#include "support/TempFolder.h"
#include "testing/TestHarness.h"

namespace {

// One long test, because start-up, background and stop act on the same director and AppState and
// have to run in this order.
TEST(AppDelegate, StartUpBackgroundForegroundAndStop) {
    // Set up before the harness and the delegate, so that the files they write land in the
    // temporary home.
    tavik_test::TempHome home;
    cocos2d::TestHarness harness(960, 640);
    if (!harness.ok()) {
        GTEST_SKIP() << "no X display";
    }
    cocos2d::Director* director = cocos2d::Director::getInstance();
    cocos2d::GLView* harnessView = director->getOpenGLView();
    AppState* state = AppState::getInstance();
    // Counters are made non-zero first; otherwise the zeros checked after start-up would prove
    // nothing.
    state->usageCounters.setCounter(UsageCounters::Screenshot, 77);  // whatever a previous run left
    state->usageCounters.addHour(5);

    {
        // Lives in its own block so that its destructor runs before the check that getInstance()
        // gives nullptr again.
        AppDelegate delegate;
        ASSERT_EQ(AppDelegate::getInstance(), &delegate);
        ASSERT_TRUE(delegate.applicationDidFinishLaunching());

        EXPECT_EQ(director->getOpenGLView(), harnessView) << "an existing view is kept";
        EXPECT_EQ(state->deviceClass, 3);
        EXPECT_FLOAT_EQ(director->getAnimationInterval(), 1.0f / 60.0f);
        EXPECT_EQ(harnessView->getDesignResolutionSize(), cocos2d::Size(960.0f, 640.0f));
        EXPECT_EQ(harnessView->getResolutionPolicy(), cocos2d::ResolutionPolicy::NO_BORDER);
        const std::string root = cocos2d::FileUtils::getInstance()->getDefaultResourceRootPath();
        const std::vector<std::string> searchPaths = cocos2d::FileUtils::getInstance()->getSearchPaths();
        ASSERT_GE(searchPaths.size(), 3u);
        // FileUtils tries the paths in order, so a file in the desktop folder wins over one of the
        // same name in res/ or the root.
        EXPECT_EQ(searchPaths[0], root + "res/desktop/sd/");
        EXPECT_EQ(searchPaths[1], root + "res/");
        EXPECT_EQ(searchPaths[2], root);

        EXPECT_EQ(state->usageCounters.counter(UsageCounters::Screenshot), 0)
            << "usage counters start from zero";
        EXPECT_EQ(state->usageCounters.hourCounter(5), 0);
        EXPECT_TRUE(state->liveHistory->isOpen());
        EXPECT_TRUE(cocos2d::FileUtils::getInstance()->isFileExist(getTempDirectory() + "history.db"));

        ASSERT_NE(state->screenLog, nullptr);
        EXPECT_EQ(state->screenLog->levelMask(), 31);
        EXPECT_FLOAT_EQ(state->screenLog->timeoutMs(), 15000.0f);
        EXPECT_EQ(state->screenLog->getParent(), nullptr) << "kept off the stage";

        // With nothing recorded yet, start, end, play position and both markers all stand on the
        // same moment. The visible span is 300000 ms, five minutes.
        EXPECT_EQ(state->historyStartMs.load(), state->historyEndMs.load());
        EXPECT_EQ(state->historyStartMs.load(), state->playPositionMs.load());
        EXPECT_EQ(state->historyStartMs.load(), state->markerFromMs.load());
        EXPECT_EQ(state->historyStartMs.load(), state->markerToMs.load());
        EXPECT_EQ(state->viewSpanMs.load(), 300000);
        EXPECT_TRUE(state->timeMarkersPinned[0]);
        EXPECT_TRUE(state->timeMarkersPinned[1]);
        EXPECT_TRUE(delegate.isWorkerRunning());
        ASSERT_NE(delegate.getSession(), nullptr);
        EXPECT_TRUE(delegate.getSession()->isThreadRunning());

        // The scene runs from the next frame; the link's thread only a second later.
        ASSERT_NE(delegate.getLink(), nullptr);
        harness.step();
        ASSERT_NE(MainScene::getRunningMainScene(), nullptr);
        EXPECT_EQ(MainScene::getRunningMainScene()->deviceSession(), delegate.getSession())
            << "the scene finds the session through the delegate, its host";
        // At 60 frames a second these 50 and the one before make 0.85 s, still short of the delay.
        // The 15 that follow bring it to 1.1 s, past it.
        harness.stepFrames(50);
        EXPECT_FALSE(delegate.getLink()->isRunning()) << "no device is looked for in the first second";
        harness.stepFrames(15);
        EXPECT_TRUE(delegate.getLink()->isRunning());

        // Minimised with no accessory: configuration 0 saved, the background flag set.
        cocos2d::UserDefault::getInstance()->setIntegerForKey("config0.graticule", 5);
        state->graticuleMask = 21;
        delegate.applicationDidEnterBackground();
        EXPECT_TRUE(director->isAnimationStopped());
        EXPECT_TRUE(state->inBackground);
        EXPECT_EQ(cocos2d::UserDefault::getInstance()->getIntegerForKey("config0.graticule"), 21);
        delegate.applicationWillEnterForeground();
        EXPECT_FALSE(director->isAnimationStopped());
        EXPECT_FALSE(state->inBackground);

        // The scene's exit stops the worker; the destructor's stop then finds nothing to do.
        delegate.stopWorkerThread();
        EXPECT_FALSE(delegate.isWorkerRunning());
        delegate.stopWorkerThread();
        // Ends the scene while the delegate still exists, because the scene reaches the session
        // through it in order to stop the session's thread.
        director->reset();
        EXPECT_FALSE(delegate.getSession()->isThreadRunning())
            << "the scene's exit stops it through its host";
    }
    EXPECT_EQ(AppDelegate::getInstance(), nullptr);
    // AppState outlives the delegate, so the history opened by start-up is closed here and the
    // mask changed above is set to 31.
    state->liveHistory->close();
    state->graticuleMask = 31;
}

}  // namespace
