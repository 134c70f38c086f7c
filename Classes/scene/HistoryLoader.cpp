#include "scene/HistoryLoader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <utility>

#include "accessory/AccessoryCommunicationDelegate.h"
#include "accessory/AccessoryModel.h"
#include "accessory/PowerTriggerSettings.h"
#include "core/AccessPoint.h"
#include "core/AppState.h"
#include "core/HardwareInfo.h"
#include "core/HistoryDatabaseManager.h"
#include "core/HistoryEncoding.h"
#include "core/SaturatingTime.h"
#include "core/SpectrumRecord.h"
#include "core/SpinLockGuard.h"

namespace {

// Highest history band code; codes above it name no band and their sweeps are skipped.
constexpr uint8_t kLastBandCode = 9;

// The display range of the current band: its bottom, and its top or the
// automatic-scaling top.
void resetDisplayRange(AppState& state) {
    state.displayRangeLow = state.bandAmplitudeMin();
    state.displayRangeHigh =
        state.spectrumSettings.autoScale ? state.autoScaleTop() : state.bandAmplitudeMax();
}

// Where the sweeps of a history band code go.
struct BandTarget {
    SpectrumRecord* record;
    HardwareInfo::BandSlot slot;
    const DbmRange* range;
};

BandTarget bandTarget(AppState& state, uint8_t bandCode) {
    HardwareInfo& info = state.hardwareInfo;
    if (bandCode == 0) {
        return {&state.spectrum2p4GHz, HardwareInfo::Band2p4GHz, &info.range2p4GHz};
    }
    if (bandCode == 1) {
        return {&state.spectrum5GHz, HardwareInfo::Band5GHz, &info.range5GHz};
    }
    return {&state.spectrumSubGHz, HardwareInfo::SubGHz, &info.subGHzRange};
}

// The APP_STATE and HARDWARE_INFO rows of the last event looked at. Consecutive
// events nearly always share their APP_STATE row, so each row is read once per run.
class RowCache {
  public:
    explicit RowCache(HistoryDatabaseManager& database) : database_(database) {}

    // True when both rows of the event exist and it was recorded in spectrum mode.
    bool lookUp(int64_t appStateIndex) {
        if (appStateIndex != appStateIndex_) {
            appStateIndex_ = appStateIndex;
            usable_ = false;
            const AppStateRow appState = database_.appStateById(appStateIndex);
            if (appState.id >= 0) {
                hardware_ = database_.hardwareInfoById(appState.hardware_id);
                bandCode_ = appState.spectrum_band;
                usable_ = hardware_.id >= 0 && appState.display_mode;
            }
        }
        return usable_;
    }

    uint8_t bandCode() const { return bandCode_; }
    const HardwareInfoRow& hardware() const { return hardware_; }

  private:
    HistoryDatabaseManager& database_;
    int64_t appStateIndex_ = -1;
    bool usable_ = false;
    uint8_t bandCode_ = 0;
    HardwareInfoRow hardware_;
};

// A stored noise floor as the signed byte the device reported: truncated towards
// zero, wrapped into 8 bits. Values no device can report (not finite, beyond 32
// bits) read as 0.
int8_t noiseFloorByte(float value) {
    if (!std::isfinite(value) || std::fabs(value) >= 2147483647.0f) {
        return 0;
    }
    const int32_t whole = static_cast<int32_t>(value);
    return static_cast<int8_t>(static_cast<uint8_t>(whole & 0xff));
}

struct BandCalibration {
    bool supported;
    float multiplier;
    float offset;
    float noiseFloor;
};

// Fills one band's calibration, noise floor and range from the row, or marks the
// band unknown (NaN pair and range, floor 0).
void restoreBand(const BandCalibration& band, Calibration& calibration, RelaxedAtomic<int8_t>& noiseFloor,
                 DbmRange& range) {
    if (!band.supported) {
        calibration.multiplier = NAN;
        calibration.offset = NAN;
        noiseFloor = 0;
        range.minimum = NAN;
        range.maximum = NAN;
        return;
    }
    const float m = band.multiplier;
    const float b = band.offset;
    const int8_t nf = noiseFloorByte(band.noiseFloor);
    calibration.multiplier = m;
    calibration.offset = b;
    noiseFloor = nf;
    const float full = b + 255.0f * m;
    range.maximum = std::max(b, full);
    range.minimum = std::max(b + static_cast<float>(nf) * m, std::min(b, full));
}

// Spare point buffers kept between passes: a restarted pass over a 300 s window at ten sweeps a
// second decodes into buffers of the last one. A buffer holds the longest sweep (512 points).
constexpr std::size_t kSpareBuffers = 4096;
constexpr std::size_t kBufferPoints = 512;

}  // namespace

