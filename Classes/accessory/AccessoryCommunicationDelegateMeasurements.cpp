// Measurement packets: power traces and spectrum segments, gated by the run state,
// gathered from their segments, stored, measured, logged, and the end of a single
// acquisition. Everything here runs with the session mutex held.
#include <algorithm>
#include <optional>

#include "accessory/AccessoryCommunicationDelegate.h"
#include "accessory/AccessoryCommunicationDelegatePrivate.h"
#include "accessory/PowerPulseStatistics.h"
#include "core/AppState.h"
#include "core/HistoryDatabaseManager.h"
#include "core/SpinLockGuard.h"

namespace {

// The parsers write into arrays of these sizes: the most one packet carries.
constexpr uint32_t kMaxPowerSamples = 1000;
constexpr uint32_t kMaxSpectrumPoints = 512;
// The rolling strip keeps the newest samples, this many.
constexpr std::size_t kRollingStripSamples = 2000;

bool runStateTakesData(int32_t runState) {
    return runState == 0 || runState == 2;  // running, or a single acquisition armed
}

// Seconds per sample of a power trace; 0 when the device gave no point count.
float powerSamplePeriod(const AppState& app) {
    // The zero result also keeps the division from running with no points. With a time scale of
    // 0.5 and 1000 points, a sample lasts 0.5 * 10 / 1000 = 0.005 s.
    const int32_t points = app.hardwareInfo.powerTracePoints;
    return points > 0 ? app.currentTimeScale() * 10.0f / static_cast<float>(points) : 0.0f;
}

}  // namespace

// ---- Power traces ----------------------------------------------------------------

