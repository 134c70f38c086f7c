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

constexpr uint8_t kWaveDecay = 2;
constexpr uint8_t kWaveAverage = 3;

float textWidth(const std::string& text, float fontSize) {
    Text* probe = MenuLayer::createText(text, fontSize);
    return probe != nullptr ? probe->getContentSize().width : 0.0f;
}

float widthOf(const cocos2d::Node* node) {
    return node != nullptr ? node->getContentSize().width : 0.0f;
}

// A text that keeps the width it is given (its value may change; the row must not move).
void fixTextWidth(Text* text, float width) {
    if (text == nullptr) {
        return;
    }
    text->ignoreContentAdaptWithSize(false);
    text->setContentSize(cocos2d::Size(width, text->getContentSize().height));
}

cocos2d::Color3B unpacked(uint32_t rgb) {
    return cocos2d::Color3B(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                            static_cast<uint8_t>(rgb));
}

bool anySlotIs(const AppState& state, uint8_t waveType) {
    for (const auto& slot : state.spectrumSettings.waveTypes) {
        if (slot == waveType) {
            return true;
        }
    }
    return false;
}

void countAction() {
    AppState::getInstance()->usageCounters.add(UsageCounters::Action);
}

}  // namespace

SpectrumMenu::~SpectrumMenu() {
    // An alert outlives the panel when the panel is taken away at once (a window resize);
    // it must not report to a freed delegate.
    for (AlertViewLayer* alert : alerts_) {
        alert->setDelegate(nullptr);
        alert->release();
    }
    for (cocos2d::Ref* node : retained_) {
        node->release();
    }
}

// ---- Building ---------------------------------------------------------------------

Layout* SpectrumMenu::beginRow() {
    Layout* row = createRowLayout();
    row->retain();
    retained_.push_back(row);
    addRow(row);
    return row;
}

Text* SpectrumMenu::addText(Layout* row, const std::string& text, Text** member) {
    Text* label = createText(text, getFontSize());
    label->retain();
    retained_.push_back(label);
    row->addChild(label);
    if (member != nullptr) {
        *member = label;
    }
    return label;
}

Button* SpectrumMenu::addButton(Layout* row, const std::string& title, void (SpectrumMenu::*handler)(),
                                Button** member) {
    Button* button = createButton(title, getFontSize());
    button->retain();
    retained_.push_back(button);
    button->addTouchEventListener([this, handler](cocos2d::Ref*, cocos2d::ui::Widget::TouchEventType type) {
        if (type == cocos2d::ui::Widget::TouchEventType::ENDED) {
            (this->*handler)();
            countAction();
        }
    });
    row->addChild(button);
    *member = button;
    return button;
}

Slider* SpectrumMenu::addSlider(Layout* row, Slider** member) {
    Slider* slider = createSlider();
    slider->retain();
    retained_.push_back(slider);
    slider->addEventListener(
        [this](cocos2d::Ref* sender, Slider::EventType type) { onSliderEvent(sender, type); });
    row->addChild(slider);
    *member = slider;
    return slider;
}