// ---- One pass ------------------------------------------------------------------

void HistoryLoader::load() {
    AppState* state = AppState::getInstance();
    const bool replay = state->replayActive;
    HistoryDatabaseManager* database = replay ? state->captureHistory.get() : state->liveHistory.get();
    if (database == nullptr || !database->isOpen()) {
        return;
    }
    const uint8_t index = replay ? 1 : 0;
    // Taken as the pass begins, so that a request made during the pass survives to the next.
    const bool requested = reloadPending_.exchange(false);
    const bool restart = requested || index != databaseIndex_;
    if (restart) {
        nextTimestamp_ = -1;
        resumes_ = false;
        loadedLastTime_ = false;
    }

    // The clock fields are written by the main thread; read each once.
    const int64_t playPosition = state->playPositionMs;
    const int64_t windowStart =
        std::max<int64_t>(state->historyStartMs, saturatingSub(playPosition, state->viewSpanMs));
    // -1 is also a time a clock may give: whether a pass resumes is kept apart from where.
    const int64_t fetchStart = resumes_ ? std::max(windowStart, nextTimestamp_) : windowStart;
    // Once the last representable time was loaded nothing can follow it, and fetching from it again
    // would append the same events on every pass.
    const std::vector<EventRow> events =
        loadedLastTime_ ? std::vector<EventRow>() : database->eventsInRange(fetchStart, playPosition, true);
    const int64_t accessPointStart = saturatingSub(playPosition, kAccessPointWindowMs);

    std::vector<const EventRow*> spectrumEvents;
    std::vector<const EventRow*> accessPointEvents;
    bool clear = restart;
    int64_t lastAppStateIndex = 0;
    for (const EventRow& event : events) {
        switch (event.event_type) {
            case EventType::Marker:
                // A break in the recording: what came before is not shown with what follows.
                spectrumEvents.clear();
                accessPointEvents.clear();
                clear = true;
                break;
            case EventType::Spectrum:
                spectrumEvents.push_back(&event);
                break;
            case EventType::AccessPoints:
                if (event.timestamp >= accessPointStart) {
                    accessPointEvents.push_back(&event);
                }
                break;
            default:  // app-state changes need nothing; power traces are not rebuilt from the history
                break;
        }
        nextTimestamp_ = saturatingAdd(event.timestamp, 1);
        resumes_ = true;
        loadedLastTime_ = event.timestamp == std::numeric_limits<int64_t>::max();
        lastAppStateIndex = event.appstate_index;
    }

    // The sweeps are decoded before anything is cleared, so that a restart swaps the new history in
    // right after emptying the old one rather than showing an empty plot while it decodes.
    if (!events.empty() && lastAppStateIndex > 0 && !spectrumEvents.empty()) {
        decodeSpectrum(*database, spectrumEvents);
    }
    if (clear) {
        clearHistories();
    }
    trimHistories(windowStart);

    if (!events.empty() && lastAppStateIndex > 0) {
        const AppStateRow appState = database->appStateById(lastAppStateIndex);
        HardwareInfoRow hardware;
        if (appState.id >= 0) {
            hardware = database->hardwareInfoById(appState.hardware_id);
        }
        if (replay) {
            if (restart && hardware.id >= 0) {
                HardwareInfo restored = hardwareInfoFromRow(hardware);
                AppState::AllLocksGuard locks(*state);
                state->hardwareInfo = std::move(restored);
            }
            if (appState.id >= 0) {
                applyAppStateRow(*state, appState);
            }
        }
        if (restart) {
            resetDisplayRange(*state);
        }
        if (!spectrumEvents.empty()) {
            appendDecodedSpectrum();
        }
        if (!accessPointEvents.empty()) {
            rebuildAccessPoints(*database, accessPointEvents, restart);
        }
        if (!spectrumEvents.empty() || !accessPointEvents.empty()) {
            SpinLockGuard measurement(state->measurementDataLock);
            SpinLockGuard accessPoints(state->accessPointListLock);
            computeNoiseLevels();
            if (!state->utilizationEditMode) {
                AccessoryCommunicationDelegate::computeChannelUtilization(true);
            }
        }
    }
    databaseIndex_ = index;
}

