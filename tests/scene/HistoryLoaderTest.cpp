// The history loader's pure parts: the density histogram, the device description
// and the settings a replay restores from its rows, and the sweep cap.
#include "accessory/AccessoryModel.h"
#include "scene/HistoryLoader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/AppState.h"
#include "core/HardwareInfo.h"
#include "core/SpectrumRecord.h"
#include "support/AppStateReset.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The row of the single count a one-bin sweep of `value` adds, or -1 when the
// histogram stays empty.
int rowOf(float value, int32_t levels, float low, float high) {
    SpectrumRecord record(256);
    record.appendSweep({value}, 0);
    // With one column the flat index into densityCounts equals the row, so the loop below needs no
    // division by the column count.
    HistoryLoader::rebuildDensityHistogram(record, levels, 1, low, high);
    if (record.densityCounts.empty())
        return -1;
    // A grid without a cell of exactly 1 also gives -1, so a value that was dropped from a filled
    // grid fails the cases that name a row.
    int row = -1;
    for (std::size_t r = 0; r < record.densityCounts.size(); ++r) {
        if (record.densityCounts[r] == 1)
            row = static_cast<int>(r);
    }
    return row;
}

// The expected row is (value - low) x (levels - 1) / (high - low) + 0.5, rounded down and held
// within 0..levels - 1. On 256 levels over 80 dB a step is about 0.314 dB, so row 1 starts half a
// step up, near -89.84, and -89.9 gives 0.32 + 0.5 = 0.82, which is row 0. NaN counts in row 0
// too. A level count below 1, or a range that is unknown, empty, reversed or starts at minus
// infinity, gives no histogram.
TEST(DensityHistogram, ValuesLandInTheirLevelAndOutsideValuesAtTheEnds) {
    struct Case {
        float value;
        int32_t levels;
        float low, high;
        int row;
    } cases[] = {
        {-90.0f, 256, -90.0f, -10.0f, 0},    // bottom of the range
        {-10.0f, 256, -90.0f, -10.0f, 255},  // top
        {-50.0f, 256, -90.0f, -10.0f, 128},  // 40 x 255 / 80 + 0.5 = 128
        {-89.9f, 256, -90.0f, -10.0f, 0},    // rounds down to 0
        {-120.0f, 256, -90.0f, -10.0f, 0},   // below the range
        {0.0f, 256, -90.0f, -10.0f, 255},    // above it
        {kNaN, 256, -90.0f, -10.0f, 0},      // not a number
        {kInf, 256, -90.0f, -10.0f, 255},    //
        {-kInf, 256, -90.0f, -10.0f, 0},     //
        {-50.0f, 1, -90.0f, -10.0f, 0},      // one level
        {-50.0f, 0, -90.0f, -10.0f, -1},     // no levels
        {-50.0f, -5, -90.0f, -10.0f, -1},    //
        {-50.0f, 256, kNaN, -10.0f, -1},     // unknown range
        {-50.0f, 256, -90.0f, kNaN, -1},     //
        {-50.0f, 256, -50.0f, -50.0f, -1},   // empty range
        {-50.0f, 256, -10.0f, -90.0f, -1},   // reversed range
        {-50.0f, 256, -kInf, -10.0f, -1},    //
    };
    for (const Case& c : cases) {
        // The cases share one expectation, so this trace is what tells them apart in a failure.
        SCOPED_TRACE(::testing::Message() << "value " << c.value << " levels " << c.levels << " range "
                                          << c.low << ".." << c.high);
        EXPECT_EQ(rowOf(c.value, c.levels, c.low, c.high), c.row);
    }
}

