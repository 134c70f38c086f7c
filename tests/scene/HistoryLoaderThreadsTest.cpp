// The history loader over real history files, each pass run on a worker thread of
// its own as the application runs it: incremental passes, markers, restarts, the
// replay of captures and the access-point window.
#include "accessory/AccessoryModel.h"
#include "scene/HistoryLoader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "core/AccessPoint.h"
#include "core/AppState.h"
#include "core/HistoryDatabaseManager.h"
#include "support/AppStateReset.h"
#include "support/TempFolder.h"

using tavik_test::TempFolder;
using tavik_test::TempHome;

namespace {

// Levels recorded with multiplier 0.5 and offset -120 come back exactly when they
// are multiples of 0.5 between -120 and 7.5.
constexpr float kMultiplier = 0.5f;
// For example -60.5 is step (-60.5 + 120) / 0.5 = 119 of the 255, so it can be compared without a
// tolerance.
constexpr float kOffset = -120.0f;

// The leading 0x02 marks a locally administered address, and the last byte tells the networks of a
// test apart. lastSeen is not set here, so a value found there later comes from the loading.
std::unique_ptr<AccessPoint> accessPoint(uint8_t lastBssidByte, int32_t band, uint16_t channel, float rssi) {
    auto point = std::make_unique<AccessPoint>();
    point->bssid = {0x02, 0, 0, 0, 0, lastBssidByte};
    point->band = band;
    point->channel = channel;
    point->channelWidth = 20;
    point->rssi = rssi;
    return point;
}

// Each test follows the same order: set up the device and settings, open the live history, record
// with the clock set by hand, place the window, then run a pass and look at AppState. The clock is
// the member `now`, which both database managers read through a lambda, so recorded times are
// exact and no test has to wait.
class HistoryLoaderFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        HardwareInfo info;
        info.product = productCodeOf(ModelCode::TavikJ4x);
        info.supports2p4GHz = 1;
        info.supports5GHz = 1;
        info.supportsPower = 1;
        // The bands and the power trace share one calibration, so a level converts alike wherever
        // a test records it.
        info.calib2p4GHz.multiplier = kMultiplier;
        info.calib2p4GHz.offset = kOffset;
        info.calib5GHz.multiplier = kMultiplier;
        info.calib5GHz.offset = kOffset;
        info.calibPower.multiplier = kMultiplier;
        info.calibPower.offset = kOffset;
        info.sweepPoints[HardwareInfo::Band2p4GHz] = 256;
        tavik_test::resetAppState(state, info);
        state.utilizationEditMode = false;
        // NaN is distinct from any level a pass could compute, so a test can tell that a noise
        // level was really set.
        state.noiseLevel = NAN;
        setWindow(0, 0, 300000);
        // Both managers get the test's clock, and their lambdas keep a pointer to this fixture.
        state.liveHistory = std::make_unique<HistoryDatabaseManager>([this] { return now.load(); });
        state.captureHistory = std::make_unique<HistoryDatabaseManager>([this] { return now.load(); });
    }

    // AppState outlives the fixture, but the managers' lambdas refer to its clock. They are
    // replaced here, before the members are destroyed, so that no later call reads a clock that is
    // gone.
    void TearDown() override {
        state.liveHistory = std::make_unique<HistoryDatabaseManager>();
        state.captureHistory = std::make_unique<HistoryDatabaseManager>();
        state.replayActive = false;
    }

    // A pass shows the sweeps from max(startMs, playMs - spanMs) to playMs, both ends included.
    // With a start of 0, a play position of 5000 and a span of 2500, that is 2500 to 5000.
    void setWindow(int64_t startMs, int64_t playMs, int64_t spanMs) {
        state.historyStartMs = startMs;
        state.playPositionMs = playMs;
        state.viewSpanMs = spanMs;
    }

    void openLive(int64_t atMs) {
        // The clock is set before opening, and the device and settings rows are taken from
        // AppState at this moment. Whatever a replay is meant to restore must therefore be in
        // AppState before this call.
        now = atMs;
        // A fatal assertion in a helper leaves only the helper; the calling test goes on and fails
        // at its own checks.
        ASSERT_TRUE(state.liveHistory->openOrCreate(folder / "history.db", state.hardwareInfoRow(),
                                                    state.appStateRow()));
    }

    // A 2.4 GHz sweep of one level at a time.
    void recordSweep(int64_t atMs, float level, unsigned points = 256, uint8_t bandCode = 0) {
        // The database takes the time of a sweep from this clock, so it has to be set before the
        // sweep is logged.
        now = atMs;
        std::vector<float> values(points, level);
        // The band code selects the calibration: 0 is 2.4 GHz, and sub-GHz region r is code r + 2.
        state.liveHistory->logSpectrum(values.data(), points, state.sweepCalibration(bandCode));
    }

    // One pass on a thread of its own, as the worker runs it.
    void pass() {
        std::thread worker([this] { loader.load(); });
        // Joining at once means the pass is complete when this returns, so a test can read plain
        // settings afterwards without racing the worker.
        worker.join();
    }

    std::vector<int64_t> sweepTimes(const SpectrumRecord& record) {
        // The lock is taken here and the times are copied out, so callers release
        // measurementDataLock before they call this, as they do before a pass.
        SpinLockGuard lock(state.measurementDataLock);
        std::vector<int64_t> times;
        for (const SweepRecord& sweep : record.sweeps)
            times.push_back(sweep.timeMs);
        return times;
    }

    // Opens a copy of the whole live history as the capture being replayed.
    void replayLiveHistoryAsCapture() {
        const std::string capture = folder / "capture.db";
        ASSERT_TRUE(state.liveHistory->exportRange(capture, -1, -1));
        // The capture has a manager of its own and the live history stays open, so anything
        // recorded after this call exists only in the live file.
        ASSERT_TRUE(state.captureHistory->openExisting(capture));
        // This flag makes the loader read the capture instead of the live history. It is set last,
        // after the file has opened.
        state.replayActive = true;
    }

    // Members are destroyed in reverse order, so the temporary folders declared first outlive the
    // loader.
    TempHome home;
    TempFolder folder;
    AppState& state = *AppState::getInstance();
    // Atomic because one thread can advance the clock while another reads it, as in the test with
    // a recording thread.
    std::atomic<int64_t> now{1000};
    HistoryLoader loader;
};