// ---- Steps -----------------------------------------------------------------------

void HistoryLoader::clearHistories() {
    AppState* state = AppState::getInstance();
    std::array<std::deque<SweepRecord>, 3> dropped;
    {
        AppState::AllLocksGuard locks(*state);
        // Swapped out rather than freed here: thousands of sweeps are let go after the locks.
        dropped[0].swap(state->spectrum2p4GHz.sweeps);
        dropped[1].swap(state->spectrum5GHz.sweeps);
        dropped[2].swap(state->spectrumSubGHz.sweeps);
        state->resetMeasurements(false);
        resetDisplayRange(*state);
    }
    std::vector<std::vector<float>> buffers;
    for (std::deque<SweepRecord>& sweeps : dropped) {
        for (SweepRecord& sweep : sweeps) {
            buffers.push_back(std::move(sweep.points));
        }
    }
    recycle(buffers);
}

void HistoryLoader::trimHistories(int64_t cutoffMs) {
    AppState* state = AppState::getInstance();
    std::vector<std::vector<float>> buffers;
    {
        AppState::AllLocksGuard locks(*state);
        for (SpectrumRecord* record :
             {&state->spectrum2p4GHz, &state->spectrum5GHz, &state->spectrumSubGHz}) {
            while (!record->sweeps.empty() && record->sweeps.front().timeMs < cutoffMs) {
                buffers.push_back(record->dropOldestSweep());
            }
        }
    }
    recycle(buffers);
}

std::vector<float> HistoryLoader::takeBuffer() {
    if (spareBuffers_.empty()) {
        std::vector<float> buffer;
        buffer.reserve(kBufferPoints);
        return buffer;
    }
    std::vector<float> buffer = std::move(spareBuffers_.back());
    spareBuffers_.pop_back();
    return buffer;
}

void HistoryLoader::recycle(std::vector<std::vector<float>>& buffers) {
    for (std::vector<float>& buffer : buffers) {
        if (spareBuffers_.size() >= kSpareBuffers) {
            break;  // the rest are freed with buffers
        }
        if (buffer.capacity() >= kBufferPoints) {
            spareBuffers_.push_back(std::move(buffer));
        }
    }
    buffers.clear();
}

