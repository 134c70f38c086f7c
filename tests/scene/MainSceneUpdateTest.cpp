// The scene's per-frame rules that need no window (the play-back clock, the time ticks,
// the band fallback and the access-point ageing), then the update of a running scene: the
// live history's trim and day window, the clear request, the demo standing in for internal
// hardware, the band fallback's restart and the relayout.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>

#include "accessory/AccessoryCommunicationDelegate.h"
#include "base/Director.h"
#include "core/AppState.h"
#include "core/HistoryDatabaseManager.h"
#include "display/RssiLayer.h"
#include "platform/FileUtils.h"
#include "scene/MainScene.h"
#include "support/AppStateReset.h"
#include "support/RecordingSceneHost.h"
#include "support/TempFolder.h"
#include "testing/TestHarness.h"

namespace {

// Fixture for rules that are called as static functions of MainScene on the shared AppState, so no
// scene or window is built. The state is a singleton that outlives each test, which is why SetUp
// resets it every time.
class SceneRules : public ::testing::Test {
  protected:
    void SetUp() override {
        tavik_test::resetAppState(state);
        // Playback running and no time marker pinned is the common starting point; a test then
        // switches on just the pause or the pins it is about.
        state.playbackPaused = 0;
        for (auto& pinned : state.timeMarkersPinned)
            pinned = false;
    }
    // Sets the whole clock state in one call, in the order start, end, play position, from marker,
    // to marker, so that no value is left over from the previous step of the same test.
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
    // Index 2 pins the play position to the end of the history; indices 0 and 1 pin the from and
    // to markers to the start and the end, as the replay test below shows.
    state.timeMarkersPinned[2] = true;
    // The end becomes the given time, 86405000, and the start is pulled up to one day before it:
    // 86405000 - 86400000 = 5000. Both markers, at 0 and 1000, then lie before the start and are
    // raised to it.
    MainScene::advancePlaybackClock(state, 86400000 + 5000, 0.016f);
    EXPECT_EQ(state.historyEndMs, 86405000);
    EXPECT_EQ(state.historyStartMs, 5000);
    EXPECT_EQ(state.playPositionMs, 86405000);
    EXPECT_EQ(state.markerFromMs, 5000);  // clamped into the range
    EXPECT_EQ(state.markerToMs, 5000);