// The request for a reload must survive a pass that had nothing to read. Otherwise the first pass
// after a database opens would not start at the window's beginning.
TEST_F(HistoryLoaderFiles, WithoutAnOpenDatabaseAPassChangesNothingAndTheReloadStaysPending) {
    ASSERT_TRUE(loader.needsReload());
    pass();
    EXPECT_TRUE(loader.needsReload());
    EXPECT_EQ(loader.nextTimestamp(), -1);
}

TEST_F(HistoryLoaderFiles, PassesLoadOnlyWhatWasRecordedSinceTheLastOneUpToThePlayPosition) {
    openLive(1000);
    recordSweep(1000, -100.0f);
    recordSweep(1100, -80.0f);
    recordSweep(1200, -60.5f);
    recordSweep(1300, -50.0f);  // after the play position: not yet
    setWindow(0, 1250, 300000);

    pass();
    EXPECT_FALSE(loader.needsReload());
    // The resume point is one past the last row loaded, 1200 + 1, and not one past the play
    // position of 1250.
    EXPECT_EQ(loader.nextTimestamp(), 1201);
    EXPECT_EQ(sweepTimes(state.spectrum2p4GHz), (std::vector<int64_t>{1000, 1100, 1200}));
    {
        SpinLockGuard lock(state.measurementDataLock);
        const SpectrumRecord& record = state.spectrum2p4GHz;
        ASSERT_EQ(record.sweeps.back().points.size(), 256u);
        EXPECT_EQ(record.sweeps.back().points[17], -60.5f);
        EXPECT_EQ(record.sweeps.front().points[0], -100.0f);
        EXPECT_EQ(record.binCount, 256);
        EXPECT_TRUE(record.newSweep);
        EXPECT_TRUE(record.densityNeedsRebuild);
        EXPECT_TRUE(record.waterfallNeedsRebuild);
        // One column for each of the 256 bins, and cells are indexed row x 256 + column. Column 5
        // below is arbitrary, since a recorded sweep has the same level in all its bins.
        EXPECT_EQ(record.densityColumns, 256);
        EXPECT_EQ(record.densityRows, 256);
        // Range -90..-10 on 256 levels: -100 lands in row 0, -80 and -60.5 inside.
        EXPECT_EQ(record.densityCounts[0 * 256 + 5], 1);
        EXPECT_EQ(record.densityCounts[32 * 256 + 5], 1);  // (-80 + 90) x 255 / 80 + 0.5 = 32.4
        EXPECT_EQ(state.spectrum5GHz.sweeps.size(), 0u);
    }

    // The views consume the flags; the next pass raises them again only for new data.
    {
        SpinLockGuard lock(state.measurementDataLock);
        // Clears the flag in place of a view, so that a later true could only come from the next
        // pass.
        state.spectrum2p4GHz.newSweep = false;
    }
    recordSweep(1400, -40.0f);
    setWindow(0, 1450, 300000);
    pass();
    EXPECT_EQ(sweepTimes(state.spectrum2p4GHz), (std::vector<int64_t>{1000, 1100, 1200, 1300, 1400}));
    EXPECT_EQ(loader.nextTimestamp(), 1401);

    // A pass with nothing new keeps everything.
    {
        SpinLockGuard lock(state.measurementDataLock);
        state.spectrum2p4GHz.newSweep = false;
    }
    // The play position has not moved and no row was added, so this pass reads nothing and must
    // neither drop sweeps nor raise the flag.
    pass();
    EXPECT_EQ(sweepTimes(state.spectrum2p4GHz).size(), 5u);
    SpinLockGuard lock(state.measurementDataLock);
    EXPECT_FALSE(state.spectrum2p4GHz.newSweep);
}