void HistoryLoader::decodeSpectrum(HistoryDatabaseManager& database,
                                   const std::vector<const EventRow*>& events) {
    AppState* state = AppState::getInstance();
    for (DecodedSweep& sweep : decoded_) {
        spareBuffers_.push_back(std::move(sweep.points));  // decoded earlier and never appended
    }
    decoded_.clear();
    RowCache rows(database);
    for (const EventRow* event : events) {
        if (!rows.lookUp(event->appstate_index) || rows.bandCode() > kLastBandCode) {
            continue;
        }
        const uint8_t bandCode = rows.bandCode();
        // Only the record's address and its fixed point count are used here, no guarded member.
        const BandTarget target = bandTarget(*state, bandCode);
        const LevelCalibration calibration = storedCalibration(rows.hardware(), bandCode);
        const std::size_t count =
            std::min(event->data.size(), static_cast<std::size_t>(std::max(target.record->pointCount(), 0)));
        std::vector<float> points = takeBuffer();
        points.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            points[i] = decodeLevel(event->data[i], calibration);
        }
        decoded_.push_back(DecodedSweep{target.record, target.slot, event->timestamp, std::move(points)});
    }
}

void HistoryLoader::appendDecodedSpectrum() {
    AppState* state = AppState::getInstance();
    SpinLockGuard measurement(state->measurementDataLock);

    // The histogram depends only on the newest sweeps and on the last one's width,
    // so it is built once per band after the run instead of after every sweep: a
    // window of hours would otherwise hold the lock (and the views) for seconds.
    struct Touched {
        bool any = false;
        int32_t width = 0;
    };
    std::array<Touched, 3> touched{};  // by HardwareInfo::BandSlot

    if (!decoded_.empty()) {
        const float bandMax = state->bandAmplitudeMax();
        if (state->displayRangeHigh > bandMax) {
            state->displayRangeHigh = bandMax;
        }
    }
    for (DecodedSweep& sweep : decoded_) {
        const int32_t count = static_cast<int32_t>(sweep.points.size());
        sweep.record->appendSweep(std::move(sweep.points), sweep.timeMs);
        sweep.record->binCount = count;
        touched[sweep.slot].any = true;
        touched[sweep.slot].width = count;
    }
    decoded_.clear();

    const uint8_t slotCodes[3] = {2, 0, 1};  // a band code of each slot
    for (std::size_t slot = 0; slot < touched.size(); ++slot) {
        if (!touched[slot].any) {
            continue;
        }
        const BandTarget target = bandTarget(*state, slotCodes[slot]);
        rebuildDensityHistogram(*target.record, state->hardwareInfo.levelCounts[slot], touched[slot].width,
                                target.range->minimum, target.range->maximum);
        target.record->densityNeedsRebuild = true;
        target.record->densityNeedsRedraw = false;
        target.record->waterfallNeedsRebuild = true;
    }

    if (state->spectrumSettings.autoScale) {
        // The peak level reads the access points' levels too.
        SpinLockGuard accessPoints(state->accessPointListLock);
        float top = state->autoScaleTop();
        const float peak = state->peakLevel() + 2.0f;
        if (peak > top) {
            top = peak;
        }
        const float bandMax = state->bandAmplitudeMax();
        if (top > bandMax) {
            top = bandMax;
        }
        state->displayRangeHigh = top;
    }
}

void HistoryLoader::rebuildAccessPoints(HistoryDatabaseManager& database,
                                        const std::vector<const EventRow*>& events, bool restart) {
    AppState* state = AppState::getInstance();
    SpinLockGuard accessPoints(state->accessPointListLock);
    if (state->utilizationEditMode) {
        return;  // the list stays as the user is editing it
    }
    if (restart) {
        state->clearAccessPoints();
    }
    RowCache rows(database);
    for (const EventRow* event : events) {
        if (!rows.lookUp(event->appstate_index)) {
            continue;
        }
        std::vector<std::unique_ptr<AccessPoint>> decoded;
        database.decodeAccessPoints(decoded, *event);
        state->mergeAccessPoints(std::move(decoded), true);
    }
    state->ssidTableNeedsSort = true;
    state->utilizationTableNeedsSort = true;
}