bool SpectrumMenu::init() {
    if (!MenuLayer::init()) {
        return false;
    }
    AppState* state = AppState::getInstance();
    const HardwareInfo& hardware = state->hardwareInfo;
    const bool scans = rules::canScan(hardware);
    const bool connected = state->accessoryConnected;

    Layout* row = bandRow_ = beginRow();
    addText(row, localizedString("SPECTRUM_MENU_BAND_TITLE"), &bandTitle_);
    addButton(row, localizedString("SPECTRUM_MENU_BAND_2_4GHZ"), &SpectrumMenu::onBand, &bandButton_);

    row = modeRow_ = beginRow();
    addText(row, localizedString("SPECTRUM_MENU_MODE_TITLE"), &modeTitle_);
    addButton(row, localizedString("SPECTRUM_MENU_MODE_REAL_BUTTON"), &SpectrumMenu::onReal, &realButton_);
    addButton(row, localizedString("SPECTRUM_MENU_MODE_WATERFALL_BUTTON"), &SpectrumMenu::onWaterfall,
              &waterfallButton_);
    addButton(row, localizedString("SPECTRUM_MENU_MODE_BOTH_BUTTON"), &SpectrumMenu::onBoth, &bothButton_);

    if (scans) {
        row = scanRow_ = beginRow();
        addText(row, localizedString("SPECTRUM_MENU_SSID_TITLE"), &scanTitle_);
        addButton(row, localizedString("BUTTON_OFF"), &SpectrumMenu::onScanOff, &scanOffButton_);
        addButton(row, localizedString("BUTTON_ON"), &SpectrumMenu::onScanOn, &scanOnButton_);
        addButton(row, localizedString("SPECTRUM_MENU_SSID_TABLE_BUTTON"), &SpectrumMenu::onAccessPointTable,
                  &tableButton_);
        if (!hardware.scanAlongsideSpectrum) {
            row = refreshRow_ = beginRow();
            addText(row, localizedString("SPECTRUM_MENU_REFRESH_TITLE") + "  ", &refreshTitle_);
            addSlider(row, &refreshSlider_);
            addText(row, "60.0ms", &refreshValue_);
        }
        row = beginRow();
        addButton(row, localizedString("SPECTRUM_MENU_UTILIZATION_BUTTON"), &SpectrumMenu::onUtilizationTable,
                  &utilizationButton_);
    }

    void (SpectrumMenu::*const traceHandlers[3])() = {&SpectrumMenu::onTrace1, &SpectrumMenu::onTrace2,
                                                      &SpectrumMenu::onTrace3};
    for (int slot = 0; slot < 3; ++slot) {
        row = beginRow();
        addButton(row, localizedString("SPECTRUM_WAVE_NONE"), traceHandlers[slot], &traceButtons_[slot]);
    }

    row = beginRow();
    addButton(row, localizedString("SPECTRUM_MENU_CLEAR_BUTTON"), &SpectrumMenu::onClear, &clearButton_);

    row = holdRow_ = beginRow();
    addText(row, localizedString("SPECTRUM_MENU_HOLD_TIME_TITLE") + " ", &holdTitle_);
    addSlider(row, &holdSlider_);
    addText(row, "60.0ms", &holdValue_);

    row = decayRow_ = beginRow();
    addText(row, localizedString("SPECTRUM_MENU_DECAY_AMOUNT_TITLE") + " ", &decayTitle_);
    addSlider(row, &decaySlider_);
    addText(row, "2.00dB", &decayValue_);

    row = averageRow_ = beginRow();
    addText(row, localizedString("SPECTRUM_MENU_AVERAGE_AMOUNT_TITLE") + " ", &averageTitle_);
    addSlider(row, &averageSlider_);
    addText(row, "1.00ms", &averageValue_);

    row = scaleRow_ = beginRow();
    addText(row, localizedString("SPECTRUM_MENU_SCALE_WAVE_TITLE"), &scaleTitle_);
    addButton(row, localizedString("BUTTON_OFF"), &SpectrumMenu::onScaleOff, &scaleOffButton_);
    addButton(row, localizedString("BUTTON_ON"), &SpectrumMenu::onScaleOn, &scaleOnButton_);

    if (connected && hardware.supportsAttenuation) {
        row = internalRow_ = beginRow();
        addText(row, localizedString("POWER_INTERNAL_ATTEN_TITLE"), &internalTitle_);
        addButton(row, "0 dBm", &SpectrumMenu::onInternalAttenuation, &internalButton_);
    }
    if (connected) {
        row = externalRow_ = beginRow();
        addText(row, localizedString("POWER_EXTERNAL_ATTEN_TITLE"), &externalTitle_);
        addButton(row, "0 dBm", &SpectrumMenu::onExternalAttenuation, &externalButton_);
    }

    for (Text* value : {refreshValue_, holdValue_, decayValue_, averageValue_}) {
        if (value != nullptr) {
            value->setTextHorizontalAlignment(cocos2d::TextHAlignment::RIGHT);
        }
    }
    return true;
}

