/*
 * Creates the program-wide state, puts its settings and measurements back to their start values,
 * and derives scales, dBm ranges and the peak level from them. The constructor ends in the same
 * settings reset that can later run alone, and resetMeasurements is built from the smaller clears.
 * The derived values are computed afresh on each call from hardwareInfo, the settings and the
 * records, so nothing has to be invalidated when those change. No method here takes one of the
 * three AppState locks itself: callers hold them across the call.
 */
#include "core/AppState.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>

#include "core/WallClock.h"

AppState* AppState::getInstance() {
    // Created on first use and never destroyed: threads that outlive main's
    // return (the usage reporter's last save, for one) may still reach it.
    static AppState* const instance = new AppState();
    return instance;
}

// Run-time fields get their start values here, persisted settings from resetSettingsToDefaults at
// the end, so a fresh start and a later reset share one set of defaults. The two masks, for
// example, are set only there.
AppState::AppState()
    : powerChannel(TraceChannel::powerDefaults()),
      referenceChannel(TraceChannel::referenceDefaults()),
      spectrumSubGHz(256),
      spectrum2p4GHz(256),
      spectrum5GHz(512) {
    // resetMeasurements writes the same pattern, zeros with -1 in the first two slots; keep the
    // two in step.
    cursorTraceValues.fill(0.0f);
    cursorTraceValues[0] = -1.0f;
    cursorTraceValues[1] = -1.0f;
    for (auto& peak : waterfallPeaks)
        peak.clear();

    powerTraceUpdated = false;
    for (auto& value : powerMeasurements)
        value = NAN;
    referenceMaxRollPointsNeeded = 0;
    referenceTimeScaleIndex = -1;
    referenceAmplitudeScaleIndex = -1;
    referenceIsValid = false;

    for (auto& bssid : optimizationBssids)
        bssid.fill(0);
    utilizationPassCounter = 0;

    accessoryConnected = false;
    connectionPending = false;
    inBackground = false;
    batteryVoltage = NAN;
    batteryAlertFlag = 0;
    batteryAlertShown = 0;

    runState = 0;
    triggerStatus = 2;
    dataLogState = DataLogState::Idle;
    clearRequested = false;
    powerTriggered = false;
    frozenTriggerPosition = 0.0f;
    frozenAmplitudeScaleIndex = -1;
    frozenTimeScaleIndex = -1;
    viewTriggerPosition = 0.0f;
    viewAmplitudeScaleIndex = -1;
    viewTimeScaleIndex = -1;

    ssidScanCount = 0;
    ssidScanInProgress = false;
    ssidTableNeedsSort = true;
    utilizationTableNeedsSort = true;
    ssidTableVisible = false;
    utilizationTableVisible = false;
    utilizationEditMode = false;
    noiseLevel = NAN;
    siteEvaluationPending = false;

    touchActive = false;
    deviceClass = 0;
    menuBarNeedsUpdate = false;
    displayRangeLow = -100.0f;
    // Replaced as soon as the display range is set from a band; until then the
    // default accessory's 2.4 GHz maximum keeps access points of a first merge in view.
    displayRangeHigh = hardwareInfo.range2p4GHz.maximum;
    channelFocusShown = false;
    channelFocusActive = false;
    channelFocusLowMHz = 0.0f;
    channelFocusHighMHz = 0.0f;

    historyStartMs = 0;
    historyEndMs = 0;
    playPositionMs = 0;
    markerFromMs = 0;
    markerToMs = 0;
    viewSpanMs = 60000;
    // All positions are still 0 here; being pinned lets the guides and the play position follow
    // the history once it has a range.
    for (auto& pinned : timeMarkersPinned)
        pinned = true;
    trimGuideEnabled = false;
    replayActive = false;
    playbackPaused = 0;

    liveHistory = std::make_unique<HistoryDatabaseManager>();
    captureHistory = std::make_unique<HistoryDatabaseManager>();

    resetSettingsToDefaults();
    usageCounters.clear();
}

void AppState::resetSettingsToDefaults() {
    // 31 = 1 + 2 + 4 + 8 + 16 turns on all five graticule parts; likewise 3 = 1 + 2 below turns on
    // both alerts.
    graticuleMask = 31;
    alertsMask = 3;
    cursorSettings = CursorSettings();
    powerChannel = TraceChannel::powerDefaults();
    commonSettings = CommonSettings();
    spectrumSettings = SpectrumSettings();
    powerSettings = PowerSettings();
    referenceChannel = TraceChannel::referenceDefaults();
    // The grabbed reference is stored with the configuration, so its samples, scale indices and
    // valid flag go together. The live power trace, the spectrum records and the access points are
    // left alone.
    referenceTrace.clear();
    referenceMaxRollPointsNeeded = 0;
    referenceTimeScaleIndex = -1;
    referenceAmplitudeScaleIndex = -1;
    referenceIsValid = false;
    demoSettings = DemoSettings();
    accountName.clear();
    accountAddress.clear();
}