void HistoryLoader::computeNoiseLevels() {
    AppState* state = AppState::getInstance();
    const int32_t band = state->spectrumSettings.band;
    if (band != 0 && band != 1) {
        return;
    }
    const SpectrumRecord& record = band == 0 ? state->spectrum2p4GHz : state->spectrum5GHz;
    const std::size_t pointCount = static_cast<std::size_t>(std::max(record.pointCount(), 0));
    std::size_t bins = record.binCount < 0 ? pointCount : std::min<std::size_t>(record.binCount, pointCount);
    const std::size_t used = std::min(kRecentSweeps, record.sweeps.size());
    if (used == 0) {
        return;
    }
    const auto first = record.sweeps.end() - static_cast<std::ptrdiff_t>(used);
    // Only bins every one of the sweeps holds.
    for (auto it = first; it != record.sweeps.end(); ++it) {
        bins = std::min(bins, it->points.size());
    }

    std::vector<double> mean(bins, 0.0);
    double noiseSum = 0.0;
    std::size_t noiseBins = 0;
    for (std::size_t i = 0; i < bins; ++i) {
        double sum = 0.0;
        for (auto it = first; it != record.sweeps.end(); ++it) {
            sum += it->points[i];
        }
        mean[i] = sum / static_cast<double>(used);
        double squares = 0.0;
        for (auto it = first; it != record.sweeps.end(); ++it) {
            const double d = mean[i] - it->points[i];
            squares += d * d;
        }
        if (std::sqrt(squares / static_cast<double>(used)) < kNoiseDeviationDb) {
            noiseSum += mean[i];
            ++noiseBins;
        }
    }
    state->noiseLevel = noiseBins > 0 ? static_cast<float>(noiseSum / static_cast<double>(noiseBins)) : NAN;

    // Bins per MHz and the frequency of bin 0 of the band's sweep.
    const HardwareInfo& info = state->hardwareInfo;
    const double binsPerMHz = band == 0 ? info.sweepPoints[HardwareInfo::Band2p4GHz] / 100.0
                                        : info.sweepPoints[HardwareInfo::Band5GHz] / 715.0;
    const double bandStartMHz = band == 0 ? 2400.0 : 5145.0;
    for (auto& point : state->accessPoints) {
        if (!point) {
            continue;
        }
        point->spanNoiseLevel = NAN;
        float lowMHz = 0.0f;
        float highMHz = 0.0f;
        if (point->band != band || !point->frequencySpan(&lowMHz, &highMHz)) {
            continue;
        }
        double firstBin = std::ceil((lowMHz - bandStartMHz) * binsPerMHz);
        double endBin = std::floor((highMHz - bandStartMHz) * binsPerMHz);
        if (!(endBin > firstBin)) {
            continue;
        }
        // A span reaching past the shown bins uses the bins inside them.
        firstBin = std::max(firstBin, 0.0);
        endBin = std::min(endBin, static_cast<double>(bins));
        if (!(endBin > firstBin)) {
            continue;
        }
        double sum = 0.0;
        const std::size_t from = static_cast<std::size_t>(firstBin);
        const std::size_t to = static_cast<std::size_t>(endBin);
        for (std::size_t i = from; i < to; ++i) {
            sum += mean[i];
        }
        point->spanNoiseLevel = static_cast<float>(sum / static_cast<double>(to - from));
    }
}

// ---- Pure parts ------------------------------------------------------------------

void HistoryLoader::rebuildDensityHistogram(SpectrumRecord& record, int32_t levels, int32_t width, float low,
                                            float high) {
    if (levels <= 0 || width <= 0 || !std::isfinite(low) || !std::isfinite(high) || !(high > low)) {
        record.densityCounts.clear();
        record.densityColumns = 0;
        record.densityRows = 0;
        return;
    }
    const std::size_t columns = static_cast<std::size_t>(width);
    const std::size_t rows = static_cast<std::size_t>(levels);
    record.densityCounts.assign(columns * rows, 0);
    record.densityColumns = width;
    record.densityRows = levels;

    const double scale = static_cast<double>(levels - 1) / (static_cast<double>(high) - low);
    const double shift = 0.5 - static_cast<double>(low) * scale;
    const double top = static_cast<double>(levels - 1);
    const std::size_t used = std::min(kRecentSweeps, record.sweeps.size());
    for (auto it = record.sweeps.end() - static_cast<std::ptrdiff_t>(used); it != record.sweeps.end(); ++it) {
        const std::size_t bins = std::min(columns, it->points.size());
        for (std::size_t b = 0; b < bins; ++b) {
            const double level = it->points[b] * scale + shift;
            // NaN fails the first test and lands in row 0 with the values below the range.
            std::size_t row = 0;
            if (level >= top) {
                row = rows - 1;
            } else if (level >= 1.0) {
                row = static_cast<std::size_t>(level);
            }
            ++record.densityCounts[row * columns + b];
        }
    }
}