float SpectrumMenu::preferredWidth(int deviceClass) {
    const float visible = cocos2d::Director::getInstance()->getVisibleSize().width;
    switch (deviceClass) {
        case 0:
            return 0.85f * visible;
        case 1:
            return 0.6f * visible;
        case 2:
            return 0.45f * visible;
        default:
            return 384.0f;
    }
}

void SpectrumMenu::layoutRow(Layout* row) {
    MenuLayer::layoutRow(row);
    const float inner = getContentSize().width - getMargins().left - getMargins().right;
    const float s = getItemSpacing();
    const float font = getFontSize();

    if (row == bandRow_ || row == internalRow_ || row == externalRow_) {
        Text* title = row == bandRow_ ? bandTitle_ : row == internalRow_ ? internalTitle_ : externalTitle_;
        Button* value = row == bandRow_       ? bandButton_
                        : row == internalRow_ ? internalButton_
                                              : externalButton_;
        setWidgetWidth(value, inner - (widthOf(title) + s));
    } else if (row == modeRow_ || row == scanRow_) {
        Text* title = row == modeRow_ ? modeTitle_ : scanTitle_;
        const float each = (inner - (widthOf(title) + 3.0f * s)) / 3.0f;
        for (cocos2d::Node* child : row->getChildren()) {
            if (auto* button = dynamic_cast<Button*>(child)) {
                setWidgetWidth(button, each);
            }
        }
    } else if (row == refreshRow_) {
        const float title = textWidth(refreshTitle_->getString(), font);
        const float value = textWidth(localizedString("SPECTRUM_MENU_REFRESH_ALWAYS") + " ", font);
        fixTextWidth(refreshTitle_, title);
        fixTextWidth(refreshValue_, value);
        setWidgetWidth(refreshSlider_, inner - (2.0f * s + title + value));
    } else if (row == holdRow_ || row == decayRow_ || row == averageRow_) {
        // One column for the three titles, so the sliders line up; wide enough for the
        // longest title in any language.
        float title = textWidth(averageTitle_->getString() + "  ", font);
        title = std::max(
            {title, textWidth(holdTitle_->getString(), font), textWidth(decayTitle_->getString(), font)});
        const float value = textWidth("10.00dBm  ", font);
        Text* titleText = row == holdRow_ ? holdTitle_ : row == decayRow_ ? decayTitle_ : averageTitle_;
        Text* valueText = row == holdRow_ ? holdValue_ : row == decayRow_ ? decayValue_ : averageValue_;
        Slider* slider = row == holdRow_ ? holdSlider_ : row == decayRow_ ? decaySlider_ : averageSlider_;
        fixTextWidth(titleText, title);
        fixTextWidth(valueText, value);
        setWidgetWidth(slider, inner - (2.0f * s + title + value));
    } else if (row == scaleRow_) {
        const float each = (inner - (widthOf(scaleTitle_) + 2.0f * s)) / 2.0f;
        setWidgetWidth(scaleOffButton_, each);
        setWidgetWidth(scaleOnButton_, each);
    } else if (row != nullptr) {
        // The rows of one button: utilisation, the trace slots, clear.
        for (cocos2d::Node* child : row->getChildren()) {
            if (auto* button = dynamic_cast<Button*>(child)) {
                setWidgetWidth(button, inner);
            }
        }
    }
}

void SpectrumMenu::updateLayout() {
    MenuLayer::updateLayout();
}

// ---- Refresh --------------------------------------------------------------------