// A marker discards the sweeps before it, whether they were read in the same pass or are already
// in AppState from an earlier one. Both ways are tested, since the second has to empty a record
// that was filled before.
TEST_F(HistoryLoaderFiles, AMarkerClearsWhatCameBeforeItInTheSamePassAndInEarlierOnes) {
    openLive(1000);
    recordSweep(1000, -70.0f);
    recordSweep(1100, -70.0f);
    now = 1150;
    state.liveHistory->logMarker();
    recordSweep(1200, -70.0f);
    setWindow(0, 1250, 300000);
    pass();
    EXPECT_EQ(sweepTimes(state.spectrum2p4GHz), (std::vector<int64_t>{1200}));

    // Incremental pass: the marker arrives after sweeps an earlier pass loaded.
    recordSweep(1300, -70.0f);
    setWindow(0, 1350, 300000);
    pass();
    ASSERT_EQ(sweepTimes(state.spectrum2p4GHz), (std::vector<int64_t>{1200, 1300}));
    now = 1360;
    // The sweeps at 1200 and 1300 are already loaded when this marker is written; the next pass
    // resumes after 1300, meets the marker at 1360 and keeps only 1400.
    state.liveHistory->logMarker();
    recordSweep(1400, -70.0f);
    setWindow(0, 1450, 300000);
    pass();
    EXPECT_EQ(sweepTimes(state.spectrum2p4GHz), (std::vector<int64_t>{1400}));
}

