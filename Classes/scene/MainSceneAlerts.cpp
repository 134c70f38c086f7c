// The scene's own alerts: the battery running low or missing while the accessory scans
// for access points, the battery back (scanning may be turned on again), the accessory gone, the
// confirmation that the pending site evaluation can be made now that its access point is
// graded, and the recording or the data log stopped by their folder; and what their
// buttons do.
#include <cmath>
#include <cstdio>
#include <string>

#include "accessory/AccessoryCommunicationDelegate.h"
#include "core/AccessPoint.h"
#include "core/AppState.h"
#include "core/Formatting.h"
#include "core/Localization.h"
#include "scene/AlertViewLayer.h"
#include "scene/ConnectionPopoverLayer.h"
#include "scene/MainScene.h"

namespace {

// Whether the accessory scans for access points in the band shown.
bool scanCapable(const AppState& state) {
    // The scan flags are not in band order: band 0 reads slot 1, band 1 slot 2 and band 2 slot 0,
    // so the band must not be used as the index itself. A band outside 0 to 2 counts as unable to
    // scan.
    switch (state.spectrumSettings.band) {
        case 0:
            return state.hardwareInfo.supportsSsidScan[1] != 0;
        case 1:
            return state.hardwareInfo.supportsSsidScan[2] != 0;
        case 2:
            return state.hardwareInfo.supportsSsidScan[0] != 0;
        default:
            return false;
    }
}

// Empties the access-point list unless the utilisation table is being edited, and has the
// tables sorted again.
void forgetAccessPoints(AppState& state) {
    // While the table is edited nothing at all changes: the sort flags below stay as they were
    // too.
    if (state.utilizationEditMode) {
        return;
    }
    {
        // The lock covers just the clearing; its scope ends before the sort flags are set.
        SpinLockGuard lock(state.accessPointListLock);
        state.clearAccessPoints();
    }
    state.ssidTableNeedsSort = true;
    state.utilizationTableNeedsSort = true;
}

// The vendor id as four lower-case hex digits, padded with zeros: 0x5AC gives "05ac". The mask
// keeps the low 16 bits, so the text is four characters plus the terminator and fits the buffer.
std::string vendorDigits(const AccessoryProblem& problem) {
    char vendor[8];
    std::snprintf(vendor, sizeof vendor, "%04x", static_cast<unsigned>(problem.vendorId & 0xFFFF));
    return vendor;
}

// The alert of a problem: what is wrong and what the user can do.
std::string problemAlertText(const AccessoryProblem& problem) {
    // Borrowed from the problem, which outlives the call. The localised texts serve as format
    // strings, so each translation must take its arguments in the order given here, the device
    // first.
    const char* device = problem.device.c_str();
    switch (problem.fault) {
        case AccessoryFault::NoPermission:
            return formatString(localizedString("ACCESSORY_NO_PERMISSION_ALERT_MSG").c_str(), device,
                                vendorDigits(problem).c_str());
        case AccessoryFault::Busy:
            return formatString(localizedString("ACCESSORY_BUSY_ALERT_MSG").c_str(), device);
        case AccessoryFault::NoAnswer:
            return formatString(localizedString("ACCESSORY_NO_ANSWER_ALERT_MSG").c_str(), device);
        // None shares the open-failed text merely to complete the switch; both callers have ruled
        // it out before they ask for a text.
        case AccessoryFault::OpenFailed:
        case AccessoryFault::None:
            break;
    }
    return formatString(localizedString("ACCESSORY_OPEN_FAILED_ALERT_MSG").c_str(), device,
                        problem.usbError.c_str());
}

// The connection popover's line for a problem, while it lasts.
std::string problemStateText(const AccessoryProblem& problem) {
    const char* device = problem.device.c_str();
    // The same cases as in problemAlertText, with the texts for the popover. A new fault needs a
    // case in both functions, or it is reported as a failed opening.
    switch (problem.fault) {
        case AccessoryFault::NoPermission:
            return formatString(localizedString("ACCESSORY_NO_PERMISSION_STATE").c_str(), device,
                                vendorDigits(problem).c_str());
        case AccessoryFault::Busy:
            return formatString(localizedString("ACCESSORY_BUSY_STATE").c_str(), device);
        case AccessoryFault::NoAnswer:
            return formatString(localizedString("ACCESSORY_NO_ANSWER_STATE").c_str(), device);
        case AccessoryFault::OpenFailed:
        case AccessoryFault::None:
            break;
    }
    return formatString(localizedString("ACCESSORY_OPEN_FAILED_STATE").c_str(), device,
                        problem.usbError.c_str());
}

}  // namespace