void SpectrumMenu::refreshFromState() {
    MenuLayer::refreshFromState();
    AppState* state = AppState::getInstance();
    const HardwareInfo& hardware = state->hardwareInfo;
    const SpectrumSettings& spectrum = state->spectrumSettings;
    const bool connected = state->accessoryConnected;
    const int32_t displayMode = spectrum.displayMode;
    const bool tracesShown = displayMode == 0 || displayMode == 2;
    const bool scanOn = spectrum.ssidScanOn;
    SceneServices* services = scene();

    bandButton_->setTitleText(bandTitleForRow(currentBandRow()));
    const uint8_t demoModel = state->demoSettings.model;
    if (!connected && (demoModel == demoHardwareByte(DemoHardware::Tavik900MHz) ||
                       demoModel == demoHardwareByte(DemoHardware::Tavik433MHz))) {
        setButtonDisabled(bandButton_);
    } else {
        setButtonSelected(bandButton_, false);
    }

    if (displayMode >= 0 && displayMode <= 2) {
        setButtonSelected(realButton_, displayMode == 0);
        setButtonSelected(waterfallButton_, displayMode == 1);
        setButtonSelected(bothButton_, displayMode == 2);
    }

    if (scanRow_ != nullptr) {
        if ((!connected && state->demoSettings.internalHardware) || !tracesShown) {
            setButtonDisabled(scanOffButton_);
            setButtonDisabled(scanOnButton_);
        } else {
            setButtonSelected(scanOffButton_, !scanOn);
            setButtonSelected(scanOnButton_, scanOn);
        }
        if (!scanOn || displayMode == 1) {
            setButtonDisabled(tableButton_);
        } else {
            setButtonSelected(tableButton_, services != nullptr && services->isSSIDTableShown());
        }
    }

    if (refreshRow_ != nullptr) {
        refreshSlider_->setPercent(rules::percentForRefreshInterval(spectrum.ssidRefreshInterval));
        updateRefreshLabel();
        setWidgetDisabled(refreshSlider_, !(scanOn && !hardware.scanAlongsideSpectrum));
    }

    if (utilizationButton_ != nullptr) {
        if (!scanOn) {
            setButtonDisabled(utilizationButton_);
        } else {
            setButtonSelected(utilizationButton_, services != nullptr && services->isUtilizationTableShown());
        }
    }

    for (int slot = 0; slot < 3; ++slot) {
        const uint8_t waveType = spectrum.waveTypes[slot];
        traceButtons_[slot]->setTitleText(waveTitle(waveType));
        traceButtons_[slot]->setTitleColor(unpacked(rules::waveColor(waveType, spectrum.traceColors)));
    }

    const bool decayShown = anySlotIs(*state, kWaveDecay);
    holdSlider_->setPercent(rules::percentForHoldTime(spectrum.holdTime));
    setWidgetDisabled(holdSlider_, !decayShown);
    updateHoldLabel();
    decaySlider_->setPercent(rules::percentForDecayAmount(spectrum.decayAmount));
    setWidgetDisabled(decaySlider_, !decayShown);
    updateDecayLabel();
    averageSlider_->setPercent(rules::percentForAverageAmount(spectrum.averageAmount));
    setWidgetDisabled(averageSlider_, !anySlotIs(*state, kWaveAverage));
    updateAverageLabel();

    if (!tracesShown) {
        setButtonDisabled(scaleOffButton_);
        setButtonDisabled(scaleOnButton_);
    } else {
        setButtonSelected(scaleOffButton_, spectrum.autoScale == 0);
        setButtonSelected(scaleOnButton_, spectrum.autoScale != 0);
    }

    if (internalButton_ != nullptr) {
        internalButton_->setTitleText(
            attenuation::internalTitle(state->commonSettings.internalAttenIndex));
        if (connected && hardware.supportsAttenuation) {
            setButtonSelected(internalButton_, false);
        } else {
            setButtonDisabled(internalButton_);
        }
    }
    if (externalButton_ != nullptr) {
        externalButton_->setTitleText(
            attenuation::externalTitle(state->commonSettings.externalAttenuation));
        if (connected) {
            setButtonSelected(externalButton_, false);
        } else {
            setButtonDisabled(externalButton_);
        }
    }
}

