/*
 * Builds the measurement rows (peak trace, three peak counts, channel plans, access points) and
 * writes the choices into AppState's spectrum settings. For each peak row, peakRow works out which
 * stored count it controls, and the slider converts between percent and count. The peak-trace and
 * channel-plan buttons share one picker mechanism: openPicker records which picker is open, and
 * the methods that supply its rows and receive its selection branch on that record. The buttons'
 * callbacks read the settings again at each refresh, so a handler only stores a value and asks for
 * one.
 */
#include "menus/SpectrumMeasureMenu.h"

#include <algorithm>

#include "base/RefPtr.h"
#include "core/AppState.h"
#include "core/ChannelPlan.h"
#include "core/Localization.h"
#include "menus/MenuPanelSupport.h"
#include "scene/MenuController.h"
#include "ui/Button.h"
#include "ui/Layout.h"
#include "ui/Text.h"
#include "wifi/AccountMenu.h"

namespace {

using cocos2d::ui::Button;
using cocos2d::ui::Layout;
using cocos2d::ui::Slider;
using cocos2d::ui::Text;

// Tied to the slider's steps: 5 peaks at 20 % each fill it exactly. A new maximum needs a new
// factor in both countForPercent and percentForCount.
constexpr int kMaxPeaks = 5;
constexpr uint8_t kWaterfallOnly = 1;
// Where the waterfall's two counts sit in SpectrumSettings::peakCounts, after the five traces'.
constexpr int kHorizontalCountIndex = 5;
constexpr int kVerticalCountIndex = 6;
// The 5 GHz picker's rows 1 to 4 are the plans from Wifi5GHz20MHz on.
constexpr int k5GHzPlanOffset = static_cast<int>(ChannelPlan::Wifi5GHz20MHz) - 1;

}  // namespace

// ---- Rules -------------------------------------------------------------------------

SpectrumMeasureMenu::PeakRow SpectrumMeasureMenu::peakRow(int row, int displayMode,
                                                          const std::array<uint8_t, 3>& waveTypes) {
    // Checked before waveTypes is indexed, as it has three entries. A countIndex of -1 tells the
    // callers that the row has no count to read or write.
    if (row < 0 || row > 2) {
        return {NoPeaks, -1};
    }
    // The trace slots are ignored in this mode: the first two rows take the waterfall's own counts
    // and the third has none.
    if (displayMode == kWaterfallOnly) {
        switch (row) {
            case 0:
                return {HorizontalPeaks, kHorizontalCountIndex};
            case 1:
                return {VerticalPeaks, kVerticalCountIndex};
            default:
                return {NoPeaks, -1};
        }
    }
    // With wave types {3, 1, 3}, row 0 gives title 3 and index 2, row 1 gives title 1 and index 0,
    // and row 2, repeating row 0, is set to 0 and ends with no peaks.
    int type = waveTypes[static_cast<std::size_t>(row)];
    // A trace shown in two slots has one count, controlled by its first slot's row.
    for (int earlier = 0; earlier < row; ++earlier) {
        if (waveTypes[static_cast<std::size_t>(earlier)] == type) {
            type = 0;
        }
    }
    // Types 1 to 5 use indices 0 to 4, just below the waterfall's two. An empty slot (0) and the
    // heat map (6) have no count.
    if (type >= 1 && type <= 5) {
        return {type, type - 1};
    }
    return {NoPeaks, -1};
}

int SpectrumMeasureMenu::countForPercent(int percent) {
    // Single precision, as the stored counts were always computed: 20 % a peak, 100 % for 5.
    const float clamped = static_cast<float>(std::clamp(percent, 0, 100));
    // The cast cuts off the fraction: 39 % is 1.95 and gives 1, 40 % gives 2. The clamp above
    // keeps the result within 0 to 5, so it fits the uint8_t it is stored in.
    return static_cast<int>(clamped * 0.05f);
}

// Inverse of countForPercent for 0 to 5: 3 becomes 60 %, which turns back into 3, so placing the
// slider does not alter a valid count. A count of 7 is held at 5 and gives 100 %.
int SpectrumMeasureMenu::percentForCount(int count) {
    return std::clamp(count, 0, kMaxPeaks) * 20;
}

