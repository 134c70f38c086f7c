/*
 * Drives the conversation with the accessory as a state machine: discovery, optional
 * authentication, settings, then a stream that is stopped and restarted when settings change or an
 * access point scan is due. The session calls livePass (or demoStep in playback) periodically; a
 * pass checks the scan timers, then runs the case of the current state once. Sending states queue
 * a command and move to a waiting state, which falls back to asking again when its countdown ends;
 * packet handlers such as authReplied move the state forward. Commands and calls that must wait
 * for the session mutex to be released are collected in PassEffects.
 */
#include "accessory/SessionStateMachine.h"

#include <chrono>
#include <cstdlib>

#include "accessory/AccessoryModel.h"
#include "accessory/AccessoryProtocol.h"
#include "accessory/SessionPassEffects.h"
#include "accessory/SettingsCommandValues.h"
#include "core/AppState.h"
#include "core/SpinLockGuard.h"

namespace {

// Write tags of the transport queue.
constexpr int32_t kTagDiscoverAndStop = 1;
constexpr int32_t kTagSettings = 2;  // also the authentication response and the value request
constexpr int32_t kTagStream = 3;    // scan, spectrum and power commands
constexpr int32_t kTagRepeatedScan = 5;

// Passes a waiting state waits before it asks again (100 ms each).
constexpr int32_t kWaitPasses = 50;
// Missing stream data is asked for again after 1.5 s, against 5 s for the other waits.
constexpr int32_t kStreamWaitPasses = 15;

constexpr int64_t kValueRequestIntervalMs = 10000;
// Scan durations: how long a scan phase may hear nothing before it ends.
constexpr int64_t kScanRestartMs = 120000;      // interval 0: a new scan at the latest after this
constexpr int64_t kScanQuietRestartMs = 30000;  // or this long after the last packet
constexpr int64_t kScanSettleMs = 400;          // a scan ends this long after its last packet
constexpr int64_t kScanNowLimitMs = 10000;

constexpr uint8_t kDiscoverCommand[] = {0xAA, 0x03, 0x03};

bool canScan(const HardwareInfo& hw) {
    return hw.supportsSsidScan[0] || hw.supportsSsidScan[1] || hw.supportsSsidScan[2];
}

// The cast comes before the multiplication, so 2.9 s gives 2000 ms and 0.5 s gives 0.
int64_t intervalMs(float seconds) {
    return static_cast<int64_t>(seconds) * 1000;  // whole seconds
}

// Builds one command into a buffer from the C allocator and adds it to the pass's
// writes; false (nothing queued, nothing kept) when the model has no such command or
// the builder refuses.
template <typename Build>
bool addCommand(PassEffects& effects, uint32_t length, int32_t tag, Build build, bool afterPause = false) {
    if (length == 0) {
        return false;
    }
    auto* buffer = static_cast<uint8_t*>(std::malloc(length));
    if (buffer == nullptr) {
        return false;
    }
    // The builder returns the number of bytes it wrote. That count, not the buffer size, becomes
    // the length of the write, and anything below 1 counts as a refusal.
    const int32_t written = build(buffer, length);
    if (written < 1) {
        std::free(buffer);
        return false;
    }
    // From here the effects own the buffer.
    effects.writes.push_back({buffer, written, tag, afterPause});
    return true;
}

}  // namespace

// Frees the commands that were never handed over. A buffer given to the transport, which frees it
// itself, must no longer be listed in writes by then, or it would be freed twice.
PassEffects::~PassEffects() {
    for (const Write& w : writes) {
        std::free(w.data);
    }
}

// ---- State, operations, countdown ------------------------------------------------

void SessionStateMachine::setState(SessionState state) {
    state_ = state;
    // Going back to discovery drops the identification; other states leave it alone. A later state
    // set without an identification does not last, as the next pass returns it to SendDiscover.
    if (state == SessionState::SendDiscover) {
        deviceIdentified_ = false;
    }
}

// Refused until the device is ready, like the other acquisition operations; the caller learns this
// from the false result and the state stays as it was.
bool SessionStateMachine::stop() {
    if (!deviceReady_) {
        return false;
    }
    // A restart still pending would otherwise start the stream again as soon as Stopped is
    // reached.
    restartRequested_ = false;
    state_ = SessionState::StopStreaming;
    return true;
}

