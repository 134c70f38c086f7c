#include "menus/TriggerMenu.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "accessory/AccessoryCommunicationDelegate.h"
#include "base/Director.h"
#include "platform/GLView.h"
#include "core/AppState.h"
#include "core/Formatting.h"
#include "core/Localization.h"
#include "menus/MenuPanelSupport.h"
#include "scene/MenuController.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Layout.h"
#include "ui/Text.h"

using cocos2d::ui::Button;
using cocos2d::ui::Layout;
using cocos2d::ui::Text;

namespace {

constexpr float kMilliwattFloorDbm = -20.0f;  // 0.01 mW, the smallest non-zero wheel value
const char* const kTimeUnits[] = {"ns", "\xC2\xB5s", "ms", "s"};  // U+00B5 MICRO SIGN

std::string twoDigits(unsigned row) {
    return formatString("%02u", row);
}

void releaseNode(cocos2d::Ref* node) {
    if (node != nullptr) {
        node->release();
    }
}

// whole and hundredths of v (already rounded by the caller).
void splitHundredths(float v, int32_t& whole, int32_t& hundredths) {
    whole = static_cast<int32_t>(v);
    hundredths = static_cast<int32_t>((v - static_cast<float>(whole)) * 100.0f);
}

}  // namespace

unsigned TriggerMenu::wheelRowCount(int32_t picker, bool watts, unsigned component) {
    if (picker < DelayPicker || picker > LevelPicker || component > 3) {
        return 0;
    }
    const bool level = picker == LevelPicker;
    switch (component) {
        case 0:
            return level && watts ? 1 : 2;
        case 3:
            return level ? (watts ? 2 : 1) : 4;
        default:
            return 100;
    }
}

std::string TriggerMenu::wheelTitle(int32_t picker, bool watts, unsigned component, unsigned row) {
    if (picker < DelayPicker || picker > LevelPicker) {
        return "UNKNOWN";
    }
    const bool level = picker == LevelPicker;
    switch (component) {
        case 0:
            if (level && watts) {
                return row == 0 ? "+" : "--";
            }
            return row == 0 ? "-" : row == 1 ? "+" : "--";
        case 1:
            return row < 100 ? twoDigits(row) + "." : "-";
        case 2:
            return row < 100 ? twoDigits(row) : "-";
        case 3:
            if (level && !watts) {
                return "dBm";
            }
            if (level) {
                return row == 0 ? "mW" : row == 1 ? "W" : "--";
            }
            return row < 4 ? kTimeUnits[row] : "--";
        default:
            return "--";
    }
}

std::vector<int32_t> TriggerMenu::timeRows(float seconds) {
    const int32_t sign = seconds >= 0.0f ? 1 : 0;
    const float a = std::fabs(seconds);
    if (!(a >= 1e-11f)) {
        return {sign, 0, 0, 0};
    }
    if (a >= 99.99f) {
        return {sign, 99, 99, 3};
    }
    float f = 1.0f;
    int32_t unit = 3;
    if (a <= 9.999e-8f) {
        f = 1e9f;
        unit = 0;
    } else if (a <= 9.999e-5f) {
        f = 1e6f;
        unit = 1;
    } else if (a <= 0.09999f) {
        f = 1000.0f;
        unit = 2;
    }
    int32_t whole, hundredths;
    splitHundredths(a * f + 0.005f, whole, hundredths);
    return {sign, whole, hundredths, unit};
}

std::vector<int32_t> TriggerMenu::levelRows(float dbm, bool watts) {
    int32_t whole, hundredths;
    if (!watts) {
        const float a = std::fabs(dbm);
        splitHundredths(a, whole, hundredths);
        return {dbm >= 0.0f ? 1 : 0, whole, hundredths, 0};
    }
    const float w = dbToLinear(dbm) * 0.001f;
    if (!(w >= 1e-5f)) {
        return {0, 0, 0, 0};
    }
    if (w >= 99.99f) {
        return {0, 99, 99, 1};
    }
    const bool milli = w <= 0.09999f;
    splitHundredths(w * (milli ? 1000.0f : 1.0f) + 0.005f, whole, hundredths);
    return {0, whole, hundredths, milli ? 0 : 1};
}

