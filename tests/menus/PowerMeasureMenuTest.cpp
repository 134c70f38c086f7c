// The power-measure menu: the picker's rows and ids, and a slot written from its picker.
#include "menus/PowerMeasureMenu.h"

#include "MenuPanelTestSupport.h"
#include "core/Localization.h"
#include "ui/Button.h"

namespace {

TEST(PowerMeasureMenuRules, RowsAndIdsBothWays) {
    const int ids[] = {-1, 18, 17, 19, 13, 21, 5, 6, 7, 8, 20, 22, 1, 0, 3, 4};
    for (int row = 0; row < 16; ++row) {
        EXPECT_EQ(PowerMeasureMenu::idForRow(row), ids[row]);
        if (row > 0) {
            EXPECT_EQ(PowerMeasureMenu::rowForId(ids[row]), row);
        }
    }
    EXPECT_EQ(PowerMeasureMenu::idForRow(16), -1);
    for (int unoffered : {-1, 2, 9, 10, 11, 12, 14, 15, 16}) {
        EXPECT_EQ(PowerMeasureMenu::rowForId(unoffered), 0) << unoffered;
    }
    EXPECT_EQ(PowerMeasureMenu::measurementTitle(14), localizedString("POWER_MEASURE_AMPLITUDE"));
    EXPECT_EQ(PowerMeasureMenu::measurementTitle(40), localizedString("UNKNOWN"));
}

class PowerMeasureMenuTest : public menu_test::PanelFixture {};

TEST_F(PowerMeasureMenuTest, APickerWritesOnlyItsSlot) {
    auto& slots = state.powerSettings.measurementSlots;
    const int8_t start[] = {17, 14, -1, 19, 21, 0};
    for (int i = 0; i < 6; ++i) {
        slots[i] = start[i];
    }
    PowerMeasureMenu* menu = open<PowerMeasureMenu>();
    EXPECT_EQ(menu->slotButton(2)->getTitleText(), localizedString("POWER_MEASURE_AMPLITUDE"));

    struct Step {
        int slot;
        int openRow;  // where the picker starts
        int choose;   // -1 closes it untouched
        int stored;
    };
    const Step steps[] = {
        {1, 2, 0, -1},   // Max opens on row 2; row 0 stores none
        {2, 0, -1, -1},  // Amplitude has no row: opens on 0, closing stores none
        {3, 0, 5, 21},   // RMS ...
        {4, 3, 5, 21},   // ... in two slots
        {6, 13, 15, 4},  // row 15 is the fall time
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.slot);
        const uint16_t before = actions();
        click(menu->slotButton(s.slot));
        EXPECT_EQ(actions(), before + 1);
        auto* picker = dynamic_cast<PickerViewMenu*>(controller->getTopMenu());
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->currentRows(), std::vector<int32_t>({s.openRow}));
        if (s.choose >= 0) {
            picker->selectRows({s.choose});
            settle();
        }
        closeTop();
        EXPECT_EQ(slots[s.slot - 1], s.stored);
        EXPECT_EQ(menu->slotButton(s.slot)->getTitleText(), PowerMeasureMenu::measurementTitle(s.stored));
    }
    EXPECT_EQ(slots[4], 21) << "slot 5 untouched";
    EXPECT_TRUE(capture("power_measure_menu"));
}

}  // namespace