TEST(DensityHistogram, CountsTheNewestFiftySweepsAndOnlyTheBinsEachHas) {
    // Of the 61 sweeps the newest 50 are those at times 11 to 60: 49 full ones at -90 and the
    // short one. The ten high sweeps fall outside that window; if they were counted they would
    // land in row 7, cells 28 to 31.
    SpectrumRecord record(256);
    for (int i = 0; i < 60; ++i)
        record.appendSweep(std::vector<float>(4, i < 10 ? -10.0f : -90.0f), i);  // the ten oldest high
    record.appendSweep(std::vector<float>(2, -90.0f), 60);                       // a shorter newest sweep
    HistoryLoader::rebuildDensityHistogram(record, 8, 4, -90.0f, -10.0f);
    ASSERT_EQ(record.densityColumns, 4);
    ASSERT_EQ(record.densityRows, 8);
    // 8 rows of 4 columns, stored row by row from the lowest level: cell = row x 4 + column.
    ASSERT_EQ(record.densityCounts.size(), 32u);
    EXPECT_EQ(record.densityCounts[0], 50);  // row 0, bin 0: the newest 50
    EXPECT_EQ(record.densityCounts[3], 49);  // bin 3: the short sweep has none
    for (std::size_t cell = 4; cell < 32; ++cell)
        EXPECT_EQ(record.densityCounts[cell], 0) << cell;

    // A failed rebuild leaves no stale counts behind.
    HistoryLoader::rebuildDensityHistogram(record, 8, 0, -90.0f, -10.0f);
    EXPECT_TRUE(record.densityCounts.empty());
    // The dimensions are cleared together with the counts, so rows x columns still equals the size
    // of the vector.
    EXPECT_EQ(record.densityColumns, 0);
    EXPECT_EQ(record.densityRows, 0);
}

// appendSweep removes sweeps from the front once the cap is passed and still returns true, so its
// result does not tell whether an old sweep was lost.
TEST(SpectrumRecordAppend, DropsTheOldestAtTheCapAndRaisesNewSweep) {
    SpectrumRecord record(256);
    EXPECT_EQ(record.maxSweeps, 216010);
    // The cap is a plain field read on each append; a value of 2 makes the third append drop the
    // sweep of time 1.
    record.maxSweeps = 2;
    for (int64_t t = 1; t <= 3; ++t)
        EXPECT_TRUE(record.appendSweep({-50.0f}, t));
    ASSERT_EQ(record.sweeps.size(), 2u);
    EXPECT_EQ(record.sweeps.front().timeMs, 2);
    EXPECT_EQ(record.sweeps.back().timeMs, 3);
    EXPECT_TRUE(record.newSweep);

    record.maxSweeps = 0;  // no cap
    for (int64_t t = 4; t <= 6; ++t)
        record.appendSweep({-50.0f}, t);
    // The 2 sweeps kept so far plus 3 new ones. Taken literally, a cap of 0 would have emptied the
    // list.
    EXPECT_EQ(record.sweeps.size(), 5u);
}

// A device row for two bands without power measurement. The sub-GHz support flags stay at the
// row's defaults, so a calibration given for 900 MHz must have no effect. The product is left to
// the caller because the model tables are chosen by it, while ranges and calibration come from the
// row.
HardwareInfoRow dualBandRow(uint8_t product) {
    HardwareInfoRow row;
    row.id = 1;
    row.valid = true;
    row.product = product;
    row.version = 3;
    row.silicon_id = "ABC";
    row.support_2p4GHz = 1;
    row.support_5GHz = 1;
    row.support_ssid = 1;
    row.support_power = 0;
    row.calib_2p4GHz_multiplier = 0.5f;
    row.calib_2p4GHz_offset = -120.0f;
    row.calib_2p4GHz_noise_floor = 40.7f;  // the device's byte, truncated to 40
    row.calib_5GHz_multiplier = -0.5f;     // a falling scale: the ends swap
    row.calib_5GHz_offset = -10.0f;
    row.calib_5GHz_noise_floor = -20.0f;
    row.calib_900MHz_multiplier = 1.0f;  // not supported: ignored
    for (int i = 0; i < 8; ++i)
        row.calib_attenuation[i] = static_cast<float>(i);
    return row;
}