void MainScene::updateAccessoryProblemAlert() {
    AccessoryStatus& status = AppState::getInstance()->accessoryStatus;
    // The sequence is read before the problem. Should a new problem arrive between the two calls,
    // the older number is remembered and the next frame looks again; the other order could mark a
    // problem as told that was never seen here.
    const uint64_t sequence = status.sequence();
    const AccessoryProblem problem = status.problem();
    // An alert of a problem that is over (the device connected, or left) goes by itself.
    if (problem.fault == AccessoryFault::None && accessoryProblemAlert_ != nullptr) {
        accessoryProblemAlert_->dismiss(-1);
    }
    if (sequence == toldAccessoryProblem_) {
        return;
    }
    // Remembered before the alert is made, so a problem that is already over, or an alert that
    // cannot be created, is not tried again each frame.
    toldAccessoryProblem_ = sequence;
    if (problem.fault == AccessoryFault::None) {
        return;  // over before it could be told
    }
    if (accessoryProblemAlert_ != nullptr) {
        // The delegate tests for button 0 at most, so -1 closes an alert without any action beyond
        // clearing its member.
        accessoryProblemAlert_->dismiss(-1);  // the newer problem's alert takes its place
    }
    accessoryProblemAlert_ =
        AlertViewLayer::create(localizedString("ACCESSORY_UNUSABLE_TITLE"), problemAlertText(problem), "",
                               {localizedString("ALERTVIEW_OK")});
    if (accessoryProblemAlert_ != nullptr) {
        accessoryProblemAlert_->setDelegate(this);
        accessoryProblemAlert_->show();
    }
}

void MainScene::updateConnectionPopover() {
    // A change during a fade is acted on once the fade has ended.
    if (connectionPopover_ == nullptr || connectionPopoverAnimating_) {
        return;
    }
    AppState& state = *AppState::getInstance();
    const AccessoryProblem problem = state.accessoryStatus.problem();
    // A connection in progress takes precedence over a problem still recorded. The text is set
    // again on each call, so an open popover follows a change of device or fault without closing.
    if (state.connectionPending) {
        connectionPopover_->showConnecting(state.accessoryStatus.connectingDevice());
    } else if (problem.fault != AccessoryFault::None) {
        // A device that does not answer leaves the plot empty: the box says why, in its middle.
        connectionPopover_->showProblem(
            problemStateText(problem) + "\n" + localizedString("ACCESSORY_RETRYING_STATE"),
            problem.fault == AccessoryFault::NoAnswer);
    } else {
        if (connectionPopoverShown_) {
            hideConnectionPopover(true);
        }
        return;
    }
    // The fade starts after the text has been set, so the box never appears with the text of an
    // earlier state.
    if (!connectionPopoverShown_) {
        showConnectionPopover(true);
    }
}

void MainScene::updateFolderAlerts() {
    AppState& state = *AppState::getInstance();
    // Puts the fault's reason on a line above the message; a fault without a reason key gets the
    // message alone. These alerts have no delegate and no member, since their button does nothing
    // but close them.
    const auto tell = [](const char* title, const char* message, FolderFault fault) {
        std::string text = localizedString(message);
        if (const char* reason = folderFaultReasonKey(fault)) {
            text = localizedString(reason) + "\n" + text;
        }
        if (AlertViewLayer* alert =
                AlertViewLayer::create(localizedString(title), text, "", {localizedString("ALERTVIEW_OK")})) {
            alert->show();
        }
    };
    const FolderFault recording =
        state.liveHistory != nullptr ? state.liveHistory->recordingFault() : FolderFault::None;
    // Compared with the fault last told, so a lasting fault gives one alert, while a change from
    // one fault to another gives a second one with the new reason.
    if (recording != toldRecordingFault_) {
        if (recording == FolderFault::None) {
            tell("RECORDING_RESUMED_TITLE", "RECORDING_RESUMED_MSG", recording);
        } else {
            tell("RECORDING_STOPPED_TITLE", "RECORDING_STOPPED_MSG", recording);
        }
        toldRecordingFault_ = recording;
    }
    // The exchange reads and clears the fault in one step: each stop is told once, and one
    // reported after this point waits for the next frame.
    const FolderFault dataLog = state.dataLogStopFault.exchange(FolderFault::None);
    if (dataLog != FolderFault::None) {
        tell("DATA_LOG_STOPPED_TITLE", "DATA_LOG_STOPPED_MSG", dataLog);
    }
}