float TriggerMenu::timeFromRows(const std::vector<int32_t>& rows) {
    const float m = static_cast<float>(rows[1]) + static_cast<float>(rows[2]) / 100.0f;
    const float value = m * std::pow(1000.0f, static_cast<float>(rows[3] - 3));
    return rows[0] == 0 ? -value : value;
}

float TriggerMenu::levelFloor(float powerRangeLow) {
    return std::isfinite(powerRangeLow) ? powerRangeLow : kMilliwattFloorDbm;
}

float TriggerMenu::levelFromRows(const std::vector<int32_t>& rows, bool watts, float powerRangeLow) {
    const float m = static_cast<float>(rows[1]) + static_cast<float>(rows[2]) / 100.0f;
    if (!watts) {
        return rows[0] == 0 ? -m : m;
    }
    const float milliwatts = m * std::pow(1000.0f, static_cast<float>(rows[3] - 1)) * 1000.0f;
    const float level = linearToDb(milliwatts);
    const float floor = levelFloor(powerRangeLow);
    return std::isfinite(level) && level >= floor ? level : floor;
}

// ---- The panel -----------------------------------------------------------------

TriggerMenu::~TriggerMenu() {
    dropRows(analogRows_, 3);
    dropRows(digitalRows_, 3);
    for (Layout* row : rows_) {
        releaseNode(row);
    }
    cocos2d::Ref* widgets[] = {auto_,       normal_,        delay_,      holdoff_,  power_,
                               digital_,    delayTitle_,    holdoffTitle_, typeTitle_, separator_,
                               levelTitle_, level_,         falling_,    rising_,   ground_};
    for (cocos2d::Ref* w : widgets) {
        releaseNode(w);
    }
    // The rows of the trigger type shown at the end hold retained widgets too.
    for (cocos2d::ui::Button* b : combination_) {
        releaseNode(b);
    }
    for (auto& row : sources_) {
        for (cocos2d::ui::Button* b : row) {
            releaseNode(b);
        }
    }
}

Layout* TriggerMenu::makeRow(Layout** slot) {
    *slot = createRowLayout();
    (*slot)->retain();
    addRow(*slot);
    return *slot;
}

Button* TriggerMenu::addButton(Layout* row, Button** slot, const std::string& title, std::function<void()> action) {
    *slot = createButton(title, 10.0f);
    (*slot)->retain();
    row->addChild(*slot);
    menu_support::onTouchEnded(*slot, std::move(action));
    return *slot;
}

Text* TriggerMenu::addText(Layout* row, Text** slot, const std::string& key) {
    *slot = createText(localizedString(key), 10.0f);
    (*slot)->retain();
    row->addChild(*slot);
    return *slot;
}

void TriggerMenu::restart() {
    if (AccessoryCommunicationDelegate* session = menu_support::deviceSession()) {
        session->restartAcquisition(true, false, false);
    }
}

