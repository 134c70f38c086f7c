// The demo pass: with no accessory attached, the demo player plays the recordings of
// the chosen demo model into didReceiveData as if a device had sent them, every 50 ms
// on the session thread. The pass walks the session states with steps of its own: the
// discover step plays the device information, the settings step the acknowledgement,
// and the streaming states the packets that are due. It decides under the session
// mutex and plays without it (didReceiveData takes it).
#include "accessory/AccessoryCommunicationDelegate.h"
#include "accessory/AccessoryCommunicationDelegatePrivate.h"
#include "accessory/DemoRecordings.h"
#include "core/AppState.h"
#include "core/SpinLockGuard.h"

void AccessoryCommunicationDelegate::demoPass() {
    AppState& app = *AppState::getInstance();
    const int64_t now = AppState::currentTimeMs();
    app.ssidScanInProgress = false;
    const uint8_t model = app.demoSettings.model;
    if (demoRecordingPrefix(model).empty()) {
        return;  // a demo model without recordings plays nothing at all
    }
    PassEffects effects;
    effects.now = now;
    SessionState state;
    {
        SpinLockGuard lock(d_->sessionMutex);
        state = d_->machine.demoStep(app, now, effects);
        if (state == SessionState::DeviceIdentified) {
            DemoPlayer::applyPresets(app);
        }
        settingsEffectsLocked(effects);
        if (state == SessionState::SettingsApplied) {
            // A new demo model or signal takes effect here: its recordings are
            // loaded when next needed.
            d_->demo.reset();
        }
    }
    applyPassEffects(effects);

    switch (state) {
        case SessionState::SendDiscover:
        case SessionState::AwaitDeviceInfo:
            // Played again every pass until the handler accepts it.
            d_->demo.playDeviceInfo(model);
            break;
        case SessionState::SendSettings:
        case SessionState::AwaitSettingsAck:
            d_->demo.playSettingsAck(model);
            break;
        case SessionState::RequestValue:
        case SessionState::AwaitValue:
        case SessionState::ValueReceived:
        case SessionState::StartStreaming:
        case SessionState::AwaitStream:
        case SessionState::Streaming:
            demoFeedingStep(now);
            break;
        default:
            break;
    }
}

void AccessoryCommunicationDelegate::demoFeedingStep(int64_t now) {
    AppState& app = *AppState::getInstance();
    if (app.inBackground) {
        return;
    }
    const int32_t runState = app.runState;
    if (runState == 1 || runState == 3) {
        SpinLockGuard lock(d_->sessionMutex);
        d_->machine.setState(SessionState::StopStreaming);
        return;
    }
    if (runState != 0 && runState != 2) {
        return;
    }
    d_->demo.playDuePackets(app, now);
}

int32_t AccessoryCommunicationDelegate::demoPacketLength(const uint8_t* bytes, uint32_t available) {
    SpinLockGuard lock(d_->sessionMutex);
    return d_->protocol ? d_->protocol->packetLength(bytes, available) : 0;
}
