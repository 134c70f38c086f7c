// Measurement packets: power traces and spectrum segments, gated by the run state,
// gathered from their segments, stored, measured, logged, and the end of a single
// acquisition. Everything here runs with the session mutex held.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>

#include "accessory/AccessoryCommunicationDelegate.h"
#include "accessory/AccessoryCommunicationDelegatePrivate.h"
#include "accessory/AccessoryModel.h"
#include "accessory/DataLogLines.h"
#include "accessory/PowerPulseStatistics.h"
#include "core/AppState.h"
#include "core/DataLogFile.h"
#include "core/Formatting.h"
#include "core/HistoryDatabaseManager.h"
#include "core/SpinLockGuard.h"

namespace {

// The parsers write into arrays of these sizes: the most one packet carries.
constexpr uint32_t kMaxPowerSamples = 1000;
constexpr uint32_t kMaxSpectrumPoints = 512;
// The rolling strip keeps the newest samples, this many.
constexpr std::size_t kRollingStripSamples = 2000;
// Seconds without a triggered trace after which the trigger reads as automatic,
// and as uncertain.
constexpr int64_t kAutoTriggerMs = 10000;
constexpr int64_t kUncertainTriggerMs = 2000;
constexpr int kLogDecimals = 4;
// A decimation step beyond this means a broken scale table, not a real ratio.
constexpr double kMaxDecimationStep = 1e6;

bool runStateTakesData(int32_t runState) {
    return runState == 0 || runState == 2;  // running, or a single acquisition armed
}

// Collects one segment of a trace or sweep. When the set holds every segment
// 0..count-1 once, `whole` receives its values in order and the set starts
// afresh. Segment 0 begins a new set, dropping one that never completed; a
// segment out of range or already in the set is dropped.
bool gatherSegment(std::vector<float>& values, std::vector<uint8_t>& order, int32_t count, uint8_t segment,
                   const float* data, std::size_t n, const AccessoryProtocol& protocol,
                   std::vector<float>& whole) {
    if (segment == 0 && !order.empty()) {
        values.clear();
        order.clear();
    }
    if (count > 255 || segment >= count) {
        return false;
    }
    if (std::find(order.begin(), order.end(), segment) != order.end()) {
        return false;
    }
    order.push_back(segment);
    values.insert(values.end(), data, data + n);
    if (order.size() < static_cast<std::size_t>(count)) {
        return false;
    }
    whole.swap(values);
    values.clear();
    const bool ordered = protocol.deinterleave(whole.data(), static_cast<uint32_t>(whole.size()),
                                               order.data(), static_cast<uint8_t>(order.size()));
    order.clear();
    return ordered;
}

// Seconds per sample of a power trace; 0 when the device gave no point count.
float powerSamplePeriod(const AppState& app) {
    const int32_t points = app.hardwareInfo.powerTracePoints;
    return points > 0 ? app.currentTimeScale() * 10.0f / static_cast<float>(points) : 0.0f;
}

// How many samples the rolling strip skips after each one it keeps.
uint32_t rollingDecimation(const AppState& app) {
    const HardwareInfo& hw = app.hardwareInfo;
    const std::vector<float>& scales = hw.timeScales;
    const int32_t base = hw.rollingBaseScaleIndex;
    if (base < 0) {
        return 0;
    }
    const bool firstModel = isModel(hw.product, ModelCode::Tavik);
    const int32_t index = firstModel ? static_cast<int32_t>(hw.rollingScaleIndex) : base;
    if (index < 0 || static_cast<std::size_t>(index) >= scales.size() || !(scales[index] > 0.0f)) {
        return 0;
    }
    double step =
        std::floor(static_cast<double>(app.currentTimeScale()) / static_cast<double>(scales[index]));
    if (!(step >= 0.0) || step > kMaxDecimationStep) {
        return 0;
    }
    if (firstModel && app.powerSettings.timeScaleIndex == index - 1) {
        step *= 2.0;
    }
    return static_cast<uint32_t>(step);
}

// The data-log kind the settings expect next: what a change of band or mode shows up as.
int32_t expectedDataKind(const AppState& app) {
    if (app.commonSettings.spectrumMode == 0) {
        return 1;
    }
    switch (app.spectrumSettings.band) {
        case 0:
            return 2;
        case 1:
            return 3;
        case 2: {
            const int32_t region = app.spectrumSettings.subGHzRegion;
            return region <= 7 ? 4 + region : 0;
        }
        default:
            return 0;
    }
}

}  // namespace

// ---- Data log --------------------------------------------------------------------

bool AccessoryCommunicationDelegate::startDataLog() {
    DataLogFile& file = *DataLogFile::getInstance();
    if (file.isOpen()) {
        return true;
    }
    if (!createDataLogFile(file, getAppDirectory(), localTimeOf(std::time(nullptr)))) {
        return false;
    }
    d_->logStartMs = AppState::currentTimeMs();
    return true;
}

std::string AccessoryCommunicationDelegate::dataLogHeader(bool withScaleLine, bool isSpectrum,
                                                          int32_t bandIndex, int32_t region) const {
    return ::dataLogHeader(*AppState::getInstance(), withScaleLine, isSpectrum, bandIndex, region);
}

