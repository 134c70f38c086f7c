/*
 * Builds the spectrum analyser's settings panel and turns its presses, slider moves and picker
 * choices into AppState changes. init declares the rows once, each with closures that read
 * AppState again whenever the panel refreshes, so a handler stores its value and asks for a
 * refresh instead of touching the buttons. Where the accessory must follow, the handler then
 * passes a restart chosen by the spectrum_menu rules to the device session of the running scene.
 * Pickers take a detour: openPicker notes which one is open, the data source methods answer for
 * that one, and pickerViewDidSelect stores the chosen rows. Alerts are held in alerts_ until they
 * are dismissed or the panel is destroyed.
 */
#include "menus/SpectrumMenu.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "2d/Scene.h"
#include "accessory/AccessoryCommunicationDelegate.h"
#include "base/Director.h"
#include "core/AppState.h"
#include "core/HistoryDatabaseManager.h"
#include "core/Localization.h"
#include "core/PlaybackClock.h"
#include "core/SpinLockGuard.h"
#include "display/SceneServices.h"
#include "menus/AttenuationRules.h"
#include "menus/SpectrumMenuRules.h"
#include "scene/MenuController.h"
#include "ui/Button.h"
#include "ui/Layout.h"
#include "ui/Text.h"

namespace {

using cocos2d::ui::Button;
using cocos2d::ui::Layout;
using cocos2d::ui::Slider;
using cocos2d::ui::Text;
namespace rules = spectrum_menu;

// Wave types that decide which trace sliders are enabled: type 2 in a slot enables hold time and
// decay amount, type 3 enables average amount.
constexpr uint8_t kWaveDecay = 2;
constexpr uint8_t kWaveAverage = 3;

// Splits a colour packed as 0xRRGGBB; each cast keeps the low eight bits of the shifted value. For
// example 0xFF8000 gives 255, 128, 0, and bits above the low 24 are dropped.
cocos2d::Color3B unpacked(uint32_t rgb) {
    return cocos2d::Color3B(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                            static_cast<uint8_t>(rgb));
}

// One matching slot is enough, so the same wave type in two slots makes no difference.
bool anySlotIs(const AppState& state, uint8_t waveType) {
    for (const auto& slot : state.spectrumSettings.waveTypes) {
        if (slot == waveType) {
            return true;
        }
    }
    return false;
}

// Called by the wrapper that init puts around the button handlers. A press on the clear button is
// therefore entered twice, under Clear by onClear and under Action here.
void countAction() {
    AppState::getInstance()->usageCounters.add(UsageCounters::Action);
}

}  // namespace

SpectrumMenu::~SpectrumMenu() {
    // An alert outlives the panel when the panel is taken away at once (a window resize);
    // it must not report to a freed delegate.
    for (const cocos2d::RefPtr<AlertViewLayer>& alert : alerts_) {
        // What is still in alerts_ was not dismissed, because dismissal erases its entry. The
        // RefPtr keeps the alert object alive up to this call.
        alert->setDelegate(nullptr);
    }
}

// ---- Building ---------------------------------------------------------------------

namespace {

// Three size classes give the width as a share, falling from 0.85 to 0.45; the fourth class and
// the fallback use a fixed 384 points.
const PerSize<PanelWidth> kSpectrumMenuWidths = {
    .byClass = {{.share = 0.85f}, {.share = 0.6f}, {.share = 0.45f}, {.points = 384.0f}},
    .other = {.points = 384.0f},
};

}  // namespace

