// The live pass: the state machine that identifies, authenticates, configures,
// streams, stops and restarts a connected accessory, every 100 ms on the session
// thread. A pass decides under the session mutex and acts after releasing it
// (PassEffects): commands are queued, and the history, AppState locks, usage
// reporter and main scene are called, without the mutex held.
#include <chrono>
#include <cstdlib>
#include <thread>

#include "accessory/AccessoryCommunication.h"
#include "accessory/AccessoryCommunicationDelegate.h"
#include "accessory/AccessoryCommunicationDelegatePrivate.h"
#include "accessory/AccessoryModel.h"
#include "accessory/SettingsCommandValues.h"
#include "core/AppState.h"
#include "core/HistoryDatabaseManager.h"
#include "core/SpinLockGuard.h"
#include "core/UsageAnalytics.h"

namespace {

// Write tags of the transport queue.
constexpr int32_t kTagDiscoverAndStop = 1;
constexpr int32_t kTagSettings = 2;  // also the authentication response and the value request
constexpr int32_t kTagStream = 3;    // scan, spectrum and power commands
constexpr int32_t kTagRepeatedScan = 5;

// Passes a waiting state waits before it asks again (100 ms each).
constexpr int32_t kWaitPasses = 50;
constexpr int32_t kStreamWaitPasses = 15;

constexpr int64_t kValueRequestIntervalMs = 10000;
// The J4x model takes its scan command a second time, this long after the first.
constexpr auto kRepeatedScanPause = std::chrono::seconds(1);

// Scan durations: how long a scan phase may hear nothing before it ends.
constexpr int64_t kQ7xTableScanMs = 20000;
constexpr int64_t kQ7x5GHzScanMs = 15000;
constexpr int64_t kScanMs = 10000;
constexpr int64_t kScanRestartMs = 120000;      // interval 0: a new scan at the latest after this
constexpr int64_t kScanQuietRestartMs = 30000;  // or this long after the last packet
constexpr int64_t kScanSettleMs = 400;          // a scan ends this long after its last packet
constexpr int64_t kScanNowLimitMs = 10000;

constexpr uint8_t kDiscoverCommand[] = {0xAA, 0x03, 0x03};

bool canScan(const HardwareInfo& hw) {
    return hw.supportsSsidScan[0] || hw.supportsSsidScan[1] || hw.supportsSsidScan[2];
}

int64_t intervalMs(float seconds) {
    return static_cast<int64_t>(seconds) * 1000;  // whole seconds
}

// Builds one command into a buffer from the C allocator and adds it to the pass's
// writes; false (nothing queued, nothing kept) when the model has no such command or
// the builder refuses.
template <typename Build>
bool addCommand(AccessoryCommunicationDelegate::PassEffects& effects, uint32_t length, int32_t tag,
                Build build, bool afterPause = false) {
    if (length == 0) {
        return false;
    }
    auto* buffer = static_cast<uint8_t*>(std::malloc(length));
    if (buffer == nullptr) {
        return false;
    }
    const int32_t written = build(buffer, length);
    if (written < 1) {
        std::free(buffer);
        return false;
    }
    effects.writes.push_back({buffer, written, tag, afterPause});
    return true;
}

}  // namespace

AccessoryCommunicationDelegate::PassEffects::~PassEffects() {
    for (const Write& w : writes) {
        std::free(w.data);
    }
}

void AccessoryCommunicationDelegate::setHistoryReloadRequest(std::function<void()> request) {
    SpinLockGuard lock(d_->sessionMutex);
    d_->historyReloadRequest = std::move(request);
}

void AccessoryCommunicationDelegate::livePass() {
    AppState& app = *AppState::getInstance();
    PassEffects effects;
    effects.now = AppState::currentTimeMs();
    const int64_t now = effects.now;
    {
        SpinLockGuard lock(d_->sessionMutex);
        Private& d = *d_;
        effects.link = d.link;
        bool connectPass = false;
        if (d.connectPending) {
            d.connectPending = false;
            d.state = SessionState::SendDiscover;
            connectPass = true;
        }
        if (!d.deviceIdentified && d.state > SessionState::AwaitDeviceInfo) {
            d.state = SessionState::SendDiscover;
        }
        runScanPhaseTimers(now);
        const HardwareInfo& hw = app.hardwareInfo;
        if (app.spectrumSettings.ssidScanOn && !hw.scanAlongsideSpectrum &&
            app.spectrumSettings.displayMode == 1) {
            d.scanTimerMs = now;  // no scans on a waterfall-only display: the timer follows the clock
        }
        // The battery value, every 10 s, never while a scan command is outstanding.
        if (!connectPass && hw.supportsValueRequest && d.deviceIdentified && d.deviceReady &&
            !d.scanCommandSent &&
            (d.lastValueRequestMs == 0 || now - d.lastValueRequestMs >= kValueRequestIntervalMs)) {
            if (d.protocol) {
                AccessoryProtocol& protocol = *d.protocol;
                addCommand(effects, protocol.valueRequestLength(), kTagSettings,
                           [&](uint8_t* b, uint32_t n) { return protocol.buildValueRequest(b, n); });
            }
            d.lastValueRequestMs = now;
        }
        liveStep(now, effects);
    }
    applyPassEffects(effects);
}