AlertViewLayer* MainScene::raiseAlert(const char* title, const char* message, const char* cancel,
                                      const std::vector<const char*>& buttons) {
    std::vector<std::string> titles;
    for (const char* key : buttons) {
        titles.push_back(localizedString(key));
    }
    AlertViewLayer* alert = AlertViewLayer::create(localizedString(title), localizedString(message),
                                                   cancel != nullptr ? localizedString(cancel) : "", titles);
    if (alert == nullptr) {
        return nullptr;
    }
    // The caller must keep the returned pointer in the member the delegate compares with; an alert
    // matching no member is ignored when it is dismissed.
    alert->setDelegate(this);
    alert->show();
    return alert;
}

void MainScene::updateBatteryAlerts() {
    AppState& state = *AppState::getInstance();
    const float volts = state.batteryVoltage;
    // NaN stands for a voltage not known. It has to be tested by itself, because a comparison with
    // NaN is false and would look like a voltage that is merely not low.
    const bool known = !std::isnan(volts);
    const bool capable = scanCapable(state);
    const bool scanning = state.spectrumSettings.ssidScanOn != 0;

    // Between the low and good limits nothing changes, which keeps a wavering voltage from warning
    // repeatedly. At 3.9 V the alert is raised and the flag set; at 4.2 V the flag stays, so a
    // fall back to 3.9 V is silent; 4.6 V clears it and the next fall warns again.
    if (known && volts < kBatteryLowVolts && capable && scanning && batteryLowAlert_ == nullptr &&
        !state.batteryAlertFlag) {
        batteryLowAlert_ =
            volts > 0.0f
                ? raiseAlert("BATTERY_LOW_ALERT_TITLE", "BATTERY_LOW_ALERT_MSG", nullptr, {"ALERTVIEW_OK"})
                : raiseAlert("BATTERY_NONE_ALERT_TITLE", "BATTERY_NONE_ALERT_MSG", nullptr, {"ALERTVIEW_OK"});
        state.batteryAlertFlag = 1;
        // Unlike batteryAlertFlag, this one is not cleared when the voltage recovers: it records
        // that a warning was given, which the offer to resume scanning below depends on.
        state.batteryAlertShown = 1;
    } else if (!known || volts >= kBatteryGoodVolts) {
        if (batteryLowAlert_ != nullptr) {
            batteryLowAlert_->dismiss(-1);
        }
        state.batteryAlertFlag = 0;
    }

    // The offer needs scanning to be off, as it is after the low-battery alert was answered with
    // its button. At exactly kBatteryGoodVolts the warning goes but no offer is made yet.
    if (known && volts > kBatteryGoodVolts && !scanning && capable) {
        if (batteryDetectedAlert_ == nullptr && state.batteryAlertShown) {
            if (batteryLowAlert_ != nullptr) {
                batteryLowAlert_->dismiss(-1);
            }
            state.batteryAlertFlag = 0;
            batteryDetectedAlert_ = raiseAlert("BATTERY_DETECTED_ALERT_TITLE", "BATTERY_DETECTED_ALERT_MSG",
                                               nullptr, {"ALERTVIEW_YES", "ALERTVIEW_NO"});
            // Cleared with the offer, so after a "no" it is not repeated until another low-battery
            // warning has been given.
            state.batteryAlertShown = 0;
        }
    } else if (batteryDetectedAlert_ != nullptr) {
        // The offer is withdrawn once it no longer applies: the voltage fell or became unknown,
        // scanning was turned on, or the band shown cannot scan.
        batteryDetectedAlert_->dismiss(-1);
    }
}

