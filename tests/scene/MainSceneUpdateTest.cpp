// The scene's per-frame rules that need no window: the play-back clock, the time
// ticks, the band fallback and the access-point ageing.
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "core/AppState.h"
#include "scene/MainScene.h"

namespace {

class SceneRules : public ::testing::Test {
  protected:
    void SetUp() override {
        AppState::AllLocksGuard locks(state);
        state.resetSettingsToDefaults();
        state.hardwareInfo = HardwareInfo();
        state.replayActive = false;
        state.playbackPaused = 0;
        for (auto& pinned : state.timeMarkersPinned)
            pinned = false;
        state.accessPoints.clear();
    }
    void setClock(int64_t start, int64_t end, int64_t play, int64_t from, int64_t to) {
        state.historyStartMs = start;
        state.historyEndMs = end;
        state.playPositionMs = play;
        state.markerFromMs = from;
        state.markerToMs = to;
    }
    AppState& state = *AppState::getInstance();
};

TEST_F(SceneRules, LiveTheEndFollowsTheClockAndTheWindowKeepsADay) {
    setClock(0, 1000, 1000, 0, 1000);
    state.timeMarkersPinned[2] = true;
    MainScene::advancePlaybackClock(state, 86400000 + 5000, 0.016f);
    EXPECT_EQ(state.historyEndMs, 86405000);
    EXPECT_EQ(state.historyStartMs, 5000);
    EXPECT_EQ(state.playPositionMs, 86405000);
    EXPECT_EQ(state.markerFromMs, 5000);  // clamped into the range
    EXPECT_EQ(state.markerToMs, 5000);

    // Unpinned, the play position advances by the clock's step.
    state.timeMarkersPinned[2] = false;
    setClock(0, 1000, 900, 0, 1000);
    MainScene::advancePlaybackClock(state, 1250, 0.016f);
    EXPECT_EQ(state.playPositionMs, 1150);
}

TEST_F(SceneRules, PausedThePlayPositionStandsUntilTheWindowLeavesIt) {
    setClock(0, 1000, 500, 0, 1000);
    state.playbackPaused = 1;
    MainScene::advancePlaybackClock(state, 2000, 0.016f);
    EXPECT_EQ(state.playPositionMs, 500);
    MainScene::advancePlaybackClock(state, 86400000 + 600, 0.016f);
    EXPECT_EQ(state.playPositionMs, 600);  // the start overtook it
}

TEST_F(SceneRules, ReplayRunsAtRealTimeInsideTheCapturesRangeAndGuidesStayOrdered) {
    state.replayActive = true;
    setClock(1000, 5000, 4990, 3000, 2000);  // to guide before the from guide
    state.timeMarkersPinned[1] = false;
    MainScene::advancePlaybackClock(state, 999999, 0.0169f);
    EXPECT_EQ(state.historyEndMs, 5000);
    EXPECT_EQ(state.playPositionMs, 5000);  // 4990 + 16, held at the end
    EXPECT_EQ(state.markerFromMs, 3000);
    EXPECT_EQ(state.markerToMs, 3000);
    state.timeMarkersPinned[0] = true;
    state.timeMarkersPinned[1] = true;
    MainScene::advancePlaybackClock(state, 999999, 0.0f);
    EXPECT_EQ(state.markerFromMs, 1000);
    EXPECT_EQ(state.markerToMs, 5000);
}

TEST(SceneTimeTicks, SpansBetweenEntriesUseTheSmallerOnesDivisions) {
    struct Case {
        int64_t seconds;
        int divisions;
    } cases[] = {{0, 6},   {59, 6},   {60, 6},   {61, 6},   {120, 4},   {150, 4},   {180, 6},   {300, 5},
                 {301, 5}, {3600, 6}, {7199, 6}, {7200, 8}, {10000, 8}, {10800, 6}, {10801, 6}, {100000, 6}};
    for (const Case& c : cases)
        EXPECT_EQ(MainScene::timeTickDivisions(c.seconds), c.divisions) << c.seconds;
}

TEST_F(SceneRules, AnUnsupportedBandFallsBackInOrderOfPreference) {
    struct Case {
        int32_t band;
        uint8_t region;
        uint8_t has2p4, has5, has900, has433, has315;
        bool fellBack;
        int32_t newBand;
        uint8_t newRegion;
    } cases[] = {
        {0, 0, 1, 1, 0, 0, 0, false, 0, 0},  // supported
        {1, 0, 1, 0, 0, 0, 0, true, 0, 0},   // 5 GHz missing: 2.4 GHz
        {0, 0, 0, 1, 1, 0, 0, true, 1, 0},   // 2.4 GHz missing: 5 GHz
        {0, 4, 0, 0, 1, 0, 0, true, 2, 4},   // sub-GHz, region kept
        {2, 6, 0, 0, 0, 1, 0, true, 2, 7},   // 315 MHz missing: 433 MHz
        {2, 7, 0, 0, 0, 0, 1, true, 2, 6},   // 433 MHz missing: 315 MHz
        {2, 7, 0, 0, 1, 0, 1, true, 2, 0},   // 900 MHz first
        {2, 2, 0, 0, 1, 0, 0, false, 2, 2},  // supported region
        {0, 0, 0, 0, 0, 0, 0, true, 0, 0},   // nothing supported: unchanged
        {7, 0, 0, 0, 0, 0, 0, false, 7, 0},  // an unknown band counts as supported
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "band " << c.band << " region " << int(c.region));
        state.hardwareInfo.supports2p4GHz = c.has2p4;
        state.hardwareInfo.supports5GHz = c.has5;
        state.hardwareInfo.supports900MHz = c.has900;
        state.hardwareInfo.supports433MHz = c.has433;
        state.hardwareInfo.supports315MHz = c.has315;
        state.hardwareInfo.supportsSubGHz = c.has900 || c.has433 || c.has315;
        state.spectrumSettings.band = c.band;
        state.spectrumSettings.subGHzRegion = c.region;
        state.displayRangeLow = 5.0f;
        EXPECT_EQ(MainScene::fallBackToSupportedBand(state), c.fellBack);
        EXPECT_EQ(state.spectrumSettings.band, c.newBand);
        EXPECT_EQ(state.spectrumSettings.subGHzRegion, c.newRegion);
        if (c.fellBack) {
            EXPECT_EQ(state.displayRangeLow, state.bandAmplitudeMin());
            EXPECT_EQ(state.displayRangeHigh, state.bandAmplitudeMax());
        }
    }
}