void AccessoryCommunicationDelegate::runScanPhaseTimers(int64_t now) {
    AppState& app = *AppState::getInstance();
    Private& d = *d_;
    const HardwareInfo& hw = app.hardwareInfo;
    const SpectrumSettings& spectrum = app.spectrumSettings;
    if (!d.deviceIdentified || !d.deviceReady || !app.commonSettings.spectrumMode || !spectrum.ssidScanOn ||
        spectrum.displayMode == 1 || !canScan(hw) || hw.scanAlongsideSpectrum ||
        (d.state != SessionState::AwaitStream && d.state != SessionState::Streaming)) {
        return;
    }
    const float interval = spectrum.ssidRefreshInterval;
    const int64_t scanStart = d.scanTimerMs;
    const int64_t lastPacket = d.lastSsidPacketMs;
    const uint32_t packets = d.ssidPacketCount;
    const bool q7x = isModel(hw.product, ModelCode::TavikQ7x);
    const ModelLayout* layout = modelLayout(hw.product);
    const bool silentScanEnds = layout == nullptr || layout->silentScanEnds;
    const int64_t duration = q7x && app.ssidTableVisible ? kQ7xTableScanMs
                             : q7x && spectrum.band == 1 ? kQ7x5GHzScanMs
                                                         : kScanMs;
    bool begin = false;
    bool end = false;
    if (interval <= 0 && !d.scanPhase) {
        begin = true;
    } else if (interval <= 0 && d.scanPhase && hw.supportsValueRequest &&
               (now >= scanStart + kScanRestartMs ||
                (now >= lastPacket + kScanQuietRestartMs && packets > 0))) {
        begin = true;  // a fresh scan; the phase goes on
    } else if (interval > 0 && !d.scanPhase && now >= scanStart + intervalMs(interval)) {
        begin = true;
    } else if (interval > 0 && d.scanPhase &&
               ((now >= lastPacket + kScanSettleMs && packets > 0) ||
                (now >= lastPacket + kScanNowLimitMs && spectrum.ssidScanNow))) {
        end = true;
    } else if (interval > 0 && d.scanPhase && silentScanEnds && !spectrum.ssidScanNow &&
               now >= scanStart + duration && packets == 0) {
        end = true;  // nothing was heard
    }
    if (begin || end) {
        d.state = SessionState::StopStreaming;
        d.restartRequested = true;
        d.scanPhase = begin;
    }
}