// Starts from the present state without stopping a stream first; restart is the variant that does.
// resetData and keepAccessPoints count only together with applySettings, since settingsTookEffect
// is what consumes them.
bool SessionStateMachine::resume(bool applySettings, bool resetData, bool keepAccessPoints) {
    if (!deviceReady_) {
        return false;
    }
    if (applySettings) {
        resetDataRequested_ = resetData;
        keepAccessPoints_ = keepAccessPoints;
        state_ = SessionState::SendSettings;
    } else {
        state_ = SessionState::StartStreaming;
    }
    return true;
}

bool SessionStateMachine::restart(bool applySettings, bool resetData, bool keepAccessPoints) {
    if (!deviceReady_) {
        return false;
    }
    restartRequested_ = true;
    // Read and cleared in Stopped, where it chooses between SendSettings and StartStreaming.
    applySettingsOnRestart_ = applySettings;
    if (applySettings) {
        resetDataRequested_ = resetData;
        keepAccessPoints_ = keepAccessPoints;
    }
    state_ = SessionState::StopStreaming;  // the stream stops, then starts again from Stopped
    return true;
}

bool SessionStateMachine::restartWithScan(bool applySettings, bool resetData, bool keepAccessPoints) {
    if (!restart(applySettings, resetData, keepAccessPoints)) {
        return false;
    }
    // Two flags for two routes: without new settings scanPhase_ alone makes the restarted stream a
    // scan. With new settings settingsTookEffect works out the phase afresh, and forcedScan_ makes
    // it choose a scan although the interval is not 0 and these are not the first settings.
    scanPhase_ = true;
    forcedScan_ = true;
    scanTimerMs_ = 0;
    return true;
}

// With countDown each call spends one pass: set to 50, the 50th call is the first to return true,
// and later calls stay true until the countdown is set again. Without countDown the call only
// looks.
bool SessionStateMachine::timeoutExpired(bool countDown) {
    if (!countDown) {
        return timeoutPasses_ == 0;
    }
    // Keeps the counter from being decremented below zero.
    if (timeoutPasses_ == 0) {
        return true;
    }
    --timeoutPasses_;
    return timeoutPasses_ == 0;
}

// ---- Connection changes ------------------------------------------------------------

void SessionStateMachine::resetScanTimers() {
    scanTimerMs_ = 0;
    lastSsidPacketMs_ = 0;
    scanPhase_ = false;
}

void SessionStateMachine::connected() {
    // Remembered separately from state_, so that the next live pass starts with discovery even if
    // something else moves the state before it.
    connectPending_ = true;
    deviceIdentified_ = false;
    state_ = SessionState::SendDiscover;
    resetScanTimers();
    scanCommandSent_ = false;
    ssidPacketCount_ = 0;
    // Zero means "never asked" to livePass, which then requests the value as soon as the device is
    // ready instead of 10 s later.
    lastValueRequestMs_ = 0;
    lastScanCommandMs_ = 0;
}

void SessionStateMachine::connectionDropped(bool lostDevice) {
    state_ = SessionState::SendDiscover;
    deviceIdentified_ = false;  // deviceReady stays until the next discovery clears it
    resetScanTimers();
    scanCommandSent_ = false;
    ssidPacketCount_ = 0;
    // Otherwise the time of the last value request survives, and the 10 s interval runs on across
    // the reconnection.
    if (lostDevice) {
        lastValueRequestMs_ = 0;
        lastScanCommandMs_ = 0;
    }
}

// Unlike connectionDropped this leaves deviceIdentified_ alone; the demo's own discovery step
// clears it.
void SessionStateMachine::replayReset() {
    state_ = SessionState::SendDiscover;
    resetScanTimers();
    ssidPacketCount_ = 0;
    lastValueRequestMs_ = 0;
    lastScanCommandMs_ = 0;
}

// ---- Packets -------------------------------------------------------------------

void SessionStateMachine::deviceInfoAccepted() {
    // Has to be set together with the state: livePass sends an unidentified device in any state
    // past AwaitDeviceInfo back to discovery.
    deviceIdentified_ = true;
    state_ = SessionState::DeviceIdentified;
}