// Declares the rows after the base class has initialised; if that fails, nothing is declared and
// the caller gets false.
bool SpectrumMenu::init() {
    if (!MenuLayer::init()) {
        return false;
    }
    setPanelWidths(kSpectrumMenuWidths);
    AppState* state = AppState::getInstance();
    const HardwareInfo& hardware = state->hardwareInfo;
    // Held by reference because the closures below outlive init and have to read the settings as
    // they are when they run, not as they were when the panel was built.
    SpectrumSettings& spectrum = state->spectrumSettings;
    // This value and `connected` are copies taken now and decide which rows are declared. The
    // enabled state of a row is worked out later from the live state, so the two can differ once
    // the accessory changes.
    const bool scans = rules::canScan(hardware);
    const bool connected = state->accessoryConnected;
    const auto right = cocos2d::TextHAlignment::RIGHT;
    // Every press counts as an action once its handler ran.
    auto counted = [this](void (SpectrumMenu::*handler)()) {
        // The member pointer is captured by value, so each button keeps its own handler after init
        // has returned.
        return [this, handler] {
            (this->*handler)();
            countAction();
        };
    };
    // What the refresh finds: the display mode shows traces; scanning is on.
    auto tracesShown = [&spectrum] { return spectrum.displayMode == 0 || spectrum.displayMode == 2; };
    auto scanOn = [&spectrum] { return spectrum.ssidScanOn != 0; };
    auto modeShown = [this, &spectrum](int displayMode) {
        // A stored mode that names none of the three leaves them as they are.
        return [this, &spectrum, displayMode] {
            const int shown = spectrum.displayMode;
            if (shown >= 0 && shown <= 2) {
                // The button is looked up when the refresh runs, since its member is not filled
                // yet when the closure is made. With mode 2 stored, the closure for 2 selects its
                // button and those for 0 and 1 deselect theirs.
                setButtonSelected(getModeButton(displayMode), shown == displayMode);
            }
        };
    };
    // A text that keeps the width of what it says at first.
    auto ownWidth = [](const std::string& text) {
        // The text is copied into the rule because the width is measured later, once the row's
        // font size is known.
        return [text](const RowMetrics& m) { return textWidth(text, m.fontSize); };
    };
    // One column for the three titles of the trace sliders, so the sliders line up; wide enough
    // for the longest title in any language.
    const std::string holdTitle = localizedString("SPECTRUM_MENU_HOLD_TIME_TITLE") + " ";
    const std::string decayTitle = localizedString("SPECTRUM_MENU_DECAY_AMOUNT_TITLE") + " ";
    const std::string averageTitle = localizedString("SPECTRUM_MENU_AVERAGE_AMOUNT_TITLE") + " ";
    // The average title is measured with two spaces more than it is shown with, which leaves a gap
    // before the slider when it is the longest of the three.
    const WidthRule sliderTitle = [holdTitle, decayTitle, averageTitle](const RowMetrics& m) {
        return std::max({textWidth(averageTitle + "  ", m.fontSize), textWidth(holdTitle, m.fontSize),
                         textWidth(decayTitle, m.fontSize)});
    };
    // Measured from a sample text rather than the current value, so the column keeps its width
    // while a slider is dragged.
    const WidthRule sliderValue = [](const RowMetrics& m) { return textWidth("10.00dBm  ", m.fontSize); };

    declareRow()
        .text(localizedString("SPECTRUM_MENU_BAND_TITLE"))
        .button(localizedString("SPECTRUM_MENU_BAND_2_4GHZ"), counted(&SpectrumMenu::onBand))
        .shows([this] { return bandTitleForRow(currentBandRow()); })
        .look([state] {
            // With an accessory connected the demo model does not matter. Without one, the band
            // button is disabled for the two demo models named here.
            const uint8_t demoModel = state->demoSettings.model;
            return lookOf(
                state->accessoryConnected || (demoModel != demoHardwareByte(DemoHardware::Tavik900MHz) &&
                                              demoModel != demoHardwareByte(DemoHardware::Tavik433MHz)),
                false);
        })
        .into(bandButton_);
    declareRow()
        .text(localizedString("SPECTRUM_MENU_MODE_TITLE"))
        .button(localizedString("SPECTRUM_MENU_MODE_REAL_BUTTON"), counted(&SpectrumMenu::onReal))
        .refresh(modeShown(0))
        .into(realButton_)
        .button(localizedString("SPECTRUM_MENU_MODE_WATERFALL_BUTTON"), counted(&SpectrumMenu::onWaterfall))
        .refresh(modeShown(1))
        .into(waterfallButton_)
        .button(localizedString("SPECTRUM_MENU_MODE_BOTH_BUTTON"), counted(&SpectrumMenu::onBoth))
        .refresh(modeShown(2))
        .into(bothButton_);
    // Scanning switched, as the accessory allows and the display mode shows traces.
    auto scanSwitch = [state, tracesShown, scanOn](bool on) {
        // Enabled when the display mode shows traces and either an accessory is connected or the
        // demo does not stand for internal hardware. So mode 1 disables both buttons even with an
        // accessory. The button whose `on` equals the stored setting is the selected one.
        return [state, tracesShown, scanOn, on] {
            return lookOf(
                !((!state->accessoryConnected && state->demoSettings.internalHardware) || !tracesShown()),
                scanOn() == on);
        };
    };
    declareRow(scans)
        .text(localizedString("SPECTRUM_MENU_SSID_TITLE"))
        .button(localizedString("BUTTON_OFF"), counted(&SpectrumMenu::onScanOff))
        .look(scanSwitch(false))
        .into(scanOffButton_)
        .button(localizedString("BUTTON_ON"), counted(&SpectrumMenu::onScanOn))
        .look(scanSwitch(true))
        .into(scanOnButton_)
        .button(localizedString("SPECTRUM_MENU_SSID_TABLE_BUTTON"),
                counted(&SpectrumMenu::onAccessPointTable))
        .look([&spectrum, scanOn] {
            // The scene is asked at each refresh, so the selection follows a table closed
            // elsewhere; without scene services the button is unselected. Mode 1 disables the
            // button, matching onWaterfall, which hides the table.
            SceneServices* services = scene();
            return lookOf(scanOn() && spectrum.displayMode != 1,
                          services != nullptr && services->isSSIDTableShown());
        })
        .into(tableButton_);
    const std::string refreshTitle = localizedString("SPECTRUM_MENU_REFRESH_TITLE") + "  ";
    // The interval can be set only on hardware that scans but not alongside the spectrum. The
    // enabled rule below tests the flag again because hardwareInfo may have changed since the row
    // was declared.
    declareRow(scans && !hardware.scanAlongsideSpectrum)
        .text(refreshTitle)
        .width(ownWidth(refreshTitle))
        .slider([this, &spectrum](int percent) {
            // Stored before the label is set, because refreshText reads the interval back from the
            // settings. The label thus shows the stored interval, not the raw slider position.
            spectrum.ssidRefreshInterval = rules::refreshIntervalForPercent(percent);
            refreshValue_->setString(refreshText());
        })
        .percent([&spectrum] { return rules::percentForRefreshInterval(spectrum.ssidRefreshInterval); })
        .enabledWhen([&hardware, scanOn] { return scanOn() && !hardware.scanAlongsideSpectrum; })
        .into(refreshSlider_)
        .text("60.0ms")
        .align(right)
        .width(ownWidth(localizedString("SPECTRUM_MENU_REFRESH_ALWAYS") + " "))
        .shows([this] { return refreshText(); })
        .into(refreshValue_);
    declareRow(scans)
        .button(localizedString("SPECTRUM_MENU_UTILIZATION_BUTTON"),
                counted(&SpectrumMenu::onUtilizationTable))
        .look([scanOn] {
            SceneServices* services = scene();
            // Enabled in every display mode while scanning is on, unlike the access-point table
            // button above.
            return lookOf(scanOn(), services != nullptr && services->isUtilizationTableShown());
        })
        .into(utilizationButton_);

    // Lets the loop below pair slot 0 with onTrace1, slot 1 with onTrace2 and slot 2 with
    // onTrace3.
    void (SpectrumMenu::*const traceHandlers[3])() = {&SpectrumMenu::onTrace1, &SpectrumMenu::onTrace2,
                                                      &SpectrumMenu::onTrace3};
    for (int slot = 0; slot < 3; ++slot) {
        declareRow()
            .button(localizedString("SPECTRUM_WAVE_NONE"), counted(traceHandlers[slot]))
            .shows([this, &spectrum, slot] { return waveTitle(spectrum.waveTypes[slot]); })
            .refresh([this, &spectrum, slot] {
                // Colour and title both come from the slot's current wave type, so they change
                // together after a picker choice. The slot number is captured by value; the loop
                // variable is gone when this runs.
                traceButtons_[slot]->setTitleColor(
                    unpacked(rules::waveColor(spectrum.waveTypes[slot], spectrum.traceColors)));
            })
            .into(traceButtons_[slot]);
    }
    declareRow()
        .button(localizedString("SPECTRUM_MENU_CLEAR_BUTTON"), counted(&SpectrumMenu::onClear))
        .into(clearButton_);

    // A slider row of the traces: its title, the slider storing its setting, the value it stands for.
    auto sliderRow = [this, right, sliderTitle, sliderValue](
                         const std::string& title, const char* initial, std::function<void(int)> store,
                         std::function<int()> percent, std::function<bool()> enabled,
                         std::function<std::string()> text, Slider*& slider, Text*& value) {
        // `slider` and `value` refer to panel members. The slider closure captures `value` by
        // reference because the label does not exist yet at that point of the chain; a copy would
        // keep the null pointer. `text` is copied since two closures need it, while `percent` and
        // `enabled` are used once and moved.
        declareRow()
            .text(title)
            .width(sliderTitle)
            .slider([store, text, &value](int position) {
                // The setting has to be stored first: text() formats what is in the settings, so
                // the other order would show the previous value.
                store(position);
                value->setString(text());
            })
            .percent(std::move(percent))
            .enabledWhen(std::move(enabled))
            .into(slider)
            .text(initial)
            .align(right)
            .width(sliderValue)
            .shows(text)
            .into(value);
    };
    // Shared by the hold and decay sliders, and evaluated when it runs, so choosing or replacing a
    // decay trace in a picker changes both at the next refresh.
    auto decayShown = [state] { return anySlotIs(*state, kWaveDecay); };
    sliderRow(
        holdTitle, "60.0ms", [&spectrum](int p) { spectrum.holdTime = rules::holdTimeForPercent(p); },
        [&spectrum] { return rules::percentForHoldTime(spectrum.holdTime); }, decayShown,
        [&spectrum] { return rules::holdTimeText(spectrum.holdTime); }, holdSlider_, holdValue_);
    sliderRow(
        decayTitle, "2.00dB", [&spectrum](int p) { spectrum.decayAmount = rules::decayAmountForPercent(p); },
        [&spectrum] { return rules::percentForDecayAmount(spectrum.decayAmount); }, decayShown,
        [&spectrum] { return rules::decayAmountText(spectrum.decayAmount); }, decaySlider_, decayValue_);
    sliderRow(
        averageTitle, "1.00ms",
        [&spectrum](int p) { spectrum.averageAmount = rules::averageAmountForPercent(p); },
        [&spectrum] { return rules::percentForAverageAmount(spectrum.averageAmount); },
        [state] { return anySlotIs(*state, kWaveAverage); },
        [&spectrum] { return rules::averageAmountText(spectrum.averageAmount); }, averageSlider_,
        averageValue_);

    // The two looks are complements: a stored 0 selects the off button and any other value the on
    // button, so one of them is lit.
    declareRow()
        .text(localizedString("SPECTRUM_MENU_SCALE_WAVE_TITLE"))
        .button(localizedString("BUTTON_OFF"), counted(&SpectrumMenu::onScaleOff))
        .look([&spectrum, tracesShown] { return lookOf(tracesShown(), spectrum.autoScale == 0); })
        .into(scaleOffButton_)
        .button(localizedString("BUTTON_ON"), counted(&SpectrumMenu::onScaleOn))
        .look([&spectrum, tracesShown] { return lookOf(tracesShown(), spectrum.autoScale != 0); })
        .into(scaleOnButton_);
    CommonSettings& common = state->commonSettings;
    // This row and the next are declared from the connection at init, while their looks read it
    // live. If the accessory goes away the buttons stay on the panel but are disabled.
    declareRow(connected && hardware.supportsAttenuation)
        .text(localizedString("POWER_INTERNAL_ATTEN_TITLE"))
        .button("0 dB", counted(&SpectrumMenu::onInternalAttenuation))
        .shows([&common] { return attenuation::internalTitle(common.internalAttenIndex); })
        .look([state, &hardware] {
            return lookOf(state->accessoryConnected && hardware.supportsAttenuation, false);
        })
        .into(internalButton_);
    declareRow(connected)
        .text(localizedString("POWER_EXTERNAL_ATTEN_TITLE"))
        .button("0 dB", counted(&SpectrumMenu::onExternalAttenuation))
        .shows([&common] { return attenuation::externalTitle(common.externalAttenuation); })
        .look([state] { return lookOf(state->accessoryConnected, false); })
        .into(externalButton_);
    return true;
}