// Trimming and reloading are separate. A pass drops sweeps that fall before the window without
// being asked, but going back in time takes setNeedsReload, because an ordinary pass only reads
// forward from the resume point.
TEST_F(HistoryLoaderFiles, AReloadStartsAgainAtTheWindowStartAndOlderSweepsAreTrimmed) {
    openLive(1000);
    for (int64_t t = 1000; t <= 5000; t += 1000)
        recordSweep(t, -70.0f);
    setWindow(0, 5000, 300000);
    pass();
    ASSERT_EQ(sweepTimes(state.spectrum2p4GHz).size(), 5u);

    // The span shrinks: without a request nothing is reloaded, but older sweeps go.
    setWindow(0, 5000, 2500);
    pass();
    // The window now starts at 5000 - 2500 = 2500, so the sweeps at 1000 and 2000 are dropped.
    EXPECT_EQ(sweepTimes(state.spectrum2p4GHz), (std::vector<int64_t>{3000, 4000, 5000}));

    // The play position moves back: a request reloads just that window.
    setWindow(0, 3000, 2000);
    loader.setNeedsReload();
    pass();
    EXPECT_FALSE(loader.needsReload());
    // 3000 - 2000 = 1000 is the start, and the sweep exactly on it is included. The sweeps at 4000
    // and 5000 are gone because the reload begins from an empty record.
    EXPECT_EQ(sweepTimes(state.spectrum2p4GHz), (std::vector<int64_t>{1000, 2000, 3000}));
    EXPECT_EQ(loader.nextTimestamp(), 3001);

    // The window never starts before the history start.
    setWindow(2500, 5000, 300000);
    loader.setNeedsReload();
    pass();
    // 5000 - 300000 lies before the history start, so 2500 is used and the first sweep shown is
    // the one at 3000.
    EXPECT_EQ(sweepTimes(state.spectrum2p4GHz), (std::vector<int64_t>{3000, 4000, 5000}));
}

// The loader notices by itself that the database it reads has changed. If it kept its resume point
// of 2001, the capture's sweep at 1000 would be passed over and the live ones would stay on
// screen.
TEST_F(HistoryLoaderFiles, SwitchingToAndFromACaptureRestartsWithoutARequest) {
    openLive(1000);
    recordSweep(1000, -70.0f);
    recordSweep(2000, -70.0f);
    setWindow(0, 2000, 300000);
    pass();
    ASSERT_EQ(sweepTimes(state.spectrum2p4GHz).size(), 2u);

    replayLiveHistoryAsCapture();
    recordSweep(3000, -70.0f);  // live only
    setWindow(1000, 1000, 300000);
    // No request is pending, so a restart in the next pass can only come from the change of
    // source.
    ASSERT_FALSE(loader.needsReload());
    pass();
    EXPECT_EQ(sweepTimes(state.spectrum2p4GHz), (std::vector<int64_t>{1000}));

    state.replayActive = false;
    setWindow(0, 3000, 300000);
    pass();
    // The sweep at 3000 is not in the capture, so finding it shows that the loader is back on the
    // live file.
    EXPECT_EQ(sweepTimes(state.spectrum2p4GHz), (std::vector<int64_t>{1000, 2000, 3000}));
}