void SessionStateMachine::authReplied(bool accepted) {
    // A refusal also withdraws readiness, so stop, resume and restart are refused; the next live
    // step turns AuthFailed into a new discovery.
    deviceReady_ = accepted;
    state_ = accepted ? SessionState::Authenticated : SessionState::AuthFailed;
}

void SessionStateMachine::valueReplied() {
    // The periodic battery request of livePass brings answers in other states too, for example
    // while streaming, and those must not move the state. RequestValue is accepted because such an
    // answer may come before the state has sent its own request.
    if (state_ == SessionState::AwaitValue || state_ == SessionState::RequestValue) {
        state_ = SessionState::ValueReceived;
    }
}

void SessionStateMachine::stopReplied() {
    // A reply that comes late, after streaming has been started again, is ignored.
    if (state_ == SessionState::StopStreaming || state_ == SessionState::AwaitStopReply) {
        state_ = SessionState::Stopped;
    }
}

void SessionStateMachine::spectrumArrived(bool keepsDiscoveryState) {
    // Data still arriving after a stop was asked for must not turn the state back to Streaming, so
    // only the two starting states are left here.
    if (!keepsDiscoveryState &&
        (state_ == SessionState::StartStreaming || state_ == SessionState::AwaitStream)) {
        state_ = SessionState::Streaming;
    }
}

void SessionStateMachine::accessPointsArrived(const AppState& app, bool inProgress, bool complete,
                                              int64_t now) {
    // A progress report shows that the scan is running, which ends the wait for the stream. It is
    // not counted as a result, so the settle time of runScanPhaseTimers does not start with it.
    if (inProgress) {
        if (state_ == SessionState::AwaitStream) {
            state_ = SessionState::Streaming;
            ssidPacketCount_ = 0;
        }
        return;
    }
    ++ssidPacketCount_;
    // runScanPhaseTimers measures the quiet time after a scan from here.
    lastSsidPacketMs_ = now;
    const bool refreshing =
        app.spectrumSettings.ssidScanOn && app.spectrumSettings.ssidRefreshInterval > 0.0f;
    // With a refresh interval of 0 the access points are scanned continuously, so outside the
    // waterfall-only display a complete list does not end the scan. Devices that scan alongside
    // the spectrum have nothing to go back to.
    if (complete && app.commonSettings.spectrumMode != 0 &&
        (app.spectrumSettings.displayMode == 1 || refreshing) && !app.hardwareInfo.scanAlongsideSpectrum) {
        // The device interrupted its spectrum stream for the scan: go back to it.
        scanPhase_ = false;
        restartRequested_ = true;
        state_ = SessionState::StopStreaming;
    }
}

void SessionStateMachine::singleAcquisitionComplete() {
    if (deviceReady_) {
        // Without a restart request the machine rests in Stopped until the next resume or restart.
        restartRequested_ = false;
        state_ = SessionState::StopStreaming;
    }
}

// ---- The live pass ---------------------------------------------------------------

void SessionStateMachine::livePass(AppState& app, AccessoryProtocol* protocol, bool hasLink, int64_t now,
                                   PassEffects& effects) {
    {
        bool connectPass = false;
        if (connectPending_) {
            connectPending_ = false;
            state_ = SessionState::SendDiscover;
            connectPass = true;
        }
        // Relies on the numeric order of SessionState: SendDiscover (0) and AwaitDeviceInfo (1)
        // are the two states allowed before an identification.
        if (!deviceIdentified_ && state_ > SessionState::AwaitDeviceInfo) {
            state_ = SessionState::SendDiscover;
        }
        // Runs before liveStep, so a stop decided by the timers is carried out in this same pass.
        runScanPhaseTimers(app, now);
        const HardwareInfo& hw = app.hardwareInfo;
        if (app.spectrumSettings.ssidScanOn && !hw.scanAlongsideSpectrum &&
            app.spectrumSettings.displayMode == 1) {
            scanTimerMs_ = now;  // no scans on a waterfall-only display: the timer follows the clock
        }
        // The battery value, every 10 s, never while a scan command is outstanding.
        if (!connectPass && hw.supportsValueRequest && deviceIdentified_ && deviceReady_ &&
            !scanCommandSent_ &&
            (lastValueRequestMs_ == 0 || now - lastValueRequestMs_ >= kValueRequestIntervalMs)) {
            if (protocol != nullptr) {
                addCommand(effects, protocol->valueRequestLength(), kTagSettings,
                           [&](uint8_t* b, uint32_t n) { return protocol->buildValueRequest(b, n); });
            }
            // Set even if nothing could be queued, so a failed attempt is repeated after 10 s and
            // not on each pass.
            lastValueRequestMs_ = now;
        }
        liveStep(app, protocol, hasLink, now, effects);
    }
}