// Used by both the slider closure and the refresh, so the label reads the same whichever of them
// set it last.
std::string SpectrumMenu::refreshText() const {
    return rules::refreshIntervalText(AppState::getInstance()->spectrumSettings.ssidRefreshInterval,
                                      localizedString("SPECTRUM_MENU_REFRESH_ALWAYS"));
}

// ---- Buttons ----------------------------------------------------------------------

SceneServices* SpectrumMenu::scene() {
    // A cross-cast: the result is null when no scene runs or the running scene does not implement
    // SceneServices. The pointer is fetched for each use and not kept, so a change of scene leaves
    // no stale one behind.
    return dynamic_cast<SceneServices*>(cocos2d::Director::getInstance()->getRunningScene());
}

// May return null. Callers hand the result to requestRestart as it is, but check it before calling
// the session directly, as onScanOn does.
AccessoryCommunicationDelegate* SpectrumMenu::session() {
    SceneServices* services = scene();
    return services != nullptr ? services->deviceSession() : nullptr;
}

void SpectrumMenu::onBand() {
    openPicker(BandPicker, {static_cast<int32_t>(currentBandRow())});
}

// Stores the mode for all three mode buttons and sets spectrumMode to 1 with it. It requests no
// restart; onReal and onBoth do that themselves.
void SpectrumMenu::setDisplayMode(uint8_t displayMode) {
    AppState* state = AppState::getInstance();
    state->commonSettings.spectrumMode = 1;
    state->spectrumSettings.displayMode = displayMode;
    setNeedsRefresh();
}

