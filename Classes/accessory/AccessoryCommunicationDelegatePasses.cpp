// The live pass, every 100 ms on the session thread with a device: the state
// machine decides under the session mutex, and the pass acts after releasing it
// (PassEffects): commands are queued, and the history, AppState locks, usage
// reporter and main scene are called, without the mutex held.
#include <chrono>
#include <functional>
#include <thread>

#include "accessory/AccessoryCommunication.h"
#include "accessory/AccessoryCommunicationDelegate.h"
#include "accessory/AccessoryCommunicationDelegatePrivate.h"
#include "accessory/AccessoryDevice.h"
#include "core/AppState.h"
#include "core/HistoryDatabaseManager.h"
#include "core/PlaybackClock.h"
#include "core/SpinLockGuard.h"
#include "core/UsageAnalytics.h"

namespace {

// The J4x model takes its scan command a second time, this long after the first.
constexpr auto kRepeatedScanPause = std::chrono::seconds(1);

}  // namespace

void AccessoryCommunicationDelegate::setHistoryReloadRequest(std::function<void()> request) {
    SpinLockGuard lock(d_->sessionMutex);
    d_->historyReloadRequest = std::move(request);
}

void AccessoryCommunicationDelegate::livePass() {
    AppState& app = *AppState::getInstance();
    PassEffects effects;
    effects.now = AppState::currentTimeMs();
    AccessoryProblem silent;
    bool identified;
    {
        SpinLockGuard lock(d_->sessionMutex);
        effects.link = d_->link;
        d_->machine.livePass(app, d_->protocol.get(), d_->link != nullptr, effects.now, effects);
        settingsEffectsLocked(effects);
        identified = d_->machine.deviceIdentified();
        if (effects.discoveryUnanswered && d_->device != nullptr) {
            silent.fault = AccessoryFault::NoAnswer;
            silent.device = d_->device->label();
            silent.vendorId = d_->device->vendorId();
        }
    }
    if (silent.fault != AccessoryFault::None) {
        // The connection popover gives way to the problem: the window is not held for a device
        // that may never answer. The discovery goes on being sent.
        app.connectionPending = false;
        noteProblem(silent);
    } else if (identified) {
        app.accessoryStatus.clear();
    }
    applyPassEffects(effects);
}

void AccessoryCommunicationDelegate::settingsEffectsLocked(const PassEffects& effects) {
    if (effects.settingsApplied) {
        d_->dataLog.scaleLineDue();
        d_->assembler.noteTrigger(effects.now);
    }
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
        restartPlaybackClock(app, effects.now);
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