void SessionStateMachine::runScanPhaseTimers(const AppState& app, int64_t now) {
    const HardwareInfo& hw = app.hardwareInfo;
    const SpectrumSettings& spectrum = app.spectrumSettings;
    // Phases change only while a stream is running or awaited. In the other states a start, stop
    // or settings exchange is under way, and forcing StopStreaming would cut it short.
    if (!deviceIdentified_ || !deviceReady_ || !app.commonSettings.spectrumMode || !spectrum.ssidScanOn ||
        spectrum.displayMode == 1 || !canScan(hw) || hw.scanAlongsideSpectrum ||
        (state_ != SessionState::AwaitStream && state_ != SessionState::Streaming)) {
        return;
    }
    const float interval = spectrum.ssidRefreshInterval;
    const int64_t scanStart = scanTimerMs_;
    const int64_t lastPacket = lastSsidPacketMs_;
    const uint32_t packets = ssidPacketCount_;
    const ModelLayout* layout = modelLayout(hw.product);
    // A model without a layout gets the common limits, and its silent scans do end.
    const bool silentScanEnds = layout == nullptr || layout->silentScanEnds;
    const SilentScanLimits& limits = layout != nullptr ? layout->silentScanLimits : kCommonSilentScanLimits;
    // A visible table takes precedence over the band when the time limit of a silent scan is
    // chosen.
    const int64_t duration = app.ssidTableVisible ? limits.tableShownMs
                             : spectrum.band == 1 ? limits.band5GHzMs
                                                  : limits.otherMs;
    // With an interval of 30 s and the last scan started at 100000 ms, a phase begins at 130000.
    // If its last packet comes at 133000, it ends at 133400. The return to the spectrum leaves
    // scanTimerMs_ alone, so the interval runs from one scan start to the next, not from the end
    // of a scan.
    bool begin = false;
    bool end = false;
    if (interval <= 0 && !scanPhase_) {
        begin = true;
    } else if (interval <= 0 && scanPhase_ && hw.supportsValueRequest &&
               (now >= scanStart + kScanRestartMs ||
                (now >= lastPacket + kScanQuietRestartMs && packets > 0))) {
        begin = true;  // a fresh scan; the phase goes on
    } else if (interval > 0 && !scanPhase_ && now >= scanStart + intervalMs(interval)) {
        begin = true;
    } else if (interval > 0 && scanPhase_ &&
               ((now >= lastPacket + kScanSettleMs && packets > 0) ||
                (now >= lastPacket + kScanNowLimitMs && spectrum.ssidScanNow))) {
        end = true;
    } else if (interval > 0 && scanPhase_ && silentScanEnds && !spectrum.ssidScanNow &&
               now >= scanStart + duration && packets == 0) {
        end = true;  // nothing was heard
    }
    // Both changes go through a stop and a restart, as the device has to leave one stream for the
    // other. scanPhase_ then tells liveStartStreaming which command to send: the scan after a
    // begin, the spectrum after an end.
    if (begin || end) {
        state_ = SessionState::StopStreaming;
        restartRequested_ = true;
        scanPhase_ = begin;
    }
}