void SpectrumMenu::onReal() {
    setDisplayMode(0);
    // The mode is already stored here, so a restart that reads AppState finds the new one.
    rules::requestRestart(
        session(), rules::displayModeRestart(0, AppState::getInstance()->hardwareInfo.scanAlongsideSpectrum));
}

// Requests no restart. ssidScanOn is left as it was, so going back to mode 0 or 2 finds the
// earlier scanning setting. The alert appears only if an open access-point table had to be hidden.
void SpectrumMenu::onWaterfall() {
    setDisplayMode(1);
    SceneServices* services = scene();
    if (services != nullptr && services->isSSIDTableShown()) {
        services->hideSSIDTable();
        showSsidWaterfallAlert();
    }
}

void SpectrumMenu::onBoth() {
    setDisplayMode(2);
    rules::requestRestart(
        session(), rules::displayModeRestart(2, AppState::getInstance()->hardwareInfo.scanAlongsideSpectrum));
}

// While the utilization table is being edited, both the list and the sort flags stay untouched.
void SpectrumMenu::clearAccessPointsUnlessEditing() {
    AppState* state = AppState::getInstance();
    if (state->utilizationEditMode) {
        return;
    }
    {
        // The inner block limits the lock to the clearing itself; the sort flags are raised after
        // it is released.
        SpinLockGuard lock(state->accessPointListLock);
        state->clearAccessPoints();
    }
    state->ssidTableNeedsSort = true;
    state->utilizationTableNeedsSort = true;
}

