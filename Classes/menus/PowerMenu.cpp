#include "menus/PowerMenu.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "base/Director.h"
#include "core/AppState.h"
#include "core/Formatting.h"
#include "core/Localization.h"
#include "core/SpinLockGuard.h"
#include "menus/AttenuationRules.h"
#include "menus/MenuPanelSupport.h"
#include "scene/MenuController.h"
#include "ui/Button.h"
#include "ui/Layout.h"
#include "ui/Text.h"

using cocos2d::ui::Button;
using cocos2d::ui::Layout;
using cocos2d::ui::Text;

namespace {

void resetReference(AppState& state) {
    state.referenceTrace.clear();
    state.referenceMaxRollPointsNeeded = 0;
    state.referenceTimeScaleIndex = -1;
    state.referenceAmplitudeScaleIndex = -1;
    state.referenceIsValid = false;
}

template <typename Deque>
void keepFrom(Deque& entries, std::size_t n) {
    // An empty list has nothing to drop: the start is never before 0.
    const std::size_t start = std::min(n, entries.size());
    const std::size_t first = start > 0 ? start - 1 : 0;
    entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(first));
}

}  // namespace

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

void PowerMenu::clearReference() {
    AppState& state = *AppState::getInstance();
    SpinLockGuard measurement(state.measurementDataLock);
    resetReference(state);
}

PowerMenu::~PowerMenu() {
    cocos2d::Ref* retained[] = {internalRow_, externalRow_, referenceRow_, internalTitle_, externalTitle_,
                                internal_,    external_,    show_,         grab_,          clear_};
    for (cocos2d::Ref* r : retained) {
        if (r != nullptr) {
            r->release();
        }
    }
}

bool PowerMenu::init() {
    if (!MenuLayer::init()) {
        return false;
    }
    AppState& state = *AppState::getInstance();
    const float size = getFontSize();
    auto row = [this](Layout*& slot) {
        slot = createRowLayout();
        slot->retain();
        addRow(slot);
        return slot;
    };
    auto button = [size](Layout* parent, Button*& slot, const std::string& title, std::function<void()> action) {
        slot = createButton(title, size);
        slot->retain();
        parent->addChild(slot);
        menu_support::onTouchEnded(slot, std::move(action));
    };
    auto text = [size](Layout* parent, Text*& slot, const char* key) {
        slot = createText(localizedString(key), size);
        slot->retain();
        parent->addChild(slot);
    };
    if (state.accessoryConnected && state.hardwareInfo.supportsAttenuation) {
        text(row(internalRow_), internalTitle_, "POWER_INTERNAL_ATTEN_TITLE");
        button(internalRow_, internal_, "0 dBm", [this] { openPicker(1); });
    }
    if (state.accessoryConnected) {
        text(row(externalRow_), externalTitle_, "POWER_EXTERNAL_ATTEN_TITLE");
        button(externalRow_, external_, "0 dBm", [this] { openPicker(2); });
    }
    row(referenceRow_);
    auto counted = [this] {
        setNeedsRefresh();
        menu_support::countAction();
    };
    button(referenceRow_, show_, localizedString("POWER_REFERENCE_BUTTON"), [&state, counted] {
        state.referenceChannel.visible = state.referenceChannel.visible ? 0 : 1;
        counted();
    });
    button(referenceRow_, grab_, localizedString("POWER_REFERENCE_GRAB_BUTTON"), [&state, counted] {
        grabReference();
        state.referenceChannel.visible = 1;
        state.usageCounters.add(UsageCounters::ReferenceGrab);
        counted();
    });
    button(referenceRow_, clear_, localizedString("POWER_REFERENCE_CLEAR_BUTTON"), [counted] {
        clearReference();
        counted();
    });
    return true;
}

float PowerMenu::preferredWidth(int deviceClass) {
    const float visible = cocos2d::Director::getInstance()->getVisibleSize().width;
    if (deviceClass == 0) {
        return 0.5f * visible;
    }
    return deviceClass == 1 || deviceClass == 2 ? 0.4f * visible : 384.0f;
}

void PowerMenu::layoutRow(Layout* row) {
    MenuLayer::layoutRow(row);
    const float w = getContentSize().width - getMargins().left - getMargins().right;
    const float s = getItemSpacing();
    if (row == internalRow_ || row == externalRow_) {
        const float t = menu_support::textWidth(localizedString("POWER_EXTERNAL_ATTEN_TITLE"), getFontSize());
        Text* title = row == internalRow_ ? internalTitle_ : externalTitle_;
        title->ignoreContentAdaptWithSize(false);
        setWidgetWidth(title, t);
        setWidgetWidth(row == internalRow_ ? internal_ : external_, w - (s + t));
    } else if (row == referenceRow_) {
        for (Button* b : {show_, grab_, clear_}) {
            setWidgetWidth(b, (w - 2 * s) / 3);
        }
    }
}

void PowerMenu::updateLayout() {
    MenuLayer::updateLayout();
}

void PowerMenu::refreshFromState() {
    MenuLayer::refreshFromState();
    AppState& state = *AppState::getInstance();
    if (internal_ != nullptr) {
        internal_->setTitleText(attenuation::internalTitle(state.commonSettings.internalAttenIndex));
        if (state.accessoryConnected && state.hardwareInfo.supportsAttenuation) {
            setButtonSelected(internal_, false);
        } else {
            setButtonDisabled(internal_);
        }
    }
    if (external_ != nullptr) {
        external_->setTitleText(attenuation::externalTitle(state.commonSettings.externalAttenuation));
        if (state.accessoryConnected) {
            setButtonSelected(external_, false);
        } else {
            setButtonDisabled(external_);
        }
    }
    setButtonSelected(show_, state.referenceChannel.visible != 0);
    setButtonSelected(grab_, false);
    if (state.referenceIsValid) {
        setButtonSelected(clear_, false);
    } else {
        setButtonDisabled(clear_);
    }
}

unsigned PowerMenu::numberOfComponents() {
    return openPicker_ == 1 ? 1 : openPicker_ == 2 ? 4 : 0;
}

unsigned PowerMenu::numberOfRowsInComponent(unsigned component) {
    if (openPicker_ == 1) {
        return component == 0 ? attenuation::kInternalSteps : 0;
    }
    if (openPicker_ == 2) {
        return component < attenuation::kExternalWheelRows.size() ? attenuation::kExternalWheelRows[component] : 0;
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

void PowerMenu::openPicker(int32_t which) {
    const CommonSettings& common = AppState::getInstance()->commonSettings;
    openPicker_ = which;
    auto* picker = new (std::nothrow) PickerViewMenu();
    if (picker != nullptr && picker->init()) {
        picker->autorelease();
        picker->setDataSource(this);
        picker->setDelegate(this);
        MenuController::getInstance()->addMenu(picker, cocos2d::Rect::ZERO);
        if (which == 1) {
            picker->selectRows({attenuation::internalStepOfRow(common.internalAttenIndex)});
        } else {
            picker->selectRows(attenuation::externalRows(common.externalAttenuation));
        }
    } else if (picker != nullptr) {
        picker->release();
    }
    setNeedsRefresh();
    menu_support::countAction();
}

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