void AccessoryCommunicationDelegate::liveStep(int64_t now, PassEffects& effects) {
    AppState& app = *AppState::getInstance();
    Private& d = *d_;
    const HardwareInfo& hw = app.hardwareInfo;
    switch (d.state) {
        case SessionState::SendDiscover:
            d.deviceIdentified = false;
            d.deviceReady = false;
            d.scanCommandSent = false;
            addCommand(effects, sizeof kDiscoverCommand, kTagDiscoverAndStop, [](uint8_t* b, uint32_t) {
                std::copy(std::begin(kDiscoverCommand), std::end(kDiscoverCommand), b);
                return static_cast<int32_t>(sizeof kDiscoverCommand);
            });
            d.settingsCount = 0;
            setTimeoutPasses(kWaitPasses);
            d.state = SessionState::AwaitDeviceInfo;
            break;
        case SessionState::AwaitDeviceInfo:
            if (!d.deviceIdentified && timeoutExpired(true)) {
                d.state = SessionState::SendDiscover;
            }
            break;
        case SessionState::DeviceIdentified:
            d.deviceIdentified = true;
            d.resetDataRequested = true;
            d.keepAccessPoints = false;
            d.spectrumBeforePower = isModel(hw.product, ModelCode::Tavik);
            effects.logHardwareInfo = true;
            if (hw.requiresAuthentication) {
                d.deviceReady = false;
                d.state = SessionState::SendAuthResponse;
            } else {
                d.deviceReady = true;
                app.connectionPending = false;
                d.firstSettingsPending = true;
                effects.startUsageReporting = true;
                d.state = SessionState::SendSettings;
            }
            break;
        case SessionState::SendAuthResponse: {
            if (!d.protocol) {
                d.state = SessionState::SendDiscover;
                break;
            }
            AccessoryProtocol& protocol = *d.protocol;
            if (addCommand(effects, protocol.authResponseLength(), kTagSettings,
                           [&](uint8_t* b, uint32_t n) { return protocol.buildAuthResponse(b, n); })) {
                setTimeoutPasses(kWaitPasses);
                d.state = SessionState::AwaitAuthResult;
            }
            break;
        }
        case SessionState::AwaitAuthResult:
            if (timeoutExpired(true)) {
                d.state = SessionState::SendAuthResponse;
            }
            break;
        case SessionState::Authenticated:
            app.connectionPending = false;
            d.firstSettingsPending = true;
            effects.startUsageReporting = true;
            d.state = SessionState::SendSettings;
            break;
        case SessionState::AuthFailed:
            d.state = SessionState::SendDiscover;  // a refused device is never streamed
            break;
        case SessionState::SendSettings: {
            if (!d.protocol) {
                d.state = SessionState::SendDiscover;
                break;
            }
            AccessoryProtocol& protocol = *d.protocol;
            // The builders of the power-meter models read the scale tables.
            SpinLockGuard measurement(app.measurementDataLock);
            if (addCommand(effects, protocol.settingsCommandLength(), kTagSettings,
                           [&](uint8_t* b, uint32_t n) {
                               return protocol.buildSettingsCommand(b, n, settingsCommandValues(app));
                           })) {
                setTimeoutPasses(kWaitPasses);
                d.state = SessionState::AwaitSettingsAck;
            }
            break;
        }
        case SessionState::AwaitSettingsAck:
            if (timeoutExpired(true)) {
                d.state = SessionState::SendSettings;
            }
            break;
        case SessionState::SettingsApplied:
            settingsTookEffect(now, effects, false);
            break;
        case SessionState::RequestValue: {
            if (!d.protocol) {
                d.state = SessionState::SendDiscover;
                break;
            }
            AccessoryProtocol& protocol = *d.protocol;
            if (d.link != nullptr &&
                addCommand(effects, protocol.valueRequestLength(), kTagSettings,
                           [&](uint8_t* b, uint32_t n) { return protocol.buildValueRequest(b, n); })) {
                setTimeoutPasses(kWaitPasses);
                d.state = SessionState::AwaitValue;
            }
            d.scanTimerMs = now;
            d.lastValueRequestMs = now;
            break;
        }
        case SessionState::AwaitValue:
            d.scanTimerMs = now;
            if (timeoutExpired(true)) {
                d.state = SessionState::RequestValue;
            }
            break;
        case SessionState::ValueReceived:
            d.scanTimerMs = now;
            d.state = SessionState::StartStreaming;
            break;
        case SessionState::StartStreaming:
            liveStartStreaming(now, effects);
            break;
        case SessionState::AwaitStream:
            if (timeoutExpired(true)) {
                d.state = hw.supportsValueRequest && d.scanPhase ? SessionState::RequestValue
                                                                 : SessionState::StartStreaming;
            }
            break;
        case SessionState::Streaming:
            break;
        case SessionState::StopStreaming: {
            app.ssidScanInProgress = false;
            if (!d.protocol || d.protocol->requiresPolling()) {
                d.state = SessionState::Stopped;  // a polled stream stops by itself
                break;
            }
            AccessoryProtocol& protocol = *d.protocol;
            if (d.link != nullptr) {
                addCommand(effects, protocol.stopCommandLength(), kTagDiscoverAndStop,
                           [&](uint8_t* b, uint32_t n) { return protocol.buildStopCommand(b, n); });
            }
            setTimeoutPasses(kWaitPasses);
            d.scanCommandSent = false;
            d.state = SessionState::AwaitStopReply;
            break;
        }
        case SessionState::AwaitStopReply:
            if (timeoutExpired(true)) {
                d.state = SessionState::StopStreaming;
            }
            break;
        case SessionState::Stopped:
            if (!d.restartRequested) {
                break;
            }
            if (d.applySettingsOnRestart) {
                d.applySettingsOnRestart = false;
                d.state = SessionState::SendSettings;
            } else {
                d.state = d.scanPhase && hw.supportsValueRequest ? SessionState::RequestValue
                                                                 : SessionState::StartStreaming;
            }
            d.restartRequested = false;
            break;
    }
}