void SpectrumMenu::onScanOff() {
    AppState* state = AppState::getInstance();
    state->spectrumSettings.ssidScanOn = 0;
    setNeedsRefresh();
    clearAccessPointsUnlessEditing();
    rules::requestRestart(session(), rules::scanningOffRestart());
    // Asked again although the row was declared for hardware that can scan, because hardwareInfo
    // may have changed while the panel was open.
    if (!rules::canScan(state->hardwareInfo)) {
        showSsidUnavailableAlert();
    }
}

void SpectrumMenu::onScanOn() {
    AppState* state = AppState::getInstance();
    state->spectrumSettings.ssidScanOn = 1;
    state->spectrumSettings.ssidScanNow = 0;
    setNeedsRefresh();
    clearAccessPointsUnlessEditing();
    state->batteryAlertShown = 0;
    const bool scans = rules::canScan(state->hardwareInfo);
    AccessoryCommunicationDelegate* device = session();
    if (scans) {
        // Drops the last reading. NaN is unequal to everything, itself included, so code that
        // looks for a missing voltage needs isnan and not ==.
        state->batteryVoltage = std::numeric_limits<float>::quiet_NaN();
        if (device != nullptr) {
            device->resetValueRequestTimer();
        }
    }
    // Both outcomes go through the rule, which is told whether the hardware can scan; the alert
    // for hardware that cannot comes after the request.
    rules::requestRestart(device, rules::scanningOnRestart(scans, state->spectrumSettings.displayMode));
    if (!scans) {
        showSsidUnavailableAlert();
    }
    state->batteryAlertFlag = 0;
}

// Toggles the table. Closing it requests a restart without asking whether the hardware can scan;
// opening it on hardware that cannot shows the alert and returns before the restart.
void SpectrumMenu::onAccessPointTable() {
    AppState* state = AppState::getInstance();
    SceneServices* services = scene();
    if (services != nullptr && services->isSSIDTableShown()) {
        services->hideSSIDTable();
        setNeedsRefresh();
    } else {
        if (services != nullptr) {
            services->showSSIDTable();
        }
        setNeedsRefresh();
        if (!rules::canScan(state->hardwareInfo)) {
            showSsidUnavailableAlert();
            return;
        }
    }
    rules::requestRestart(session(), rules::accessPointTableRestart(state->hardwareInfo.scanAlongsideSpectrum,
                                                                    state->spectrumSettings.displayMode));
}

