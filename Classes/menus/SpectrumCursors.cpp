/*
 * Builds the cursor rows and keeps them in step with AppState's cursor settings. A press goes
 * through act, which runs the write and then asks for refresh and layout; the rows' callbacks read
 * the settings back, so no state is held here. The accessors for the unit type and option pick the
 * slot of the orientation in use, and optionRow turns mode, orientation, unit type and power units
 * into the texts of the last row. Pressing that row's second option also captures the reference
 * span.
 */
#include "menus/SpectrumCursors.h"

#include <algorithm>

#include "core/AppState.h"
#include "core/CursorSettings.h"
#include "core/Localization.h"
#include "menus/MenuPanelSupport.h"
#include "ui/Button.h"
#include "ui/Layout.h"
#include "ui/LinearLayoutParameter.h"
#include "ui/Text.h"

using cocos2d::ui::Button;
using cocos2d::ui::Layout;
using cocos2d::ui::Widget;

SpectrumCursors::OptionRow SpectrumCursors::optionRow(bool spectrumMode, bool verticalOn, int unitType,
                                                      int powerUnits) {
    OptionRow row;
    // Spectrum mode is tested before the unit type, so a phase or ratio kept from power-meter mode
    // has no effect there. The vertical pair then gets "s" and "Hz"; the horizontal one gets "mW"
    // for powerUnits 1 and "dBm" for any other value.
    if (spectrumMode || unitType == 0) {
        row.titleKey = "CURSOR_UNIT_BASE_TITLE";
        if (verticalOn) {
            row.first = "s";
            row.secondKey = "Hz";
        } else {
            // secondKey stays empty here, which makes the row a single segment.
            row.first = powerUnits == 1 ? "mW" : "dBm";
        }
        return row;
    }
    if (unitType == 1 || unitType == 2) {
        row.titleKey = unitType == 1 ? "CURSOR_UNIT_PHASE_TITLE" : "CURSOR_UNIT_RATIO_TITLE";
        // Only the horizontal pair's ratio is named by grid; the vertical pair's ratio, and phase,
        // are named by division.
        row.first = unitType == 2 && !verticalOn ? "CURSOR_UNIT_OPTION_GRID" : "CURSOR_UNIT_OPTION_DIVISION";
        row.firstLocalised = true;
        row.secondKey = "CURSOR_UNIT_OPTION_CURSOR";
        return row;
    }
    row.changed = false;
    return row;
}

// The vertical pair's type has a field of its own, while the horizontal pair's sits in
// unitOptions[1], between the two options. Reading the wrong slot would show one orientation's
// choice for the other.
int SpectrumCursors::currentUnitType(const CursorSettings& settings) {
    return settings.verticalOn ? settings.unitType : settings.unitOptions[1];
}

int SpectrumCursors::currentOption(const CursorSettings& settings) {
    return settings.verticalOn ? settings.unitOptions[0] : settings.unitOptions[2];
}

void SpectrumCursors::setCurrentUnitType(CursorSettings& settings, int unitType) {
    if (settings.verticalOn) {
        settings.unitType = static_cast<uint8_t>(unitType);
    } else {
        settings.unitOptions[1] = static_cast<uint8_t>(unitType);
    }
}

// Must use the same indices as currentOption: 0 for vertical, 2 for horizontal. Index 1 holds a
// unit type, not an option.
void SpectrumCursors::setCurrentOption(CursorSettings& settings, int option) {
    settings.unitOptions[settings.verticalOn ? 0 : 2] = static_cast<uint8_t>(option);
}

// Positions 0 and 1 are the vertical pair and go to 8 and 9; 2 and 3 are the horizontal pair and
// go to 6 and 7. With the vertical pair at 0.7 and 0.2, position 8 becomes 0.2 and 9 becomes 0.7.
// In the base unit the stored reference is left as it was.
void SpectrumCursors::captureReference(CursorSettings& settings, bool spectrumMode) {
    if (spectrumMode || currentUnitType(settings) == 0) {
        return;
    }
    const bool vertical = settings.verticalOn != 0;
    const float a = settings.positions[vertical ? 0 : 2];
    const float b = settings.positions[vertical ? 1 : 3];
    const std::size_t lower = vertical ? 8 : 6;
    settings.positions[lower] = std::min(a, b);
    settings.positions[lower + 1] = std::max(a, b);
}

// The write comes first, so that whatever is shown next reads the new values. A layout pass is
// needed besides the refresh because a new orientation or unit type can add or remove a segment.
void SpectrumCursors::act(const std::function<void()>& write) {
    write();
    setNeedsRefresh();
    setNeedsLayout();
    menu_support::countAction();
}

SpectrumCursors::OptionRow SpectrumCursors::currentOptionRow() {
    const AppState& state = *AppState::getInstance();
    return optionRow(state.commonSettings.spectrumMode != 0, state.cursorSettings.verticalOn != 0,
                     currentUnitType(state.cursorSettings), state.commonSettings.powerUnits);
}

// With an unknown unit type the answer is whether the second button has a parent now, so the
// button must be built before this is called.
bool SpectrumCursors::secondOptionStands() const {
    const OptionRow option = currentOptionRow();
    // An unknown unit type leaves the row as it stands.
    return option.changed ? !option.secondKey.empty() : button(OptionRowIndex, 1)->getParent() != nullptr;
}