void AccessoryCommunicationDelegate::liveStartStreaming(int64_t now, PassEffects& effects) {
    AppState& app = *AppState::getInstance();
    Private& d = *d_;
    if (!d.protocol) {
        return;
    }
    AccessoryProtocol& protocol = *d.protocol;
    const HardwareInfo& hw = app.hardwareInfo;
    const SpectrumSettings& spectrum = app.spectrumSettings;
    const bool waterfallOnly = spectrum.displayMode == 1;
    const int32_t runState = app.runState;
    if (runState == 1 || runState == 3) {
        if (!(spectrum.ssidScanOn && hw.scanAlongsideSpectrum && waterfallOnly)) {
            app.ssidScanInProgress = false;
        }
        d.state = SessionState::StopStreaming;
        return;
    }
    if (runState != 0 && runState != 2) {
        return;
    }
    auto sendSpectrum = [&] {
        addCommand(effects, protocol.spectrumCommandLength(), kTagStream,
                   [&](uint8_t* b, uint32_t n) { return protocol.buildSpectrumCommand(b, n); });
    };
    bool scanInProgress = false;
    if (!app.commonSettings.spectrumMode) {
        if (protocol.supportsPower()) {
            if (d.spectrumBeforePower) {
                sendSpectrum();  // the first model wants one spectrum command first
                d.spectrumBeforePower = false;
            }
            addCommand(effects, protocol.powerCommandLength(), kTagStream,
                       [&](uint8_t* b, uint32_t n) { return protocol.buildPowerCommand(b, n); });
        }
    } else {
        const float interval = spectrum.ssidRefreshInterval;
        bool spectrumCommand = true;
        bool scanCommand = false;
        if (waterfallOnly) {
            d.scanTimerMs = now;
            d.lastSsidPacketMs = 0;
        } else if (!spectrum.ssidScanOn) {
        } else if (hw.scanAlongsideSpectrum) {
            scanCommand = true;
            scanInProgress = true;
            d.scanTimerMs = now;
            d.lastSsidPacketMs = 0;
        } else if ((!d.scanPhase && interval != 0) || !canScan(hw)) {
        } else {
            spectrumCommand = false;
            scanCommand = true;
            scanInProgress = true;
            d.scanTimerMs = now;
            d.lastSsidPacketMs = 0;
        }
        // What to scan: everything while the table is shown, else the focused
        // channels, else the current band. "Scan now" asks for everything.
        int32_t mode = 0;
        std::vector<uint8_t> channels;
        if (!spectrum.ssidScanNow && !app.ssidTableVisible) {
            SpinLockGuard measurement(app.measurementDataLock);  // guards the focus channels
            if (app.channelFocusActive && !app.channelFocusChannels.empty()) {
                mode = 3;
                for (uint16_t channel : app.channelFocusChannels) {
                    channels.push_back(static_cast<uint8_t>(channel & 0xFF));
                }
            } else {
                mode = spectrum.band == 0 ? 1 : spectrum.band == 1 ? 2 : 0;
            }
        }
        if (scanCommand && protocol.supportsSsidScan()) {
            auto buildScan = [&](uint8_t* b, uint32_t n) {
                return protocol.buildSsidScanCommand(b, n, mode, channels);
            };
            if (addCommand(effects, protocol.ssidScanCommandLength(), kTagStream, buildScan)) {
                d.scanCommandSent = true;
                d.ssidPacketCount = 0;
                d.lastScanCommandMs = now;
                if (isModel(hw.product, ModelCode::TavikJ4x) && !hw.scanAlongsideSpectrum) {
                    addCommand(effects, protocol.ssidScanCommandLength(), kTagRepeatedScan, buildScan, true);
                }
            }
        }
        if (spectrumCommand && protocol.supportsSpectrum()) {
            sendSpectrum();
        }
    }
    app.ssidScanInProgress = scanInProgress;
    if (!protocol.requiresPolling()) {
        setTimeoutPasses(kStreamWaitPasses);
        d.state = SessionState::AwaitStream;
    }
}