bool AppState::clearUsageCounters() {
    usageCounters.clear();
    return true;
}

// ---- Measurement clears --------------------------------------------------------

void AppState::clearSpectrumData(bool keepAccessPoints) {
    spectrumSubGHz.clear();
    spectrum2p4GHz.clear();
    spectrum5GHz.clear();
    if (!keepAccessPoints)
        clearAccessPoints();
}

void AppState::clearAccessPoints() {
    // The list owns its records, so this destroys them: a raw pointer to an access point must not
    // be kept beyond the hold of the lock.
    accessPoints.clear();
    clearChannelUtilization();
    ssidScanCount = 0;
    ssidTableNeedsSort = true;
    utilizationTableNeedsSort = true;
}

void AppState::clearChannelUtilization() {
    utilizationPassCounter = 0;
}

void AppState::clearPowerTrace() {
    powerTrace.clear();
    // Raised although the trace is now empty: views poll this flag, and it tells them to drop the
    // old curve.
    powerTraceUpdated = true;
    for (auto& value : powerMeasurements)
        value = NAN;
}

void AppState::resetMeasurements(bool keepAccessPoints) {
    clearSpectrumData(keepAccessPoints);
    clearPowerTrace();
    cursorTraceValues.fill(0.0f);
    cursorTraceValues[0] = -1.0f;
    cursorTraceValues[1] = -1.0f;
    for (auto& peak : waterfallPeaks)
        peak.clear();
}

// ---- Derived values --------------------------------------------------------------

float AppState::attenuationOffset() const {
    if (!accessoryConnected)
        return 0.0f;
    // With an external attenuation of 10 and a table entry of 20 at the chosen index, the result
    // is 30; if the index fails the tests below, only the 10 remains.
    float offset = commonSettings.externalAttenuation;
    // The count and the index both come from outside (device, stored settings):
    // the step must lie inside the table the device filled and inside the array.
    const uint32_t count = hardwareInfo.calibAttenuationCount;
    const uint32_t index = commonSettings.internalAttenIndex;
    if (count != 0 && index < count && index < HardwareInfo::kCalibAttenuationSlots) {
        offset += hardwareInfo.calibAttenuation[index];
    }
    return offset;
}

namespace {

// The entry a possibly out-of-range index shows: negative gives the first entry,
// at or beyond the end the last. The table must not be empty.
std::size_t clampedIndex(const std::vector<float>& table, int32_t index) {
    // This test has to come before the cast, which would turn -1 into a huge number and so pick
    // the last entry. In a table of 5, index 9 gives entry 4.
    if (index < 0)
        return 0;
    return std::min(static_cast<std::size_t>(index), table.size() - 1);
}

float scaleAt(const std::vector<float>& table, int32_t index) {
    return table.empty() ? 0.0f : table[clampedIndex(table, index)];
}

// One step up: an index of -1 (or any negative one) steps to the first entry;
// no step beyond the last.
bool stepUp(const std::vector<float>& table, RelaxedAtomic<int32_t>& index) {
    // One read serves both the test and the store, since another thread may change the index in
    // between.
    const int32_t current = index;
    // The sum is widened to 64 bits so that the largest int32_t cannot overflow. With 3 entries, 1
    // steps to 2, while 2 and anything above stay put and return false.
    if (table.empty() || static_cast<int64_t>(current) + 1 >= static_cast<int64_t>(table.size()))
        return false;
    index = std::max(current + 1, 0);
    return true;
}

// One step down from the entry the index shows (an index beyond the table steps
// from the last entry, so every step the user makes changes what is shown).
bool stepDown(const std::vector<float>& table, RelaxedAtomic<int32_t>& index) {
    const int32_t current = index;
    if (table.empty() || current <= 0)
        return false;
    // With 3 entries, index 7 shows entry 2 and steps to 1; a plain decrement to 6 would still
    // show entry 2.
    const std::size_t shown = clampedIndex(table, current);
    // Reached with a one-entry table and an index beyond it: there is nothing lower to show, so
    // the index stays.
    if (shown == 0)
        return false;
    index = static_cast<int32_t>(shown - 1);
    return true;
}

}  // namespace

bool AppState::isRollingMode() const {
    const auto& scales = hardwareInfo.timeScales;
    if (scales.empty())
        return false;
    const int32_t rolling = hardwareInfo.rollingScaleIndex;
    // Time scales below the rolling index roll: with 4, entries 0 to 3 do and entry 4 does not. A
    // negative rolling index means none, and must be ruled out before the cast, which would make
    // every scale roll.
    return rolling >= 0 &&
           clampedIndex(scales, powerSettings.timeScaleIndex) < static_cast<std::size_t>(rolling);
}

float AppState::currentAmplitudeScale() const {
    return scaleAt(hardwareInfo.amplitudeScales, powerSettings.amplitudeScaleIndex);
}

float AppState::currentTimeScale() const {
    return scaleAt(hardwareInfo.timeScales, powerSettings.timeScaleIndex);
}