// Titles 1 to 5 are the wave-type numbers themselves, which is why peakRow can pass a type on as
// the title. Any value without a case, NoPeaks included, gets the "none" title.
std::string SpectrumMeasureMenu::peakRowTitle(int title) {
    switch (title) {
        case 1:
            return localizedString("SPECTRUM_MEASURE_PEAKS_RAW_TITLE");
        case 2:
            return localizedString("SPECTRUM_MEASURE_PEAKS_DECAY_TITLE");
        case 3:
            return localizedString("SPECTRUM_MEASURE_PEAKS_AVERAGE_TITLE");
        case 4:
            return localizedString("SPECTRUM_MEASURE_PEAKS_MAX_HOLD_TITLE");
        case 5:
            return localizedString("SPECTRUM_MEASURE_PEAKS_MIN_HOLD_TITLE");
        case HorizontalPeaks:
            return localizedString("SPECTRUM_MEASURE_PEAKS_HORZ_TITLE");
        case VerticalPeaks:
            return localizedString("SPECTRUM_MEASURE_PEAKS_VERT_TITLE");
        default:
            return localizedString("SPECTRUM_MEASURE_PEAKS_NONE_TITLE");
    }
}

// Serves both the peak-trace button and the picker's rows, so the two show the same wording for a
// value.
std::string SpectrumMeasureMenu::waveTypeTitle(int waveType) {
    switch (waveType) {
        case 0:
            return localizedString("SPECTRUM_WAVE_NONE");
        case 1:
            return localizedString("SPECTRUM_WAVE_RAW");
        case 2:
            return localizedString("SPECTRUM_WAVE_DECAY");
        case 3:
            return localizedString("SPECTRUM_WAVE_AVERAGE");
        case 4:
            return localizedString("SPECTRUM_WAVE_MAX_HOLD");
        case 5:
            return localizedString("SPECTRUM_WAVE_MIN_HOLD");
        case 6:
            return localizedString("SPECTRUM_WAVE_HEAT_MAP");
        default:
            return "UNKNOWN";
    }
}

// The switch has no default, which lets a compiler warn when a plan is added without a title. A
// number that matches no plan drops through to the last return.
std::string SpectrumMeasureMenu::channelPlanTitle(int plan) {
    switch (static_cast<ChannelPlan>(plan)) {
        case ChannelPlan::None:
            return localizedString("SPECTRUM_MEASURE_GUIDE_NONE");
        case ChannelPlan::B:
            return localizedString("SPECTRUM_MEASURE_GUIDE_B");
        case ChannelPlan::G:
            return localizedString("SPECTRUM_MEASURE_GUIDE_G");
        case ChannelPlan::Wifi2p4GHz20MHz:
            return localizedString("SPECTRUM_MEASURE_GUIDE_2_4GHZ_20MHZ");
        case ChannelPlan::Wifi2p4GHz40MHzBelow:
            return localizedString("SPECTRUM_MEASURE_GUIDE_2_4GHZ_40MHZ_BELOW");
        case ChannelPlan::Wifi2p4GHz40MHzAbove:
            return localizedString("SPECTRUM_MEASURE_GUIDE_2_4GHZ_40MHZ_ABOVE");
        case ChannelPlan::ZigBee:
            return localizedString("SPECTRUM_MEASURE_GUIDE_ZIGBEE");
        case ChannelPlan::KVDCustom:
            return localizedString("SPECTRUM_MEASURE_GUIDE_KVD_CUSTOM");
        case ChannelPlan::Wifi5GHz20MHz:
            return localizedString("SPECTRUM_MEASURE_GUIDE_5GHZ_20MHZ");
        case ChannelPlan::Wifi5GHz40MHz:
            return localizedString("SPECTRUM_MEASURE_GUIDE_5GHZ_40MHZ");
        case ChannelPlan::Wifi5GHz80MHz:
            return localizedString("SPECTRUM_MEASURE_GUIDE_5GHZ_80MHZ");
        case ChannelPlan::Wifi5GHz160MHz:
            return localizedString("SPECTRUM_MEASURE_GUIDE_5GHZ_160MHZ");
    }
    return "UNKNOWN";
}

// ---- Building -----------------------------------------------------------------------

namespace {

const PerSize<PanelWidth> kSpectrumMeasureMenuWidths = {
    .byClass = {{.share = 0.75f}, {.share = 0.5f}, {.share = 0.4f}, {.points = 384.0f}},
    .other = {.points = 384.0f},
};

}  // namespace