HardwareInfo HistoryLoader::hardwareInfoFromRow(const HardwareInfoRow& row) {
    HardwareInfo info;
    info.product = row.product;
    info.version = row.version;
    info.candidate = row.candidate;
    info.fpgaProtocol = row.fpga_protocol;
    info.fpgaVersion = row.fpga_version;
    info.siliconId = row.silicon_id;
    info.hasSiliconId = row.silicon_id.empty() ? 0 : 1;
    for (std::size_t i = 0; i < HardwareInfo::kCalibAttenuationSlots; ++i) {
        info.calibAttenuation[i] = row.calib_attenuation[i];
    }

    info.supportsValueRequest = 0;
    info.scanAlongsideSpectrum = 0;
    info.supports900MHz = row.support_900MHz != 0;
    info.supports433MHz = row.support_433MHz != 0;
    info.supports315MHz = row.support_315MHz != 0;
    info.supports2p4GHz = row.support_2p4GHz != 0;
    info.supports5GHz = row.support_5GHz != 0;
    info.supportsPower = row.support_power != 0;
    info.supportsRssiZoom = row.support_rssi_zoom != 0;
    const bool subGHz = info.supports900MHz || info.supports433MHz || info.supports315MHz;
    info.supportsSubGHz = subGHz;
    const bool ssid = row.support_ssid != 0;
    info.supportsSsidScan[0] = subGHz && ssid;
    info.supportsSsidScan[1] = info.supports2p4GHz && ssid;
    info.supportsSsidScan[2] = info.supports5GHz && ssid;

    restoreBand({info.supports2p4GHz != 0, row.calib_2p4GHz_multiplier, row.calib_2p4GHz_offset,
                 row.calib_2p4GHz_noise_floor},
                info.calib2p4GHz, info.noiseFloor2p4GHz, info.range2p4GHz);
    restoreBand({info.supports5GHz != 0, row.calib_5GHz_multiplier, row.calib_5GHz_offset,
                 row.calib_5GHz_noise_floor},
                info.calib5GHz, info.noiseFloor5GHz, info.range5GHz);
    BandCalibration sub{false, 0.0f, 0.0f, 0.0f};
    if (info.supports900MHz) {
        sub = {true, row.calib_900MHz_multiplier, row.calib_900MHz_offset, row.calib_900MHz_noise_floor};
    } else if (info.supports433MHz) {
        sub = {true, row.calib_433MHz_multiplier, row.calib_433MHz_offset, row.calib_433MHz_noise_floor};
    } else if (info.supports315MHz) {
        sub = {true, row.calib_315MHz_multiplier, row.calib_315MHz_offset, row.calib_315MHz_noise_floor};
    }
    restoreBand(sub, info.calibSubGHz, info.noiseFloorSubGHz, info.subGHzRange);

    if (info.supportsPower) {
        const float m = row.calib_power_multiplier;
        const float b = row.calib_power_offset;
        const float full = b + 255.0f * m;
        info.calibPower.multiplier = m;
        info.calibPower.offset = b;
        info.powerRangeLow = std::min(b, full);
        info.powerRangeHigh = std::max(b, full);
    } else {
        info.calibPower.multiplier = NAN;
        info.calibPower.offset = NAN;
        info.powerRangeLow = NAN;
        info.powerRangeHigh = NAN;
    }

    const ModelLayout* layout = modelLayout(info.product.load());
    if (layout == nullptr) {
        return info;  // an unknown model keeps the defaults
    }
    // What every device of the model reports alike comes from the model table; the row stores
    // every attenuation step of a model that has them.
    const ModelHardware& hardware = layout->hardware;
    info.supportsAttenuation = hardware.supportsAttenuation;
    info.calibAttenuationCount = hardware.supportsAttenuation ? HardwareInfo::kCalibAttenuationSlots : 0;
    info.segmentCounts[0] = hardware.segmentCounts[0];
    for (std::size_t slot = 0; slot < hardware.sweepPoints.size(); ++slot) {
        const int32_t points = hardware.sweepPoints[slot];
        info.sweepPoints[slot] = points == ModelHardware::kKept ? 0 : points;
        info.waterfallBins[slot] = hardware.waterfallBins[slot];
        info.sweepSeconds[slot] = hardware.sweepSeconds[slot];
    }
    info.powerTracePoints = 0;  // a replay draws no power traces, whatever the model could

    // The density rows of a band stop at its noise floor, as the model's rule says.
    const int32_t noiseFloors[] = {info.noiseFloorSubGHz, info.noiseFloor2p4GHz, info.noiseFloor5GHz};
    for (std::size_t slot = 0; slot < layout->replayLevels.size(); ++slot) {
        const ReplayLevels rule = layout->replayLevels[slot];
        info.levelCounts[slot] = rule == ReplayLevels::All               ? 256
                                 : rule == ReplayLevels::AboveNoiseFloor ? 256 - noiseFloors[slot]
                                                                         : 0;
    }
    if (layout->power.length != 0) {  // a model with a power meter
        info.timeScales.assign(kPowerTimeTable.begin(), kPowerTimeTable.end());
        info.amplitudeScales = {1.0f};
    }
    info.rollingScaleIndex = hardware.rollingScaleIndex;
    return info;
}