void AccessoryCommunicationDelegate::settingsTookEffect(int64_t now, PassEffects& effects, bool demo) {
    AppState& app = *AppState::getInstance();
    Private& d = *d_;
    const bool spectrumMode = app.commonSettings.spectrumMode;
    d.logHeaderPending = true;
    ++d.settingsCount;
    d.state = SessionState::StartStreaming;
    if (d.firstSettingsPending) {
        // The first settings after an identification begin a new recording (the demo
        // in either mode) and a fresh play-back clock.
        if (spectrumMode || demo) {
            effects.startHistorySession = true;
            effects.requestHistoryReload = true;
        }
        effects.resetPlaybackClock = true;
        d.firstSettingsPending = false;
    } else {
        effects.logAppState = true;
        if (d.resetDataRequested && !demo) {
            effects.requestHistoryReload = true;
        }
    }
    if (d.resetDataRequested) {
        effects.resetMeasurements = true;
        effects.keepAccessPoints = d.keepAccessPoints;
        d.resetDataRequested = false;
        d.keepAccessPoints = false;
    }
    app.triggerStatus = 2;
    d.lastTriggerMs = now;

    const HardwareInfo& hw = app.hardwareInfo;
    const SpectrumSettings& spectrum = app.spectrumSettings;
    const bool scanWanted = spectrumMode && spectrum.ssidScanOn && spectrum.displayMode != 1 &&
                            (spectrum.ssidRefreshInterval == 0.0f || d.settingsCount == 1 || d.forcedScan);
    d.scanTimerMs = now;
    if (demo) {
        d.scanPhase = scanWanted;
    } else if (scanWanted && canScan(hw)) {
        d.scanPhase = true;
        if (hw.supportsValueRequest) {
            d.state = SessionState::RequestValue;
        }
    } else {
        d.scanPhase = false;
    }
    d.forcedScan = false;
}

void AccessoryCommunicationDelegate::applyPassEffects(PassEffects& effects) {
    AppState& app = *AppState::getInstance();
    HistoryDatabaseManager* history =
        app.liveHistory && app.liveHistory->isOpen() ? app.liveHistory.get() : nullptr;
    if (history != nullptr &&
        (effects.logHardwareInfo || effects.startHistorySession || effects.logAppState)) {
        HardwareInfoRow hardware;
        {
            SpinLockGuard measurement(app.measurementDataLock);  // the silicon id
            hardware = app.hardwareInfoRow();
        }
        const AppStateRow settings = app.appStateRow();
        if (effects.logHardwareInfo) {
            history->logHardwareInfo(hardware);
        }
        if (effects.startHistorySession) {
            history->startSession(hardware, settings);
        }
        if (effects.logAppState) {
            history->logAppState(settings, true);
        }
    }
    if (effects.requestHistoryReload) {
        std::function<void()> request;
        {
            SpinLockGuard lock(d_->sessionMutex);
            request = d_->historyReloadRequest;
        }
        if (request) {
            request();
        }
    }
    if (effects.resetPlaybackClock) {
        app.historyStartMs = effects.now;
        app.historyEndMs = effects.now;
        app.playPositionMs = effects.now;
        app.markerFromMs = effects.now;
        app.markerToMs = effects.now;
        app.viewSpanMs = 300000;
        for (auto& pinned : app.timeMarkersPinned) {
            pinned = true;
        }
    }
    if (effects.resetMeasurements) {
        {
            AppState::AllLocksGuard locks(app);
            app.resetMeasurements(effects.keepAccessPoints);
            app.displayRangeLow = app.bandAmplitudeMin();
            float top = app.spectrumSettings.autoScale ? app.autoScaleTop() : app.bandAmplitudeMax();
            const int32_t band = app.spectrumSettings.band;
            if (effects.keepAccessPoints && (band == 0 || band == 1)) {
                // Kept networks stay visible below the top of the plot.
                for (const auto& ap : app.accessPoints) {
                    if (ap && ap->band == band && ap->rssi + 2.0f > top) {
                        top = ap->rssi + 2.0f;
                    }
                }
                top = std::min(top, app.bandAmplitudeMax());
            }
            app.displayRangeHigh = top;
        }
        if (history != nullptr) {
            history->logMarker();
        }
    }
    if (effects.startUsageReporting) {
        UsageAnalytics::getInstance()->start(true);
    }
    for (PassEffects::Write& w : effects.writes) {
        if (w.afterPause) {
            std::this_thread::sleep_for(kRepeatedScanPause);  // holds up the whole pass
        }
        if (effects.link != nullptr && effects.link->write(w.data, w.length, w.tag, true)) {
            w.data = nullptr;  // the transport owns it now
        }
    }
}