bool SpectrumCursors::init() {
    if (!MenuLayer::init()) {
        return false;
    }
    AppState& state = *AppState::getInstance();
    // The callbacks keep this reference after init returns, so it has to name AppState's own
    // member and not a local copy.
    CursorSettings& cursors = state.cursorSettings;
    // Read once: it decides whether the unit-type row is built at all, whereas the callbacks look
    // up the mode again each time.
    const bool powerMeter = state.commonSettings.spectrumMode == 0;
    // Turns a write into a press handler. The write is captured by value, since the handler
    // outlives this call.
    auto acting = [this](std::function<void()> write) { return [this, write] { act(write); }; };
    // Two buttons, the second selected while `secondOn` holds.
    auto pair = [this](RowBuilder row, const std::string& first, std::function<void()> writeFirst,
                       const std::string& second, std::function<void()> writeSecond,
                       std::function<bool()> secondOn, std::function<bool()> enabled) {
        row.choice(
            {first, second},
            [this, writeFirst, writeSecond](int index) { act(index == 0 ? writeFirst : writeSecond); },
            [secondOn] { return secondOn() ? 1 : 0; }, std::move(enabled));
    };
    const std::function<bool()> always;  // no condition: never greyed out

    pair(
        declareRow(true, OnRow), localizedString("BUTTON_OFF"), [&cursors] { cursors.cursorsOn = 0; },
        localizedString("BUTTON_ON"), [&cursors] { cursors.cursorsOn = 1; },
        [&cursors] { return cursors.cursorsOn != 0; }, always);
    // The waterfall alone has no orientation to choose.
    pair(
        declareRow(true, OrientationRow), localizedString("CURSORS_HORIZONTAL_BUTTON"),
        [&cursors] {
            // Each press writes both flags, so exactly one of them is set afterwards. This menu
            // itself reads only verticalOn.
            cursors.verticalOn = 0;
            cursors.horizontalOn = 1;
        },
        localizedString("CURSORS_VERTICAL_BUTTON"),
        [&cursors] {
            cursors.verticalOn = 1;
            cursors.horizontalOn = 0;
        },
        [&cursors] { return cursors.verticalOn != 0; },
        [&state] {
            // displayMode counts only in spectrum mode; in power-meter mode the row stays enabled
            // even with 1 stored there.
            return !(state.commonSettings.spectrumMode != 0 && state.spectrumSettings.displayMode == 1);
        });
    pair(
        declareRow(true, MovementRow), localizedString("CURSORS_INDEPENDENT_BUTTON"),
        [&cursors] { cursors.tracking = 0; }, localizedString("CURSORS_TRACKING_BUTTON"),
        [&cursors] { cursors.tracking = 1; }, [&cursors] { return cursors.tracking == 1; }, always);

    // The phase unit stands only for the vertical pair.
    RowBuilder unitType = declareRow(powerMeter, UnitTypeRow);
    const char* keys[] = {"CURSORS_UNIT_TYPE_BASE", "CURSORS_UNIT_TYPE_PHASE", "CURSORS_UNIT_TYPE_RATIO"};
    const SegmentPosition positions[] = {SegmentPosition::Start, SegmentPosition::Middle,
                                         SegmentPosition::End};
    // The index serves as button number and as stored unit type, so the keys must stay in the
    // order 0 base, 1 phase, 2 ratio.
    for (int i = 0; i < 3; ++i) {
        unitType
            .segment(localizedString(keys[i]), positions[i],
                     acting([&cursors, i] { setCurrentUnitType(cursors, i); }))
            .refresh([this, &state, i] {
                const int selected =
                    state.commonSettings.spectrumMode != 0 ? 0 : currentUnitType(state.cursorSettings);
                // A stored type outside 0 to 2 leaves the selection as it was instead of clearing
                // all three.
                if (selected >= 0 && selected <= 2) {
                    setSegmentSelected(button(UnitTypeRow, i), i == selected);
                }
            });
        if (i == 1) {
            unitType.standsWhen([&cursors] { return cursors.verticalOn != 0; });
        }
    }

    // The option row follows the unit type; an unknown one leaves it as it stands.
    declareRow(true, OptionRowIndex)
        .text(localizedString("CURSOR_UNIT_BASE_TITLE"))
        .into(optionTitle_)
        .shows([this] {
            const OptionRow option = currentOptionRow();
            return option.changed ? localizedString(option.titleKey) : optionTitle_->getString();
        })
        .segment("s", SegmentPosition::Start, acting([&cursors] { setCurrentOption(cursors, 0); }))
        .shows([this] {
            const OptionRow option = currentOptionRow();
            if (!option.changed) {
                return button(OptionRowIndex, 0)->getTitleText();
            }
            return option.firstLocalised ? localizedString(option.first) : option.first;
        })
        .refresh([this, &cursors] {
            Button* first = button(OptionRowIndex, 0);
            // A lone segment is shown selected whatever option is stored: the horizontal pair in
            // the base unit with option 1 still shows its one unit selected, and the 1 stays
            // stored.
            const bool two = secondOptionStands();
            setSegmentPosition(first, two ? SegmentPosition::Start : SegmentPosition::Single);
            setSegmentSelected(first, !two || currentOption(cursors) == 0);
        })
        .segment("Hz", SegmentPosition::End, acting([&cursors] {
                     // The capture runs on each press, even when this option is already chosen, so
                     // pressing again takes the cursors' present positions as the new reference.
                     setCurrentOption(cursors, 1);
                     captureReference(cursors, AppState::getInstance()->commonSettings.spectrumMode != 0);
                 }))
        .standsWhen([this] { return secondOptionStands(); })
        .refresh([this, &cursors] {
            const OptionRow option = currentOptionRow();
            Button* second = button(OptionRowIndex, 1);
            // "Hz" is a symbol shown as it stands; other second texts are keys to be localised.
            // Without a second key the old text may stay, as the button does not stand in the row.
            if (option.changed && !option.secondKey.empty()) {
                second->setTitleText(option.secondKey == "Hz" ? "Hz" : localizedString(option.secondKey));
            }
            if (secondOptionStands()) {
                setSegmentSelected(second, currentOption(cursors) != 0);
            }
        });
    return true;
}