// The test records with one set of settings and device, replaces both with defaults, and expects
// the replay to bring the recorded ones back. The defaults must differ from what was recorded, or
// the checks would pass without any restoring.
TEST_F(HistoryLoaderFiles, APowerModeCaptureRestoresItsSettingsAndDeviceAndFillsNoSpectrum) {
    {
        AppState::AllLocksGuard locks(state);
        state.hardwareInfo.product = productCodeOf(ModelCode::TavikPro);
        state.hardwareInfo.supports5GHz = 0;
        state.hardwareInfo.noiseFloor2p4GHz = 20;
        state.hardwareInfo.calibAttenuationCount = 8;  // the attenuator step is recorded only with steps
    }
    state.commonSettings.spectrumMode = 0;
    state.commonSettings.externalAttenuation = 10.0f;
    state.commonSettings.internalAttenIndex = 2;
    state.powerSettings.timeScaleIndex = 5;
    state.powerSettings.amplitudeScaleIndex = 0;
    state.powerSettings.triggerPosition = 0.25f;
    state.powerSettings.triggerAuto = 0;
    state.powerSettings.triggerOnPower = 1;
    state.powerSettings.analogLevel = -20.0f;
    state.powerSettings.analogSlope = 1;
    state.powerSettings.digitalType = 2;
    // Opening writes the device and settings rows, so the assignments above have to come first.
    openLive(1000);
    std::vector<float> trace(240, -30.0f);
    for (int64_t t = 1100; t <= 1500; t += 100) {
        now = t;
        state.liveHistory->logPower(trace.data(), 240, 0, state.powerCalibration());
    }
    replayLiveHistoryAsCapture();

    // The user's settings since then, and a default device, are what the replay replaces.
    {
        AppState::AllLocksGuard locks(state);
        state.resetSettingsToDefaults();
        // A default device takes the place of the recorded one, so the model tables checked below
        // must have been rebuilt from the capture's row.
        state.hardwareInfo = HardwareInfo();
    }
    state.powerSettings.triggerHoldoff = 3.0f;
    // The defaults are in spectrum mode, so the 0 expected after the pass is a real change.
    ASSERT_EQ(state.commonSettings.spectrumMode, 1);
    setWindow(1000, 1500, 300000);
    pass();

    EXPECT_EQ(state.commonSettings.spectrumMode, 0);
    EXPECT_EQ(state.commonSettings.externalAttenuation, 10.0f);
    EXPECT_EQ(state.commonSettings.internalAttenIndex, 2);
    EXPECT_EQ(state.powerSettings.timeScaleIndex, 5);
    EXPECT_EQ(state.powerSettings.triggerPosition, 0.25f);
    // The holdoff is not restored from the capture but set to 0, which discards the 3.0 given
    // above.
    EXPECT_EQ(state.powerSettings.triggerHoldoff, 0.0f);
    EXPECT_EQ(state.powerSettings.triggerAuto, 0);
    EXPECT_EQ(state.powerSettings.triggerOnPower, 1);
    EXPECT_EQ(state.powerSettings.analogLevel, -20.0f);
    EXPECT_EQ(state.powerSettings.analogSlope, 1);
    EXPECT_EQ(state.powerSettings.digitalType, 2);
    {
        SpinLockGuard measurement(state.measurementDataLock);
        EXPECT_EQ(state.hardwareInfo.product, productCodeOf(ModelCode::TavikPro));
        // The time scales, the rolling index and the level counts follow from the restored
        // product; the calibration comes from the stored row.
        EXPECT_EQ(state.hardwareInfo.timeScales.size(), 18u);
        EXPECT_EQ(state.hardwareInfo.rollingScaleIndex, 4);
        EXPECT_EQ(state.hardwareInfo.levelCounts[HardwareInfo::Band2p4GHz], 236);
        EXPECT_TRUE(state.hardwareInfo.supportsPower);
        EXPECT_FALSE(state.hardwareInfo.supports5GHz);
        EXPECT_TRUE(std::isnan(state.hardwareInfo.range5GHz.maximum));
        EXPECT_EQ(state.hardwareInfo.calibPower.multiplier, kMultiplier);
        EXPECT_TRUE(state.spectrum2p4GHz.sweeps.empty());
        EXPECT_TRUE(state.spectrum5GHz.sweeps.empty());
    }
    SpinLockGuard power(state.powerDataLock);
    // Five traces lie within the window, yet the pass leaves the power history empty.
    EXPECT_TRUE(state.powerTrace.history.empty());
}

