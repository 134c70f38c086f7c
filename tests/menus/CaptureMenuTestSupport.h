// A data folder of its own, a live history of real sweeps in it, a recording replay host and
// the menu controller on a running scene, for the capture menu's rendered tests.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "core/AppState.h"
#include "core/Formatting.h"
#include "core/HistoryDatabaseManager.h"
#include "core/HistoryEncoding.h"
#include "core/Localization.h"
#include "menus/HistoryMenu.h"
#include "scene/AlertViewLayer.h"
#include "scene/BusyJob.h"
#include "scene/MenuTestSupport.h"
#include "support/AlertProbe.h"
#include "ui/Button.h"

namespace tavik_test {

class RecordingReplayHost : public CaptureReplayHost {
  public:
    void requestHistoryReload() override { calls.push_back("reload"); }
    void setLinkPaused(bool paused) override { calls.push_back(paused ? "pause link" : "resume link"); }
    std::vector<std::string> calls;
};

class CaptureMenuFixture : public MenuFixture {
  protected:
    static constexpr int64_t kStartMs = 1700000000000;
    static constexpr int64_t kSweepMs = 100;

    void SetUp() override {
        MenuFixture::SetUp();
        if (IsSkipped()) {
            return;
        }
        char pattern[] = "/tmp/tavik-capture-menu-XXXXXX";
        documents_ = mkdtemp(pattern);
        setenv("XDG_DOCUMENTS_DIR", documents_.c_str(), 1);
        CaptureReplayHost::setCurrent(&host);

        AppState& state = *AppState::getInstance();
        state.replayActive = false;
        state.trimGuideEnabled = false;
        state.spectrumSettings.band = 0;
        if (!state.liveHistory) {
            state.liveHistory = std::make_unique<HistoryDatabaseManager>();
        }
        live = std::make_unique<HistoryDatabaseManager>([this] { return now_; });
        ASSERT_TRUE(live->openOrCreate(liveHistoryPath(), state.hardwareInfoRow(), state.appStateRow()));
        state.liveHistory.swap(live);
        recordSweeps(*state.liveHistory, 20);
        state.historyStartMs = kStartMs;
        state.historyEndMs = now_;
    }

    void TearDown() override {
        BusyJob::cancelAndFinish();
        AppState& state = *AppState::getInstance();
        if (live) {
            state.liveHistory->close();
            state.liveHistory.swap(live);
            live.reset();
        }
        if (state.captureHistory) {
            state.captureHistory->close();
        }
        state.replayActive = false;
        state.trimGuideEnabled = false;
        MenuFixture::TearDown();
        harness.stepFrames(30);  // the alerts fade away before the next test's scene
        CaptureReplayHost::setCurrent(nullptr);
        if (!documents_.empty()) {
            std::filesystem::remove_all(documents_);
        }
    }

    // `count` sweeps of 2.4 GHz, one every 100 ms from the start (the first at kStartMs).
    void recordSweeps(HistoryDatabaseManager& manager, int count) {
        const AppState& state = *AppState::getInstance();
        manager.logHardwareInfo(state.hardwareInfoRow());
        manager.logAppState(state.appStateRow(), true);
        std::vector<float> sweep(64, -80.0f);
        for (int i = 0; i < count; ++i) {
            now_ = kStartMs + i * kSweepMs;
            sweep[static_cast<std::size_t>(i) % sweep.size()] = -30.0f;
            manager.logSpectrum(sweep.data(), static_cast<unsigned>(sweep.size()),
                                state.sweepCalibration(historyBandCode(0, 0)));
        }
        manager.commit();
    }

    std::string dataFolder() const { return getAppDirectory(); }
    static std::string readAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void writeFile(const std::string& name, const std::string& bytes) {
        std::ofstream(dataFolder() + name, std::ios::binary) << bytes;
    }

    static cocos2d::Vec2 centreOf(cocos2d::Node* node) {
        return node->convertToWorldSpace(
            cocos2d::Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2));
    }
    void click(cocos2d::Node* node) {
        harness.tap(centreOf(node));
        settle();
    }
    // A few frames, the file job that they started run to its end with its steps, and a few frames
    // more for the alerts it raised.
    void settle() {
        MenuFixture::settle();
        if (BusyJob::isRunning()) {
            BusyJob::finish();
            MenuFixture::settle();
        }
    }
    void clickBeside() {
        harness.tap(cocos2d::Vec2(950, 10));
        settle();
    }

    // The alerts on the scene that wait for the user, bottom first, each as its labels' texts.
    std::vector<std::vector<std::string>> alerts() { return waitingAlertTexts(scene); }
    // The topmost waiting alert's button `index` (-1 cancel).
    cocos2d::ui::Button* alertButton(int index) { return tavik_test::alertButton(topAlert(scene), index); }
    // Takes every waiting alert down with its first button.
    void dismissAlerts() {
        while (cocos2d::ui::Button* ok = alertButton(0)) {
            harness.tap(centreOf(ok));
            harness.stepFrames(30);
        }
    }
    static std::string text(const char* key) { return localizedString(key); }

    RecordingReplayHost host;
    std::unique_ptr<HistoryDatabaseManager> live;  // AppState's own, kept aside while the test's runs
    int64_t now_ = kStartMs;

  private:
    std::string documents_;
};

}  // namespace tavik_test