std::string AccessoryCommunicationDelegate::dataLogTimeStamp(bool absolute, int64_t offsetMs) {
    if (absolute) {
        return dataLogAbsoluteTimeStamp(localTimeOf(std::time(nullptr)));
    }
    const int64_t now = AppState::currentTimeMs();
    if (d_->logStartMs == 0) {
        d_->logStartMs = now;
    }
    return dataLogRelativeTimeStamp(offsetMs + now - d_->logStartMs);
}

void AccessoryCommunicationDelegate::abandonDataLog(const char* reason) {
    DataLogFile::getInstance()->close();
    d_->logStartMs = 0;
    AppState::getInstance()->dataLogState = DataLogState::Idle;
    std::printf("Data log stopped: %s\n", reason);
    std::fflush(stdout);
}

void AccessoryCommunicationDelegate::writeDataLog(bool isSpectrum, int32_t bandIndex, const float* values,
                                                  std::size_t count, std::optional<int64_t> perSampleStepMs) {
    AppState& app = *AppState::getInstance();
    DataLogFile& file = *DataLogFile::getInstance();
    Private& d = *d_;
    const int32_t region = isSpectrum ? static_cast<int32_t>(app.spectrumSettings.subGHzRegion) : 0;
    const int32_t headerBand = isSpectrum ? bandIndex : 0;
    std::string header;
    bool absolute = false;
    switch (app.dataLogState.load()) {
        case DataLogState::StopRequested:
            file.close();
            d.logStartMs = 0;
            app.dataLogState = DataLogState::Idle;
            return;
        case DataLogState::StartRequested:
            if (!startDataLog()) {
                abandonDataLog("the file could not be created in the data folder");
                return;
            }
            app.dataLogState = DataLogState::Logging;
            header = dataLogHeader(true, isSpectrum, headerBand, region);
            absolute = true;
            break;
        case DataLogState::Logging:
            if (expectedDataKind(app) == d.lastDataKind) {
                header = d.logHeaderPending ? dataLogScaleLine(app) : std::string();
            } else {
                header = dataLogHeader(d.logHeaderPending, isSpectrum, headerBand, region);
            }
            break;
        default:
            return;
    }
    if (!header.empty() && !file.write(header)) {
        abandonDataLog("a write to the file fell short");
        return;
    }
    if (!perSampleStepMs) {
        if (!file.write(dataLogTimeStamp(absolute, 0) + dataLogValues(values, count, kLogDecimals))) {
            abandonDataLog("a write to the file fell short");
            return;
        }
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            const int64_t offset = static_cast<int64_t>(i) * *perSampleStepMs;
            if (!file.write(dataLogTimeStamp(absolute && i == 0, offset) +
                            dataLogValues(values + i, 1, kLogDecimals))) {
                abandonDataLog("a write to the file fell short");
                return;
            }
        }
    }
    d.logHeaderPending = false;
}

// ---- Power traces ----------------------------------------------------------------

void AccessoryCommunicationDelegate::handlePowerPacket(const uint8_t* packet, uint32_t length) {
    Private& d = *d_;
    AppState& app = *AppState::getInstance();
    if (!runStateTakesData(app.runState)) {
        return;
    }
    float samples[kMaxPowerSamples];
    int32_t count = 0;
    uint8_t segment = kNoSegment;
    uint8_t triggered = 0;
    if (d.protocol->parsePowerTrace(packet, length, samples, kMaxPowerSamples, &count, &segment,
                                    &triggered) != 0) {
        return;
    }
    count = std::clamp<int32_t>(count, 0, kMaxPowerSamples);
    if (count == 0 || segment == kNoSegment) {
        d.lastDataKind = 1;
        return;
    }

    const int64_t now = AppState::currentTimeMs();
    if (triggered) {
        d.lastTriggerMs = now;
        app.triggerStatus = 0;
    } else {
        const int64_t sinceTrigger = now - d.lastTriggerMs;
        if (sinceTrigger < 0 || sinceTrigger >= kAutoTriggerMs) {
            app.triggerStatus = 1;
        } else if (sinceTrigger >= kUncertainTriggerMs) {
            app.triggerStatus = 2;
        }
    }

    bool singleComplete = false;
    {
        SpinLockGuard lock(app.powerDataLock);
        // The scale tables are read under the lock that every replacement of them holds.
        const bool rolling = app.isRollingMode();
        if (!triggered && !app.powerSettings.triggerAuto && !rolling) {
            d.lastDataKind = 1;  // normal trigger: only triggered traces count
            return;
        }
        const float samplePeriod = powerSamplePeriod(app);
        if (!rolling) {
            std::vector<float> trace;
            const int32_t segments = d.protocol->powerSegmentCount();
            if (segments > 1) {
                if (!gatherSegment(d.powerSegments, d.powerSegmentOrder, segments, segment, samples,
                                   static_cast<std::size_t>(count), *d.protocol, trace)) {
                    d.lastDataKind = 1;
                    return;
                }
            } else {
                trace.assign(samples, samples + count);
            }
            computePulseStatistics(&app.powerMeasurements, trace.data(), trace.size(), samplePeriod);
            writeDataLog(false, 0, trace.data(), trace.size(), std::nullopt);
            app.powerTrace.history.push_back(std::move(trace));
            app.powerTraceUpdated = true;
            singleComplete = true;
        } else {
            const uint32_t step = rollingDecimation(app);
            std::vector<float> kept;
            for (int32_t i = 0; i < count; ++i) {
                if (d.rollingSkipCount > 0) {
                    --d.rollingSkipCount;
                    continue;
                }
                kept.push_back(samples[i]);
                d.rollingSkipCount = step;
            }
            std::vector<float>& strip = app.powerTrace.rollingHistory;
            strip.insert(strip.end(), kept.begin(), kept.end());
            if (strip.size() > kRollingStripSamples) {
                strip.erase(strip.begin(), strip.end() - kRollingStripSamples);
            }
            app.powerTraceUpdated = true;
            if (!kept.empty() && app.liveHistory && app.liveHistory->isOpen()) {
                app.liveHistory->logPower(kept.data(), static_cast<unsigned>(kept.size()), 0,
                                          app.powerCalibration());
            }
            const int32_t points = app.hardwareInfo.powerTracePoints;
            const std::size_t newest =
                points > 0 ? std::min(strip.size(), static_cast<std::size_t>(points)) : strip.size();
            computePulseStatistics(&app.powerMeasurements, strip.data() + (strip.size() - newest), newest,
                                   samplePeriod);
            const int64_t lineStepMs = points > 0 ? static_cast<int64_t>(app.currentTimeScale() * 1000.0f *
                                                                         10.0f / static_cast<float>(points))
                                                  : 0;
            writeDataLog(false, 0, kept.data(), kept.size(), lineStepMs);
            singleComplete = strip.size() >= kRollingStripSamples;
        }
    }

    app.powerTriggered = false;
    if (app.runState == 2 && singleComplete) {
        app.runState = 3;
        if (d.deviceReady) {
            d.restartRequested = false;
            d.state = SessionState::StopStreaming;
        }
    }
    d.lastDataKind = 1;
}

