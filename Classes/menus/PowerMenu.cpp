/*
 * Edits the attenuation settings and manages a frozen copy of the live power trace. The two
 * attenuation buttons share one picker mechanism: openPicker_ says which of them is being edited,
 * and the data-source and delegate methods branch on it. The reference functions are static and
 * work on AppState alone, under its spin locks, while the buttons only call them and then refresh.
 * Grabbing clears the old reference, copies the live trace and records the scales it was taken at,
 * and marks the result valid last.
 */
#include "menus/PowerMenu.h"

#include <algorithm>
#include <cmath>

#include "core/AppState.h"
#include "core/Formatting.h"
#include "core/Localization.h"
#include "core/SpinLockGuard.h"
#include "menus/AttenuationRules.h"
#include "menus/MenuPanelSupport.h"
#include "ui/Button.h"

namespace {

// The caller holds measurementDataLock, as both callers here do. The scale indices of -1 stand for
// no grabbed scale, and referenceIsValid is what greys out the clear button.
void resetReference(AppState& state) {
    state.referenceTrace.clear();
    state.referenceMaxRollPointsNeeded = 0;
    state.referenceTimeScaleIndex = -1;
    state.referenceAmplitudeScaleIndex = -1;
    state.referenceIsValid = false;
}

// Drops the entries before index n - 1, so that the entry belonging to the newest of n traces
// comes first. With n = 3 and three entries the first two go; with n = 3 but only two entries, one
// goes and the last stays.
template <typename Deque>
void keepFrom(Deque& entries, std::size_t n) {
    // An empty list has nothing to drop: the start is never before 0.
    const std::size_t start = std::min(n, entries.size());
    const std::size_t first = start > 0 ? start - 1 : 0;
    entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(first));
}

}  // namespace

// The two histories are appended while the other members are assigned, so `reference` must be
// empty on entry or old entries would mix with the new. The size of alpha is the number of traces:
// from two on, only its last element is kept and the histories are cut to match. With one or none,
// everything is kept as copied.
void PowerMenu::copyNewestTrace(const TraceHistory& live, TraceHistory& reference) {
    reference.history.insert(reference.history.end(), live.history.begin(), live.history.end());
    reference.processedHistory.insert(reference.processedHistory.end(), live.processedHistory.begin(),
                                      live.processedHistory.end());
    reference.alpha = live.alpha;
    reference.rollingHistory = live.rollingHistory;
    reference.processedRollingHistory = live.processedRollingHistory;
    const std::size_t n = reference.alpha.size();
    if (n >= 2) {
        reference.alpha.erase(reference.alpha.begin(), reference.alpha.end() - 1);
        keepFrom(reference.history, n);
        keepFrom(reference.processedHistory, n);
    }
}

// Both locks are held throughout, so the trace cannot change halfway through the copy. They are
// taken measurement first, then power; code that took the same two in the opposite order could
// deadlock with this.
void PowerMenu::grabReference() {
    AppState& state = *AppState::getInstance();
    SpinLockGuard measurement(state.measurementDataLock);
    SpinLockGuard power(state.powerDataLock);
    resetReference(state);
    copyNewestTrace(state.powerTrace, state.referenceTrace);
    // The strip's slot count of the live trace: the reference is drawn with the same.
    state.referenceMaxRollPointsNeeded = state.hardwareInfo.powerTracePoints;
    state.referenceTimeScaleIndex = state.powerSettings.timeScaleIndex;
    state.referenceAmplitudeScaleIndex = state.powerSettings.amplitudeScaleIndex;
    state.referenceIsValid = true;
}

// Touches only the reference members, not the live trace, so powerDataLock is not needed.
void PowerMenu::clearReference() {
    AppState& state = *AppState::getInstance();
    SpinLockGuard measurement(state.measurementDataLock);
    resetReference(state);
}

namespace {

const PerSize<PanelWidth> kPowerMenuWidths = {
    .byClass = {{.share = 0.5f}, {.share = 0.4f}, {.share = 0.4f}, {.points = 384.0f}},
    .other = {.points = 384.0f},
};

}  // namespace