void SessionStateMachine::liveStep(AppState& app, AccessoryProtocol* protocol, bool hasLink, int64_t now,
                                   PassEffects& effects) {
    const HardwareInfo& hw = app.hardwareInfo;
    // One case runs per pass, and a state set in it is acted on in the next pass at the earliest.
    // Where addCommand fails in a sending state that checks its result, the state stays and the
    // pass after tries again.
    switch (state_) {
        case SessionState::SendDiscover:
            deviceIdentified_ = false;
            deviceReady_ = false;
            scanCommandSent_ = false;
            addCommand(effects, sizeof kDiscoverCommand, kTagDiscoverAndStop, [](uint8_t* b, uint32_t) {
                std::copy(std::begin(kDiscoverCommand), std::end(kDiscoverCommand), b);
                return static_cast<int32_t>(sizeof kDiscoverCommand);
            });
            // Makes the next settings count as number 1, for which settingsTookEffect wants a scan
            // whatever the interval is.
            settingsCount_ = 0;
            setTimeoutPasses(kWaitPasses);
            state_ = SessionState::AwaitDeviceInfo;
            break;
        case SessionState::AwaitDeviceInfo:
            if (!deviceIdentified_ && timeoutExpired(true)) {
                state_ = SessionState::SendDiscover;
                effects.discoveryUnanswered = true;
            }
            break;
        case SessionState::DeviceIdentified: {
            deviceIdentified_ = true;
            // The first settings after an identification clear the measurements, access points
            // included, so that nothing of an earlier device is mixed in.
            resetDataRequested_ = true;
            keepAccessPoints_ = false;
            const ModelLayout* layout = modelLayout(hw.product);
            // Armed once per identification; the first power command uses it up.
            spectrumBeforePower_ = layout != nullptr && layout->spectrumBeforePower;
            effects.logHardwareInfo = true;
            // With authentication the device becomes ready only through authReplied. Without it
            // this case does the work of Authenticated itself and goes straight to the settings.
            if (hw.requiresAuthentication) {
                deviceReady_ = false;
                state_ = SessionState::SendAuthResponse;
            } else {
                deviceReady_ = true;
                app.connectionPending = false;
                firstSettingsPending_ = true;
                effects.startUsageReporting = true;
                state_ = SessionState::SendSettings;
            }
            break;
        }
        case SessionState::SendAuthResponse: {
            if (protocol == nullptr) {
                state_ = SessionState::SendDiscover;
                break;
            }
            if (addCommand(effects, protocol->authResponseLength(), kTagSettings,
                           [&](uint8_t* b, uint32_t n) { return protocol->buildAuthResponse(b, n); })) {
                // The wait is set only once a response is queued; until then there is nothing to
                // wait for.
                setTimeoutPasses(kWaitPasses);
                state_ = SessionState::AwaitAuthResult;
            }
            break;
        }
        case SessionState::AwaitAuthResult:
            if (timeoutExpired(true)) {
                state_ = SessionState::SendAuthResponse;
            }
            break;
        case SessionState::Authenticated:
            app.connectionPending = false;
            firstSettingsPending_ = true;
            effects.startUsageReporting = true;
            state_ = SessionState::SendSettings;
            break;
        case SessionState::AuthFailed:
            state_ = SessionState::SendDiscover;  // a refused device is never streamed
            break;
        case SessionState::SendSettings: {
            if (protocol == nullptr) {
                state_ = SessionState::SendDiscover;
                break;
            }
            // The builders of the power-meter models read the scale tables.
            SpinLockGuard measurement(app.measurementDataLock);
            if (addCommand(effects, protocol->settingsCommandLength(), kTagSettings,
                           [&](uint8_t* b, uint32_t n) {
                               // The values are read afresh for each send, so a repeat after a
                               // timeout carries settings changed in the meantime.
                               return protocol->buildSettingsCommand(b, n, settingsCommandValues(app));
                           })) {
                setTimeoutPasses(kWaitPasses);
                state_ = SessionState::AwaitSettingsAck;
            }
            break;
        }
        case SessionState::AwaitSettingsAck:
            if (timeoutExpired(true)) {
                state_ = SessionState::SendSettings;
            }
            break;
        case SessionState::SettingsApplied:
            settingsTookEffect(app, now, effects, false);
            break;
        case SessionState::RequestValue: {
            if (protocol == nullptr) {
                state_ = SessionState::SendDiscover;
                break;
            }
            // Without a link the state stays here and the request is tried again on each pass.
            if (hasLink &&
                addCommand(effects, protocol->valueRequestLength(), kTagSettings,
                           [&](uint8_t* b, uint32_t n) { return protocol->buildValueRequest(b, n); })) {
                setTimeoutPasses(kWaitPasses);
                state_ = SessionState::AwaitValue;
            }
            // The timer follows the clock while the value is asked for, so this time does not
            // count towards the scan that comes after it.
            scanTimerMs_ = now;
            lastValueRequestMs_ = now;
            break;
        }
        case SessionState::AwaitValue:
            scanTimerMs_ = now;
            if (timeoutExpired(true)) {
                state_ = SessionState::RequestValue;
            }
            break;
        case SessionState::ValueReceived:
            scanTimerMs_ = now;
            state_ = SessionState::StartStreaming;
            break;
        case SessionState::StartStreaming:
            if (protocol != nullptr) {
                liveStartStreaming(app, *protocol, now, effects);
            }
            break;
        case SessionState::AwaitStream:
            if (timeoutExpired(true)) {
                // In a scan phase such models are asked for the value again before the scan
                // command is repeated.
                state_ = hw.supportsValueRequest && scanPhase_ ? SessionState::RequestValue
                                                               : SessionState::StartStreaming;
            }
            break;
        case SessionState::Streaming:
            break;
        case SessionState::StopStreaming: {
            app.ssidScanInProgress = false;
            if (protocol == nullptr || protocol->requiresPolling()) {
                state_ = SessionState::Stopped;  // a polled stream stops by itself
                break;
            }
            // Without a link no stop command is queued, but the wait runs all the same and ends in
            // another attempt.
            if (hasLink) {
                addCommand(effects, protocol->stopCommandLength(), kTagDiscoverAndStop,
                           [&](uint8_t* b, uint32_t n) { return protocol->buildStopCommand(b, n); });
            }
            setTimeoutPasses(kWaitPasses);
            // Lets livePass request the battery value again, which an outstanding scan holds back.
            scanCommandSent_ = false;
            state_ = SessionState::AwaitStopReply;
            break;
        }
        case SessionState::AwaitStopReply:
            if (timeoutExpired(true)) {
                state_ = SessionState::StopStreaming;
            }
            break;
        case SessionState::Stopped:
            // The resting state: nothing happens until restart or a scan phase asks for a new
            // start, or resume sets another state.
            if (!restartRequested_) {
                break;
            }
            // Settings go first; the stream then follows from settingsTookEffect.
            if (applySettingsOnRestart_) {
                applySettingsOnRestart_ = false;
                state_ = SessionState::SendSettings;
            } else {
                state_ = scanPhase_ && hw.supportsValueRequest ? SessionState::RequestValue
                                                               : SessionState::StartStreaming;
            }
            // Used up here, so that a later stop that makes no request of its own, such as the one
            // in liveStartStreaming, stays stopped.
            restartRequested_ = false;
            break;
    }
}

