/*
 * Builds the trigger panel: buttons that write PowerSettings and ask for a restart of the
 * acquisition, and three values set on a picker with four wheels. openValuePicker splits a stored
 * value into wheel rows, the row count and title methods describe the wheels, and
 * pickerViewDidSelect joins the chosen rows again. openPicker_ ties these steps together, since it
 * decides how the same four rows are read. Times stay in seconds and the level in dBm whatever
 * unit the wheels show. The rows below the separator depend on the trigger type and are swapped
 * during layout.
 */
#include "menus/TriggerMenu.h"

#include <algorithm>
#include <cmath>

#include "accessory/AccessoryCommunicationDelegate.h"
#include "base/Director.h"
#include "core/AppState.h"
#include "core/Formatting.h"
#include "core/Localization.h"
#include "menus/MenuPanelSupport.h"
#include "platform/GLView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Layout.h"
#include "ui/Text.h"

using cocos2d::ui::Button;
using cocos2d::ui::Layout;
using cocos2d::ui::Text;

namespace {

constexpr float kMilliwattFloorDbm = -20.0f;  // 0.01 mW, the smallest non-zero wheel value
// The order is fixed by the wheels: timeRows returns an index into this list, and timeFromRows
// takes it as a power of 1000, with 3 meaning seconds.
const char* const kTimeUnits[] = {"ns", "\xC2\xB5s", "ms", "s"};  // U+00B5 MICRO SIGN

std::string twoDigits(unsigned row) {
    return formatString("%02u", row);
}

// whole and hundredths of v (already rounded by the caller).
void splitHundredths(float v, int32_t& whole, int32_t& hundredths) {
    // Both casts cut towards zero, so v must not be negative; a sign travels in a row of its own.
    // 2.505 gives 2 and 50.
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
            // Row 0 means plus here but minus on the other sign wheels, which is why levelRows
            // returns 0 as the sign in watts while timeFromRows negates on 0.
            if (level && watts) {
                return row == 0 ? "+" : "--";
            }
            return row == 0 ? "-" : row == 1 ? "+" : "--";
        case 1:
            // The decimal point belongs to this wheel's title: the rows {1, 5, 25, 1} of a time
            // read as +, 05., 25 and microseconds.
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
    // Written as a negation so that NaN ends here too. 1e-11 s is 0.01 ns, the smallest step of
    // the wheels.
    if (!(a >= 1e-11f)) {
        return {sign, 0, 0, 0};
    }
    if (a >= 99.99f) {
        return {sign, 99, 99, 3};
    }
    float f = 1.0f;
    int32_t unit = 3;
    // Each limit is 99.99 of its unit, the most the two number wheels can show, so a longer time
    // moves to the next unit: 100 ns becomes 0.10 microseconds.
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
    // Adding 0.005 turns the cut into rounding to the nearest hundredth. 2.5e-6 s scales to 2.5
    // and gives {1, 2, 50, 1}; 123 ns gives 0.12 microseconds, so the way back yields 120 ns.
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
    // The factor takes milliwatts to watts. 10 dBm is 0.01 W and gives {0, 10, 0, 0} in mW; 20 dBm
    // is 0.1 W, past the mW limit, and gives {0, 0, 10, 1}.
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
    // Reads four rows without checking, so the caller must make sure of the count. {1, 2, 50, 1}
    // is 2.5 times 1000 to the power -2, or 2.5 microseconds.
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
    // Row 0 is mW and row 1 is W, so the power of 1000 gives watts and the last factor milliwatts,
    // the reference of dBm. {0, 10, 0, 0} is 10 mW and comes back as 10 dBm.
    const float milliwatts = m * std::pow(1000.0f, static_cast<float>(rows[3] - 1)) * 1000.0f;
    const float level = linearToDb(milliwatts);
    const float floor = levelFloor(powerRangeLow);
    // Zero milliwatts has no finite decibel value; that and levels under the floor become the
    // floor, so wheels turned to zero still store a finite level.
    return std::isfinite(level) && level >= floor ? level : floor;
}

// ---- The panel -----------------------------------------------------------------

void TriggerMenu::restart() {
    if (AccessoryCommunicationDelegate* session = menu_support::deviceSession()) {
        session->restartAcquisition(acquisition::kApplySettings);
    }
}

ButtonLook TriggerMenu::look(bool selected) {
    const AppState& state = *AppState::getInstance();
    return lookOf(state.accessoryConnected && !state.isRollingMode(), selected);
}

std::function<void()> TriggerMenu::counted(std::function<void()> action) {
    // The action runs first so that the refresh already reflects the new setting. openValuePicker
    // makes both calls itself, and the picker buttons are therefore not wrapped.
    return [this, action] {
        action();
        setNeedsRefresh();
        menu_support::countAction();
    };
}

namespace {

const PerSize<PanelWidth> kTriggerMenuWidths = {
    .byClass = {{.share = 0.6f}, {.share = 0.4f}, {.share = 0.4f}, {.points = 384.0f}},
    .other = {.points = 384.0f},
};

}  // namespace

bool TriggerMenu::init() {
    if (!MenuLayer::init()) {
        return false;
    }
    setPanelWidths(kTriggerMenuWidths);
    PowerSettings& p = AppState::getInstance()->powerSettings;
    // The pending sources are what the arrows move; starting from the stored ones makes each
    // source button appear as chosen at first.
    pendingSourceA_ = p.digitalSource1;
    pendingSourceB_ = p.digitalSource2;
    // A setting that asks for a restart when a press changes it.
    auto store = [this](auto& setting, uint8_t value) {
        // Pressing the choice already in force does not interrupt the acquisition.
        if (setting != value) {
            setting = value;
            restart();
        }
    };
    declareRow()
        .button(localizedString("TRIGGER_AUTO_BUTTON"), counted([&p, store] { store(p.triggerAuto, 1); }))
        .look([&p] { return look(p.triggerAuto != 0); })
        .into(auto_)
        .button(localizedString("TRIGGER_NORMAL_BUTTON"), counted([&p, store] { store(p.triggerAuto, 0); }))
        .look([&p] { return look(p.triggerAuto == 0); })
        .into(normal_);
    declareRow()
        .text(localizedString("TRIGGER_DELAY_TITLE"))
        .width([](const RowMetrics& m) {
            return textWidth(localizedString("TRIGGER_HOLDOFF_TITLE"), m.fontSize);
        })
        .button("0.00s", [this] { openValuePicker(DelayPicker); })
        .shows([&p] { return formatWithPrefix(2, p.triggerPosition) + "s"; })
        .look([] { return look(false); })
        .into(delay_);
    declareRow()
        .text(localizedString("TRIGGER_HOLDOFF_TITLE"))
        .button("0.00s", [this] { openValuePicker(HoldoffPicker); })
        .shows([&p] { return formatWithPrefix(2, p.triggerHoldoff) + "s"; })
        .look([] { return look(false); })
        .into(holdoff_);
    // The type swaps the rows below the separator in the next layout pass.
    auto setType = [this, &p](uint8_t onPower) {
        // Any non-zero value counts as power, so only a real change of type costs a restart and a
        // new layout.
        if ((p.triggerOnPower != 0) != (onPower != 0)) {
            p.triggerOnPower = onPower;
            restart();
            setNeedsLayout();
        }
    };
    declareRow()
        .text(localizedString("TRIGGER_TYPE_TITLE"))
        .button(localizedString("TRIGGER_TYPE_POWER_BUTTON"), counted([setType] { setType(1); }))
        .look([&p] { return look(p.triggerOnPower != 0); })
        .into(power_)
        .button(localizedString("TRIGGER_TYPE_DIGITAL_BUTTON"), counted([setType] { setType(0); }))
        .look([&p] { return look(p.triggerOnPower == 0); })
        .into(digital_);
    cocos2d::ui::ImageView* separator = cocos2d::ui::ImageView::create("LineBar-grey.png");
    separator->setScale9Enabled(false);
    separator->ignoreContentAdaptWithSize(false);
    const cocos2d::Size frame = cocos2d::Director::getInstance()->getOpenGLView() != nullptr
                                    ? cocos2d::Director::getInstance()->getOpenGLView()->getFrameSize()
                                    : cocos2d::Size(1, 1);
    const float visibleHeight = cocos2d::Director::getInstance()->getVisibleSize().height;
    // Two pixels of the frame expressed in layout units: a visible height of 768 on a frame of
    // 1536 gives 1. The max avoids a division by zero.
    separator->setContentSize(cocos2d::Size(separator->getVirtualRendererSize().width,
                                            2.0f * visibleHeight / std::max(1.0f, frame.height)));
    declareRow().widget(separator);

    setupAnalogOrDigitalUI(p.triggerOnPower != 0);
    return true;
}

void TriggerMenu::buildAnalogRows() {
    AppState& state = *AppState::getInstance();
    PowerSettings& p = state.powerSettings;
    // The AnalogRows tag is what dropRows and hasRows go by, so each row of this group must carry
    // it to leave with the others.
    declareRow(true, -1, AnalogRows)
        .text(localizedString("TRIGGER_ANALOG_LEVEL_TITLE"))
        .button("0.00dBm", [this] { openValuePicker(LevelPicker); })
        .shows([&state, &p] {
            // powerUnits 1 means watts. The stored level is converted for display only, so 10 dBm
            // is formatted from 0.01.
            return state.commonSettings.powerUnits == 1
                       ? formatWithPrefix(2, dbToLinear(p.analogLevel) * 0.001f) + "W"
                       : formatFixed(2, p.analogLevel) + "dBm";
        })
        .look([] { return look(false); })
        .into(level_);
    auto setSlope = [this, &p](uint8_t rising) {
        if ((p.analogSlope != 0) != (rising != 0)) {
            p.analogSlope = rising;
            restart();
        }
    };
    declareRow(true, -1, AnalogRows)
        .button(localizedString("TRIGGER_ANALOG_SLOPE_FALLING_BUTTON"), counted([setSlope] { setSlope(0); }))
        .look([&p] { return look(p.analogSlope == 0); })
        .into(falling_)
        .button(localizedString("TRIGGER_ANALOG_SLOPE_RISING_BUTTON"), counted([setSlope] { setSlope(1); }))
        .look([&p] { return look(p.analogSlope != 0); })
        .into(rising_);
    declareRow(true, -1, AnalogRows)
        .button(localizedString("TRIGGER_ANALOG_LEVEL_GROUND_BUTTON"), counted([this, &state, &p] {
                    const float low = state.hardwareInfo.powerRangeLow;
                    if (!std::isnan(low)) {
                        p.analogLevel = low;
                        restart();
                    }
                }))
        .look([&state, &p] {
            const float low = state.hardwareInfo.powerRangeLow;
            // Exact equality is enough because the button copies this very value into the level.
            return look(!std::isnan(low) && p.analogLevel == low);
        })
        .into(ground_);
}

void TriggerMenu::buildDigitalRows() {
    PowerSettings& p = AppState::getInstance()->powerSettings;
    RowBuilder combination = declareRow(true, -1, DigitalRows);
    // The position in this list is the value stored in digitalType, and 0, A alone, is what
    // disables source B below.
    const char* titles[] = {"A", "A&B", "A | B", "A -> B"};
    for (uint8_t i = 0; i < 4; ++i) {
        combination
            .button(titles[i], counted([this, &p, i] {
                        if (p.digitalType != i) {
                            p.digitalType = i;
                            restart();
                        }
                    }))
            .look([&p, i] { return look(p.digitalType == i); })
            .into(combination_[i]);
    }
    // The arrows are twice as wide as an arrow's own button.
    const WidthRule arrow = [](const RowMetrics& m) {
        return 2.0f * createButton("<", m.fontSize)->getContentSize().width;
    };
    for (int s = 0; s < 2; ++s) {
        // These references are bound to members of the panel and of AppState, so the lambdas that
        // capture them stay valid after the loop step ends; s itself is copied.
        uint8_t& pending = s == 0 ? pendingSourceA_ : pendingSourceB_;
        auto& source = s == 0 ? p.digitalSource1 : p.digitalSource2;
        auto& slope = s == 0 ? p.digitalSlope1 : p.digitalSlope2;
        auto& b = sources_[s];
        // Source B is off while the combination is A alone.
        auto shown = [&p, s](bool selected) {
            return s == 1 && p.digitalType == 0 ? ButtonLook::Disabled : look(selected);
        };
        // The arrows move only the pending source, in a circle of 0 to 3 shown as D1 to D4. Adding
        // 3 steps back without going negative: 0 becomes 3, where (0 - 1) % 4 would be -1.
        declareRow(true, -1, DigitalRows)
            .button("<", counted([&pending] { pending = static_cast<uint8_t>((pending + 3) % 4); }))
            .width(arrow)
            .look([shown] { return shown(false); })
            .into(b[0])
            .button(s == 0 ? "A: D1" : "B: D1", counted([this, &pending, &source] {
                        // Commits the pending source; until then the button looks unselected
                        // whenever the arrows have moved away from the stored one.
                        if (source != pending) {
                            source = pending;
                            restart();
                        }
                    }))
            .shows([&pending, s] { return formatString("%s:D%d", s == 0 ? "A" : "B", pending + 1); })
            .look([shown, &source, &pending] { return shown(source == pending); })
            .into(b[1])
            .button(">", counted([&pending] { pending = static_cast<uint8_t>((pending + 1) % 4); }))
            .width(arrow)
            .look([shown] { return shown(false); })
            .into(b[2])
            .button(localizedString("TRIGGER_DIGITAL_SLOPE_FALLING_BUTTON"), counted([this, &slope] {
                        if (slope != 0) {
                            slope = 0;
                            restart();
                        }
                    }))
            .look([shown, &slope] { return shown(slope == 0); })
            .into(b[3])
            .button(localizedString("TRIGGER_DIGITAL_SLOPE_RISING_BUTTON"), counted([this, &slope] {
                        if (slope == 0) {
                            slope = 1;
                            restart();
                        }
                    }))
            .look([shown, &slope] { return shown(slope != 0); })
            .into(b[4]);
    }
}

void TriggerMenu::setupAnalogOrDigitalUI(bool analog) {
    // Can be repeated at will: the other group goes, and the wanted one is built only when absent,
    // without which each layout pass would add a second set.
    dropRows(analog ? DigitalRows : AnalogRows);
    if (!hasRows(analog ? AnalogRows : DigitalRows)) {
        if (analog) {
            buildAnalogRows();
        } else {
            buildDigitalRows();
        }
    }
}

void TriggerMenu::updateLayout() {
    // The rows must be in place before the base class lays them out, and the refresh comes last so
    // that new buttons get their texts and looks.
    setupAnalogOrDigitalUI(AppState::getInstance()->powerSettings.triggerOnPower != 0);
    MenuLayer::updateLayout();
    setNeedsRefresh();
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
    // Set before opening, since the row counts and titles are answered from it.
    // pickerViewDidSelect reads it but does not clear it, so it goes on naming the last picker
    // opened.
    openPicker_ = which;
    PickerViewMenu::open(this, this,
                         which == LevelPicker
                             ? levelRows(p.analogLevel, state.commonSettings.powerUnits == 1)
                             : timeRows(which == DelayPicker ? p.triggerPosition : p.triggerHoldoff));
    setNeedsRefresh();
    menu_support::countAction();
}

void TriggerMenu::pickerViewDidSelect(PickerViewMenu* picker) {
    AppState& state = *AppState::getInstance();
    PowerSettings& p = state.powerSettings;
    const std::vector<int32_t> rows = picker != nullptr ? picker->selectedRows() : std::vector<int32_t>();
    // The conversions index four rows; a null picker gives none, and then only the refresh
    // remains.
    if (rows.size() >= 4) {
        if (openPicker_ == DelayPicker) {
            p.triggerPosition = timeFromRows(rows);
            restart();
        } else if (openPicker_ == HoldoffPicker) {
            p.triggerHoldoff = timeFromRows(rows);
            restart();
        } else if (openPicker_ == LevelPicker) {
            // The unit is read again here, so it has to be the one the picker opened with: rows
            // {0, 10, 0, 0} mean 10 mW in watts but -10 dBm otherwise.
            p.analogLevel =
                levelFromRows(rows, state.commonSettings.powerUnits == 1, state.hardwareInfo.powerRangeLow);
            restart();
        }
    }
    setNeedsRefresh();
}

Button* TriggerMenu::widget(const std::string& name) const {
    if (name == "auto")
        return auto_;
    if (name == "normal")
        return normal_;
    if (name == "delay")
        return delay_;
    if (name == "holdoff")
        return holdoff_;
    if (name == "power")
        return power_;
    if (name == "digital")
        return digital_;
    if (name == "level")
        return level_;
    if (name == "falling")
        return falling_;
    if (name == "rising")
        return rising_;
    if (name == "ground")
        return ground_;
    for (int i = 0; i < 4; ++i) {
        if (name == "combination" + std::to_string(i))
            return combination_[static_cast<std::size_t>(i)];
    }
    // The digit is the place in the row: 0 and 2 are the arrows, 1 the source, 3 falling and 4
    // rising, so "b2" is the right arrow of source B.
    for (int s = 0; s < 2; ++s) {
        for (int i = 0; i < 5; ++i) {
            if (name == std::string(s == 0 ? "a" : "b") + std::to_string(i))
                return sources_[s][i];
        }
    }
    return nullptr;
}