bool SpectrumMeasureMenu::init() {
    if (!MenuLayer::init()) {
        return false;
    }
    setPanelWidths(kSpectrumMeasureMenuWidths);
    const AppState* state = AppState::getInstance();
    const HardwareInfo& hardware = state->hardwareInfo;
    // The callbacks below capture this reference and outlive init. It must refer to the live
    // settings, because a copy would keep showing the values from when the menu was built.
    const SpectrumSettings& spectrum = state->spectrumSettings;
    const bool anyScan =
        hardware.supportsSsidScan[0] || hardware.supportsSsidScan[1] || hardware.supportsSsidScan[2];
    const auto centre = cocos2d::TextHAlignment::CENTER;
    // One title column for the rows of one title and one control, wide enough for two-line titles.
    const WidthRule titleColumn = [](const RowMetrics& m) {
        return textWidth("CHANNEL \n(ON TOP): ", m.fontSize);
    };
    // Wraps a handler so that the press is counted after it has run. The peak sliders are not
    // wrapped, so dragging one does not add to the count.
    auto counted = [this](void (SpectrumMeasureMenu::*handler)()) {
        return [this, handler] {
            (this->*handler)();
            menu_support::countAction();
        };
    };
    // Scanning, as the refresh finds it: the access-point rows are greyed out without it.
    auto scanOn = [&spectrum] { return spectrum.ssidScanOn != 0; };

    declareRow()
        .text(localizedString("SPECTRUM_MEASURE_PEAKS_TOP_TITLE"))
        .align(centre)
        .width(titleColumn)
        .button(waveTypeTitle(spectrum.peakTrace), counted(&SpectrumMeasureMenu::onPeakTrace))
        .shows([&spectrum] { return waveTypeTitle(spectrum.peakTrace); })
        .into(peakTraceButton_);
    // The callbacks hold only the row number and ask currentPeakRow each time, because the display
    // mode or a trace slot may change and give the row another count, or none.
    for (int i = 0; i < 3; ++i) {
        declareRow()
            .text(localizedString("SPECTRUM_MEASURE_PEAKS_TOP_TITLE"))
            .align(centre)
            .width(titleColumn)
            .into(peakTitles_[static_cast<std::size_t>(i)])
            .slider([this, i](int percent) { onPeakSlider(i, percent); })
            .enabledWhen([this, i] { return currentPeakRow(i).countIndex >= 0; })
            // The slider reports the move like a drag, and its handler stores the count it stands
            // for: a count above 5 becomes 5.
            .percent([this, i, &spectrum] {
                const PeakRow peak = currentPeakRow(i);
                return peak.countIndex < 0
                           ? 0
                           : percentForCount(spectrum.peakCounts[static_cast<std::size_t>(peak.countIndex)]);
            })
            .into(peakSliders_[static_cast<std::size_t>(i)])
            .text("1")
            .align(centre)
            .width([](const RowMetrics& m) { return textWidth("  99", m.fontSize); })
            .refresh([this, i] { updatePeakRow(i); })
            .into(peakCounts_[static_cast<std::size_t>(i)]);
    }
    // Either capability is enough for the row: scanning or measuring in this band. The 5 GHz row
    // follows the same rule with its own index.
    declareRow(hardware.supportsSsidScan[1] || hardware.supports2p4GHz)
        .text(localizedString("SPECTRUM_MEASURE_GUIDE_2_4GHZ_TITLE"))
        .align(centre)
        .width(titleColumn)
        .button(localizedString("SPECTRUM_MEASURE_GUIDE_2_4GHZ_40MHZ_BELOW"),
                counted(&SpectrumMeasureMenu::onGuide2p4GHz))
        .shows([&spectrum] { return channelPlanTitle(static_cast<int>(spectrum.channelPlan2p4GHz.load())); })
        .into(guide2p4GHzButton_);
    declareRow(hardware.supportsSsidScan[2] || hardware.supports5GHz)
        .text(localizedString("SPECTRUM_MEASURE_GUIDE_5GHZ_TITLE"))
        .align(centre)
        .width(titleColumn)
        .button(localizedString("SPECTRUM_MEASURE_GUIDE_2_4GHZ_40MHZ_BELOW"),
                counted(&SpectrumMeasureMenu::onGuide5GHz))
        .shows([&spectrum] { return channelPlanTitle(static_cast<int>(spectrum.channelPlan5GHz.load())); })
        .into(guide5GHzButton_);
    // Decided once, at building. Scanning switched off later greys the rows out through scanOn,
    // but switching it on later does not add rows that were left out here.
    const bool accessPointRows = spectrum.ssidScanOn && anyScan;
    // Off and On are two buttons whose conditions are opposites, so exactly one is marked selected
    // for any stored value.
    declareRow(accessPointRows)
        .text(localizedString("SPECTRUM_MEASURE_SSID_INFO_BUTTON"))
        .align(centre)
        .button(localizedString("BUTTON_OFF"), counted(&SpectrumMeasureMenu::onSsidInfoOff))
        .look([&spectrum, scanOn] { return lookOf(scanOn(), spectrum.showSsidInfo == 0); })
        .into(ssidInfoOffButton_)
        .button(localizedString("BUTTON_ON"), counted(&SpectrumMeasureMenu::onSsidInfoOn))
        .look([&spectrum, scanOn] { return lookOf(scanOn(), spectrum.showSsidInfo != 0); })
        .into(ssidInfoOnButton_);
    // The second argument to lookOf is a fixed false: this button opens another menu and has no on
    // state to show.
    declareRow(accessPointRows)
        .text(localizedString("SPECTRUM_MEASURE_SITE_EVAL_TITLE"))
        .align(centre)
        .button(localizedString("SPECTRUM_MEASURE_SITE_EVAL_BUTTON"),
                counted(&SpectrumMeasureMenu::onSiteEvaluation))
        .look([scanOn] { return lookOf(scanOn(), false); })
        .into(siteEvaluationButton_);
    return true;
}