void SessionStateMachine::liveStartStreaming(AppState& app, AccessoryProtocol& protocol, int64_t now,
                                             PassEffects& effects) {
    const HardwareInfo& hw = app.hardwareInfo;
    const SpectrumSettings& spectrum = app.spectrumSettings;
    const bool waterfallOnly = spectrum.displayMode == 1;
    const int32_t runState = app.runState;
    // Run states 1 and 3 turn the start into a stop, 0 and 2 let it go on. With any other value
    // the state stays StartStreaming and the next pass looks again.
    if (runState == 1 || runState == 3) {
        if (!(spectrum.ssidScanOn && hw.scanAlongsideSpectrum && waterfallOnly)) {
            app.ssidScanInProgress = false;
        }
        state_ = SessionState::StopStreaming;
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
            // One-time: the repeats of the power command that follow go out without it.
            if (spectrumBeforePower_) {
                sendSpectrum();  // the model wants one spectrum command first
                spectrumBeforePower_ = false;
            }
            addCommand(effects, protocol.powerCommandLength(), kTagStream,
                       [&](uint8_t* b, uint32_t n) { return protocol.buildPowerCommand(b, n); });
        }
    } else {
        const float interval = spectrum.ssidRefreshInterval;
        // The branches below settle what is sent: the spectrum alone by default, both commands
        // where the device scans alongside it, and the scan alone where it cannot. With an
        // interval of 30 s the last case needs scanPhase_; with an interval of 0 it applies at
        // once. A device that cannot scan keeps the default.
        bool spectrumCommand = true;
        bool scanCommand = false;
        if (waterfallOnly) {
            scanTimerMs_ = now;
            lastSsidPacketMs_ = 0;
        } else if (!spectrum.ssidScanOn) {
        } else if (hw.scanAlongsideSpectrum) {
            scanCommand = true;
            scanInProgress = true;
            scanTimerMs_ = now;
            lastSsidPacketMs_ = 0;
        } else if ((!scanPhase_ && interval != 0) || !canScan(hw)) {
        } else {
            spectrumCommand = false;
            scanCommand = true;
            scanInProgress = true;
            scanTimerMs_ = now;
            // The quiet time of this scan must not be measured from a packet of the previous one;
            // ssidPacketCount_ is set back below once the command is queued.
            lastSsidPacketMs_ = 0;
        }
        // What to scan: everything while the table is shown, else the focused
        // channels, else the current band. "Scan now" asks for everything.
        int32_t mode = 0;
        std::vector<uint8_t> channels;
        if (!spectrum.ssidScanNow && !app.ssidTableVisible) {
            // Held just for copying the channels; the command is built from the copy after the
            // lock is released.
            SpinLockGuard measurement(app.measurementDataLock);  // guards the focus channels
            if (app.channelFocusActive && !app.channelFocusChannels.empty()) {
                mode = 3;
                for (uint16_t channel : app.channelFocusChannels) {
                    channels.push_back(static_cast<uint8_t>(channel & 0xFF));
                }
            } else {
                // Band 0 gives mode 1 and band 1 gives mode 2; any other band falls back to 0,
                // everything.
                mode = spectrum.band == 0 ? 1 : spectrum.band == 1 ? 2 : 0;
            }
        }
        if (scanCommand && protocol.supportsSsidScan()) {
            auto buildScan = [&](uint8_t* b, uint32_t n) {
                return protocol.buildSsidScanCommand(b, n, mode, channels);
            };
            if (addCommand(effects, protocol.ssidScanCommandLength(), kTagStream, buildScan)) {
                // Recorded only when the command was queued. From now on battery requests wait
                // until a stop command or a new discovery clears the flag.
                scanCommandSent_ = true;
                ssidPacketCount_ = 0;
                lastScanCommandMs_ = now;
                if (protocol.layout().repeatedScanCommand && !hw.scanAlongsideSpectrum) {
                    // The same command once more, queued a second after the first and under its
                    // own tag. buildScan refers to mode and channels, which live until the end of
                    // this block.
                    addCommand(effects, protocol.ssidScanCommandLength(), kTagRepeatedScan, buildScan, true);
                }
            }
        }
        if (spectrumCommand && protocol.supportsSpectrum()) {
            sendSpectrum();
        }
    }
    app.ssidScanInProgress = scanInProgress;
    // With a polled protocol the state stays StartStreaming, so the next pass sends the commands
    // again unless a packet has moved the state; that repetition is the polling.
    if (!protocol.requiresPolling()) {
        setTimeoutPasses(kStreamWaitPasses);
        state_ = SessionState::AwaitStream;
    }
}