void MainScene::updateDisconnectAlert() {
    AppState& state = *AppState::getInstance();
    const bool connected = state.accessoryConnected;
    // A mask value, not a bit position: an alertsMask of 3 raises the alert, 1 does not.
    constexpr int kAlertOnDisconnect = 2;
    if (wasConnected_ && !connected && (state.alertsMask & kAlertOnDisconnect) != 0 &&
        disconnectAlert_ == nullptr) {
        disconnectAlert_ = raiseAlert("ACCESSORY_DISCONNECTED_ALERT_TITLE",
                                      "ACCESSORY_DISCONNECTED_ALERT_MSG", nullptr, {"ALERTVIEW_OK"});
    } else if (connected && disconnectAlert_ != nullptr) {
        disconnectAlert_->dismiss(-1);
    }
    // Updated on every call, even with the alert turned off, so turning it on later does not
    // report a disconnect long past.
    wasConnected_ = connected;
}

void MainScene::updateSiteEvaluationConfirmation() {
    AppState& state = *AppState::getInstance();
    if (!state.siteEvaluationPending || state.commonSettings.spectrumMode == 0) {
        return;
    }
    // Stays false when the selected access point is not in the list, which leaves the evaluation
    // pending.
    bool graded = false;
    {
        // The grade is copied out under the lock, so the alert is built and shown after its
        // release.
        SpinLockGuard lock(state.accessPointListLock);
        for (const std::unique_ptr<AccessPoint>& point : state.accessPoints) {
            if (point && point->bssid == state.selectedAccessPoint.bssid) {
                graded = point->isGraded;
                break;
            }
        }
    }
    if (!graded) {
        return;  // looked at again next frame
    }
    // Cleared before the alert is raised, so one request asks once; if a confirmation is already
    // open, that one serves this request as well.
    state.siteEvaluationPending = false;
    if (siteEvaluationConfirmAlert_ == nullptr) {
        siteEvaluationConfirmAlert_ =
            raiseAlert("MAIN_SCENE_SITE_EVAL_CONFIRM_ALERT_TITLE", "MAIN_SCENE_SITE_EVAL_CONFIGM_ALERT_MSG",
                       "ALERTVIEW_CANCEL", {"ALERTVIEW_YES"});
    }
}

void MainScene::alertViewDidDismissWithButtonIndex(AlertViewLayer* alert, int buttonIndex) {
    if (alert == nullptr) {
        return;
    }
    AppState& state = *AppState::getInstance();
    AccessoryCommunicationDelegate* session = deviceSession();
    // Each branch clears its member first, since the scene does not own the alert and the pointer
    // must not be used after the dismissal.
    if (alert == batteryLowAlert_) {
        batteryLowAlert_ = nullptr;
        // Scanning may have been turned off while the alert was open; then there is nothing to
        // change and the acquisition is not restarted.
        if (buttonIndex == 0 && state.spectrumSettings.ssidScanOn) {
            state.spectrumSettings.ssidScanOn = 0;
            forgetAccessPoints(state);
            // Without a session the setting still changes; just the restart is left out.
            if (session != nullptr) {
                session->restartAcquisition(acquisition::kApplySettings);
            }
        }
    } else if (alert == batteryDetectedAlert_) {
        batteryDetectedAlert_ = nullptr;
        if (buttonIndex == 0 && !state.spectrumSettings.ssidScanOn) {
            state.spectrumSettings.ssidScanOn = 1;
            forgetAccessPoints(state);
            state.batteryAlertShown = 0;
            if (session != nullptr) {
                // The restart with a scan is for a spectrum mode other than 0 in a display mode
                // other than 1; otherwise the acquisition restarts plainly although scanning is
                // now on.
                if (state.commonSettings.spectrumMode != 0 && state.spectrumSettings.displayMode != 1) {
                    session->restartAcquisitionWithScan(acquisition::kApplySettings);
                } else {
                    session->restartAcquisition(acquisition::kApplySettings);
                }
            }
        }
    } else if (alert == disconnectAlert_) {
        disconnectAlert_ = nullptr;
    } else if (alert == accessoryProblemAlert_) {
        accessoryProblemAlert_ = nullptr;
    } else if (alert == siteEvaluationConfirmAlert_) {
        siteEvaluationConfirmAlert_ = nullptr;
        if (buttonIndex == 0) {
            performSiteEvaluationSequence();
        }
    }
}