    // Unpinned, the play position advances by the clock's step.
    state.timeMarkersPinned[2] = false;
    // The step is the distance the end moves, 1250 - 1000 = 250, so the play position goes from
    // 900 to 1150. The frame time of 0.016 s plays no part here; it would have given 916.
    setClock(0, 1000, 900, 0, 1000);
    MainScene::advancePlaybackClock(state, 1250, 0.016f);
    EXPECT_EQ(state.playPositionMs, 1150);
}

TEST_F(SceneRules, PausedThePlayPositionStandsUntilTheWindowLeavesIt) {
    setClock(0, 1000, 500, 0, 1000);
    state.playbackPaused = 1;
    MainScene::advancePlaybackClock(state, 2000, 0.016f);
    EXPECT_EQ(state.playPositionMs, 500);
    // The window's start is now 86400600 - 86400000 = 600. A pause holds the position at 500 only
    // while that lies inside the window, so here it is raised to the start.
    MainScene::advancePlaybackClock(state, 86400000 + 600, 0.016f);
    EXPECT_EQ(state.playPositionMs, 600);  // the start overtook it
}

TEST_F(SceneRules, ReplayRunsAtRealTimeInsideTheCapturesRangeAndGuidesStayOrdered) {
    state.replayActive = true;
    // In a replay the time passed in (999999) does not become the end: the range stays 1000 to
    // 5000, and the step comes from the frame time instead.
    setClock(1000, 5000, 4990, 3000, 2000);  // to guide before the from guide
    state.timeMarkersPinned[1] = false;
    MainScene::advancePlaybackClock(state, 999999, 0.0169f);
    EXPECT_EQ(state.historyEndMs, 5000);
    EXPECT_EQ(state.playPositionMs, 5000);  // 4990 + 16, held at the end
    EXPECT_EQ(state.markerFromMs, 3000);
    // When the markers are out of order, the to marker is raised to the from marker; the from
    // marker stays where it is.
    EXPECT_EQ(state.markerToMs, 3000);
    state.timeMarkersPinned[0] = true;
    state.timeMarkersPinned[1] = true;
    // A frame time of zero leaves the pins as the reason for the markers' move: the from marker
    // goes to the start and the to marker to the end.
    MainScene::advancePlaybackClock(state, 999999, 0.0f);
    EXPECT_EQ(state.markerFromMs, 1000);
    EXPECT_EQ(state.markerToMs, 5000);
}

// The function picks a divisor from a table of spans. 150 s lies between the entries for 120 and
// 180 and takes the 4 of 120; 7199 s still has the 6 of 3600, and 7200 s changes to 8. Spans below
// the first entry or beyond the last give 6.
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
    // Bands are 0 for 2.4 GHz, 1 for 5 GHz and 2 for sub-GHz. Within sub-GHz, region 6 needs 315
    // MHz and region 7 needs 433 MHz, while regions 0, 2 and 4 go with 900 MHz.
    struct Case {
        int32_t band;
        uint8_t region;
        uint8_t has2p4, has5, has900, has433, has315;
        // The result tells that the band was not supported, not that another was found: with no
        // band at all it is true although band and region stay as they were.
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
    // The rows share one state, so each row writes every capability flag, the band and the region
    // before the call; a flag left from the row before would change the outcome.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "band " << c.band << " region " << int(c.region));
        state.hardwareInfo.supports2p4GHz = c.has2p4;
        state.hardwareInfo.supports5GHz = c.has5;
        state.hardwareInfo.supports900MHz = c.has900;
        state.hardwareInfo.supports433MHz = c.has433;
        state.hardwareInfo.supports315MHz = c.has315;
        // The sub-GHz flag summarises the three frequency flags and has to agree with them, or a
        // row would describe hardware that contradicts itself.
        state.hardwareInfo.supportsSubGHz = c.has900 || c.has433 || c.has315;
        state.spectrumSettings.band = c.band;
        state.spectrumSettings.subGHzRegion = c.region;
        // A stale lower limit is planted before the call. After a fallback both display limits
        // must equal the amplitude limits the state gives for the band now chosen.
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
    // The stale entries stand first and fourth, between ones that stay, so the removal has to
    // close gaps without reordering the rest. The limit is strict: 180000 ms unseen stays, 180001
    // ms goes.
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

// Level 0 means that there is nothing to show: no accessory, or a voltage that is not known. The
// steps include their lower bound, so 4.7 V gives 3 and 4.69 V gives 2, 4.6 V gives 2 and 4.58 V
// gives 1.
TEST_F(SceneRules, TheBatteryLevelFollowsTheVoltageOnlyWithAnAccessory) {
    struct Case {
        bool connected;
        float volts;
        int level;
    };
    // Ordered comparisons with NaN are false, so a chain of thresholds alone would let it drop
    // through to the lowest level; the expected level is 0, not 1.
    const float unknown = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {false, 5.2f, 0}, {true, unknown, 0}, {true, 5.1f, 4},  {true, 5.035f, 3}, {true, 4.7f, 3},
        {true, 4.69f, 2}, {true, 4.6f, 2},    {true, 4.58f, 1}, {true, 0.0f, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MainScene::batteryLevel(c.connected, c.volts), c.level) << c.connected << " " << c.volts;
    }
}

// ---- The update of a running scene -------------------------------------------

constexpr int64_t kNow = 1700000000000;
// The time source is a plain function without captures, so the time it returns has to live outside
// the fixture. AppState and the history database are given the same function and therefore agree
// on the time.
int64_t testNowMs = kNow;
int64_t testClock() {
    return testNowMs;
}

using Kind = AccessoryCommunicationDelegate::AcquisitionRequestKind;

// Fixture that runs a real MainScene on recording services. Its tests change the shared state, run
// a frame with frameAt and read the result from the state, the session or the scene.
class SceneUpdate : public ::testing::Test {
  protected:
    void SetUp() override {
        // A skip in SetUp still leads to TearDown, with `scene` null and no running director,
        // hence the same check there.
        if (!harness.ok()) {
            GTEST_SKIP() << "no X display";
        }
        cocos2d::FileUtils::getInstance()->setSearchPaths({"res/desktop/sd", "res", ""});
        testNowMs = kNow;
        AppState::setTimeSource(&testClock);
        // The clock and the state are in place before the scene is created, because the two frames
        // at the end of SetUp already run the update on them.
        tavik_test::resetAppState(state, tavik_test::everyBandHardware());
        state.deviceClass = 3;
        state.playbackPaused = 0;
        for (auto& pinned : state.timeMarkersPinned)
            pinned = true;
        state.historyStartMs = kNow - 1000;
        state.historyEndMs = kNow;
        state.playPositionMs = kNow;
        scene = MainScene::create(host);
        harness.runScene(scene);
        harness.stepFrames(2);
    }
    void TearDown() override {
        if (harness.ok()) {
            // The director lets go of the running scene first, and only then is the state it works
            // on replaced. The singleton state outlives the test, so the database, the demo flag
            // and the requests are put back by hand.
            cocos2d::Director::getInstance()->reset();
            state.inBackground = false;
            state.liveHistory = std::make_unique<HistoryDatabaseManager>();
            state.demoSettings.internalHardware = 0;
            state.clearRequested = false;
        }
        AppState::setTimeSource(nullptr);
    }
    // One frame at the wall-clock time `now`.
    void frameAt(int64_t now) {
        // The time has to be set before the step, since the update reads the clock during the
        // frame.
        testNowMs = now;
        harness.step();
    }
    // The sequence number serves as a count of requests, with 0 before the first one, so a test
    // can tell that exactly one was added or none.
    uint64_t requests() const {
        const auto request = session.lastAcquisitionRequest();
        return request ? request->sequence : 0;
    }