// The recorded band is applied on ordinary passes too, not only when a replay starts. A change
// made by the user during a replay therefore lasts until the next pass.
TEST_F(HistoryLoaderFiles, ReplayPassesSetTheRecordedBandBackAfterTheUserChangedIt) {
    // Band 2 with region 3 is stored as code 5, the same code the sweeps below are recorded with.
    state.spectrumSettings.band = 2;
    state.spectrumSettings.subGHzRegion = 3;
    {
        AppState::AllLocksGuard locks(state);
        state.hardwareInfo.product = productCodeOf(ModelCode::TavikS1G);
        state.hardwareInfo.supports900MHz = 1;
        state.hardwareInfo.supportsSubGHz = 1;
        state.hardwareInfo.calibSubGHz.multiplier = kMultiplier;
        state.hardwareInfo.calibSubGHz.offset = kOffset;
    }
    openLive(1000);
    for (int64_t t = 1000; t <= 4000; t += 1000)
        recordSweep(t, -70.0f, 256, 5);  // region 3
    replayLiveHistoryAsCapture();
    state.spectrumSettings.band = 0;
    setWindow(1000, 2000, 300000);
    pass();
    EXPECT_EQ(state.spectrumSettings.band, 2);
    EXPECT_EQ(state.spectrumSettings.subGHzRegion, 3);
    EXPECT_EQ(sweepTimes(state.spectrumSubGHz), (std::vector<int64_t>{1000, 2000}));

    // No reload is requested here, so the next pass is an incremental one and still has to put the
    // band back.
    state.spectrumSettings.band = 1;
    setWindow(1000, 3000, 300000);
    pass();
    EXPECT_EQ(state.spectrumSettings.band, 2);
    EXPECT_EQ(sweepTimes(state.spectrumSubGHz), (std::vector<int64_t>{1000, 2000, 3000}));
}

// Three minutes are 180000 ms, so with the play position at 190000 the limit is 10000. The scan at
// 9999 is left out, and the one exactly at 10000 is kept.
TEST_F(HistoryLoaderFiles, AccessPointEventsOlderThanThreeMinutesBeforeThePlayPositionAreSkipped) {
    openLive(1000);
    std::vector<std::unique_ptr<AccessPoint>> scan;
    scan.push_back(accessPoint(1, 0, 6, -50.0f));
    now = 9999;
    state.liveHistory->logAccessPoints(scan);
    scan.clear();
    scan.push_back(accessPoint(2, 0, 11, -55.0f));
    now = 10000;
    state.liveHistory->logAccessPoints(scan);
    scan.clear();
    scan.push_back(accessPoint(3, 1, 36, -60.0f));
    now = 150000;
    state.liveHistory->logAccessPoints(scan);
    setWindow(0, 190000, 300000);
    pass();

    {
        SpinLockGuard lock(state.accessPointListLock);
        ASSERT_EQ(state.accessPoints.size(), 2u);
        EXPECT_EQ(state.accessPoints[0]->bssid[5], 2);
        EXPECT_EQ(state.accessPoints[0]->lastSeen, 10000);  // the recorded time, not now
        EXPECT_EQ(state.accessPoints[1]->bssid[5], 3);
        EXPECT_EQ(state.accessPoints[1]->lastSeen, 150000);
        EXPECT_TRUE(state.ssidTableNeedsSort);
        EXPECT_TRUE(state.utilizationTableNeedsSort);
    }

    // A restart applies the same window: the old scan stays out.
    loader.setNeedsReload();
    pass();
    SpinLockGuard lock(state.accessPointListLock);
    EXPECT_EQ(state.accessPoints.size(), 2u);
}

// The resume point moves past a scan even when the list is locked by editing. The scan is not held
// back for later, so the list is still empty once editing ends.
TEST_F(HistoryLoaderFiles, WhileTheUtilisationTableIsEditedScansAreConsumedButTheListStays) {
    openLive(1000);
    std::vector<std::unique_ptr<AccessPoint>> scan;
    scan.push_back(accessPoint(1, 0, 6, -50.0f));
    now = 2000;
    state.liveHistory->logAccessPoints(scan);
    setWindow(0, 3000, 300000);
    state.utilizationEditMode = true;
    pass();
    EXPECT_EQ(loader.nextTimestamp(), 2001);
    {
        SpinLockGuard lock(state.accessPointListLock);
        EXPECT_TRUE(state.accessPoints.empty());
    }
    state.utilizationEditMode = false;
    pass();
    SpinLockGuard lock(state.accessPointListLock);
    EXPECT_TRUE(state.accessPoints.empty());
}