// The step after accepted settings, shared by live sessions and the demo. It turns the pending
// requests into effects and decides whether the stream starts with a scan. The requests are
// cleared as they are used, so each acts on one set of settings.
void SessionStateMachine::settingsTookEffect(AppState& app, int64_t now, PassEffects& effects, bool demo) {
    const bool spectrumMode = app.commonSettings.spectrumMode;
    effects.settingsApplied = true;  // the data log's scale line and the trigger
    ++settingsCount_;
    // The default; a scan on a model with value requests replaces it below.
    state_ = SessionState::StartStreaming;
    if (firstSettingsPending_) {
        // The first settings after an identification begin a new recording (the demo
        // in either mode) and a fresh play-back clock.
        if (spectrumMode || demo) {
            effects.startHistorySession = true;
            effects.requestHistoryReload = true;
        }
        effects.resetPlaybackClock = true;
        firstSettingsPending_ = false;
    } else {
        effects.logAppState = true;
        // Outside the demo, a reset of the data also calls for the history to be loaded again;
        // without one the history stays as it is.
        if (resetDataRequested_ && !demo) {
            effects.requestHistoryReload = true;
        }
    }
    if (resetDataRequested_) {
        effects.resetMeasurements = true;
        effects.keepAccessPoints = keepAccessPoints_;
        resetDataRequested_ = false;
        keepAccessPoints_ = false;
    }
    app.triggerStatus = 2;

    const HardwareInfo& hw = app.hardwareInfo;
    const SpectrumSettings& spectrum = app.spectrumSettings;
    // With an interval of 30 s the first settings after a discovery start with a scan and the
    // second do not, unless forcedScan_ is set; the next scan then waits for runScanPhaseTimers.
    // With an interval of 0 any settings start with one.
    const bool scanWanted = spectrumMode && spectrum.ssidScanOn && spectrum.displayMode != 1 &&
                            (spectrum.ssidRefreshInterval == 0.0f || settingsCount_ == 1 || forcedScan_);
    scanTimerMs_ = now;
    if (demo) {
        scanPhase_ = scanWanted;
    } else if (scanWanted && canScan(hw)) {
        scanPhase_ = true;
        // Such models are asked for the value before the scan, because livePass sends no requests
        // while a scan is outstanding.
        if (hw.supportsValueRequest) {
            state_ = SessionState::RequestValue;
        }
    } else {
        scanPhase_ = false;
    }
    // Cleared even when no scan was wanted, so that it cannot force one on later settings.
    forcedScan_ = false;
}