// Toggles the table much like onAccessPointTable, but requests no restart in either direction.
void SpectrumMenu::onUtilizationTable() {
    SceneServices* services = scene();
    if (services != nullptr && services->isUtilizationTableShown()) {
        services->hideUtilizationTable();
        setNeedsRefresh();
        return;
    }
    if (services != nullptr) {
        services->showUtilizationTable();
    }
    setNeedsRefresh();
    if (!rules::canScan(AppState::getInstance()->hardwareInfo)) {
        showSsidUtilizationAlert();
    }
}

// `slot` must be 0 to 2, as it indexes waveTypes unchecked. TracePicker1 to TracePicker3 must stay
// consecutive: slot 2 opens TracePicker3, and pickerViewDidSelect subtracts TracePicker1 to get
// back to 2.
void SpectrumMenu::openTracePicker(int slot) {
    const uint8_t waveType = AppState::getInstance()->spectrumSettings.waveTypes[slot];
    openPicker(TracePicker1 + slot, {rules::waveTypeOfRow(waveType)});
}

void SpectrumMenu::onTrace1() {
    openTracePicker(0);
}

void SpectrumMenu::onTrace2() {
    openTracePicker(1);
}

void SpectrumMenu::onTrace3() {
    openTracePicker(2);
}

void SpectrumMenu::onClear() {
    AppState* state = AppState::getInstance();
    {
        // Both locks are held so that no holder of either sees half-cleared data, and
        // clearRequested is raised under them too. Code that takes these two locks singly should
        // keep this order, or two threads could each wait for the other.
        SpinLockGuard measurements(state->measurementDataLock);
        SpinLockGuard accessPoints(state->accessPointListLock);
        state->clearSpectrumData(false);
        state->clearRequested = true;
    }
    state->usageCounters.add(UsageCounters::Clear);
    // Runs after the locks are released, so writing the marker does not keep other threads
    // spinning. Without an open live history the clear leaves no marker.
    if (state->liveHistory != nullptr && state->liveHistory->isOpen()) {
        state->liveHistory->logMarker();
    }
}

// Sets the display range back to the band's full amplitude range, so nothing of an earlier
// automatic top remains.
void SpectrumMenu::onScaleOff() {
    AppState* state = AppState::getInstance();
    state->spectrumSettings.autoScale = 0;
    state->displayRangeLow = state->bandAmplitudeMin();
    state->displayRangeHigh = state->bandAmplitudeMax();
    setNeedsRefresh();
}

void SpectrumMenu::onScaleOn() {
    AppState* state = AppState::getInstance();
    state->spectrumSettings.autoScale = 1;
    {
        // Held from reading the levels to writing the range, so both limits come from one state of
        // the data. The refresh is requested after release.
        AppState::AllLocksGuard locks(*state);
        const float bottom = state->bandAmplitudeMin();
        const float ceiling = state->bandAmplitudeMax();
        float top = state->autoScaleTop();
        const float peak = state->peakLevel() + 2.0f;
        // The top is the larger of the automatic top and the peak plus 2, capped at the band's
        // maximum; the bottom stays at the band's minimum. With an automatic top of -40, a peak of
        // -30 and a maximum of -10 the result is -28; a peak of -5 would give -3 and is cut to
        // -10.
        if (peak > top) {
            top = peak;
        }
        if (top > ceiling) {
            top = ceiling;
        }
        state->displayRangeLow = bottom;
        state->displayRangeHigh = top;
    }
    setNeedsRefresh();
}

void SpectrumMenu::onInternalAttenuation() {
    openPicker(InternalAttenuationPicker,
               {attenuation::internalStepOfRow(AppState::getInstance()->commonSettings.internalAttenIndex)});
}

// The external value is spread over several wheels: externalRows gives the starting row of each,
// and externalOfRows puts the chosen rows together again in pickerViewDidSelect.
void SpectrumMenu::onExternalAttenuation() {
    openPicker(ExternalAttenuationPicker,
               attenuation::externalRows(AppState::getInstance()->commonSettings.externalAttenuation));
}

// ---- Pickers ----------------------------------------------------------------------

void SpectrumMenu::openPicker(int32_t picker, const std::vector<int32_t>& rows) {
    // Set before opening, because the picker gets this panel as its data source and the answers
    // depend on openPicker_.
    openPicker_ = picker;
    // If no picker could be opened, openPicker_ still names it, but no refresh is requested.
    if (PickerViewMenu::open(this, this, rows) == nullptr) {
        return;
    }
    setNeedsRefresh();
}