// ---- Spectrum segments -----------------------------------------------------------

void AccessoryCommunicationDelegate::handleSpectrumPacket(const uint8_t* packet, uint32_t length) {
    Private& d = *d_;
    AppState& app = *AppState::getInstance();
    if (!runStateTakesData(app.runState)) {
        return;
    }
    float points[kMaxSpectrumPoints];
    int32_t count = 0;
    int32_t band = 0;
    uint8_t segment = kNoSegment;
    if (d.protocol->parseSpectrum(packet, length, points, kMaxSpectrumPoints, &count, &band, &segment) != 0) {
        return;
    }
    if (!app.hardwareInfo.keepsDiscoveryState &&
        (d.state == SessionState::StartStreaming || d.state == SessionState::AwaitStream)) {
        d.state = SessionState::Streaming;
    }
    count = std::clamp<int32_t>(count, 0, kMaxSpectrumPoints);
    if (count == 0 || segment == kNoSegment) {
        return;
    }

    SpinLockGuard lock(app.measurementDataLock);
    HardwareInfo::BandSlot slot;
    std::size_t cap;
    uint8_t historyBand;
    int32_t headerBand;
    std::optional<int32_t> kind;
    switch (band) {
        case SpectrumBandCode::Band2p4GHz:
            slot = HardwareInfo::Band2p4GHz;
            cap = 256;
            historyBand = 0;
            headerBand = 0;
            kind = 2;
            break;
        case SpectrumBandCode::Band5GHz:
            slot = HardwareInfo::Band5GHz;
            cap = 512;
            historyBand = 1;
            headerBand = 1;
            kind = 3;
            break;
        case SpectrumBandCode::BandSubGHz: {
            slot = HardwareInfo::SubGHz;
            cap = 256;
            const int32_t region = app.spectrumSettings.subGHzRegion;
            historyBand = static_cast<uint8_t>(region <= 7 ? region + 2 : 2);
            headerBand = 2;
            if (region <= 7) {
                kind = 4 + region;
            }
            break;
        }
        default:
            return;
    }

    std::vector<float> sweep;
    const int32_t segments = d.protocol->spectrumSegmentCount(band);
    if (segments > 1) {
        if (!gatherSegment(d.spectrumSegments[slot], d.spectrumSegmentOrder[slot], segments, segment, points,
                           static_cast<std::size_t>(count), *d.protocol, sweep)) {
            return;
        }
    } else {
        sweep.assign(points, points + count);
    }
    const std::size_t n = std::min(sweep.size(), cap);
    if (app.liveHistory && app.liveHistory->isOpen()) {
        app.liveHistory->logSpectrum(sweep.data(), static_cast<unsigned>(n),
                                     app.sweepCalibration(historyBand));
    }
    const int32_t bins = app.hardwareInfo.waterfallBins[slot];
    writeDataLog(true, headerBand, sweep.data(), std::min(n, static_cast<std::size_t>(std::max(bins, 0))),
                 std::nullopt);
    if (kind) {
        d.lastDataKind = *kind;
    }
}