// ---- Refresh and the sliders ------------------------------------------------------------

SpectrumMeasureMenu::PeakRow SpectrumMeasureMenu::currentPeakRow(int row) const {
    const SpectrumSettings& spectrum = AppState::getInstance()->spectrumSettings;
    // The three slots are copied first, so that peakRow's search for a repeated trace works on one
    // set of values and needs no access to AppState.
    const std::array<uint8_t, 3> types = {spectrum.waveTypes[0], spectrum.waveTypes[1],
                                          spectrum.waveTypes[2]};
    return peakRow(row, spectrum.displayMode, types);
}

// Called by the refresh and directly by onPeakSlider. It writes to the title and count texts
// without a null check, so init must have built them.
void SpectrumMeasureMenu::updatePeakRow(int row) {
    if (row < 0 || row > 2) {
        return;
    }
    const PeakRow peak = currentPeakRow(row);
    const SpectrumSettings& spectrum = AppState::getInstance()->spectrumSettings;
    // A row without a count shows 0, matching the slider's position for it.
    const int count =
        peak.countIndex < 0 ? 0 : int(spectrum.peakCounts[static_cast<std::size_t>(peak.countIndex)].load());
    peakTitles_[static_cast<std::size_t>(row)]->setString(peakRowTitle(peak.title));
    peakCounts_[static_cast<std::size_t>(row)]->setString(std::to_string(count));
}

// The target is looked up at the moment of the move. In a row showing trace type 2, 65 % is 3.25,
// so 3 goes to peakCounts[1]. Without a count nothing is stored, but the texts are still brought
// up to date at once.
void SpectrumMeasureMenu::onPeakSlider(int row, int percent) {
    const PeakRow peak = currentPeakRow(row);
    if (peak.countIndex >= 0) {
        AppState::getInstance()->spectrumSettings.peakCounts[static_cast<std::size_t>(peak.countIndex)] =
            static_cast<uint8_t>(countForPercent(percent));
    }
    updatePeakRow(row);
}

// ---- Buttons and pickers ------------------------------------------------------------------

void SpectrumMeasureMenu::onPeakTrace() {
    const int trace = AppState::getInstance()->spectrumSettings.peakTrace;
    openPicker(PeakTracePicker, trace >= 1 && trace <= 6 ? trace : 0);
}

// Picker rows 1 to 7 are the plan numbers themselves, so no offset is needed. Any other plan opens
// the picker on row 0.
void SpectrumMeasureMenu::onGuide2p4GHz() {
    const int plan = static_cast<int>(AppState::getInstance()->spectrumSettings.channelPlan2p4GHz.load());
    openPicker(Guide2p4GHzPicker, plan >= 1 && plan <= 7 ? plan : 0);
}

void SpectrumMeasureMenu::onGuide5GHz() {
    const int plan = static_cast<int>(AppState::getInstance()->spectrumSettings.channelPlan5GHz.load());
    // The bounds and the offset belong together: with Wifi5GHz20MHz at 8 the offset is 7, and plan
    // 10 opens on row 3. Renumbering the plans means changing both.
    openPicker(Guide5GHzPicker, plan >= 8 && plan <= 11 ? plan - k5GHzPlanOffset : 0);
}

void SpectrumMeasureMenu::openPicker(int32_t picker, int32_t startRow) {
    // Set before the picker opens, because the row and title methods below answer from it; asked
    // earlier, they would describe the picker opened before. Nothing here resets it afterwards.
    openPicker_ = picker;
    PickerViewMenu::open(this, this, {startRow});
    setNeedsRefresh();
}

