#pragma once

#include <cstdint>

#include "accessory/SessionState.h"

class AccessoryProtocol;
class AppState;
struct PassEffects;

// The conversation with the accessory: the session state with the flags and
// timers around it, and every move of it. The session thread's passes step it
// (the live step builds the commands of a connected device, the demo step walks
// the same states for the recordings), the data-received handler moves it on the
// packets that answer, the interface's acquisition operations ask for a stop,
// resume or restart, and the connection callbacks start it over.
//
// Not thread-safe: the session holds its mutex around every call. Times are
// wall-clock milliseconds (AppState::currentTimeMs), 0 meaning never.
class SessionStateMachine {
  public:
    // ---- The state and what the passes and handlers read --------------------
    SessionState state() const { return state_; }
    // Always acts; SendDiscover also forgets the identification.
    void setState(SessionState state);
    // The device's information packet was accepted and the protocol matches it.
    bool deviceIdentified() const { return deviceIdentified_; }
    // Identified and authenticated where the model requires it: the acquisition
    // operations act only then.
    bool deviceReady() const { return deviceReady_; }
    bool scanPhase() const { return scanPhase_; }
    // Acquisition starts again once Stopped is reached.
    bool restartRequested() const { return restartRequested_; }
    bool applySettingsOnRestart() const { return applySettingsOnRestart_; }
    // The next SettingsApplied resets the measurements, keeping the access points or not.
    bool resetDataRequested() const { return resetDataRequested_; }
    bool keepAccessPoints() const { return keepAccessPoints_; }
    bool forcedScan() const { return forcedScan_; }
    bool connectPending() const { return connectPending_; }
    int64_t scanTimerMs() const { return scanTimerMs_; }
    int64_t lastSsidPacketMs() const { return lastSsidPacketMs_; }
    uint32_t ssidPacketCount() const { return ssidPacketCount_; }
    int64_t lastScanCommandMs() const { return lastScanCommandMs_; }
    int64_t lastValueRequestMs() const { return lastValueRequestMs_; }

    // ---- Acquisition operations ---------------------------------------------
    // Each acts only while the device is ready (false, nothing changed, before);
    // none of them checks the current state.
    bool stop();
    bool resume(bool applySettings, bool resetData, bool keepAccessPoints);
    bool restart(bool applySettings, bool resetData, bool keepAccessPoints);
    // As restart, also beginning a scan phase at once.
    bool restartWithScan(bool applySettings, bool resetData, bool keepAccessPoints);
    // The next live pass asks for the battery value.
    void resetValueRequestTimer() { lastValueRequestMs_ = 0; }

    // ---- The waiting-state countdown, in passes --------------------------------
    // With countDown a count already at 0 expires at once; otherwise it is
    // decremented and expires at 0. Without countDown: whether the count is 0.
    void setTimeoutPasses(int32_t passes) { timeoutPasses_ = passes; }
    bool timeoutExpired(bool countDown);
    int32_t timeoutPasses() const { return timeoutPasses_; }

    // ---- Connection changes ---------------------------------------------------
    // A device connected: the next live pass starts the conversation over.
    void connected();
    // The device went away (lostDevice) or never connected: back to discovery;
    // the readiness stays until the next discovery step. Only a lost device
    // forgets the value timer and the last scan command.
    void connectionDropped(bool lostDevice);
    // A saved capture is replayed: the conversation is held at its start.
    void replayReset();

    // ---- Packets that answer ------------------------------------------------
    void deviceInfoAccepted();
    bool awaitsAuthReply() const { return state_ == SessionState::AwaitAuthResult; }
    void authReplied(bool accepted);
    void settingsAcknowledged() { state_ = SessionState::SettingsApplied; }
    void valueReplied();
    void stopReplied();
    // Spectrum data of a device that does not keep its discovery state starts the stream.
    void spectrumArrived(bool keepsDiscoveryState);
    // An access-point packet: a scan still running starts the stream, a finished
    // one counts; a complete list ends the scan phase of a device that interrupted
    // its spectrum stream for it (as the settings in `app` say).
    void accessPointsArrived(const AppState& app, bool inProgress, bool complete, int64_t now);
    // A single acquisition has its trace: the stream stops for good.
    void singleAcquisitionComplete();
    // A scan configuration went out by the direct commands.
    void scanConfigurationSent(int64_t now) { lastScanCommandMs_ = now; }

    // ---- Passes ---------------------------------------------------------------
    // One pass with a device: the command of the current state and its move.
    // `protocol` is the identified model's (none before); without `hasLink` no
    // value request or stop command is built. Reads AppState's settings and
    // hardware, takes measurementDataLock where a command reads the scale tables
    // or the focus channels.
    void livePass(AppState& app, AccessoryProtocol* protocol, bool hasLink, int64_t now,
                  PassEffects& effects);
    // One step of the demo pass; returns the state the demo player plays for
    // (the state before the step).
    SessionState demoStep(AppState& app, int64_t now, PassEffects& effects);

  private:
    void liveStep(AppState& app, AccessoryProtocol* protocol, bool hasLink, int64_t now,
                  PassEffects& effects);
    void liveStartStreaming(AppState& app, AccessoryProtocol& protocol, int64_t now, PassEffects& effects);
    void runScanPhaseTimers(const AppState& app, int64_t now);
    void settingsTookEffect(AppState& app, int64_t now, PassEffects& effects, bool demo);
    void resetScanTimers();

    SessionState state_ = SessionState::AwaitDeviceInfo;
    bool connectPending_ = false;
    bool deviceIdentified_ = false;
    bool deviceReady_ = false;
    bool spectrumBeforePower_ = false;  // the model wants one spectrum command before power
    int32_t timeoutPasses_ = 0;
    bool restartRequested_ = false;
    bool applySettingsOnRestart_ = false;
    bool scanPhase_ = false;
    bool resetDataRequested_ = false;
    bool keepAccessPoints_ = false;
    bool forcedScan_ = false;
    bool firstSettingsPending_ = false;
    int64_t scanTimerMs_ = 0;
    int64_t lastSsidPacketMs_ = 0;
    uint32_t ssidPacketCount_ = 0;  // access-point packets since the last scan start
    int32_t settingsCount_ = 0;     // settings applications since the last discovery
    bool scanCommandSent_ = false;  // a scan command went out and was not yet stopped
    int64_t lastScanCommandMs_ = 0;
    int64_t lastValueRequestMs_ = 0;  // 0: ask at the next chance
};