    // Members are built in this order and destroyed in reverse: the host takes the session's
    // address, so the session has to exist before it and outlive it.
    AccessoryCommunicationDelegate session{[] { return false; }};
    tavik_test::TempHome home;
    tavik_test::RecordingSceneHost host{&session};
    cocos2d::TestHarness harness{960, 640};
    AppState& state = *AppState::getInstance();
    MainScene* scene = nullptr;
};

TEST_F(SceneUpdate, LiveTheHistoryStartStaysWithinADayOfNow) {
    struct Case {
        int64_t startBeforeNow;
        int64_t expectedBeforeNow;
    } cases[] = {
        {86399999, 86399999},  // a window just under a day is kept
        {86400000, 86400000},  // a day exactly is kept
        {86400001, 86400000},  // just over: the start follows the clock
        {200000000, 86400000},
    };
    int64_t now = kNow;
    for (const Case& c : cases) {
        // The clock moves on by a second in each row, so the end must be seen to follow it, and
        // the start is placed relative to the new time.
        now += 1000;
        state.historyStartMs = now - c.startBeforeNow;
        frameAt(now);
        EXPECT_EQ(now - state.historyStartMs, c.expectedBeforeNow) << c.startBeforeNow;
        EXPECT_EQ(state.historyEndMs, now);
    }
}

TEST_F(SceneUpdate, TheLiveHistoryLosesWhatLiesAMinuteBeforeItsStartOnceAMinute) {
    tavik_test::TempFolder folder;
    // The database gets the test's clock, so the time stamps of its markers can be chosen.
    state.liveHistory = std::make_unique<HistoryDatabaseManager>(&testClock);
    HardwareInfoRow hardware;
    {
        // The lock covers just the copying of the hardware row; the inner block releases it before
        // the database is opened.
        SpinLockGuard lock(state.measurementDataLock);
        hardware = state.hardwareInfoRow();
    }
    ASSERT_TRUE(state.liveHistory->openOrCreate(folder / "history.db", hardware, state.appStateRow()));
    // A marker is stamped with the current time, so the clock is set to `t` for the one call and
    // then put back, before a frame can see it.
    auto markerAt = [this](int64_t t) {
        const int64_t now = testNowMs;
        testNowMs = t;
        state.liveHistory->logMarker();
        testNowMs = now;
    };
    auto markerTimes = [this] {
        std::vector<int64_t> times;
        for (const EventRow& row : state.liveHistory->allEvents(false))
            if (row.event_type == EventType::Marker)
                times.push_back(row.timestamp);
        std::sort(times.begin(), times.end());
        return times;
    };
    const int64_t start = kNow - 1000;
    state.historyStartMs = start;
    // The four times surround the limit at start - 60000. The trim takes the limit itself, so the
    // first two go, and the one a millisecond later stays.
    for (int64_t t : {start - 60001, start - 60000, start - 59999, start})
        markerAt(t);

    // The first frame with the database open trims up to a minute before the start.
    frameAt(kNow);
    EXPECT_EQ(markerTimes(), (std::vector<int64_t>{start - 59999, start}));

    // The next trim waits a minute.
    markerAt(start - 70000);
    frameAt(kNow + 59999);
    EXPECT_EQ(markerTimes(), (std::vector<int64_t>{start - 70000, start - 59999, start}));
    frameAt(kNow + 60000);
    EXPECT_EQ(markerTimes(), (std::vector<int64_t>{start - 59999, start}));

    // A replay leaves the live history alone.
    markerAt(start - 70000);
    // 200000 ms is well over a minute after the last trim, so the replay is what holds the next
    // one back. The third marker is the one just added.
    state.replayActive = true;
    frameAt(kNow + 200000);
    state.replayActive = false;
    EXPECT_EQ(markerTimes().size(), 3u);
}

TEST_F(SceneUpdate, AClearRequestForgetsTheSelectedAccessPoint) {
    state.selectedAccessPoint.ssidLength = 4;
    state.selectedAccessPoint.bssid = {1, 2, 3, 4, 5, 6};
    frameAt(kNow + 16);
    EXPECT_EQ(state.selectedAccessPoint.ssidLength, 4) << "kept without a request";
    state.clearRequested = true;
    frameAt(kNow + 32);
    // The request is used up by the frame that carries it out, so it does not clear a later
    // selection.
    EXPECT_FALSE(state.clearRequested);
    EXPECT_EQ(state.selectedAccessPoint.ssidLength, 0);
    EXPECT_EQ(state.selectedAccessPoint.bssid, (std::array<uint8_t, 6>{}));
}

TEST_F(SceneUpdate, ThePowerViewClearsAPendingScan) {
    struct Case {
        uint8_t spectrumMode;
        bool scanPendingAfter;
    } cases[] = {{1, true}, {0, false}};
    int64_t now = kNow;
    for (const Case& c : cases) {
        state.commonSettings.spectrumMode = c.spectrumMode;
        // The pending scan is set anew for each row; mode 1, the analyser, must leave it alone,
        // and mode 0, the power meter, drops it in the next frame.
        state.ssidScanInProgress = true;
        frameAt(now += 16);
        EXPECT_EQ(state.ssidScanInProgress, c.scanPendingAfter) << "mode " << int(c.spectrumMode);
    }
}

TEST_F(SceneUpdate, TheDemoOfInternalHardwarePlaysTheScanningModelAndRestartsDiscovery) {
    // Changing to model 5 also sets the signal to 1, but a demo already on model 5 keeps its
    // signal 3 and just gets scanning and a new discovery. With an accessory connected the demo
    // setting changes none of the values checked.
    struct Case {
        const char* what;
        bool connected;
        uint8_t model, signal;
        bool discovers;
        uint8_t modelAfter, signalAfter, scanningAfter;
    } cases[] = {
        {"another demo model", false, 2, 4, true, 5, 1, 1},
        {"the scanning model already", false, 5, 3, false, 5, 3, 1},
        {"an accessory connected", true, 2, 4, false, 2, 4, 0},
    };
    int64_t now = kNow;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state.accessoryConnected = c.connected;
        state.demoSettings.internalHardware = 1;
        state.demoSettings.model = c.model;
        state.demoSettings.signal = c.signal;
        state.spectrumSettings.ssidScanOn = 0;
        // The session is put in Streaming so that a restarted discovery shows as a change of
        // state, and its absence as none.
        session.setState(SessionState::Streaming);
        frameAt(now += 16);
        EXPECT_EQ(session.getState(), c.discovers ? SessionState::SendDiscover : SessionState::Streaming);
        EXPECT_EQ(state.demoSettings.model, c.modelAfter);
        EXPECT_EQ(state.demoSettings.signal, c.signalAfter);
        EXPECT_EQ(state.spectrumSettings.ssidScanOn, c.scanningAfter);
    }
    state.accessoryConnected = false;
}