// A level is byte x multiplier + offset. The maximum of a band is the higher of the levels at
// bytes 0 and 255, and the minimum is the level at the noise floor byte. What the row marks as
// unsupported stays NaN, whatever calibration the row holds for it.
TEST(ReplayHardwareInfo, ADualBandCaptureKeepsItsRangesAndLeavesSubGHzUnknown) {
    const HardwareInfo info =
        HistoryLoader::hardwareInfoFromRow(dualBandRow(productCodeOf(ModelCode::TavikJ4x)));
    EXPECT_EQ(info.product, productCodeOf(ModelCode::TavikJ4x));
    EXPECT_EQ(info.version, 3);
    EXPECT_EQ(info.siliconId, "ABC");
    EXPECT_EQ(info.calibAttenuation[7], 7.0f);
    EXPECT_TRUE(info.supports2p4GHz);
    EXPECT_TRUE(info.supports5GHz);
    EXPECT_FALSE(info.supportsSubGHz);
    EXPECT_FALSE(info.supportsValueRequest);
    EXPECT_FALSE(info.scanAlongsideSpectrum);
    // The row has one support_ssid flag, but the result is kept per slot: slots 1 and 2 take it
    // and slot 0 stays 0.
    EXPECT_EQ(info.supportsSsidScan[0], 0);
    EXPECT_EQ(info.supportsSsidScan[1], 1);
    EXPECT_EQ(info.supportsSsidScan[2], 1);

    // 2.4 GHz: top -120 + 127.5; bottom at the noise floor byte 40.
    EXPECT_EQ(info.noiseFloor2p4GHz, 40);
    EXPECT_FLOAT_EQ(info.range2p4GHz.maximum, 7.5f);
    EXPECT_FLOAT_EQ(info.range2p4GHz.minimum, -100.0f);
    // 5 GHz: top is the offset, the floor (-10 + 10) lies above the far end -137.5.
    EXPECT_EQ(info.noiseFloor5GHz, -20);
    EXPECT_FLOAT_EQ(info.range5GHz.maximum, -10.0f);
    EXPECT_FLOAT_EQ(info.range5GHz.minimum, 0.0f);
    EXPECT_EQ(info.calib5GHz.multiplier, -0.5f);

    // NaN compares unequal even to itself, so these fields can only be checked with isnan. The 1.0
    // multiplier of the row must not show up here.
    EXPECT_TRUE(std::isnan(info.calibSubGHz.multiplier));
    EXPECT_TRUE(std::isnan(info.calibSubGHz.offset));
    EXPECT_TRUE(std::isnan(info.subGHzRange.minimum));
    EXPECT_TRUE(std::isnan(info.subGHzRange.maximum));
    // An unsupported band reports a noise floor of 0, not NaN, so the floor alone cannot tell
    // whether the band exists.
    EXPECT_EQ(info.noiseFloorSubGHz, 0);
    EXPECT_TRUE(std::isnan(info.calibPower.multiplier));
    EXPECT_TRUE(std::isnan(info.powerRangeLow));

    // The model's tables.
    EXPECT_EQ(info.sweepPoints[HardwareInfo::Band5GHz], 512);
    EXPECT_EQ(info.waterfallBins[HardwareInfo::Band2p4GHz], 245);
    EXPECT_EQ(info.levelCounts[HardwareInfo::Band2p4GHz], 216);
    EXPECT_EQ(info.levelCounts[HardwareInfo::Band5GHz], 276);
    EXPECT_EQ(info.sweepSeconds[HardwareInfo::Band5GHz], 1.25f);
    EXPECT_TRUE(info.timeScales.empty());
    // With an empty time scale list there is no entry to refer to, and -1 stands for none.
    EXPECT_EQ(info.rollingScaleIndex, -1);
}