bool AppState::nextAmplitudeScale() {
    return stepUp(hardwareInfo.amplitudeScales, powerSettings.amplitudeScaleIndex);
}

bool AppState::previousAmplitudeScale() {
    return stepDown(hardwareInfo.amplitudeScales, powerSettings.amplitudeScaleIndex);
}

bool AppState::nextTimeScale() {
    return stepUp(hardwareInfo.timeScales, powerSettings.timeScaleIndex);
}

bool AppState::previousTimeScale() {
    return stepDown(hardwareInfo.timeScales, powerSettings.timeScaleIndex);
}

const DbmRange& AppState::currentBandRange() const {
    // Keep these cases in step with spectrumForBand, or a band's levels would be judged by another
    // band's range.
    switch (spectrumSettings.band.load()) {
        case 2:
            return hardwareInfo.subGHzRange;
        case 1:
            return hardwareInfo.range5GHz;
        default:
            return hardwareInfo.range2p4GHz;
    }
}

float AppState::bandAmplitudeMin() const {
    return currentBandRange().minimum;
}

float AppState::bandAmplitudeMax() const {
    return currentBandRange().maximum;
}

float AppState::autoScaleTop() const {
    // A quarter of the way up the range: -100 to 0 dBm gives -75.
    return 0.25f * bandAmplitudeMax() + 0.75f * bandAmplitudeMin();
}

SpectrumRecord& AppState::spectrumForBand(int32_t band) {
    switch (band) {
        case 2:
            return spectrumSubGHz;
        case 1:
            return spectrum5GHz;
        default:
            return spectrum2p4GHz;
    }
}

const SpectrumRecord& AppState::spectrumForBand(int32_t band) const {
    // The cast only reuses the switch above, which writes nothing; the result is const again for
    // the caller.
    return const_cast<AppState*>(this)->spectrumForBand(band);
}

// Starts at the band's minimum and raises it by the max-hold trace, the density histogram and the
// access points in turn, so with no data the minimum is returned. A band value outside 0 to 2 adds
// nothing and gives the 2.4 GHz minimum.
float AppState::peakLevel() const {
    const int32_t band = spectrumSettings.band;
    const float minimum = bandAmplitudeMin();
    const float maximum = bandAmplitudeMax();
    float peak = minimum;

    if (band >= 0 && band <= 2) {
        const SpectrumRecord& record = spectrumForBand(band);
        const std::vector<float>& maxHold = record.traces[SpectrumRecord::MaxHold];
        // A negative length must become 0 before the cast, and a length beyond the vector is cut
        // to what it holds.
        const std::size_t length =
            std::min(static_cast<std::size_t>(std::max(record.traceLength, 0)), maxHold.size());
        for (std::size_t i = 0; i < length; ++i) {
            if (!std::isnan(maxHold[i]))
                peak = std::max(peak, maxHold[i]);
        }

        const std::size_t rows = static_cast<std::size_t>(std::max(record.densityRows, 0));
        const std::size_t columns = static_cast<std::size_t>(std::max(record.densityColumns, 0));
        const HardwareInfo::BandSlot slot = band == 2   ? HardwareInfo::SubGHz
                                            : band == 1 ? HardwareInfo::Band5GHz
                                                        : HardwareInfo::Band2p4GHz;
        const int32_t levels = hardwareInfo.levelCounts[slot];
        // A histogram whose level scale is empty or flat says nothing about levels:
        // it then adds nothing (never a NaN or a division by zero).
        if (rows > 0 && columns > 0 && record.densityCounts.size() >= rows * columns && levels > 1 &&
            maximum > minimum) {
            std::size_t highest = 0;
            for (std::size_t column = 0; column < columns; ++column) {
                // Each column is searched from the top, only down to the row above the best so
                // far: with 4 rows and highest at 1, rows 3 and 2 are read. An empty histogram
                // leaves highest at 0, which maps to the minimum and changes nothing.
                for (std::size_t row = rows; row-- > highest + 1;) {
                    if (record.densityCounts[row * columns + column] != 0) {
                        highest = row;
                        break;
                    }
                }
            }
            // Row 0 stands for the minimum and row levels - 1 for the maximum. With 101 levels
            // over -100 to 0 dBm there is one row per dB, so row 60 means -40 dBm.
            const float rowsPerDb = static_cast<float>(levels - 1) / (maximum - minimum);
            const float level = minimum + static_cast<float>(highest) / rowsPerDb;
            if (std::isfinite(level))
                peak = std::max(peak, level);
        }
    }

    // Access points count for 2.4 and 5 GHz only, and just those of the band shown; null entries
    // and unknown levels are passed over.
    if (band == 0 || band == 1) {
        for (const auto& ap : accessPoints) {
            if (ap && ap->band == band && !std::isnan(ap->rssi))
                peak = std::max(peak, ap->rssi);
        }
    }
    return peak;
}

int64_t AppState::currentTimeMs() {
    return wallClockMs();
}

void AppState::setTimeSource(int64_t (*source)()) {
    setWallClockSource(source);
}