TEST_F(SceneUpdate, AnUnsupportedBandFallsBackAndRestartsTheAcquisitionForTheDisplayMode) {
    struct Case {
        int32_t displayMode;
        Kind kind;
    } cases[] = {{1, Kind::Restart}, {0, Kind::RestartWithScan}, {2, Kind::RestartWithScan}};
    int64_t now = kNow;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.displayMode);
        state.spectrumSettings.displayMode = c.displayMode;
        // One frame runs with the new display mode before the count is taken, so a request caused
        // by that change could not be mistaken for the fallback's.
        frameAt(now += 16);
        const uint64_t before = requests();
        state.hardwareInfo.supports2p4GHz = 0;  // the accessory has only 5 GHz and sub-GHz
        // The row before left the band at 1, so it is set back to the one that has just lost its
        // support.
        state.spectrumSettings.band = 0;
        frameAt(now += 16);
        EXPECT_EQ(state.spectrumSettings.band, 1);
        ASSERT_EQ(requests(), before + 1);
        const auto request = session.lastAcquisitionRequest();
        EXPECT_EQ(request->kind, c.kind);
        EXPECT_TRUE(request->applySettings);
        EXPECT_TRUE(request->resetData);
        EXPECT_TRUE(request->keepAccessPoints);
        // On a supported band nothing more is asked.
        frameAt(now += 16);
        // The fallback changes the band itself, so the next frame finds a supported one and the
        // restart is asked once, not in each frame.
        EXPECT_EQ(requests(), before + 1);
        state.hardwareInfo.supports2p4GHz = 1;
    }
}

TEST_F(SceneUpdate, AChangedSubGHzRegionLaysThePlotsOutAgain) {
    state.spectrumSettings.band = 2;
    state.spectrumSettings.subGHzRegion = 0;
    // This frame lays the plots out for band 2, so the layer fetched after it belongs to the
    // settings the next frame is compared with.
    frameAt(kNow + 16);
    RssiLayer* before = scene->getRssiLayer(2);
    ASSERT_NE(before, nullptr);
    before->retain();  // so that a new layer cannot take its address
    frameAt(kNow + 32);
    EXPECT_EQ(scene->getRssiLayer(2), before) << "nothing changed: the layers stay";
    state.spectrumSettings.subGHzRegion = 3;
    frameAt(kNow + 48);
    EXPECT_NE(scene->getRssiLayer(2), before);
    // The old layer has left the scene tree and is kept alive for this check by the retain above,
    // which the release then balances.
    EXPECT_EQ(before->getParent(), nullptr);
    before->release();
}

}  // namespace