bool TriggerMenu::init() {
    if (!MenuLayer::init()) {
        return false;
    }
    PowerSettings& p = AppState::getInstance()->powerSettings;
    pendingSourceA_ = p.digitalSource1;
    pendingSourceB_ = p.digitalSource2;
    Layout* mode = makeRow(&rows_[0]);
    addButton(mode, &auto_, localizedString("TRIGGER_AUTO_BUTTON"), [this, &p] {
        if (p.triggerAuto == 0) {
            p.triggerAuto = 1;
            restart();
        }
        setNeedsRefresh();
        menu_support::countAction();
    });
    addButton(mode, &normal_, localizedString("TRIGGER_NORMAL_BUTTON"), [this, &p] {
        if (p.triggerAuto != 0) {
            p.triggerAuto = 0;
            restart();
        }
        setNeedsRefresh();
        menu_support::countAction();
    });
    Layout* delay = makeRow(&rows_[1]);
    addText(delay, &delayTitle_, "TRIGGER_DELAY_TITLE");
    addButton(delay, &delay_, "0.00s", [this] { openValuePicker(DelayPicker); });
    Layout* holdoff = makeRow(&rows_[2]);
    addText(holdoff, &holdoffTitle_, "TRIGGER_HOLDOFF_TITLE");
    addButton(holdoff, &holdoff_, "0.00s", [this] { openValuePicker(HoldoffPicker); });
    Layout* type = makeRow(&rows_[3]);
    addText(type, &typeTitle_, "TRIGGER_TYPE_TITLE");
    auto setType = [this, &p](uint8_t onPower) {
        if ((p.triggerOnPower != 0) != (onPower != 0)) {
            p.triggerOnPower = onPower;
            restart();
            setNeedsLayout();
        }
        setNeedsRefresh();
        menu_support::countAction();
    };
    addButton(type, &power_, localizedString("TRIGGER_TYPE_POWER_BUTTON"), [setType] { setType(1); });
    addButton(type, &digital_, localizedString("TRIGGER_TYPE_DIGITAL_BUTTON"), [setType] { setType(0); });
    Layout* separator = makeRow(&rows_[4]);
    separator_ = cocos2d::ui::ImageView::create("LineBar-grey.png");
    separator_->retain();
    separator_->setScale9Enabled(false);
    separator_->ignoreContentAdaptWithSize(false);
    const cocos2d::Size frame = cocos2d::Director::getInstance()->getOpenGLView() != nullptr
                                    ? cocos2d::Director::getInstance()->getOpenGLView()->getFrameSize()
                                    : cocos2d::Size(1, 1);
    const float visibleHeight = cocos2d::Director::getInstance()->getVisibleSize().height;
    separator_->setContentSize(cocos2d::Size(separator_->getVirtualRendererSize().width,
                                             2.0f * visibleHeight / std::max(1.0f, frame.height)));
    separator->addChild(separator_);

    setupAnalogOrDigitalUI(p.triggerOnPower != 0);
    return true;
}

void TriggerMenu::dropRows(Layout** rows, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (rows[i] != nullptr) {
            rows[i]->removeFromParentAndCleanup(true);
            rows[i]->release();
            rows[i] = nullptr;
        }
    }
}

void TriggerMenu::buildAnalogRows() {
    AppState& state = *AppState::getInstance();
    PowerSettings& p = state.powerSettings;
    Layout* level = makeRow(&analogRows_[0]);
    addText(level, &levelTitle_, "TRIGGER_ANALOG_LEVEL_TITLE");
    addButton(level, &level_, "0.00dBm", [this] { openValuePicker(LevelPicker); });
    Layout* slope = makeRow(&analogRows_[1]);
    auto setSlope = [this, &p](uint8_t rising) {
        if ((p.analogSlope != 0) != (rising != 0)) {
            p.analogSlope = rising;
            restart();
        }
        setNeedsRefresh();
        menu_support::countAction();
    };
    addButton(slope, &falling_, localizedString("TRIGGER_ANALOG_SLOPE_FALLING_BUTTON"), [setSlope] { setSlope(0); });
    addButton(slope, &rising_, localizedString("TRIGGER_ANALOG_SLOPE_RISING_BUTTON"), [setSlope] { setSlope(1); });
    Layout* ground = makeRow(&analogRows_[2]);
    addButton(ground, &ground_, localizedString("TRIGGER_ANALOG_LEVEL_GROUND_BUTTON"), [this, &state, &p] {
        const float low = state.hardwareInfo.powerRangeLow;
        if (!std::isnan(low)) {
            p.analogLevel = low;
            restart();
        }
        setNeedsRefresh();
        menu_support::countAction();
    });
}