unsigned SpectrumMenu::numberOfComponents() {
    switch (openPicker_) {
        case BandPicker:
        case TracePicker1:
        case TracePicker2:
        case TracePicker3:
        case InternalAttenuationPicker:
            return 1;
        case ExternalAttenuationPicker:
            return static_cast<unsigned>(attenuation::kExternalWheelRows.size());
        default:
            return 0;
    }
}

unsigned SpectrumMenu::numberOfRowsInComponent(unsigned component) {
    switch (openPicker_) {
        case BandPicker:
            // The band rows are derived from hardwareInfo at each call, so the count, the titles
            // and the later selection all follow the hardware of that moment.
            return component == 0
                       ? static_cast<unsigned>(rules::bandRows(AppState::getInstance()->hardwareInfo).size())
                       : 0;
        case TracePicker1:
        case TracePicker2:
        case TracePicker3:
            return component == 0 ? rules::kWaveTypeCount : 0;
        case InternalAttenuationPicker:
            return component == 0 ? attenuation::kInternalSteps : 0;
        case ExternalAttenuationPicker:
            // The wheel number is checked before it indexes the table; a wheel past the last has
            // no rows.
            return component < attenuation::kExternalWheelRows.size()
                       ? attenuation::kExternalWheelRows[component]
                       : 0;
        default:
            return 0;
    }
}

std::string SpectrumMenu::titleForRow(unsigned component, unsigned row) {
    switch (openPicker_) {
        case BandPicker:
            return component == 0 ? bandTitleForRow(row) : std::string();
        case TracePicker1:
        case TracePicker2:
        case TracePicker3:
            // Clamped before narrowing to eight bits: row 258 would otherwise wrap to 2 and take
            // the title of another wave type.
            return component == 0 ? waveTitle(static_cast<uint8_t>(std::min(row, 255u))) : std::string();
        case InternalAttenuationPicker:
            return component == 0 ? attenuation::internalTitle(row) : std::string();
        case ExternalAttenuationPicker:
            return attenuation::externalWheelTitle(component, row);
        default:
            return std::string();
    }
}

// Relies on the three trace pickers having consecutive values. It uses the same colour rule as the
// trace buttons, so a row looks like the button will after it is chosen; the other pickers are
// white.
uint32_t SpectrumMenu::colorForRow(unsigned component, unsigned row) {
    const bool tracePicker = openPicker_ >= TracePicker1 && openPicker_ <= TracePicker3;
    if (tracePicker && component == 0) {
        return rules::waveColor(static_cast<uint8_t>(std::min(row, 255u)),
                                AppState::getInstance()->spectrumSettings.traceColors);
    }
    return 0xFFFFFF;
}

// A null picker or an empty selection stores nothing, yet the panel is still refreshed at the end.
void SpectrumMenu::pickerViewDidSelect(PickerViewMenu* picker) {
    const std::vector<int32_t> rows = picker != nullptr ? picker->selectedRows() : std::vector<int32_t>();
    AppState* state = AppState::getInstance();
    if (!rows.empty()) {
        switch (openPicker_) {
            case BandPicker: {
                // Remembered before selectBandRow overwrites them. Both are needed: moving from
                // one region to another inside band 2 leaves the band equal and shows only in the
                // region.
                const int32_t band = state->spectrumSettings.band;
                const uint8_t region = state->spectrumSettings.subGHzRegion;
                // A negative row names no band, like one past the last.
                selectBandRow(rows[0] >= 0 ? static_cast<std::size_t>(rows[0])
                                           : std::numeric_limits<std::size_t>::max());
                const bool changed =
                    band != state->spectrumSettings.band || region != state->spectrumSettings.subGHzRegion;
                // During a replay the new band is stored, but the playback clock and the history
                // are left alone. Choosing the current band again does not reset them either.
                if (!state->replayActive && changed) {
                    restartPlaybackClock(*state, AppState::currentTimeMs());
                    if (SceneServices* services = scene()) {
                        services->requestHistoryReload();
                    }
                }
                // Requested for each band choice, also when the band did not change or a replay is
                // active.
                rules::requestRestart(session(), rules::bandRestart());
                break;
            }
            case TracePicker1:
            case TracePicker2:
            case TracePicker3:
                // Takes effect through the refresh alone; unlike a band or internal attenuation
                // choice, it requests no restart.
                state->spectrumSettings.waveTypes[openPicker_ - TracePicker1] = rules::waveTypeOfRow(rows[0]);
                break;
            case InternalAttenuationPicker:
                state->commonSettings.internalAttenIndex = attenuation::internalStepOfRow(rows[0]);
                rules::requestRestart(session(), rules::internalAttenuationRestart());
                break;
            case ExternalAttenuationPicker:
                state->commonSettings.externalAttenuation = attenuation::externalOfRows(rows);
                break;
            default:
                break;
        }
    }
    setNeedsRefresh();
}

