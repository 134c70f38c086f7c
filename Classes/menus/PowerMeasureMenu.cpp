/*
 * Lets the user choose which measurement each read-out slot shows. Three numberings meet here: the
 * slot (1 to 6), the picker row (0 to 15) and the measurement id stored in PowerSettings (-1 for
 * none, else 0 to 22). A press on a slot button records the slot and opens a picker, which asks
 * this class for its rows and reports the choice back; the row is then turned into an id and
 * stored.
 */
#include "menus/PowerMeasureMenu.h"

#include "core/AppState.h"
#include "core/Localization.h"
#include "menus/MenuPanelSupport.h"
#include "ui/Button.h"

namespace {

// Indexed by the stored measurement id, so the order is fixed: moving an entry would change what
// an already stored id means.
const char* const kTitleKeys[23] = {"POWER_MEASURE_PERIOD",
                                    "POWER_MEASURE_FREQUENCY",
                                    "POWER_MEASURE_DELAY",
                                    "POWER_MEASURE_RISE_TIME",
                                    "POWER_MEASURE_FALL_TIME",
                                    "POWER_MEASURE_POS_DUTY_CYCLE",
                                    "POWER_MEASURE_NEG_DUTY_CYCLE",
                                    "POWER_MEASURE_POS_PULSE_WIDTH",
                                    "POWER_MEASURE_NEG_PULSE_WIDTH",
                                    "POWER_MEASURE_BURST_WIDTH",
                                    "POWER_MEASURE_PHASE",
                                    "POWER_MEASURE_POS_OVERSHOOT",
                                    "POWER_MEASURE_NEG_OVERSHOOT",
                                    "POWER_MEASURE_PEAK_TO_PEAK",
                                    "POWER_MEASURE_AMPLITUDE",
                                    "POWER_MEASURE_HIGH",
                                    "POWER_MEASURE_LOW",
                                    "POWER_MEASURE_MAX",
                                    "POWER_MEASURE_MIN",
                                    "POWER_MEASURE_MEAN",
                                    "POWER_MEASURE_CYCLE_MEAN",
                                    "POWER_MEASURE_RMS",
                                    "POWER_MEASURE_CYCLE_RMS"};
// Picker rows 1 to 15; row 0 is none.
constexpr int kRowIds[15] = {18, 17, 19, 13, 21, 5, 6, 7, 8, 20, 22, 1, 0, 3, 4};

}  // namespace

// Covers all 23 ids, also those without a picker row: a slot holding 14 still reads as the
// amplitude.
std::string PowerMeasureMenu::measurementTitle(int id) {
    if (id == -1) {
        return localizedString("POWER_MEASURE_NONE");
    }
    return id >= 0 && id <= 22 ? localizedString(kTitleKeys[id]) : localizedString("UNKNOWN");
}

int PowerMeasureMenu::idForRow(int row) {
    return row >= 1 && row <= 15 ? kRowIds[row - 1] : -1;
}

// The inverse of idForRow by linear search: id 18 is found at row 1, while 14 is not in kRowIds
// and gives 0, the row for none.
int PowerMeasureMenu::rowForId(int id) {
    for (int row = 1; row <= 15; ++row) {
        if (kRowIds[row - 1] == id) {
            return row;
        }
    }
    return 0;
}

namespace {

const PerSize<PanelWidth> kPowerMeasureMenuWidths = {
    .byClass = {{.share = 0.5f}, {.share = 0.3f}, {.share = 0.3f}, {.share = 0.3f}},
    .other = {.share = 0.5f},
};

}  // namespace

bool PowerMeasureMenu::init() {
    if (!MenuLayer::init()) {
        return false;
    }
    setPanelWidths(kPowerMeasureMenuWidths);
    const PowerSettings& p = AppState::getInstance()->powerSettings;
    // The title is read from the stored slot through a callback, so a refresh is enough to show a
    // new choice. Slots are numbered from 1 in openPicker_ and from 0 in the arrays.
    for (int i = 0; i < kSlotCount; ++i) {
        declareRow()
            .button(localizedString("POWER_MEASURE_NONE"), [this, i] { openPicker(i + 1); })
            .shows([&p, i] { return measurementTitle(p.measurementSlots[i]); })
            .look(ButtonLook::Normal)
            .into(buttons_[i]);
    }
    return true;
}

unsigned PowerMeasureMenu::numberOfComponents() {
    return openPicker_ >= 1 && openPicker_ <= kSlotCount ? 1 : 0;
}

unsigned PowerMeasureMenu::numberOfRowsInComponent(unsigned) {
    return numberOfComponents() == 1 ? kPickerRows : 0;
}

std::string PowerMeasureMenu::titleForRow(unsigned, unsigned row) {
    return numberOfComponents() == 1 ? measurementTitle(idForRow(static_cast<int>(row))) : "UNKNOWN";
}

// The slot is recorded first because the data-source methods above answer only while openPicker_
// names a valid slot.
void PowerMeasureMenu::openPicker(int slot) {
    openPicker_ = slot;
    const int id = AppState::getInstance()->powerSettings.measurementSlots[slot - 1];
    PickerViewMenu::open(this, this, {id >= 0 && id <= 22 ? rowForId(id) : 0});
    setNeedsRefresh();
    menu_support::countAction();
}

// A null picker or an empty selection leaves the slot as it was. Row 0 stores -1 and the others an
// id up to 22, so the narrowing to int8_t loses nothing.
void PowerMeasureMenu::pickerViewDidSelect(PickerViewMenu* picker) {
    const std::vector<int32_t> rows = picker != nullptr ? picker->selectedRows() : std::vector<int32_t>();
    if (openPicker_ >= 1 && openPicker_ <= kSlotCount && !rows.empty()) {
        AppState::getInstance()->powerSettings.measurementSlots[openPicker_ - 1] =
            static_cast<int8_t>(idForRow(rows[0]));
    }
    setNeedsRefresh();
}