void TriggerMenu::buildDigitalRows() {
    PowerSettings& p = AppState::getInstance()->powerSettings;
    Layout* combination = makeRow(&digitalRows_[0]);
    const char* titles[] = {"A", "A&B", "A | B", "A -> B"};
    for (uint8_t i = 0; i < 4; ++i) {
        addButton(combination, &combination_[i], titles[i], [this, &p, i] {
            if (p.digitalType != i) {
                p.digitalType = i;
                restart();
            }
            setNeedsRefresh();
            menu_support::countAction();
        });
    }
    for (int s = 0; s < 2; ++s) {
        Layout* row = makeRow(&digitalRows_[1 + s]);
        uint8_t& pending = s == 0 ? pendingSourceA_ : pendingSourceB_;
        auto& source = s == 0 ? p.digitalSource1 : p.digitalSource2;
        auto& slope = s == 0 ? p.digitalSlope1 : p.digitalSlope2;
        auto& b = sources_[s];
        auto counted = [this] {
            setNeedsRefresh();
            menu_support::countAction();
        };
        addButton(row, &b[0], "<", [&pending, counted] {
            pending = static_cast<uint8_t>((pending + 3) % 4);
            counted();
        });
        addButton(row, &b[1], s == 0 ? "A: D1" : "B: D1", [this, &pending, &source, counted] {
            if (source != pending) {
                source = pending;
                restart();
            }
            counted();
        });
        addButton(row, &b[2], ">", [&pending, counted] {
            pending = static_cast<uint8_t>((pending + 1) % 4);
            counted();
        });
        addButton(row, &b[3], localizedString("TRIGGER_DIGITAL_SLOPE_FALLING_BUTTON"), [this, &slope, counted] {
            if (slope != 0) {
                slope = 0;
                restart();
            }
            counted();
        });
        addButton(row, &b[4], localizedString("TRIGGER_DIGITAL_SLOPE_RISING_BUTTON"), [this, &slope, counted] {
            if (slope == 0) {
                slope = 1;
                restart();
            }
            counted();
        });
    }
}

void TriggerMenu::setupAnalogOrDigitalUI(bool analog) {
    if (analog) {
        if (hasDigitalRows()) {
            dropRows(digitalRows_, 3);
            for (Button*& b : combination_) {
                releaseNode(b);
                b = nullptr;
            }
            for (auto& row : sources_) {
                for (Button*& b : row) {
                    releaseNode(b);
                    b = nullptr;
                }
            }
        }
        if (!hasAnalogRows()) {
            buildAnalogRows();
        }
    } else {
        if (hasAnalogRows()) {
            dropRows(analogRows_, 3);
            cocos2d::Ref** widgets[] = {reinterpret_cast<cocos2d::Ref**>(&levelTitle_),
                                        reinterpret_cast<cocos2d::Ref**>(&level_),
                                        reinterpret_cast<cocos2d::Ref**>(&falling_),
                                        reinterpret_cast<cocos2d::Ref**>(&rising_),
                                        reinterpret_cast<cocos2d::Ref**>(&ground_)};
            for (cocos2d::Ref** w : widgets) {
                releaseNode(*w);
                *w = nullptr;
            }
        }
        if (!hasDigitalRows()) {
            buildDigitalRows();
        }
    }
}

float TriggerMenu::preferredWidth(int deviceClass) {
    const float visible = cocos2d::Director::getInstance()->getVisibleSize().width;
    if (deviceClass == 0) {
        return 0.6f * visible;
    }
    if (deviceClass == 1 || deviceClass == 2) {
        return 0.4f * visible;
    }
    return 384.0f;
}