// ---- Bands and titles -------------------------------------------------------------

std::string SpectrumMenu::bandTitleForRow(std::size_t row) const {
    const std::vector<rules::BandRow> rows = rules::bandRows(AppState::getInstance()->hardwareInfo);
    // A row past the last gives an empty title, which covers both the picker and the band button.
    return row < rows.size() ? localizedString(rows[row].titleKey) : std::string();
}

std::size_t SpectrumMenu::currentBandRow() const {
    const AppState* state = AppState::getInstance();
    return rules::bandRowOf(rules::bandRows(state->hardwareInfo), state->spectrumSettings.band,
                            state->spectrumSettings.subGHzRegion);
}

void SpectrumMenu::selectBandRow(std::size_t row) {
    AppState* state = AppState::getInstance();
    const std::vector<rules::BandRow> rows = rules::bandRows(state->hardwareInfo);
    // A row that names no band leaves the settings as they are; pickerViewDidSelect then sees no
    // change.
    if (row >= rows.size()) {
        return;
    }
    state->spectrumSettings.band = rows[row].band;
    // The region is written for band 2 alone. After region 1 of band 2, choosing band 0 keeps
    // region 1 stored.
    if (rows[row].band == 2) {
        state->spectrumSettings.subGHzRegion = rows[row].region;
    }
}

std::string SpectrumMenu::waveTitle(uint8_t waveType) const {
    // The range check comes before the key lookup, so a stored type past the last is shown as a
    // plain, unlocalised "UNKNOWN".
    return waveType < rules::kWaveTypeCount ? localizedString(rules::waveTitleKey(waveType)) : "UNKNOWN";
}

// Null for a mode outside 0 to 2; the refresh closures in init pass the fixed modes 0, 1 and 2.
cocos2d::ui::Button* SpectrumMenu::getModeButton(int displayMode) const {
    switch (displayMode) {
        case 0:
            return realButton_;
        case 1:
            return waterfallButton_;
        case 2:
            return bothButton_;
        default:
            return nullptr;
    }
}

cocos2d::ui::Button* SpectrumMenu::getTraceButton(int slot) const {
    return slot >= 0 && slot < 3 ? traceButtons_[slot] : nullptr;
}

// ---- Alerts -----------------------------------------------------------------------

void SpectrumMenu::showAlert(const char* titleKey, const char* messageKey, bool withWebsite) {
    std::vector<std::string> buttons = {localizedString("ALERTVIEW_OK")};
    if (withWebsite) {
        buttons.push_back(localizedString("ALERTVIEW_WEBSITE"));
    }
    AlertViewLayer* alert =
        AlertViewLayer::create(localizedString(titleKey), localizedString(messageKey), "", buttons);
    if (alert == nullptr) {
        return;
    }
    // Recorded before it is shown, so that a dismissal finds its entry and the destructor can
    // reach it. Several alerts may be held at once.
    alerts_.push_back(alert);
    alert->setDelegate(this);
    alert->show();
}

void SpectrumMenu::showSsidUnavailableAlert() {
    showAlert("SPECTRUM_MENU_SSID_UNAVAILABLE_ALERT_TITLE", "SPECTRUM_MENU_SSID_UNAVAILABLE_ALERT_MSG", true);
}

void SpectrumMenu::showSsidWaterfallAlert() {
    showAlert("SPECTRUM_MENU_SSID_WATERFALL_ALERT_TITLE", "SPECTRUM_MENU_SSID_WATERFALL_ALERT_MSG", false);
}

void SpectrumMenu::showSsidUtilizationAlert() {
    showAlert("SPECTRUM_MENU_SSID_UTILIZATION_ALERT_TITLE", "SPECTRUM_MENU_SSID_UTILIZATION_ALERT_MSG", true);
}

// An alert that is not in the list is ignored.
void SpectrumMenu::alertViewDidDismissWithButtonIndex(AlertViewLayer* alert, int /*buttonIndex*/) {
    // Both buttons only close the alert. The panel lets go of it here.
    auto it = std::find(alerts_.begin(), alerts_.end(), alert);
    if (it != alerts_.end()) {
        (*it)->setDelegate(nullptr);
        // Erased last: it drops the panel's reference and invalidates the iterator, so the
        // delegate has to be cleared before.
        alerts_.erase(it);
    }
}