// The grades the user is choosing from stay as they were until the edit ends.
TEST_F(HistoryLoaderFiles, WhileTheUtilisationTableIsEditedTheAccessPointsAreNotGraded) {
    openLive(1000);
    recordSweep(1500, -60.0f);
    setWindow(0, 20000, 300000);
    // A first pass clears the access points, so the one under test is added only after it.
    pass();  // the first pass starts afresh, access points included
    {
        SpinLockGuard lock(state.accessPointListLock);
        state.accessPoints.push_back(accessPoint(1, 0, 6, -50.0f));
    }
    for (int i = 0; i < 100; ++i)
        recordSweep(2000 + i * 100, -60.0f);
    state.utilizationEditMode = true;
    pass();
    {
        SpinLockGuard lock(state.accessPointListLock);
        ASSERT_EQ(state.accessPoints.size(), 1u);
        // The pass had a hundred new sweeps to grade from, so only the edit mode explains the
        // missing grade.
        EXPECT_FALSE(state.accessPoints[0]->isGraded);
    }
    state.utilizationEditMode = false;
    // The edited pass has already read the earlier sweeps; this one gives the next pass new data
    // to work on.
    recordSweep(15000, -60.0f);
    pass();
    SpinLockGuard lock(state.accessPointListLock);
    ASSERT_EQ(state.accessPoints.size(), 1u);
    EXPECT_TRUE(state.accessPoints[0]->isGraded);
}

// The band's noise level leaves out bins that vary too much over time, while the level of a
// network is averaged over the bins its channel covers, steady or not. Channel 1 is centred on
// 2412 MHz and channel 11 on 2462 MHz, so they fall on opposite sides of bin 100.
TEST_F(HistoryLoaderFiles, NoiseLevelsComeFromSteadyBinsAndEachNetworksSpan) {
    openLive(1000);
    std::vector<std::unique_ptr<AccessPoint>> scan;
    scan.push_back(accessPoint(1, 0, 1, -50.0f));   // its span lies in the steady bins
    scan.push_back(accessPoint(2, 0, 11, -50.0f));  // its span lies in the swinging bins
    scan.push_back(accessPoint(3, 1, 36, -50.0f));  // the other band
    now = 1000;
    state.liveHistory->logAccessPoints(scan);
    // Bins 0..99 steady at -100 dBm, the rest swinging between -60 and -40 dBm.
    for (int i = 0; i < 10; ++i) {
        now = 1100 + 100 * i;
        std::vector<float> values(256, -100.0f);
        for (std::size_t b = 100; b < values.size(); ++b)
            values[b] = i % 2 == 0 ? -60.0f : -40.0f;
        state.liveHistory->logSpectrum(values.data(), 256, state.sweepCalibration(0));
    }
    setWindow(0, 5000, 300000);
    pass();

    EXPECT_EQ(state.noiseLevel, -100.0f);
    SpinLockGuard measurement(state.measurementDataLock);
    SpinLockGuard lock(state.accessPointListLock);
    ASSERT_EQ(state.accessPoints.size(), 3u);
    EXPECT_FLOAT_EQ(state.accessPoints[0]->spanNoiseLevel, -100.0f);
    // The mean of five sweeps at -60 and five at -40 is taken on the dBm values. Averaging the
    // power instead would give about -43.
    EXPECT_FLOAT_EQ(state.accessPoints[1]->spanNoiseLevel, -50.0f);
    // No 5 GHz sweeps were recorded, so there is nothing to average and the level stays unknown.
    EXPECT_TRUE(std::isnan(state.accessPoints[2]->spanNoiseLevel));
}

// The sweep is steady at -100, so if the noise level were computed for this band the -77 would be
// replaced.
TEST_F(HistoryLoaderFiles, OnTheSubGHzBandTheNoiseLevelKeepsItsValue) {
    state.spectrumSettings.band = 2;
    state.noiseLevel = -77.0f;
    openLive(1000);
    recordSweep(1000, -100.0f, 256, 2);
    setWindow(0, 2000, 300000);
    pass();
    EXPECT_EQ(state.noiseLevel, -77.0f);
}