// ---- The demo step -----------------------------------------------------------------

SessionState SessionStateMachine::demoStep(AppState& app, int64_t now, PassEffects& effects) {
    const HardwareInfo& hw = app.hardwareInfo;
    const SpectrumSettings& spectrum = app.spectrumSettings;
    if (!deviceIdentified_ && state_ != SessionState::SendDiscover) {
        state_ = SessionState::SendDiscover;
    }
    // The scan phase only makes the demo stop and start again; access points
    // follow the player's own timers.
    if (deviceIdentified_ && app.commonSettings.spectrumMode && spectrum.ssidScanOn &&
        spectrum.displayMode != 1 && !hw.scanAlongsideSpectrum &&
        (state_ == SessionState::AwaitStream || state_ == SessionState::Streaming)) {
        const float interval = spectrum.ssidRefreshInterval;
        // As in intervalMs, fractions of a second are dropped before the comparison.
        if (interval > 0 && !scanPhase_ && now >= scanTimerMs_ + static_cast<int64_t>(interval) * 1000) {
            state_ = SessionState::StopStreaming;
            restartRequested_ = true;
            scanPhase_ = true;
        }
    }
    if (spectrum.ssidScanOn && !hw.scanAlongsideSpectrum && spectrum.displayMode == 1) {
        scanTimerMs_ = now;
    }

    // Kept because the cases below change state_; the caller gets the state this step acted on,
    // not the one that comes next.
    const SessionState played = state_;
    switch (played) {
        case SessionState::SendDiscover:
        case SessionState::AwaitDeviceInfo:
            settingsCount_ = 0;
            deviceIdentified_ = false;
            deviceReady_ = false;
            // Both discovery states end up waiting here until an identification arrives.
            state_ = SessionState::AwaitDeviceInfo;
            break;
        case SessionState::DeviceIdentified:
            deviceIdentified_ = true;
            state_ = SessionState::Authenticated;
            resetDataRequested_ = true;
            keepAccessPoints_ = false;
            firstSettingsPending_ = true;
            effects.logHardwareInfo = true;
            break;
        case SessionState::SendAuthResponse:
        case SessionState::AwaitAuthResult:
        case SessionState::Authenticated:
        case SessionState::AuthFailed:
            deviceReady_ = true;  // recordings need no authentication
            state_ = SessionState::SendSettings;
            break;
        case SessionState::SendSettings:
        case SessionState::AwaitSettingsAck:
            // There is no device to acknowledge the settings, and this step does not move on by
            // itself: SettingsApplied has to be set from outside.
            state_ = SessionState::AwaitSettingsAck;
            break;
        case SessionState::SettingsApplied:
            settingsTookEffect(app, now, effects, true);
            break;
        case SessionState::StopStreaming:
        case SessionState::AwaitStopReply:
            // No stop reply is waited for, so the restart can follow in the next step.
            state_ = SessionState::Stopped;
            break;
        case SessionState::Stopped:
            // Unlike the live case this never goes through RequestValue, since a recording has no
            // device to ask.
            if (restartRequested_) {
                if (applySettingsOnRestart_) {
                    applySettingsOnRestart_ = false;
                    state_ = SessionState::SendSettings;
                } else {
                    state_ = SessionState::StartStreaming;
                }
                restartRequested_ = false;
            }
            break;
        default:
            break;  // the streaming states play what is due
    }
    return played;
}