void SpectrumMenu::updateRefreshLabel() {
    if (refreshValue_ != nullptr) {
        refreshValue_->setString(
            rules::refreshIntervalText(AppState::getInstance()->spectrumSettings.ssidRefreshInterval,
                                       localizedString("SPECTRUM_MENU_REFRESH_ALWAYS")));
    }
}

void SpectrumMenu::updateHoldLabel() {
    holdValue_->setString(rules::holdTimeText(AppState::getInstance()->spectrumSettings.holdTime));
}

void SpectrumMenu::updateDecayLabel() {
    decayValue_->setString(rules::decayAmountText(AppState::getInstance()->spectrumSettings.decayAmount));
}

void SpectrumMenu::updateAverageLabel() {
    averageValue_->setString(
        rules::averageAmountText(AppState::getInstance()->spectrumSettings.averageAmount));
}

// ---- Sliders ----------------------------------------------------------------------

void SpectrumMenu::onSliderEvent(cocos2d::Ref* sender, Slider::EventType type) {
    if (type != Slider::EventType::ON_PERCENTAGE_CHANGED || sender == nullptr) {
        return;
    }
    SpectrumSettings& spectrum = AppState::getInstance()->spectrumSettings;
    if (sender == refreshSlider_) {
        spectrum.ssidRefreshInterval = rules::refreshIntervalForPercent(refreshSlider_->getPercent());
        updateRefreshLabel();
    } else if (sender == holdSlider_) {
        spectrum.holdTime = rules::holdTimeForPercent(holdSlider_->getPercent());
        updateHoldLabel();
    } else if (sender == decaySlider_) {
        spectrum.decayAmount = rules::decayAmountForPercent(decaySlider_->getPercent());
        updateDecayLabel();
    } else if (sender == averageSlider_) {
        spectrum.averageAmount = rules::averageAmountForPercent(averageSlider_->getPercent());
        updateAverageLabel();
    }
}

// ---- Buttons ----------------------------------------------------------------------

SceneServices* SpectrumMenu::scene() {
    return dynamic_cast<SceneServices*>(cocos2d::Director::getInstance()->getRunningScene());
}

AccessoryCommunicationDelegate* SpectrumMenu::session() {
    SceneServices* services = scene();
    return services != nullptr ? services->deviceSession() : nullptr;
}

void SpectrumMenu::onBand() {
    openPicker(BandPicker, {static_cast<int32_t>(currentBandRow())});
}

void SpectrumMenu::setDisplayMode(uint8_t displayMode) {
    AppState* state = AppState::getInstance();
    state->commonSettings.spectrumMode = 1;
    state->spectrumSettings.displayMode = displayMode;
    setNeedsRefresh();
}

void SpectrumMenu::onReal() {
    setDisplayMode(0);
    rules::requestRestart(
        session(), rules::displayModeRestart(0, AppState::getInstance()->hardwareInfo.scanAlongsideSpectrum));
}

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

void SpectrumMenu::clearAccessPointsUnlessEditing() {
    AppState* state = AppState::getInstance();
    if (state->utilizationEditMode) {
        return;
    }
    {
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
        state->batteryVoltage = std::numeric_limits<float>::quiet_NaN();
        if (device != nullptr) {
            device->resetValueRequestTimer();
        }
    }
    rules::requestRestart(device, rules::scanningOnRestart(scans, state->spectrumSettings.displayMode));
    if (!scans) {
        showSsidUnavailableAlert();
    }
    state->batteryAlertFlag = 0;
}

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
        SpinLockGuard measurements(state->measurementDataLock);
        SpinLockGuard accessPoints(state->accessPointListLock);
        state->clearSpectrumData(false);
        state->clearRequested = true;
    }
    state->usageCounters.add(UsageCounters::Clear);
    if (state->liveHistory != nullptr && state->liveHistory->isOpen()) {
        state->liveHistory->logMarker();
    }
}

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
        AppState::AllLocksGuard locks(*state);
        const float bottom = state->bandAmplitudeMin();
        const float ceiling = state->bandAmplitudeMax();
        float top = state->autoScaleTop();
        const float peak = state->peakLevel() + 2.0f;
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
    openPicker(
        InternalAttenuationPicker,
        {attenuation::internalStepOfRow(AppState::getInstance()->commonSettings.internalAttenIndex)});
}

