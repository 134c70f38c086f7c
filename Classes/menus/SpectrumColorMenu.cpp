#include "menus/SpectrumColorMenu.h"

#include "base/Director.h"
#include "core/AppState.h"
#include "core/SpinLockGuard.h"
#include "ui/Button.h"
#include "ui/Layout.h"

SpectrumColorMenu::~SpectrumColorMenu() {
    for (cocos2d::ui::Layout* row : rows_) {
        if (row != nullptr) {
            row->release();
        }
    }
    for (cocos2d::ui::Button* button : buttons_) {
        if (button != nullptr) {
            button->release();
        }
    }
}

bool SpectrumColorMenu::init() {
    if (!MenuLayer::init()) {
        return false;
    }
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        cocos2d::ui::Layout* row = createRowLayout();
        row->retain();
        rows_[i] = row;
        addRow(row);
        cocos2d::ui::Button* button = createButton(kRows[i].title, getFontSize());
        button->retain();
        buttons_[i] = button;
        const ColorScheme scheme = kRows[i].scheme;
        button->addTouchEventListener([this, scheme](cocos2d::Ref*, cocos2d::ui::Widget::TouchEventType type) {
            if (type != cocos2d::ui::Widget::TouchEventType::ENDED) {
                return;
            }
            chooseScheme(scheme);
            setNeedsRefresh();
            AppState::getInstance()->usageCounters.add(UsageCounters::Action);
        });
        row->addChild(button);
    }
    return true;
}

void SpectrumColorMenu::chooseScheme(ColorScheme scheme) {
    AppState* state = AppState::getInstance();
    state->spectrumSettings.colorSchemeSelection = static_cast<int32_t>(scheme);
    state->spectrumSettings.colorScheme = static_cast<int32_t>(scheme);
    // The views read and clear the flags under the same lock.
    SpinLockGuard lock(state->measurementDataLock);
    for (SpectrumRecord* record : {&state->spectrumSubGHz, &state->spectrum2p4GHz, &state->spectrum5GHz}) {
        record->densityNeedsRebuild = true;
        record->waterfallNeedsRebuild = true;
    }
}

float SpectrumColorMenu::preferredWidth(int deviceClass) {
    const float visible = cocos2d::Director::getInstance()->getVisibleSize().width;
    switch (deviceClass) {
        case 0:
            return 0.5f * visible;
        case 1:
        case 2:
            return 0.3f * visible;
        default:
            return 288.0f;
    }
}

void SpectrumColorMenu::layoutRow(cocos2d::ui::Layout* row) {
    MenuLayer::layoutRow(row);
    const float inner = getContentSize().width - getMargins().left - getMargins().right;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i] == row) {
            setWidgetWidth(buttons_[i], inner);
        }
    }
}

void SpectrumColorMenu::updateLayout() {
    MenuLayer::updateLayout();
}

void SpectrumColorMenu::refreshFromState() {
    MenuLayer::refreshFromState();
    const int32_t shown = AppState::getInstance()->spectrumSettings.colorScheme;
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        setButtonSelected(buttons_[i], static_cast<int32_t>(kRows[i].scheme) == shown);
    }
}
