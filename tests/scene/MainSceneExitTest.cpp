// The scene leaving the stage at process exit: configuration 0 is saved, and
// with an accessory connected the scene waits for the disconnect, in whole
// seconds, before it goes.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/Director.h"
#include "core/AppState.h"
#include "platform/FileUtils.h"
#include "platform/UserDefault.h"
#include "scene/MainScene.h"
#include "support/TempFolder.h"
#include "testing/TestHarness.h"

TEST(MainSceneExit, SavesConfigurationAndWaitsForTheDisconnect) {
    tavik_test::TempHome home;
    cocos2d::TestHarness harness(960, 640);
    if (!harness.ok()) {
        GTEST_SKIP() << "no X display";
    }
    cocos2d::FileUtils::getInstance()->setSearchPaths({"res/desktop/sd", "res", ""});
    AppState* state = AppState::getInstance();
    harness.runScene(MainScene::create());
    harness.step();
    ASSERT_NE(MainScene::getRunningMainScene(), nullptr);

    state->graticuleMask = 13;
    state->accessoryConnected = true;
    state->inBackground = false;
    // The session would report the disconnect once the paused link lets the device go.
    std::thread disconnect([state] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        state->accessoryConnected = false;
    });
    const auto started = std::chrono::steady_clock::now();
    cocos2d::Director::getInstance()->reset();
    const auto waited = std::chrono::steady_clock::now() - started;
    disconnect.join();

    EXPECT_EQ(MainScene::getRunningMainScene(), nullptr);
    EXPECT_GE(waited, std::chrono::milliseconds(1500));
    EXPECT_LT(waited, std::chrono::milliseconds(5000)) << "the wait ends with the disconnect, not after 15 s";
    EXPECT_TRUE(state->inBackground) << "the device filter refuses the accessory from now on";
    EXPECT_EQ(cocos2d::UserDefault::getInstance()->getIntegerForKey("config0.graticule"), 13);

    state->inBackground = false;
    state->graticuleMask = 31;
}
