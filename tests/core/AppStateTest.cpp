/*
 * Checks the state object that the whole process shares: its values at construction, the resets
 * that empty parts of it, and the values worked out from scale tables, attenuation steps, band
 * ranges and signal records. Fixture tests write public fields directly, call a method and read
 * the fields back. Since getInstance hands out one object, a value left by one test would reach
 * the next if SetUp did not reset it first. The look-up tests run a table of cases through a loop
 * and put the case into the failure message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/AppState.h"
#include "support/AppStateReset.h"

namespace {

// AppState is one object for the whole process: each test starts from the state
// a fresh launch would have in the parts it touches.
class AppStateTest : public ::testing::Test {
  protected:
    // Runs before each TEST_F body. The reset returns a reference to the shared object and its
    // address is kept, so the fixture does not own what state points to.
    void SetUp() override { state = &tavik_test::resetAppState(); }

    AppState* state = nullptr;
};

TEST_F(AppStateTest, GetInstanceAlwaysReturnsTheSameObject) {
    EXPECT_EQ(AppState::getInstance(), AppState::getInstance());
}

// Plain TEST, so no SetUp reset runs first. The values are those of construction only while no
// other test in the same process has changed these fields.
TEST(AppStateConstruction, RunTimeDefaults) {
    // The first call in this process constructs the object; nothing before has changed these.
    AppState* s = AppState::getInstance();
    EXPECT_EQ(s->runState, 0);
    EXPECT_EQ(s->triggerStatus, 2);
    EXPECT_TRUE(s->ssidTableNeedsSort);
    EXPECT_TRUE(s->utilizationTableNeedsSort);
    // NaN compares unequal to itself, so an unset reading has to be checked with isnan; EXPECT_EQ
    // against NAN would fail even when the field is right.
    EXPECT_TRUE(std::isnan(s->noiseLevel));
    EXPECT_TRUE(std::isnan(s->batteryVoltage));
    for (const auto& pinned : s->timeMarkersPinned)
        EXPECT_TRUE(pinned);
    EXPECT_EQ(s->viewSpanMs, 60000);
    EXPECT_EQ(s->dataLogState.load(), DataLogState::Idle);
    EXPECT_FLOAT_EQ(s->displayRangeLow, -100.0f);
    EXPECT_EQ(s->frozenTimeScaleIndex, -1);
    EXPECT_EQ(s->graticuleMask, 31);
    EXPECT_EQ(s->alertsMask, 3);
    for (const auto& m : s->powerMeasurements)
        EXPECT_TRUE(std::isnan(m));
    EXPECT_EQ(s->cursorTraceValues[0], -1.0f);
    EXPECT_EQ(s->cursorTraceValues[2], 0.0f);
    EXPECT_EQ(s->spectrum5GHz.pointCount(), 512);
    EXPECT_EQ(s->spectrum5GHz.traces[SpectrumRecord::Average].size(), 512u);
    EXPECT_EQ(s->spectrumSubGHz.pointCount(), 256);
    // A separate record shows the constructed state: no reset of the traces is pending, yet both
    // pictures still have to be built. After clearSpectrumData tracesNeedReset is true instead, so
    // the two states are not interchangeable.
    const SpectrumRecord fresh(256);
    EXPECT_EQ(fresh.binCount, -1);
    EXPECT_FALSE(fresh.tracesNeedReset);
    EXPECT_TRUE(fresh.densityNeedsRebuild);
    EXPECT_TRUE(fresh.waterfallNeedsRebuild);
    // Visits even offsets and skips the half-open range from kHourOffset to kHourOffset +
    // kHourCount, so the hour counters are not checked here.
    for (std::size_t i = 0; i < UsageCounters::kImageSize; i += 2) {
        if (i < UsageCounters::kHourOffset || i >= UsageCounters::kHourOffset + UsageCounters::kHourCount) {
            EXPECT_EQ(s->usageCounters.counter(i), 0);
        }
    }
}

TEST(HardwareInfoDefaults, NoCapabilityButScanAlongsideSpectrum) {
    const HardwareInfo info;
    for (const DbmRange* range : {&info.subGHzRange, &info.range2p4GHz, &info.range5GHz}) {
        EXPECT_EQ(range->minimum, -90.0f);
        EXPECT_EQ(range->maximum, -10.0f);
    }
    for (const Calibration* c : {&info.calibPower, &info.calibSubGHz, &info.calib2p4GHz, &info.calib5GHz}) {
        EXPECT_TRUE(std::isnan(c->multiplier));
        EXPECT_TRUE(std::isnan(c->offset));
    }
    EXPECT_TRUE(info.timeScales.empty());
    EXPECT_TRUE(info.amplitudeScales.empty());
    EXPECT_EQ(info.rollingScaleIndex, -1);
    EXPECT_EQ(info.scanAlongsideSpectrum, 1);
    // One sum covers ten flags: it is 0 when none is set. A failure shows the total and not which
    // flag was on.
    EXPECT_EQ(info.supports2p4GHz + info.supports5GHz + info.supportsSubGHz + info.supportsPower +
                  info.supportsAttenuation + info.supportsRssiZoom + info.supportsValueRequest +
                  info.supportsSsidScan[0] + info.supportsSsidScan[1] + info.supportsSsidScan[2],
              0);
}

// Fills fields on both sides of the split before the reset. The reference trace, account name and
// spectrum settings must go back to their defaults, while the power trace, the bin count and the
// hardware description must survive.
TEST_F(AppStateTest, ResetSettingsEmptiesTheReferenceButNotTheMeasurements) {
    state->referenceTrace.history.push_back({1.0f, 2.0f});
    state->referenceTrace.alpha.push_back(0.5f);
    state->referenceIsValid = true;
    state->referenceTimeScaleIndex = 4;
    state->powerTrace.history.push_back({3.0f});
    state->spectrum2p4GHz.binCount = 100;
    state->accountName = "Someone";
    state->spectrumSettings.band = 1;
    state->hardwareInfo.product = 7;

    state->resetSettingsToDefaults();

    EXPECT_TRUE(state->referenceTrace.isEmpty());
    EXPECT_FALSE(state->referenceIsValid);
    // -1 marks that no scale belongs to the reference any more; 0 would name the first entry of
    // the table.
    EXPECT_EQ(state->referenceTimeScaleIndex, -1);
    EXPECT_EQ(state->referenceAmplitudeScaleIndex, -1);
    EXPECT_EQ(state->referenceMaxRollPointsNeeded, 0);
    EXPECT_EQ(state->accountName, "");
    EXPECT_EQ(state->spectrumSettings.band, 0);
    EXPECT_EQ(state->powerTrace.history.size(), 1u);
    EXPECT_EQ(state->spectrum2p4GHz.binCount, 100);
    EXPECT_EQ(state->hardwareInfo.product, 7);
}

TEST_F(AppStateTest, ClearSpectrumDataEmptiesEveryBandAndRaisesTheRebuildFlags) {
    for (SpectrumRecord* r : {&state->spectrumSubGHz, &state->spectrum2p4GHz, &state->spectrum5GHz}) {
        // The sweep gets as many values as its band has points, 256 for sub-GHz and 512 for 5 GHz,
        // so it has the length that fits the record.
        r->sweeps.push_back(SweepRecord{std::vector<float>(r->pointCount(), -50.0f), 1});
        r->binCount = 100;
        r->traceLength = 100;
        r->peaks[3] = PeakMarker{7, -40.0f};
        r->peaksDirty = true;
        // Ten counts match the 5 columns by 2 rows set next, so the histogram is consistent before
        // it is cleared.
        r->densityCounts.assign(10, 1);
        r->densityColumns = 5;
        r->densityRows = 2;
        // Both rebuild flags are true in a new record. They are lowered here so that finding them
        // true afterwards proves that the clear raised them.
        r->densityNeedsRebuild = r->waterfallNeedsRebuild = false;
        r->densityNeedsRedraw = true;
    }
    state->accessPoints.push_back(std::make_unique<AccessPoint>());

    // With true the access points stay; the second call below passes false and drops them together
    // with their scan counters.
    state->clearSpectrumData(true);

    for (SpectrumRecord* r : {&state->spectrumSubGHz, &state->spectrum2p4GHz, &state->spectrum5GHz}) {
        EXPECT_TRUE(r->sweeps.empty());
        EXPECT_EQ(r->binCount, -1);
        EXPECT_TRUE(r->tracesNeedReset);
        EXPECT_EQ(r->traceLength, 0);
        // Both the empty mark and the NaN value are required, so a cleared peak cannot leave its
        // old level of -40 behind.
        for (const auto& peak : r->peaks)
            EXPECT_TRUE(peak.isEmpty() && std::isnan(peak.value));
        EXPECT_FALSE(r->peaksDirty);
        EXPECT_TRUE(r->densityCounts.empty());
        EXPECT_EQ(r->densityColumns + r->densityRows, 0);
        EXPECT_FALSE(r->densityNeedsRedraw);
        EXPECT_TRUE(r->densityNeedsRebuild);
        EXPECT_TRUE(r->waterfallNeedsRebuild);
    }
    EXPECT_EQ(state->accessPoints.size(), 1u) << "kept on request";

    // The scan counters get non-zero values and the sort flag is lowered, so each of the checks
    // after the call can pass only if the call changed the field.
    state->ssidScanCount = 4;
    state->utilizationPassCounter = 42;
    state->ssidTableNeedsSort = false;
    state->clearSpectrumData(false);
    EXPECT_TRUE(state->accessPoints.empty());
    EXPECT_EQ(state->ssidScanCount, 0u);
    EXPECT_EQ(state->utilizationPassCounter, 0);
    EXPECT_TRUE(state->ssidTableNeedsSort);
}

TEST_F(AppStateTest, ResetMeasurementsClearsPowerCursorCellsAndWaterfallPeaks) {
    state->powerTrace.history.push_back({1.0f});
    state->powerTrace.rollingHistory.push_back(2.0f);
    // Lowered first, as the reset has to raise it: emptying the trace counts as an update for
    // whoever draws it.
    state->powerTraceUpdated = false;
    state->powerMeasurements[5] = 12.0f;
    state->cursorTraceValues[0] = 3.0f;
    state->cursorTraceValues[22] = 4.0f;
    state->waterfallPeaks[19] = PeakMarker{3, -20.0f};

    state->resetMeasurements(true);

    EXPECT_TRUE(state->powerTrace.isEmpty());
    EXPECT_TRUE(state->powerTraceUpdated);
    EXPECT_TRUE(std::isnan(state->powerMeasurements[5]));
    // The cells do not share one empty value. Cells 0 and 1 go back to -1 and cell 22 to 0, in
    // line with the construction test, where cell 0 is -1 and cell 2 is 0.
    EXPECT_EQ(state->cursorTraceValues[0], -1.0f);
    EXPECT_EQ(state->cursorTraceValues[1], -1.0f);
    EXPECT_EQ(state->cursorTraceValues[22], 0.0f);
    EXPECT_TRUE(state->waterfallPeaks[19].isEmpty());
}

// The offset is the external attenuation plus the calibrated step at the chosen index. A step
// counts only if its index is below the reported count and inside the 8-entry table; otherwise the
// external value stands alone. Without an accessory the result is 0.
TEST_F(AppStateTest, AttenuationOffset) {
    struct Case {
        bool connected;
        float external;
        uint32_t calibCount;
        uint8_t index;
        float expected;
    };
    // The steps are 2, 6, 10 and so on, with 28 in slot 7. Index 1 gives 10 + 6 = 16 and the last
    // slot gives -3 + 28 = 25. With a count of 200, index 9 is below the count but past the 8
    // slots, so the table size must limit it too.
    const Case cases[] = {
        {false, 10.0f, 2, 1, 0.0f},  // no accessory: readings are not corrected
        {true, 10.0f, 0, 0, 10.0f},  // no calibrated steps
        {true, 10.0f, 2, 1, 16.0f},  // external plus step 1
        {true, 10.0f, 2, 2, 10.0f},  // index at the count
        {true, 10.0f, 2, 7, 10.0f},  // index beyond the count
        {true, 0.0f, 200, 9, 0.0f},  // a count beyond the table from a device
        {true, -3.0f, 8, 7, 25.0f},  // last slot
    };
    for (const Case& c : cases) {
        state->accessoryConnected = c.connected;
        state->commonSettings.externalAttenuation = c.external;
        state->commonSettings.internalAttenIndex = c.index;
        state->hardwareInfo.calibAttenuationCount = c.calibCount;
        for (std::size_t i = 0; i < 8; ++i)
            state->hardwareInfo.calibAttenuation[i] = 4.0f * i + 2.0f;
        state->hardwareInfo.calibAttenuation[7] = 28.0f;
        // The index is cast to int for the message because a uint8_t would be streamed as a
        // character.
        EXPECT_FLOAT_EQ(state->attenuationOffset(), c.expected)
            << "connected " << c.connected << " count " << c.calibCount << " index " << int(c.index);
    }
}

// Entry i holds i + 1, so a returned value tells which entry was read: 20 means index 19, and 0
// can only come from an empty table.
std::vector<float> table(int n) {
    std::vector<float> t;
    for (int i = 0; i < n; ++i)
        t.push_back(static_cast<float>(i + 1));
    return t;
}

TEST_F(AppStateTest, ScaleLookUpsClampTheIndex) {
    struct Case {
        int size;
        int32_t index;
        float expected;
    };
    // Index 25 in a table of 20 reads entry 19 and gives 20; index -1 reads entry 0 and gives 1.
    // An empty table has no entry to clamp to and gives 0.
    const Case cases[] = {{0, 3, 0.0f}, {20, 25, 20.0f}, {20, -1, 1.0f}, {20, 19, 20.0f}, {20, 4, 5.0f}};
    for (const Case& c : cases) {
        state->hardwareInfo.timeScales = table(c.size);
        state->hardwareInfo.amplitudeScales = table(c.size);
        state->powerSettings.timeScaleIndex = c.index;
        state->powerSettings.amplitudeScaleIndex = c.index;
        EXPECT_EQ(state->currentTimeScale(), c.expected) << c.size << " " << c.index;
        EXPECT_EQ(state->currentAmplitudeScale(), c.expected) << c.size << " " << c.index;
    }
}

// A step that cannot be taken returns false and leaves the stored index as it was, even if that
// index lies outside the table. A step that is taken stores an index inside the table.
TEST_F(AppStateTest, ScaleStepsStayInsideTheTable) {
    struct Case {
        int size;
        int32_t index;
        bool next;
        bool changed;
        int32_t after;
    };
    // Stepping down starts from the clamped entry, so 25 in a table of 20 counts as 19 and becomes
    // 18. Stepping up from -7 gives 0, not -6 and not 1. In a table of one, index 5 already shows
    // entry 0, so there is nothing below it.
    const Case cases[] = {
        {0, 0, true, false, 0},     {0, 3, false, false, 3},    // no table
        {20, 25, true, false, 25},  {20, 19, true, false, 19},  // nothing above the last
        {20, -1, true, true, 0},    {20, -7, true, true, 0},    // a negative index steps to the first
        {20, 5, true, true, 6},     {20, 5, false, true, 4},   {20, 0, false, false, 0},
        {20, -1, false, false, -1}, {20, 25, false, true, 18},  // from the entry shown (19), one down
        {1, 5, false, false, 5},
    };
    for (const Case& c : cases) {
        state->hardwareInfo.timeScales = table(c.size);
        state->hardwareInfo.amplitudeScales = table(c.size);
        state->powerSettings.timeScaleIndex = c.index;
        state->powerSettings.amplitudeScaleIndex = c.index;
        // One step per scale and case, since each call may move its index. The time and amplitude
        // indexes are separate fields, so neither step disturbs the other.
        const bool timeChanged = c.next ? state->nextTimeScale() : state->previousTimeScale();
        const bool amplitudeChanged = c.next ? state->nextAmplitudeScale() : state->previousAmplitudeScale();
        const std::string what =
            std::to_string(c.size) + (c.next ? " next " : " previous ") + std::to_string(c.index);
        EXPECT_EQ(timeChanged, c.changed) << what;
        EXPECT_EQ(amplitudeChanged, c.changed) << what;
        EXPECT_EQ(state->powerSettings.timeScaleIndex, c.after) << what;
        EXPECT_EQ(state->powerSettings.amplitudeScaleIndex, c.after) << what;
    }
}

TEST_F(AppStateTest, RollingModeBelowTheRollingScaleIndex) {
    struct Case {
        int size;
        int32_t rolling;
        int32_t index;
        bool expected;
    };
    // The clamped index is what gets compared: 40 in a table of 20 counts as 19, which is below
    // 25, though 40 itself is not. An empty table or a rolling index of -1 gives false.
    const Case cases[] = {
        {0, 5, 0, false},  {20, -1, 0, false}, {20, 5, 4, true},
        {20, 5, 5, false}, {20, 5, -3, true},  {20, 25, 40, true},  // index 40 shows entry 19
    };
    for (const Case& c : cases) {
        state->hardwareInfo.timeScales = table(c.size);
        state->hardwareInfo.rollingScaleIndex = c.rolling;
        state->powerSettings.timeScaleIndex = c.index;
        EXPECT_EQ(state->isRollingMode(), c.expected) << c.size << " " << c.rolling << " " << c.index;
    }
}

TEST_F(AppStateTest, BandRangeAndAutoScaleTop) {
    state->hardwareInfo.range2p4GHz = DbmRange{-100.0f, -20.0f};
    state->hardwareInfo.range5GHz = DbmRange{-95.0f, -15.0f};
    state->hardwareInfo.subGHzRange = DbmRange{-120.0f, -40.0f};
    struct Case {
        int32_t band;
        float min, max;
    };
    // Bands 0, 1 and 2 select 2.4 GHz, 5 GHz and sub-GHz; other numbers, here 3 and -1, fall back
    // to 2.4 GHz. The top for auto scaling lies a quarter of the way up the range: -100 to -20
    // gives -80.
    const Case cases[] = {{0, -100, -20}, {1, -95, -15}, {2, -120, -40}, {3, -100, -20}, {-1, -100, -20}};
    for (const Case& c : cases) {
        state->spectrumSettings.band = c.band;
        EXPECT_EQ(state->bandAmplitudeMin(), c.min) << c.band;
        EXPECT_EQ(state->bandAmplitudeMax(), c.max) << c.band;
        EXPECT_FLOAT_EQ(state->autoScaleTop(), 0.25f * c.max + 0.75f * c.min) << c.band;
    }
}

TEST_F(AppStateTest, PeakLevelOfAnEmptyBandIsTheBandMinimum) {
    // The default ranges start at -90 dBm. Band 5 is no known band and gets the same answer
    // through the fallback to 2.4 GHz.
    for (int32_t band : {0, 1, 2, 5}) {
        state->spectrumSettings.band = band;
        EXPECT_EQ(state->peakLevel(), -90.0f) << band;
    }
}

// Each stage adds a source with a stronger signal, so the expected peak rises from -60 to -26 to
// -20 and shows that the source was taken into account.
TEST_F(AppStateTest, PeakLevelTakesMaxHoldHistogramAndAccessPoints) {
    state->spectrumSettings.band = 1;
    SpectrumRecord& r = state->spectrum5GHz;
    r.traceLength = 3;
    r.traces[SpectrumRecord::MaxHold][0] = -70.0f;
    // A NaN in the middle must be passed over without hiding the -60 that follows it.
    r.traces[SpectrumRecord::MaxHold][1] = NAN;
    r.traces[SpectrumRecord::MaxHold][2] = -60.0f;
    r.traces[SpectrumRecord::MaxHold][3] = -5.0f;  // beyond the valid length
    EXPECT_EQ(state->peakLevel(), -60.0f);

    // 256 levels over -90..-10 dBm: row 204 is -90 + 204 / (255 / 80) = -26 dBm.
    r.densityColumns = 3;
    r.densityRows = 256;
    r.densityCounts.assign(3 * 256, 0);
    // Counts are stored row by row, at row * columns + column. The weaker row 10 has the higher
    // count, 4 against 1, so the check also shows that the highest occupied row decides and not
    // the fullest one.
    r.densityCounts[10 * 3 + 0] = 4;
    r.densityCounts[204 * 3 + 2] = 1;
    EXPECT_NEAR(state->peakLevel(), -26.0f, 1e-4);

    auto ap = [](int32_t band, float rssi) {
        auto p = std::make_unique<AccessPoint>();
        p->band = band;
        p->rssi = rssi;
        return p;
    };
    state->accessPoints.push_back(ap(1, -20.0f));
    state->accessPoints.push_back(ap(0, 0.0f));  // other band
    state->accessPoints.push_back(ap(1, NAN));
    EXPECT_EQ(state->peakLevel(), -20.0f);

    state->spectrumSettings.band = 2;  // no access point lives on the sub-GHz band
    EXPECT_EQ(state->peakLevel(), -90.0f);
}

TEST_F(AppStateTest, PeakLevelWithAFlatOrEmptyLevelScaleIsTheBandMinimum) {
    state->spectrumSettings.band = 0;
    SpectrumRecord& r = state->spectrum2p4GHz;
    r.densityColumns = 2;
    r.densityRows = 4;
    r.densityCounts.assign(8, 1);
    struct Case {
        int32_t levels;
        float min, max;
    };
    // A range of zero width or fewer than two levels leaves no usable step between rows. The
    // answer must then be the band minimum, although the histogram has counts in each row.
    const Case cases[] = {
        {256, -50.0f, -50.0f}, {1, -90.0f, -10.0f}, {0, -90.0f, -10.0f}, {-5, -90.0f, -10.0f}};
    for (const Case& c : cases) {
        state->hardwareInfo.levelCounts[HardwareInfo::Band2p4GHz] = c.levels;
        state->hardwareInfo.range2p4GHz = DbmRange{c.min, c.max};
        const float peak = state->peakLevel();
        EXPECT_EQ(peak, c.min) << c.levels << " " << c.min << " " << c.max;
    }
    // A histogram shorter than its stated size is not read beyond its end.
    state->hardwareInfo = HardwareInfo();
    // The record now claims 1000 rows but stores 8 counts, enough for 4 rows of 2. A result of
    // exactly -90 means that even the stored rows are left out: on a 256-level scale row 3 would
    // give about -89.1.
    r.densityRows = 1000;
    EXPECT_EQ(state->peakLevel(), -90.0f);
}

TEST_F(AppStateTest, ClearUsageCountersZeroesTheBlock) {
    state->usageCounters.add(UsageCounters::Action, 3);
    // Hour 23 is the last of the day, so a clear that stopped short of the end of the hour
    // counters would show here.
    state->usageCounters.addHour(23);
    EXPECT_TRUE(state->clearUsageCounters());
    EXPECT_EQ(state->usageCounters.counter(UsageCounters::Action), 0);
    EXPECT_EQ(state->usageCounters.hourCounter(23), 0);
}

TEST_F(AppStateTest, CurrentTimeIsWallClockMilliseconds) {
    const int64_t now = AppState::currentTimeMs();
    EXPECT_GT(now, 1600000000000LL);  // after 2020: milliseconds, not seconds
    // Equality is allowed because both readings may fall in the same millisecond.
    EXPECT_LE(now, AppState::currentTimeMs());
}

}  // namespace