void TriggerMenu::layoutRow(Layout* row) {
    MenuLayer::layoutRow(row);
    const float inner = getContentSize().width - getMargins().left - getMargins().right;
    const float s = getItemSpacing();
    auto fixTitle = [](Text* title, float width) {
        title->ignoreContentAdaptWithSize(false);
        setWidgetWidth(title, width);
    };
    const float fontSize = getFontSize();
    if (row == rows_[0]) {
        setWidgetWidth(auto_, (inner - s) / 2);
        setWidgetWidth(normal_, (inner - s) / 2);
    } else if (row == rows_[1]) {
        const float width = menu_support::textWidth(holdoffTitle_->getString(), fontSize);
        fixTitle(delayTitle_, width);
        setWidgetWidth(delay_, inner - (s + width));
    } else if (row == rows_[2]) {
        setWidgetWidth(holdoff_, inner - (holdoffTitle_->getContentSize().width + s));
    } else if (row == rows_[3]) {
        const float each = (inner - (2 * s + typeTitle_->getContentSize().width)) / 2;
        setWidgetWidth(power_, each);
        setWidgetWidth(digital_, each);
    } else if (row == rows_[4]) {
        setWidgetWidth(separator_, inner);
    } else if (row == analogRows_[0]) {
        setWidgetWidth(level_, inner - (levelTitle_->getContentSize().width + s));
    } else if (row == analogRows_[1]) {
        setWidgetWidth(falling_, (inner - s) / 2);
        setWidgetWidth(rising_, (inner - s) / 2);
    } else if (row == analogRows_[2]) {
        setWidgetWidth(ground_, inner);
    } else if (row == digitalRows_[0]) {
        for (Button* b : combination_) {
            setWidgetWidth(b, (inner - 3 * s) / 4);
        }
    } else if (row == digitalRows_[1] || row == digitalRows_[2]) {
        auto& b = sources_[row == digitalRows_[1] ? 0 : 1];
        const float w = 2.0f * createButton("<", fontSize)->getContentSize().width;
        setWidgetWidth(b[0], w);
        setWidgetWidth(b[2], w);
        for (int i : {1, 3, 4}) {
            setWidgetWidth(b[i], (inner - (4 * s + 2 * w)) / 3);
        }
    }
}

void TriggerMenu::updateLayout() {
    setupAnalogOrDigitalUI(AppState::getInstance()->powerSettings.triggerOnPower != 0);
    MenuLayer::updateLayout();
    setNeedsRefresh();
}

void TriggerMenu::refreshFromState() {
    MenuLayer::refreshFromState();
    AppState& state = *AppState::getInstance();
    const PowerSettings& p = state.powerSettings;
    const bool disabled = !state.accessoryConnected || state.isRollingMode();
    auto show = [disabled](Button* b, bool selected) {
        if (b == nullptr) {
            return;
        }
        if (disabled) {
            setButtonDisabled(b);
        } else {
            setButtonSelected(b, selected);
        }
    };
    show(auto_, p.triggerAuto != 0);
    show(normal_, p.triggerAuto == 0);
    show(delay_, false);
    show(holdoff_, false);
    delay_->setTitleText(formatWithPrefix(2, p.triggerPosition) + "s");
    holdoff_->setTitleText(formatWithPrefix(2, p.triggerHoldoff) + "s");
    show(power_, p.triggerOnPower != 0);
    show(digital_, p.triggerOnPower == 0);
    if (hasAnalogRows()) {
        const float level = p.analogLevel;
        level_->setTitleText(state.commonSettings.powerUnits == 1
                                 ? formatWithPrefix(2, dbToLinear(level) * 0.001f) + "W"
                                 : formatFixed(2, level) + "dBm");
        show(level_, false);
        show(falling_, p.analogSlope == 0);
        show(rising_, p.analogSlope != 0);
        const float low = state.hardwareInfo.powerRangeLow;
        show(ground_, !std::isnan(low) && level == low);
    }
    if (hasDigitalRows()) {
        for (uint8_t i = 0; i < 4; ++i) {
            show(combination_[i], p.digitalType == i);
        }
        for (int s = 0; s < 2; ++s) {
            auto& b = sources_[s];
            const uint8_t pending = s == 0 ? pendingSourceA_ : pendingSourceB_;
            const uint8_t source = s == 0 ? p.digitalSource1 : p.digitalSource2;
            const uint8_t slope = s == 0 ? p.digitalSlope1 : p.digitalSlope2;
            b[1]->setTitleText(formatString("%s:D%d", s == 0 ? "A" : "B", pending + 1));
            const bool rowOff = disabled || (s == 1 && p.digitalType == 0);
            for (int i = 0; i < 5; ++i) {
                const bool selected = i == 1 ? source == pending : i == 3 ? slope == 0 : i == 4 ? slope != 0 : false;
                if (rowOff) {
                    setButtonDisabled(b[i]);
                } else {
                    setButtonSelected(b[i], selected);
                }
            }
        }
    }
}