bool PowerMenu::init() {
    if (!MenuLayer::init()) {
        return false;
    }
    setPanelWidths(kPowerMenuWidths);
    AppState& state = *AppState::getInstance();
    CommonSettings& common = state.commonSettings;
    // Decides once, when the panel is built, whether the internal row is declared; the look
    // callbacks below test the live state again on each refresh.
    const bool attenuates = state.accessoryConnected && state.hardwareInfo.supportsAttenuation;
    // One title column for both attenuations, as wide as the longer title.
    const WidthRule titleColumn = [](const RowMetrics& m) {
        return textWidth(localizedString("POWER_EXTERNAL_ATTEN_TITLE"), m.fontSize);
    };
    declareRow(attenuates)
        .text(localizedString("POWER_INTERNAL_ATTEN_TITLE"))
        .width(titleColumn)
        .button("0 dB", [this] { openPicker(1); })
        .shows([&common] { return attenuation::internalTitle(common.internalAttenIndex); })
        .look([&state] {
            return lookOf(state.accessoryConnected && state.hardwareInfo.supportsAttenuation, false);
        })
        .into(internal_);
    declareRow(state.accessoryConnected)
        .text(localizedString("POWER_EXTERNAL_ATTEN_TITLE"))
        .width(titleColumn)
        .button("0 dB", [this] { openPicker(2); })
        .shows([&common] { return attenuation::externalTitle(common.externalAttenuation); })
        .look([&state] { return lookOf(state.accessoryConnected, false); })
        .into(external_);
    // Copied by value into the three button handlers below, since this local is gone by the time
    // one of them runs.
    auto counted = [this] {
        setNeedsRefresh();
        menu_support::countAction();
    };
    declareRow()
        .button(localizedString("POWER_REFERENCE_BUTTON"),
                [&state, counted] {
                    state.referenceChannel.visible = state.referenceChannel.visible ? 0 : 1;
                    counted();
                })
        .selectedWhen([&state] { return state.referenceChannel.visible != 0; })
        .into(show_)
        .button(localizedString("POWER_REFERENCE_GRAB_BUTTON"),
                [&state, counted] {
                    // A grab also switches the reference on, so the user sees the new trace at
                    // once even if it was hidden before.
                    grabReference();
                    state.referenceChannel.visible = 1;
                    state.usageCounters.add(UsageCounters::ReferenceGrab);
                    counted();
                })
        .look(ButtonLook::Normal)
        .into(grab_)
        .button(localizedString("POWER_REFERENCE_CLEAR_BUTTON"),
                [counted] {
                    clearReference();
                    counted();
                })
        .look([&state] { return lookOf(state.referenceIsValid, false); })
        .into(clear_);
    return true;
}

// Internal attenuation uses one wheel, external attenuation four that together make one value;
// before any picker was opened there are none.
unsigned PowerMenu::numberOfComponents() {
    return openPicker_ == 1 ? 1 : openPicker_ == 2 ? 4 : 0;
}

// The component is checked against the wheel table, so a wheel number past its end gives 0 rows
// instead of reading outside it.
unsigned PowerMenu::numberOfRowsInComponent(unsigned component) {
    if (openPicker_ == 1) {
        return component == 0 ? attenuation::kInternalSteps : 0;
    }
    if (openPicker_ == 2) {
        return component < attenuation::kExternalWheelRows.size() ? attenuation::kExternalWheelRows[component]
                                                                  : 0;
    }
    return 0;
}

std::string PowerMenu::titleForRow(unsigned component, unsigned row) {
    if (openPicker_ == 1) {
        return attenuation::internalTitle(row);
    }
    if (openPicker_ == 2) {
        return attenuation::externalWheelTitle(component, row);
    }
    return std::string();
}

// openPicker_ is set before the picker opens because its wheels, rows and titles are answered from
// it. The start rows come from the stored setting: a single one for internal, one per wheel for
// external.
void PowerMenu::openPicker(int32_t which) {
    const CommonSettings& common = AppState::getInstance()->commonSettings;
    openPicker_ = which;
    PickerViewMenu::open(this, this,
                         which == 1
                             ? std::vector<int32_t>{attenuation::internalStepOfRow(common.internalAttenIndex)}
                             : attenuation::externalRows(common.externalAttenuation));
    setNeedsRefresh();
    menu_support::countAction();
}

// The internal choice is one row passed through internalStepOfRow, as the stored index is on
// opening; the external value is put together from all the rows. With no picker or no rows the
// settings stay unchanged, and the panel is refreshed all the same.
void PowerMenu::pickerViewDidSelect(PickerViewMenu* picker) {
    CommonSettings& common = AppState::getInstance()->commonSettings;
    const std::vector<int32_t> rows = picker != nullptr ? picker->selectedRows() : std::vector<int32_t>();
    if (openPicker_ == 1 && !rows.empty()) {
        common.internalAttenIndex = attenuation::internalStepOfRow(rows[0]);
    } else if (openPicker_ == 2 && !rows.empty()) {
        common.externalAttenuation = attenuation::externalOfRows(rows);
    }
    setNeedsRefresh();
}