void AccessoryCommunicationDelegate::handlePowerPacket(const uint8_t* packet, uint32_t length) {
    Private& d = *d_;
    AppState& app = *AppState::getInstance();
    // Checked before parsing, so a packet that arrives in another run state changes nothing, not
    // even the data log's noted kind.
    if (!runStateTakesData(app.runState)) {
        return;
    }
    float samples[kMaxPowerSamples];
    int32_t count = 0;
    // Starts as "no segment", so a parser that leaves it unset sends the packet down the early
    // return below.
    uint8_t segment = kNoSegment;
    uint8_t triggered = 0;
    if (d.protocol->parsePowerTrace(packet, length, samples, kMaxPowerSamples, &count, &segment,
                                    &triggered) != 0) {
        return;
    }
    // The count later serves as the end of a copy out of the fixed array, so it must stay within 0
    // to 1000.
    count = std::clamp<int32_t>(count, 0, kMaxPowerSamples);
    if (count == 0 || segment == kNoSegment) {
        d.dataLog.noteDataKind(DataLogWriter::kPowerTrace);
        return;
    }

    // Done before the trigger filter below, so the status follows traces that are then dropped
    // too. An empty result leaves the shown status as it was.
    if (const std::optional<int32_t> status =
            d.assembler.triggerStatus(triggered, AppState::currentTimeMs())) {
        app.triggerStatus = *status;
    }

    bool singleComplete = false;
    {
        SpinLockGuard lock(app.powerDataLock);
        // The scale tables are read under the lock that every replacement of them holds.
        const bool rolling = app.isRollingMode();
        if (!triggered && !app.powerSettings.triggerAuto && !rolling) {
            d.dataLog.noteDataKind(
                DataLogWriter::kPowerTrace);  // normal trigger: only triggered traces count
            return;
        }
        const float samplePeriod = powerSamplePeriod(app);
        if (!rolling) {
            std::vector<float> trace;
            const int32_t segments = d.protocol->powerSegmentCount();
            if (segments > 1) {
                // Until this returns true there is no trace to use. Returning here leaves the run
                // state alone, so a partial trace can't end a single acquisition.
                if (!d.assembler.gatherPowerSegment(segments, segment, samples,
                                                    static_cast<std::size_t>(count), *d.protocol, trace)) {
                    d.dataLog.noteDataKind(DataLogWriter::kPowerTrace);
                    return;
                }
            } else {
                trace.assign(samples, samples + count);
            }
            // Statistics and log read the trace first, because the push into the history moves its
            // samples away.
            computePulseStatistics(&app.powerMeasurements, trace.data(), trace.size(), samplePeriod);
            d.dataLog.write(app, false, 0, trace.data(), trace.size(), std::nullopt);
            app.powerTrace.history.push_back(std::move(trace));
            app.powerTraceUpdated = true;
            singleComplete = true;
        } else {
            // Only the samples that survive the thinning reach the strip, the history and the log;
            // one packet may leave none.
            const std::vector<float> kept = d.assembler.thinRollingSamples(
                samples, static_cast<std::size_t>(count), MeasurementAssembler::rollingStep(app));
            std::vector<float>& strip = app.powerTrace.rollingHistory;
            strip.insert(strip.end(), kept.begin(), kept.end());
            // Drops the oldest samples from the front: 1990 held plus 30 kept makes 2020, so the
            // first 20 go.
            if (strip.size() > kRollingStripSamples) {
                strip.erase(strip.begin(), strip.end() - kRollingStripSamples);
            }
            app.powerTraceUpdated = true;
            if (!kept.empty() && app.liveHistory && app.liveHistory->isOpen()) {
                app.liveHistory->logPower(kept.data(), static_cast<unsigned>(kept.size()), 0,
                                          app.powerCalibration());
            }
            // The statistics cover only the newest trace's worth of the strip. With 2000 samples
            // held and 500 points they start at index 1500; a shorter strip, or a device without a
            // point count, is measured whole.
            const int32_t points = app.hardwareInfo.powerTracePoints;
            const std::size_t newest =
                points > 0 ? std::min(strip.size(), static_cast<std::size_t>(points)) : strip.size();
            computePulseStatistics(&app.powerMeasurements, strip.data() + (strip.size() - newest), newest,
                                   samplePeriod);
            // Milliseconds between logged lines: a time scale of 0.5 with 1000 points gives 0.5 *
            // 1000 * 10 / 1000 = 5. The cast drops fractions, so a step under 1 ms becomes 0.
            const int64_t lineStepMs = points > 0 ? static_cast<int64_t>(app.currentTimeScale() * 1000.0f *
                                                                         10.0f / static_cast<float>(points))
                                                  : 0;
            d.dataLog.write(app, false, 0, kept.data(), kept.size(), lineStepMs);
            // In rolling mode a single acquisition goes on over many packets until the strip is
            // full, whereas otherwise one whole trace ends it.
            singleComplete = strip.size() >= kRollingStripSamples;
        }
    }

    app.powerTriggered = false;
    // Run state 3 makes both packet handlers ignore what still arrives, and the state machine is
    // told in the same step, under the session mutex the caller holds.
    if (app.runState == 2 && singleComplete) {
        app.runState = 3;
        d.machine.singleAcquisitionComplete();
    }
    d.dataLog.noteDataKind(DataLogWriter::kPowerTrace);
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
    // Reported once the packet parses, before the empty and unknown-band checks, so a packet
    // without usable points still counts as an arrival.
    d.machine.spectrumArrived(app.hardwareInfo.keepsDiscoveryState);
    count = std::clamp<int32_t>(count, 0, kMaxSpectrumPoints);
    if (count == 0 || segment == kNoSegment) {
        return;
    }

    // Held to the end of the handler, so gathering, history and data log all see one set of
    // spectrum settings.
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
            // Regions 0 to 7 take history bands 2 to 9 and data kinds 4 to 11: region 3 gives band
            // 5 and kind 7. A region above 7 falls back to band 2 and notes no kind, though its
            // sweep is still logged.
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
        // Gathered per band slot; nothing is logged until the call reports a whole sweep.
        if (!d.assembler.gatherSweepSegment(slot, segments, segment, points, static_cast<std::size_t>(count),
                                            *d.protocol, sweep)) {
            return;
        }
    } else {
        sweep.assign(points, points + count);
    }
    // Points beyond the band's cap are cut off: a 300-point sweep in a band capped at 256 is
    // logged as 256.
    const std::size_t n = std::min(sweep.size(), cap);
    if (app.liveHistory && app.liveHistory->isOpen()) {
        app.liveHistory->logSpectrum(sweep.data(), static_cast<unsigned>(n),
                                     app.sweepCalibration(historyBand));
    }
    // A negative bin count is raised to 0 before the cast, which would otherwise turn it into a
    // huge size and defeat the limit. With n at 256 and 200 bins, 200 points are written.
    const int32_t bins = app.hardwareInfo.waterfallBins[slot];
    d.dataLog.write(app, true, headerBand, sweep.data(),
                    std::min(n, static_cast<std::size_t>(std::max(bins, 0))), std::nullopt);
    if (kind) {
        d.dataLog.noteDataKind(*kind);
    }
}