// Three rows show which values depend on the product and which on the row: one model with power
// scales, one sub-GHz model with two candidate bands, and a product code that matches no model.
TEST(ReplayHardwareInfo, ModelTablesAndTheSubGHzBandsOrderOfChoice) {
    HardwareInfoRow row = dualBandRow(productCodeOf(ModelCode::Tavik));
    row.support_power = 1;
    row.calib_power_multiplier = 0.25f;
    row.calib_power_offset = -60.0f;
    HardwareInfo first = HistoryLoader::hardwareInfoFromRow(row);
    EXPECT_TRUE(first.supportsAttenuation);
    EXPECT_EQ(first.calibAttenuationCount, 8u);
    EXPECT_EQ(first.segmentCounts[0], 6);
    EXPECT_EQ(first.sweepPoints[HardwareInfo::Band2p4GHz], 100);
    EXPECT_EQ(first.waterfallBins[HardwareInfo::Band2p4GHz], 96);
    EXPECT_EQ(first.powerTracePoints, 0);
    ASSERT_EQ(first.timeScales.size(), 18u);
    EXPECT_EQ(first.timeScales.front(), 1.0f);
    EXPECT_EQ(first.timeScales.back(), 0.000002f);
    EXPECT_EQ(first.amplitudeScales, std::vector<float>{1.0f});
    // An index into the 18 time scales above, which run from the longest to the shortest.
    EXPECT_EQ(first.rollingScaleIndex, 4);
    EXPECT_FLOAT_EQ(first.powerRangeLow, -60.0f);
    // The power range has no noise floor: it runs from the offset, -60, to -60 + 255 x 0.25 =
    // 3.75.
    EXPECT_FLOAT_EQ(first.powerRangeHigh, 3.75f);

    // Sub-GHz takes 900 MHz, else 433 MHz, else 315 MHz.
    HardwareInfoRow sub;
    // 900 MHz is left unsupported while both lower bands are marked, so the choice between 433 and
    // 315 MHz is decided by order alone.
    sub.id = 1;
    sub.product = productCodeOf(ModelCode::TavikS1G);
    sub.support_433MHz = 1;
    sub.support_315MHz = 1;
    sub.calib_433MHz_multiplier = 0.5f;
    sub.calib_433MHz_offset = -130.0f;
    sub.calib_433MHz_noise_floor = 10.0f;
    sub.calib_315MHz_multiplier = 2.0f;
    HardwareInfo model = HistoryLoader::hardwareInfoFromRow(sub);
    EXPECT_TRUE(model.supportsSubGHz);
    EXPECT_FALSE(model.supports2p4GHz);
    // 0.5 is the 433 MHz multiplier; 2.0 would mean that 315 MHz had won.
    EXPECT_EQ(model.calibSubGHz.multiplier, 0.5f);
    // Byte 10 of the 433 MHz calibration: -130 + 10 x 0.5 = -125.
    EXPECT_FLOAT_EQ(model.subGHzRange.minimum, -125.0f);
    EXPECT_EQ(model.levelCounts[HardwareInfo::SubGHz], 246);
    EXPECT_EQ(model.sweepPoints[HardwareInfo::SubGHz], 256);
    EXPECT_TRUE(std::isnan(model.range2p4GHz.maximum));

    // An unknown model keeps the defaults.
    HardwareInfo other = HistoryLoader::hardwareInfoFromRow(dualBandRow(99));
    // Comparing with a default object keeps this check valid if the default number of sweep points
    // changes; the two literals below do not have that freedom.
    const HardwareInfo defaults;
    EXPECT_EQ(other.sweepPoints[HardwareInfo::Band5GHz], defaults.sweepPoints[HardwareInfo::Band5GHz]);
    EXPECT_EQ(other.powerTracePoints, 240);
    EXPECT_EQ(other.levelCounts[HardwareInfo::Band2p4GHz], 256);
}

// AppState is one instance for the whole process, so settings left by one test would reach the
// next without the reset.
class ReplaySettings : public ::testing::Test {
  protected:
    void SetUp() override { tavik_test::resetAppState(state); }
    AppState& state = *AppState::getInstance();
};