// The range test relies on the picker numbers being consecutive, with PeakTracePicker the lowest
// and Guide5GHzPicker the highest.
unsigned SpectrumMeasureMenu::numberOfComponents() {
    return openPicker_ >= PeakTracePicker && openPicker_ <= Guide5GHzPicker ? 1u : 0u;
}

// Each count is one row for "none" plus the choices: five traces, seven 2.4 GHz plans or four 5
// GHz plans. They have to match the rows pickerViewDidSelect accepts, or a row on show would store
// "none".
unsigned SpectrumMeasureMenu::numberOfRowsInComponent(unsigned /*component*/) {
    switch (openPicker_) {
        case PeakTracePicker:
            return 6;
        case Guide2p4GHzPicker:
            return 8;
        case Guide5GHzPicker:
            return 5;
        default:
            return 0;
    }
}

// The mapping from row to value must be the one used when storing. In the 5 GHz picker, row 2 with
// an offset of 7 is titled as plan 9, which is also what selecting it writes.
std::string SpectrumMeasureMenu::titleForRow(unsigned /*component*/, unsigned row) {
    switch (openPicker_) {
        case PeakTracePicker:
            return waveTypeTitle(row >= 1 && row <= 6 ? static_cast<int>(row) : 0);
        case Guide2p4GHzPicker:
            return channelPlanTitle(row >= 1 && row <= 7 ? static_cast<int>(row) : 0);
        case Guide5GHzPicker:
            return channelPlanTitle(row >= 1 && row <= 4 ? static_cast<int>(row) + k5GHzPlanOffset : 0);
        default:
            return "UNKNOWN";
    }
}

void SpectrumMeasureMenu::pickerViewDidSelect(PickerViewMenu* picker) {
    // A null picker or an empty selection leaves the settings untouched; the refresh at the end is
    // asked for all the same.
    const std::vector<int32_t> rows = picker != nullptr ? picker->selectedRows() : std::vector<int32_t>();
    if (!rows.empty()) {
        // Each picker here has a single component, so the first entry is the whole choice.
        const int32_t r = rows[0];
        SpectrumSettings& spectrum = AppState::getInstance()->spectrumSettings;
        switch (openPicker_) {
            case PeakTracePicker:
                spectrum.peakTrace = static_cast<uint8_t>(r >= 1 && r <= 5 ? r : 0);
                break;
            case Guide2p4GHzPicker:
                spectrum.channelPlan2p4GHz = static_cast<ChannelPlan>(r >= 1 && r <= 7 ? r : 0);
                break;
            case Guide5GHzPicker:
                // Reverses the step in onGuide5GHz: row 3 with an offset of 7 stores plan 10. Row
                // 0, or a row beyond 4, stores None.
                spectrum.channelPlan5GHz =
                    r >= 1 && r <= 4 ? static_cast<ChannelPlan>(r + k5GHzPlanOffset) : ChannelPlan::None;
                break;
            default:
                break;
        }
    }
    // Makes the `shows` callbacks run again, which puts the new choice on the button that opened
    // the picker.
    setNeedsRefresh();
}

void SpectrumMeasureMenu::onSsidInfoOff() {
    AppState::getInstance()->spectrumSettings.showSsidInfo = 0;
    setNeedsRefresh();
}

void SpectrumMeasureMenu::onSsidInfoOn() {
    AppState::getInstance()->spectrumSettings.showSsidInfo = 1;
    setNeedsRefresh();
}

void SpectrumMeasureMenu::onSiteEvaluation() {
    // The menu is handed to the controller only if it could be created; otherwise the press
    // changes nothing on screen.
    if (auto* account = cocos2d::create<AccountMenu>()) {
        MenuController::getInstance()->addMenu(account, cocos2d::Rect::ZERO);
    }
    setNeedsRefresh();
}

// ---- Widgets -------------------------------------------------------------------------------

Slider* SpectrumMeasureMenu::getPeakSlider(int row) const {
    // A row outside 0 to 2 gives null, here and in the two getters below, so callers have to test
    // the result.
    return row >= 0 && row < 3 ? peakSliders_[static_cast<std::size_t>(row)] : nullptr;
}

Text* SpectrumMeasureMenu::getPeakTitle(int row) const {
    return row >= 0 && row < 3 ? peakTitles_[static_cast<std::size_t>(row)] : nullptr;
}

Text* SpectrumMeasureMenu::getPeakCount(int row) const {
    return row >= 0 && row < 3 ? peakCounts_[static_cast<std::size_t>(row)] : nullptr;
}