void HistoryLoader::applyAppStateRow(AppState& state, const AppStateRow& row) {
    state.commonSettings.internalAttenIndex = row.internal_atten_index;
    state.commonSettings.externalAttenuation = row.external_atten;
    if (row.display_mode) {
        state.commonSettings.spectrumMode = 1;
        const uint8_t code = row.spectrum_band;
        if (code == 1) {
            state.spectrumSettings.band = 1;
        } else if (code >= 2 && code <= kLastBandCode) {
            state.spectrumSettings.band = 2;
            state.spectrumSettings.subGHzRegion = static_cast<uint8_t>(code - 2);
        } else {
            state.spectrumSettings.band = 0;
        }
        return;
    }
    state.commonSettings.spectrumMode = 0;
    PowerSettings& power = state.powerSettings;
    power.timeScaleIndex = row.power_time_index;
    power.amplitudeScaleIndex = row.power_amplitude_index;
    power.triggerPosition = row.power_trigger_position;
    power.triggerHoldoff = 0.0f;
    // The stored trigger flags are the inverse of the settings': mode 1 is normal
    // triggering, type 1 a digital trigger.
    power.triggerAuto = row.power_trigger_mode ? 0 : 1;
    power.triggerOnPower = row.power_trigger_type ? 0 : 1;
    power.analogLevel = row.power_analog_level;
    power.analogSlope = row.power_analog_slope ? 1 : 0;
    power.digitalType =
        row.power_digital_type >= 1 && row.power_digital_type <= 3 ? row.power_digital_type : 0;
    power.digitalSource1 = row.power_digital_source1;
    power.digitalSource2 = row.power_digital_source2;
    power.digitalSlope1 = row.power_digital_slope1 ? 1 : 0;
    power.digitalSlope2 = row.power_digital_slope2 ? 1 : 0;
}