// Codes 0 and 1 are the bands themselves, and codes 2 to 9 mean band 2 with region code - 2, so 7
// gives region 5. Codes above that fall back to band 0 and leave the region alone.
TEST_F(ReplaySettings, ASpectrumRowSetsTheBandFromItsCode) {
    struct Case {
        uint8_t code;
        int32_t band;
        int region;  // -1: unchanged
    } cases[] = {{0, 0, -1}, {1, 1, -1}, {2, 2, 0},   {7, 2, 5},
                 {8, 2, 6},  {9, 2, 7},  {10, 0, -1}, {255, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        // Each case starts from the same settings because they persist between iterations. Region
        // 4 is not expected from any code in the table, so it shows that the region was left
        // unchanged.
        state.commonSettings.spectrumMode = 0;
        state.spectrumSettings.band = 1;
        state.spectrumSettings.subGHzRegion = 4;
        AppStateRow row;
        row.id = 1;
        row.display_mode = true;
        row.spectrum_band = c.code;
        row.internal_atten_index = 3;
        row.external_atten = -6.0f;
        HistoryLoader::applyAppStateRow(state, row);
        EXPECT_EQ(state.commonSettings.spectrumMode, 1);
        EXPECT_EQ(state.spectrumSettings.band, c.band);
        EXPECT_EQ(state.spectrumSettings.subGHzRegion, c.region < 0 ? 4 : c.region);
        EXPECT_EQ(state.commonSettings.internalAttenIndex, 3);
        EXPECT_EQ(state.commonSettings.externalAttenuation, -6.0f);
    }
}

// Two flags are stored with the opposite sense of the settings: power_trigger_mode true gives
// triggerAuto 0, and power_trigger_type false gives triggerOnPower 1. The slope flags are copied
// as they are, true to 1 and false to 0.
TEST_F(ReplaySettings, APowerRowSetsThePowerSettingsWithTheStoredFlagsInverted) {
    state.spectrumSettings.band = 1;
    // The row is given no holdoff, and applying it sets this value back to 0 instead of keeping
    // what the user had.
    state.powerSettings.triggerHoldoff = 2.0f;
    AppStateRow row;
    row.id = 1;
    row.display_mode = false;
    row.power_time_index = 7;
    row.power_amplitude_index = 1;
    row.power_trigger_position = -0.5f;
    row.power_trigger_mode = true;   // normal triggering
    row.power_trigger_type = false;  // on the power level
    row.power_analog_level = -33.0f;
    row.power_analog_slope = true;
    row.power_digital_type = 3;
    row.power_digital_source1 = 1;
    row.power_digital_source2 = 2;
    row.power_digital_slope1 = false;
    row.power_digital_slope2 = true;
    HistoryLoader::applyAppStateRow(state, row);
    EXPECT_EQ(state.commonSettings.spectrumMode, 0);
    EXPECT_EQ(state.spectrumSettings.band, 1);  // untouched
    EXPECT_EQ(state.powerSettings.timeScaleIndex, 7);
    EXPECT_EQ(state.powerSettings.amplitudeScaleIndex, 1);
    EXPECT_EQ(state.powerSettings.triggerPosition, -0.5f);
    EXPECT_EQ(state.powerSettings.triggerHoldoff, 0.0f);
    EXPECT_EQ(state.powerSettings.triggerAuto, 0);
    EXPECT_EQ(state.powerSettings.triggerOnPower, 1);
    EXPECT_EQ(state.powerSettings.analogLevel, -33.0f);
    EXPECT_EQ(state.powerSettings.analogSlope, 1);
    EXPECT_EQ(state.powerSettings.digitalType, 3);
    EXPECT_EQ(state.powerSettings.digitalSource1, 1);
    EXPECT_EQ(state.powerSettings.digitalSource2, 2);
    EXPECT_EQ(state.powerSettings.digitalSlope1, 0);
    EXPECT_EQ(state.powerSettings.digitalSlope2, 1);

    // Both flags are flipped and the row applied again, so a conversion that returned a constant
    // could not pass.
    row.power_trigger_mode = false;
    row.power_trigger_type = true;
    HistoryLoader::applyAppStateRow(state, row);
    EXPECT_EQ(state.powerSettings.triggerAuto, 1);
    EXPECT_EQ(state.powerSettings.triggerOnPower, 0);
}

}  // namespace