TEST_F(SceneRules, AccessPointsUnseenForThreeMinutesLeaveTheListInOrder) {
    const int64_t play = 1000000;
    for (int64_t seen : {play - 180001, play - 180000, play - 10, play - 200000, play}) {
        auto point = std::make_unique<AccessPoint>();
        point->lastSeen = seen;
        state.accessPoints.push_back(std::move(point));
    }
    MainScene::ageAccessPoints(state, play);
    ASSERT_EQ(state.accessPoints.size(), 3u);
    EXPECT_EQ(state.accessPoints[0]->lastSeen, play - 180000);
    EXPECT_EQ(state.accessPoints[1]->lastSeen, play - 10);
    EXPECT_EQ(state.accessPoints[2]->lastSeen, play);

    // Early in the history nothing is older than the epoch.
    MainScene::ageAccessPoints(state, 1000);
    EXPECT_EQ(state.accessPoints.size(), 3u);
}

TEST_F(SceneRules, TheBatteryLevelFollowsTheVoltageOnlyWithAnAccessory) {
    struct Case {
        bool connected;
        float volts;
        int level;
    };
    const float unknown = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {false, 5.2f, 0}, {true, unknown, 0}, {true, 5.1f, 4}, {true, 5.035f, 3}, {true, 4.7f, 3},
        {true, 4.69f, 2}, {true, 4.6f, 2},    {true, 4.58f, 1}, {true, 0.0f, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MainScene::batteryLevel(c.connected, c.volts), c.level) << c.connected << " " << c.volts;
    }
}

}  // namespace
