// The scene leaving the stage at process exit: configuration 0 is saved; with an
// accessory connected the link is paused and the scene waits, in whole seconds,
// for the disconnect; then the worker and the session threads are stopped, and
// only after all of that does the engine let the scene go.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/Director.h"
#include "core/AppState.h"
#include "platform/FileUtils.h"
#include "platform/UserDefault.h"
#include "scene/MainScene.h"
#include "support/RecordingSceneHost.h"
#include "support/TempFolder.h"
#include "testing/TestHarness.h"

namespace {

// Tells the host when the engine releases it.
class WatchedMainScene : public MainScene {
  public:
    static WatchedMainScene* create(tavik_test::RecordingSceneHost& host) {
        return cocos2d::create<WatchedMainScene>(host);
    }

  private:
    friend class cocos2d::CreateAccess;
    WatchedMainScene() = default;
    bool init(tavik_test::RecordingSceneHost& host) {
        watcher_ = &host;
        return MainScene::init(host);
    }
    ~WatchedMainScene() override { watcher_->record("scene released"); }
    tavik_test::RecordingSceneHost* watcher_ = nullptr;
};

TEST(MainSceneExit, PausesTheLinkWaitsForTheDisconnectStopsBothThreadsThenGoes) {
    struct Case {
        const char* name;
        bool connected;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"accessory connected",
         true,
         {"pause link", "disconnected", "stop worker thread", "stop session thread", "scene released"}},
        {"no accessory", false, {"stop worker thread", "stop session thread", "scene released"}},
    };
    tavik_test::TempHome home;
    cocos2d::TestHarness harness(960, 640);
    if (!harness.ok()) {
        GTEST_SKIP() << "no X display";
    }
    cocos2d::FileUtils::getInstance()->setSearchPaths({"res/desktop/sd", "res", ""});
    AppState* state = AppState::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tavik_test::RecordingSceneHost host;
        harness.runScene(WatchedMainScene::create(host));
        harness.step();
        ASSERT_NE(MainScene::getRunningMainScene(), nullptr);

        state->graticuleMask = 13;
        state->accessoryConnected = c.connected;
        state->inBackground = false;
        // The session reports the disconnect a while after the paused link lets the
        // device go: a scene that did not wait would stop the threads before it.
        std::thread disconnect([&] {
            if (!c.connected) {
                return;
            }
            for (int i = 0; i < 2000 && !host.called("pause link"); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            host.record("disconnected");
            state->accessoryConnected = false;
        });
        const auto started = std::chrono::steady_clock::now();
        cocos2d::Director::getInstance()->reset();
        const auto waited = std::chrono::steady_clock::now() - started;
        disconnect.join();

        EXPECT_EQ(host.calls(), c.calls);
        EXPECT_EQ(MainScene::getRunningMainScene(), nullptr);
        EXPECT_LT(waited, std::chrono::seconds(5)) << "the wait ends with the disconnect, not after 15 s";
        EXPECT_TRUE(state->inBackground) << "the device filter refuses the accessory from now on";
        EXPECT_EQ(cocos2d::UserDefault::getInstance()->getIntegerForKey("config0.graticule"), 13);
    }
    state->accessoryConnected = false;
    state->inBackground = false;
    state->graticuleMask = 31;
}

}  // namespace