void SpectrumMenu::onExternalAttenuation() {
    openPicker(ExternalAttenuationPicker,
               attenuation::externalRows(AppState::getInstance()->commonSettings.externalAttenuation));
}

// ---- Pickers ----------------------------------------------------------------------

void SpectrumMenu::openPicker(int32_t picker, const std::vector<int32_t>& rows) {
    openPicker_ = picker;
    auto* menu = new (std::nothrow) PickerViewMenu();
    if (menu == nullptr) {
        return;
    }
    if (!menu->init()) {
        menu->release();
        return;
    }
    menu->autorelease();
    menu->setDataSource(this);
    menu->setDelegate(this);
    MenuController::getInstance()->addMenu(menu, cocos2d::Rect::ZERO);
    menu->selectRows(rows);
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
            return component == 0 ? waveTitle(static_cast<uint8_t>(std::min(row, 255u))) : std::string();
        case InternalAttenuationPicker:
            return component == 0 ? attenuation::internalTitle(row) : std::string();
        case ExternalAttenuationPicker:
            return attenuation::externalWheelTitle(component, row);
        default:
            return std::string();
    }
}

uint32_t SpectrumMenu::colorForRow(unsigned component, unsigned row) {
    const bool tracePicker = openPicker_ >= TracePicker1 && openPicker_ <= TracePicker3;
    if (tracePicker && component == 0) {
        return rules::waveColor(static_cast<uint8_t>(std::min(row, 255u)),
                                AppState::getInstance()->spectrumSettings.traceColors);
    }
    return 0xFFFFFF;
}

void SpectrumMenu::pickerViewDidSelect(PickerViewMenu* picker) {
    const std::vector<int32_t> rows = picker != nullptr ? picker->selectedRows() : std::vector<int32_t>();
    AppState* state = AppState::getInstance();
    if (!rows.empty()) {
        switch (openPicker_) {
            case BandPicker: {
                const int32_t band = state->spectrumSettings.band;
                const uint8_t region = state->spectrumSettings.subGHzRegion;
                // A negative row names no band, like one past the last.
                selectBandRow(rows[0] >= 0 ? static_cast<std::size_t>(rows[0])
                                           : std::numeric_limits<std::size_t>::max());
                const bool changed =
                    band != state->spectrumSettings.band || region != state->spectrumSettings.subGHzRegion;
                if (!state->replayActive && changed) {
                    restartPlaybackClock(*state, AppState::currentTimeMs());
                    if (SceneServices* services = scene()) {
                        services->requestHistoryReload();
                    }
                }
                rules::requestRestart(session(), rules::bandRestart());
                break;
            }
            case TracePicker1:
            case TracePicker2:
            case TracePicker3:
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
    if (row >= rows.size()) {
        return;
    }
    state->spectrumSettings.band = rows[row].band;
    if (rows[row].band == 2) {
        state->spectrumSettings.subGHzRegion = rows[row].region;
    }
}

std::string SpectrumMenu::waveTitle(uint8_t waveType) const {
    return waveType < rules::kWaveTypeCount ? localizedString(rules::waveTitleKey(waveType)) : "UNKNOWN";
}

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
    alert->retain();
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

void SpectrumMenu::alertViewDidDismissWithButtonIndex(AlertViewLayer* alert, int /*buttonIndex*/) {
    // Both buttons only close the alert. The panel lets go of it here.
    auto it = std::find(alerts_.begin(), alerts_.end(), alert);
    if (it != alerts_.end()) {
        (*it)->setDelegate(nullptr);
        (*it)->release();
        alerts_.erase(it);
    }
}