// Recording, loading and reading run at once while reloads are requested. Each sweep has its own
// millisecond, so a lost or doubled one shows up in the final list.
TEST_F(HistoryLoaderFiles, PassesBesideARecordingThreadAndReloadRequestsLoseNoSweep) {
    openLive(1000);
    constexpr int kSweeps = 300;
    std::atomic<bool> recorded{false};
    std::thread session([&] {
        for (int i = 0; i < kSweeps; ++i) {
            std::vector<float> values(256, -70.0f);
            // The clock moves before the sweep is stored, so a pass may run with its play position
            // at 2000 + i while that row does not exist yet. Resuming after the last loaded row,
            // and not after the play position, is what keeps the row from being skipped.
            now = 2000 + i;
            state.liveHistory->logSpectrum(values.data(), 256, state.sweepCalibration(0));
            // Requested at i = 0, 50 and so on up to 250, from a different thread than the one
            // that runs the passes.
            if (i % 50 == 0)
                loader.setNeedsReload();
        }
        recorded = true;
    });
    std::thread worker([&] {
        while (!recorded) {
            state.playPositionMs = now.load();
            loader.load();
        }
    });
    // The main thread reads what the worker writes, as the views do.
    while (!recorded) {
        SpinLockGuard lock(state.measurementDataLock);
        if (!state.spectrum2p4GHz.sweeps.empty()) {
            // A sweep has to appear in the record complete; a reader holding the lock must not
            // find one with only part of its points.
            EXPECT_EQ(state.spectrum2p4GHz.sweeps.back().points.size(), 256u);
        }
    }
    session.join();
    worker.join();

    // The worker can stop before it has seen the last rows, so one more pass loads the rest. Its
    // play position of 2300 lies after the last sweep at 2299.
    setWindow(0, 2000 + kSweeps, 300000);
    pass();
    std::vector<int64_t> times = sweepTimes(state.spectrum2p4GHz);
    // Fatal, because the loop below indexes the list up to this size.
    ASSERT_EQ(times.size(), static_cast<std::size_t>(kSweeps));
    for (int i = 0; i < kSweeps; ++i)
        EXPECT_EQ(times[i], 2000 + i);
}

// Times at the ends of int64, as a clock set wildly or a forged file gives them: the window and
// the resume point saturate instead of wrapping (run under UBSan), the sweeps show, and a sweep at
// the last representable time is loaded once, not again on every pass.
TEST_F(HistoryLoaderFiles, TimesAtTheEndsOfTheClockShowOnceAndNothingOverflows) {
    constexpr int64_t kLast = std::numeric_limits<int64_t>::max();
    constexpr int64_t kFirst = std::numeric_limits<int64_t>::min();

    openLive(kLast - 2);
    recordSweep(kLast - 1, -80.0f);
    recordSweep(kLast, -60.0f);
    setWindow(0, kLast, 300000);
    for (int i = 0; i < 3; ++i) {
        pass();
        EXPECT_EQ(sweepTimes(state.spectrum2p4GHz), (std::vector<int64_t>{kLast - 1, kLast})) << "pass " << i;
        // One past the last sweep cannot be represented, so the resume point stays at kLast. It
        // then equals the time of a sweep already loaded, and the repeated passes check that this
        // sweep is not added again.
        EXPECT_EQ(loader.nextTimestamp(), kLast);
    }
    // A restart loads the window again, once.
    loader.setNeedsReload();
    pass();
    pass();
    EXPECT_EQ(sweepTimes(state.spectrum2p4GHz), (std::vector<int64_t>{kLast - 1, kLast}));

    state.liveHistory->close();
    openLive(kFirst);
    recordSweep(kFirst + 5, -70.0f);
    setWindow(kFirst, kFirst + 10, 300000);  // the window would start before the first time
    // The resume point is still at the far end of the clock, so without a request nothing near the
    // first time would be read.
    loader.setNeedsReload();
    pass();
    EXPECT_EQ(sweepTimes(state.spectrum2p4GHz), (std::vector<int64_t>{kFirst + 5}));
    // Away from the upper end the usual rule holds again: one past the last row loaded.
    EXPECT_EQ(loader.nextTimestamp(), kFirst + 6);
}

}  // namespace