unsigned TriggerMenu::numberOfComponents() {
    return openPicker_ >= DelayPicker && openPicker_ <= LevelPicker ? 4 : 0;
}

unsigned TriggerMenu::numberOfRowsInComponent(unsigned component) {
    return wheelRowCount(openPicker_, AppState::getInstance()->commonSettings.powerUnits == 1, component);
}

std::string TriggerMenu::titleForRow(unsigned component, unsigned row) {
    return wheelTitle(openPicker_, AppState::getInstance()->commonSettings.powerUnits == 1, component, row);
}

void TriggerMenu::openValuePicker(Picker which) {
    AppState& state = *AppState::getInstance();
    const PowerSettings& p = state.powerSettings;
    openPicker_ = which;
    auto* picker = new (std::nothrow) PickerViewMenu();
    if (picker != nullptr && picker->init()) {
        picker->autorelease();
        picker->setDataSource(this);
        picker->setDelegate(this);
        MenuController::getInstance()->addMenu(picker, cocos2d::Rect::ZERO);
        if (which == LevelPicker) {
            picker->selectRows(levelRows(p.analogLevel, state.commonSettings.powerUnits == 1));
        } else {
            picker->selectRows(timeRows(which == DelayPicker ? p.triggerPosition : p.triggerHoldoff));
        }
    } else if (picker != nullptr) {
        picker->release();
    }
    setNeedsRefresh();
    menu_support::countAction();
}

void TriggerMenu::pickerViewDidSelect(PickerViewMenu* picker) {
    AppState& state = *AppState::getInstance();
    PowerSettings& p = state.powerSettings;
    const std::vector<int32_t> rows = picker != nullptr ? picker->selectedRows() : std::vector<int32_t>();
    if (rows.size() >= 4) {
        if (openPicker_ == DelayPicker) {
            p.triggerPosition = timeFromRows(rows);
            restart();
        } else if (openPicker_ == HoldoffPicker) {
            p.triggerHoldoff = timeFromRows(rows);
            restart();
        } else if (openPicker_ == LevelPicker) {
            p.analogLevel =
                levelFromRows(rows, state.commonSettings.powerUnits == 1, state.hardwareInfo.powerRangeLow);
            restart();
        }
    }
    setNeedsRefresh();
}

Button* TriggerMenu::widget(const std::string& name) const {
    if (name == "auto") return auto_;
    if (name == "normal") return normal_;
    if (name == "delay") return delay_;
    if (name == "holdoff") return holdoff_;
    if (name == "power") return power_;
    if (name == "digital") return digital_;
    if (name == "level") return level_;
    if (name == "falling") return falling_;
    if (name == "rising") return rising_;
    if (name == "ground") return ground_;
    for (int i = 0; i < 4; ++i) {
        if (name == "combination" + std::to_string(i)) return combination_[static_cast<std::size_t>(i)];
    }
    for (int s = 0; s < 2; ++s) {
        for (int i = 0; i < 5; ++i) {
            if (name == std::string(s == 0 ? "a" : "b") + std::to_string(i)) return sources_[s][i];
        }
    }
    return nullptr;
}
