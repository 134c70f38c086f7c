/*
 * Builds one button for each entry of kRows; a press stores that scheme, marks the bands' pictures
 * for rebuilding, then asks for a refresh, which moves the selection, and counts the action.
 */
#include "menus/SpectrumColorMenu.h"

#include "core/AppState.h"
#include "core/SpinLockGuard.h"
#include "ui/Button.h"

namespace {

const PerSize<PanelWidth> kSpectrumColorMenuWidths = {
    .byClass = {{.share = 0.5f}, {.share = 0.3f}, {.share = 0.3f}, {.points = 288.0f}},
    .other = {.points = 288.0f},
};

}  // namespace

bool SpectrumColorMenu::init() {
    if (!MenuLayer::init()) {
        return false;
    }
    setPanelWidths(kSpectrumColorMenuWidths);
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        // Held by value in both callbacks, which run long after the loop variable is gone.
        const ColorScheme scheme = kRows[i].scheme;
        declareRow()
            .button(kRows[i].title,
                    [this, scheme] {
                        chooseScheme(scheme);
                        setNeedsRefresh();
                        AppState::getInstance()->usageCounters.add(UsageCounters::Action);
                    })
            .selectedWhen([scheme] {
                return static_cast<int32_t>(scheme) == AppState::getInstance()->spectrumSettings.colorScheme;
            })
            .into(buttons_[i]);
    }
    return true;
}

void SpectrumColorMenu::chooseScheme(ColorScheme scheme) {
    AppState* state = AppState::getInstance();
    // Written before any flag is raised: a view that finds a flag set under the lock then rebuilds
    // with the new scheme, not the old one.
    state->spectrumSettings.colorSchemeSelection = static_cast<int32_t>(scheme);
    state->spectrumSettings.colorScheme = static_cast<int32_t>(scheme);
    // The views read and clear the flags under the same lock.
    SpinLockGuard lock(state->measurementDataLock);
    // One hold of the lock covers all three bands, so no view sees only some of them marked.
    for (SpectrumRecord* record : {&state->spectrumSubGHz, &state->spectrum2p4GHz, &state->spectrum5GHz}) {
        record->densityNeedsRebuild = true;
        record->waterfallNeedsRebuild = true;
    }
}
