// The spectrum-measure menu: the peak-row and slider rules as tables, then the panel opened by
// the tool bar's measure button and driven by injected clicks and taps: the peak rows in both
// layouts, the pickers of the peak trace and the two channel guides, the access-point
// highlight, which rows exist, and the way to the report set-up.
#include "menus/SpectrumMeasureMenu.h"

#include <string>
#include <vector>

#include "core/Localization.h"
#include "menus/MenuPanelTestSupport.h"
#include "menus/MenuRegistration.h"
#include "scene/MenuFactory.h"
#include "ui/Button.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "wifi/AccountMenu.h"

namespace {

using cocos2d::Vec2;
using Menu = SpectrumMeasureMenu;

// Expected texts go through the same lookup as the menu's own, so the checks do not depend on the
// language in use.
std::string text(const char* key) {
    return localizedString(key);
}

TEST(SpectrumMeasureMenuRules, PeakRowsByLayoutAndTraceSlots) {
    // For a trace the count index is its wave type less one: max hold is type 4 and uses count 3.
    // A trace keeps only the first row that names it, so slots 1, 1, 4 give rows for 1 and 4 with
    // an empty one between. In the waterfall layout the slots are ignored and counts 5 and 6 are
    // used.
    const struct {
        const char* what;
        int displayMode;
        std::array<uint8_t, 3> slots;
        Menu::PeakRow rows[3];
    } cases[] = {
        {"raw, max hold, average", 0, {1, 4, 3}, {{1, 0}, {4, 3}, {3, 2}}},
        {"a repeated trace has no row of its own", 2, {1, 1, 4}, {{1, 0}, {Menu::NoPeaks, -1}, {4, 3}}},
        {"none and the heat map have no peaks",
         0,
         {0, 6, 5},
         {{Menu::NoPeaks, -1}, {Menu::NoPeaks, -1}, {5, 4}}},
        {"out-of-range slot", 0, {9, 2, 2}, {{Menu::NoPeaks, -1}, {2, 1}, {Menu::NoPeaks, -1}}},
        {"waterfall only: its two counts",
         1,
         {1, 2, 3},
         {{Menu::HorizontalPeaks, 5}, {Menu::VerticalPeaks, 6}, {Menu::NoPeaks, -1}}},
    };
    for (const auto& c : cases) {
        for (int row = 0; row < 3; ++row) {
            const Menu::PeakRow got = Menu::peakRow(row, c.displayMode, c.slots);
            EXPECT_EQ(got.title, c.rows[row].title) << c.what << ", row " << row;
            EXPECT_EQ(got.countIndex, c.rows[row].countIndex) << c.what << ", row " << row;
        }
    }
}

// The count is the percent divided by 20 and rounded down, so 39 % is still 1 and 5 is reached
// only at 100 %. Percents outside 0 to 100 are clamped: -5 gives 0 and 140 gives 5.
TEST(SpectrumMeasureMenuRules, SliderPercentAndCount) {
    const int counts[][2] = {{0, 0},  {19, 0}, {20, 1},  {39, 1}, {40, 2}, {60, 3},
                             {80, 4}, {99, 4}, {100, 5}, {-5, 0}, {140, 5}};
    for (const auto& c : counts) {
        EXPECT_EQ(Menu::countForPercent(c[0]), c[1]) << c[0] << " %";
    }
    // Each count must survive being shown as a percent and read back, as 3 does through 60 %.
    // Otherwise merely placing the slider could change the stored value.
    for (int count = 0; count <= 5; ++count) {
        EXPECT_EQ(Menu::countForPercent(Menu::percentForCount(count)), count);
    }
    EXPECT_EQ(Menu::percentForCount(7), 100);
}

// The last valid wave type is 6 and the last valid plan 11. Anything beyond, and a negative plan,
// gives the plain word UNKNOWN, which is not a localisation key.
TEST(SpectrumMeasureMenuRules, TitlesOfTracesAndPlans) {
    EXPECT_EQ(Menu::waveTypeTitle(4), text("SPECTRUM_WAVE_MAX_HOLD"));
    EXPECT_EQ(Menu::waveTypeTitle(6), text("SPECTRUM_WAVE_HEAT_MAP"));
    EXPECT_EQ(Menu::waveTypeTitle(7), "UNKNOWN");
    EXPECT_EQ(Menu::channelPlanTitle(0), text("SPECTRUM_MEASURE_GUIDE_NONE"));
    EXPECT_EQ(Menu::channelPlanTitle(7), text("SPECTRUM_MEASURE_GUIDE_KVD_CUSTOM"));
    EXPECT_EQ(Menu::channelPlanTitle(11), text("SPECTRUM_MEASURE_GUIDE_5GHZ_160MHZ"));
    EXPECT_EQ(Menu::channelPlanTitle(12), "UNKNOWN");
    EXPECT_EQ(Menu::channelPlanTitle(-1), "UNKNOWN");
}

class SpectrumMeasureMenuTest : public menu_test::PanelFixture {
  protected:
    void SetUp() override {
        PanelFixture::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be checked
        // here before anything more is set up. TearDown makes the same check and clears the
        // factory only if the panels were registered.
        if (IsSkipped()) {
            return;
        }
        registerMenuPanels();
        state.commonSettings.spectrumMode = 1;
        state.spectrumSettings.displayMode = 0;
        // The default slots are raw, max hold and none, with every count at 1. Tests change the
        // state before they open the panel, because some rows are decided at that moment.
        state.spectrumSettings.waveTypes[0] = 1;
        state.spectrumSettings.waveTypes[1] = 4;
        state.spectrumSettings.waveTypes[2] = 0;
        for (auto& count : state.spectrumSettings.peakCounts) {
            count = 1;
        }
        state.spectrumSettings.peakTrace = 1;
        state.spectrumSettings.channelPlan2p4GHz = ChannelPlan::Wifi2p4GHz20MHz;
        state.spectrumSettings.channelPlan5GHz = ChannelPlan::Wifi5GHz20MHz;
        state.spectrumSettings.ssidScanOn = 1;
        state.spectrumSettings.showSsidInfo = 0;
        setHardware(true, true, true);
    }
    void TearDown() override {
        if (!IsSkipped()) {
            MenuFactory::clear();
        }
        PanelFixture::TearDown();
    }
    void setHardware(bool band2p4GHz, bool band5GHz, bool scans) {
        // Starting from a fresh HardwareInfo drops whatever an earlier call set. Scan support sits
        // at index 1 for 2.4 GHz and 2 for 5 GHz, and asking for scans on a band that is absent
        // has no effect.
        state.hardwareInfo = HardwareInfo();
        state.hardwareInfo.supports2p4GHz = band2p4GHz;
        state.hardwareInfo.supports5GHz = band5GHz;
        state.hardwareInfo.supportsSsidScan[1] = scans && band2p4GHz;
        state.hardwareInfo.supportsSsidScan[2] = scans && band5GHz;
    }
    // Opened as the tool bar's measure button opens it.
    Menu* openByToolBar() {
        // The call is a toggle: with the panel already open it would close it. The top menu is
        // read only after settling. A null result is reported with EXPECT, since gtest's ASSERT
        // cannot be used in a function that returns a value, so callers assert on the pointer
        // themselves.
        controller->toggleMenu(MenuType::SpectrumMeasureMenu, cocos2d::Rect(300, 0, 100, 40));
        settle();
        auto* menu = dynamic_cast<Menu*>(controller->getTopMenu());
        EXPECT_NE(menu, nullptr);
        return menu;
    }
    void slide(cocos2d::ui::Slider* slider, int percent) {
        const cocos2d::Size size = slider->getContentSize();
        // The slider is tapped, not dragged, at the given share of its width and half its height.
        // The point is computed in the slider's own coordinates and converted to world space for
        // the tap.
        harness.tap(slider->convertToWorldSpace(Vec2(size.width * percent / 100.0f, size.height / 2)));
        settle();
    }
    static bool disabled(cocos2d::ui::Widget* widget) { return !widget->isEnabled(); }
    std::string peakTitle(Menu* menu, int row) { return menu->getPeakTitle(row)->getString(); }
    std::string peakCount(Menu* menu, int row) { return menu->getPeakCount(row)->getString(); }
};

TEST_F(SpectrumMeasureMenuTest, PeakSlidersWriteTheirTracesCountOnTheGrid) {
    // Slots raw, raw, max hold: the repeated raw row is disabled at 0 and leaves raw's count.
    state.spectrumSettings.waveTypes[1] = 1;
    state.spectrumSettings.waveTypes[2] = 4;
    state.spectrumSettings.peakCounts[0] = 2;
    state.spectrumSettings.peakCounts[3] = 7;  // off the grid: the first refresh stores 5
    // Opening the panel already writes to the settings: the stored 7 becomes 5 during the first
    // refresh. The repeated raw row shows 0 at the same time, and that 0 must not reach raw's
    // count of 2.
    Menu* menu = openByToolBar();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(peakTitle(menu, 0), text("SPECTRUM_MEASURE_PEAKS_RAW_TITLE"));
    EXPECT_EQ(peakTitle(menu, 1), text("SPECTRUM_MEASURE_PEAKS_NONE_TITLE"));
    EXPECT_EQ(peakTitle(menu, 2), text("SPECTRUM_MEASURE_PEAKS_MAX_HOLD_TITLE"));
    EXPECT_EQ(menu->getPeakSlider(0)->getPercent(), 40);
    EXPECT_TRUE(disabled(menu->getPeakSlider(1)));
    EXPECT_EQ(menu->getPeakSlider(1)->getPercent(), 0);
    EXPECT_EQ(peakCount(menu, 1), "0");
    EXPECT_EQ(state.spectrumSettings.peakCounts[0], 2) << "the disabled row left raw's count";
    EXPECT_EQ(menu->getPeakSlider(2)->getPercent(), 100);
    EXPECT_EQ(state.spectrumSettings.peakCounts[3], 5);
    EXPECT_EQ(peakCount(menu, 2), "5");
    EXPECT_TRUE(capture("spectrum_measure_menu"));

    const uint16_t before = actions();
    // 99 % lies in the last step below the top, so it stores 4; only 100 % stores 5.
    slide(menu->getPeakSlider(0), 99);
    EXPECT_EQ(state.spectrumSettings.peakCounts[0], 4);
    EXPECT_EQ(peakCount(menu, 0), "4");
    slide(menu->getPeakSlider(0), 100);
    EXPECT_EQ(state.spectrumSettings.peakCounts[0], 5);
    slide(menu->getPeakSlider(2), 10);
    EXPECT_EQ(state.spectrumSettings.peakCounts[3], 0);
    EXPECT_EQ(peakCount(menu, 2), "0");
    // A live slider at 80 % would store 4, so finding raw's count still at 5 proves that the tap
    // was ignored.
    slide(menu->getPeakSlider(1), 80);
    EXPECT_EQ(state.spectrumSettings.peakCounts[0], 5) << "a disabled slider stores nothing";
    EXPECT_EQ(actions(), before) << "sliders count no action";
}

TEST_F(SpectrumMeasureMenuTest, TheWaterfallAloneHasItsTwoCounts) {
    state.spectrumSettings.displayMode = 1;
    state.spectrumSettings.peakCounts[5] = 3;
    state.spectrumSettings.peakCounts[6] = 0;
    Menu* menu = openByToolBar();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(peakTitle(menu, 0), text("SPECTRUM_MEASURE_PEAKS_HORZ_TITLE"));
    EXPECT_EQ(peakTitle(menu, 1), text("SPECTRUM_MEASURE_PEAKS_VERT_TITLE"));
    EXPECT_EQ(peakTitle(menu, 2), text("SPECTRUM_MEASURE_PEAKS_NONE_TITLE"));
    EXPECT_EQ(peakCount(menu, 0), "3");
    EXPECT_TRUE(disabled(menu->getPeakSlider(2)));
    EXPECT_EQ(menu->getPeakSlider(2)->getPercent(), 0);
    // In this layout the first two rows write counts 5 and 6: 50 % is rounded down to 2 and 100 %
    // gives 5.
    slide(menu->getPeakSlider(0), 50);
    slide(menu->getPeakSlider(1), 100);
    EXPECT_EQ(state.spectrumSettings.peakCounts[5], 2);
    EXPECT_EQ(state.spectrumSettings.peakCounts[6], 5);
    EXPECT_EQ(state.spectrumSettings.peakCounts[0], 1) << "the raw count is not touched";
}

TEST_F(SpectrumMeasureMenuTest, PickersStartOnTheStoredValueAndStoreTheChoiceWhenTheyLeave) {
    state.spectrumSettings.channelPlan5GHz = ChannelPlan::Wifi5GHz80MHz;
    Menu* menu = openByToolBar();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getPeakTraceButton()->getTitleText(), text("SPECTRUM_WAVE_RAW"));
    EXPECT_EQ(menu->getGuide2p4GHzButton()->getTitleText(), text("SPECTRUM_MEASURE_GUIDE_2_4GHZ_20MHZ"));
    EXPECT_EQ(menu->getGuide5GHzButton()->getTitleText(), text("SPECTRUM_MEASURE_GUIDE_5GHZ_80MHZ"));

    // The stored value is read through a function because it must be fetched after the picker has
    // closed, not when the table is built. The button pointers are taken once for all steps, so
    // the panel has to keep the same button objects while its titles change.
    struct Step {
        const char* what;
        cocos2d::ui::Button* button;
        int picker;
        unsigned rows;
        int startRow;
        int choose;  // -1 closes untouched
        std::function<int()> stored;
        int expected;
        std::string title;
    };
    SpectrumSettings& s = state.spectrumSettings;
    // Steps on the same button chain: min hold stored by the first step is start row 5 of the
    // second. For the peak trace and the 2.4 GHz guide the chosen row is the stored number. The 5
    // GHz guide is different: its row 4 is stored as plan 11, and plan 11 opens on row 4 again.
    const Step steps[] = {
        {"peak trace: min hold", menu->getPeakTraceButton(), Menu::PeakTracePicker, 6, 1, 5,
         [&] { return int(s.peakTrace); }, 5, text("SPECTRUM_WAVE_MIN_HOLD")},
        {"peak trace: none", menu->getPeakTraceButton(), Menu::PeakTracePicker, 6, 5, 0,
         [&] { return int(s.peakTrace); }, 0, text("SPECTRUM_WAVE_NONE")},
        {"2.4 GHz guide: KVD custom", menu->getGuide2p4GHzButton(), Menu::Guide2p4GHzPicker, 8, 3, 7,
         [&] { return int(s.channelPlan2p4GHz.load()); }, 7, text("SPECTRUM_MEASURE_GUIDE_KVD_CUSTOM")},
        {"5 GHz guide opens on 80 MHz, none chosen", menu->getGuide5GHzButton(), Menu::Guide5GHzPicker, 5, 3,
         0, [&] { return int(s.channelPlan5GHz.load()); }, 0, text("SPECTRUM_MEASURE_GUIDE_NONE")},
        {"5 GHz guide: 160 MHz", menu->getGuide5GHzButton(), Menu::Guide5GHzPicker, 5, 0, 4,
         [&] { return int(s.channelPlan5GHz.load()); }, 11, text("SPECTRUM_MEASURE_GUIDE_5GHZ_160MHZ")},
        {"5 GHz guide closed untouched", menu->getGuide5GHzButton(), Menu::Guide5GHzPicker, 5, 4, -1,
         [&] { return int(s.channelPlan5GHz.load()); }, 11, text("SPECTRUM_MEASURE_GUIDE_5GHZ_160MHZ")},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The baseline is taken anew for each step, so that opening a picker counts exactly one
        // action and choosing and closing add none.
        const uint16_t before = actions();
        click(step.button);
        EXPECT_EQ(actions(), before + 1);
        EXPECT_EQ(menu->getOpenPicker(), step.picker);
        auto* picker = dynamic_cast<PickerViewMenu*>(controller->getTopMenu());
        ASSERT_NE(picker, nullptr);
        // The measure menu itself supplies the rows, and how many it reports depends on the picker
        // opened last.
        EXPECT_EQ(menu->numberOfRowsInComponent(0), step.rows);
        EXPECT_EQ(picker->currentRows(), std::vector<int32_t>({step.startRow}));
        if (step.choose >= 0) {
            picker->selectRows({step.choose});
            settle();
        }
        if (step.picker == Menu::Guide5GHzPicker && step.choose == 4) {
            EXPECT_TRUE(capture("spectrum_measure_menu_5ghz_picker"));
        }
        // The choice is checked only after the picker has left, which is when it must be stored.
        // The step that chooses nothing must leave plan 11 as it was.
        closeTop();
        EXPECT_EQ(step.stored(), step.expected);
        EXPECT_EQ(step.button->getTitleText(), step.title);
        EXPECT_EQ(menu->getOpenPicker(), step.picker) << "the picker stays named";
        EXPECT_EQ(actions(), before + 1) << "the choice counts no more";
    }
    // The pickers' rows: the wave types up to min hold, the 2.4 GHz plans, none and four 5 GHz widths.
    click(menu->getGuide2p4GHzButton());
    // The same row number has a different title in each picker, so the 2.4 GHz one is opened
    // before its titles are asked for.
    EXPECT_EQ(menu->titleForRow(0, 0), text("SPECTRUM_MEASURE_GUIDE_NONE"));
    EXPECT_EQ(menu->titleForRow(0, 6), text("SPECTRUM_MEASURE_GUIDE_ZIGBEE"));
    closeTop();
}

TEST_F(SpectrumMeasureMenuTest, StoredValuesOutOfRangeShowUnknownAndStartThePickerAtTheTop) {
    state.spectrumSettings.peakTrace = 9;
    // A plan of the wrong band is still a known plan and shows its own title on the button; only
    // values without a title, such as 9 and 12 here, show UNKNOWN. None of the three is among its
    // picker's rows, so each picker starts at row 0.
    state.spectrumSettings.channelPlan2p4GHz = ChannelPlan::Wifi5GHz40MHz;  // a 5 GHz plan on 2.4 GHz
    state.spectrumSettings.channelPlan5GHz = static_cast<ChannelPlan>(12);
    Menu* menu = openByToolBar();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getPeakTraceButton()->getTitleText(), "UNKNOWN");
    EXPECT_EQ(menu->getGuide2p4GHzButton()->getTitleText(), text("SPECTRUM_MEASURE_GUIDE_5GHZ_40MHZ"));
    EXPECT_EQ(menu->getGuide5GHzButton()->getTitleText(), "UNKNOWN");
    for (cocos2d::ui::Button* button :
         {menu->getPeakTraceButton(), menu->getGuide2p4GHzButton(), menu->getGuide5GHzButton()}) {
        click(button);
        auto* picker = dynamic_cast<PickerViewMenu*>(controller->getTopMenu());
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->currentRows(), std::vector<int32_t>({0}));
        closeTop();
    }
    // Closing a picker stores the row it stands on even when nobody moved it. For these values
    // that is row 0, so just opening and closing replaces each of them with none.
    EXPECT_EQ(state.spectrumSettings.peakTrace, 0);
    EXPECT_EQ(state.spectrumSettings.channelPlan2p4GHz.load(), ChannelPlan::None);
    EXPECT_EQ(state.spectrumSettings.channelPlan5GHz.load(), ChannelPlan::None);
}

TEST_F(SpectrumMeasureMenuTest, TheHighlightButtonsAndTheReportSetUp) {
    Menu* menu = openByToolBar();
    ASSERT_NE(menu, nullptr);
    // These buttons exist only when the hardware can scan and scanning is on, as the fixture sets
    // it; without them the calls below would go through null pointers.
    ASSERT_NE(menu->getSsidInfoOnButton(), nullptr);
    EXPECT_TRUE(menu->getSsidInfoOffButton()->getBrightStyle() ==
                cocos2d::ui::Widget::BrightStyle::HIGHLIGHT);
    EXPECT_FALSE(menu->getSsidInfoOnButton()->getBrightStyle() ==
                 cocos2d::ui::Widget::BrightStyle::HIGHLIGHT);
    uint16_t before = actions();
    click(menu->getSsidInfoOnButton());
    EXPECT_EQ(state.spectrumSettings.showSsidInfo, 1);
    EXPECT_TRUE(menu->getSsidInfoOnButton()->getBrightStyle() == cocos2d::ui::Widget::BrightStyle::HIGHLIGHT);
    EXPECT_FALSE(menu->getSsidInfoOffButton()->getBrightStyle() ==
                 cocos2d::ui::Widget::BrightStyle::HIGHLIGHT);
    click(menu->getSsidInfoOnButton());
    EXPECT_EQ(state.spectrumSettings.showSsidInfo, 1);
    EXPECT_EQ(actions(), before + 2) << "the same value again counts too";
    click(menu->getSsidInfoOffButton());
    EXPECT_EQ(state.spectrumSettings.showSsidInfo, 0);
    EXPECT_TRUE(menu->getSsidInfoOffButton()->getBrightStyle() ==
                cocos2d::ui::Widget::BrightStyle::HIGHLIGHT);

    before = actions();
    click(menu->getSiteEvaluationButton());
    EXPECT_EQ(actions(), before + 1);
    EXPECT_NE(dynamic_cast<AccountMenu*>(controller->getTopMenu()), nullptr);
    // The report set-up is stacked on the measure menu and does not replace it, so closing it must
    // bring the same panel object back to the top.
    EXPECT_EQ(controller->getMenus().size(), 2u) << "above the measure menu";
    EXPECT_TRUE(capture("spectrum_measure_menu_report_setup"));
    closeTop();
    EXPECT_EQ(controller->getTopMenu(), menu);

    // Scanning switched off while the panel is open: the two rows stay, disabled.
    state.spectrumSettings.ssidScanOn = 0;
    // The panel is told to refresh after the setting was changed from outside, and settling lets
    // that happen. The rows were built at opening, so the refresh disables them; a panel opened
    // with scanning off has no such rows at all.
    menu->setNeedsRefresh();
    settle();
    EXPECT_TRUE(disabled(menu->getSsidInfoOffButton()));
    EXPECT_TRUE(disabled(menu->getSsidInfoOnButton()));
    EXPECT_TRUE(disabled(menu->getSiteEvaluationButton()));
    click(menu->getSiteEvaluationButton());
    EXPECT_EQ(controller->getTopMenu(), menu) << "a disabled button opens nothing";
}

TEST_F(SpectrumMeasureMenuTest, WhichRowsExist) {
    // The first four flags are the input and the last three the rows expected. Each guide follows
    // its band alone, whereas the access-point rows need both hardware that can scan and scanning
    // switched on.
    const struct {
        const char* what;
        bool band2p4GHz, band5GHz, scans, scanOn;
        bool guide2p4GHz, guide5GHz, ssidRows;
    } cases[] = {
        {"dual band, scanning", true, true, true, true, true, true, true},
        {"dual band, scanning off", true, true, true, false, true, true, false},
        {"2.4 GHz without scanning", true, false, false, true, true, false, false},
        {"sub-GHz only", false, false, false, true, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setHardware(c.band2p4GHz, c.band5GHz, c.scans);
        state.spectrumSettings.ssidScanOn = c.scanOn;
        Menu* menu = openByToolBar();
        ASSERT_NE(menu, nullptr);
        EXPECT_NE(menu->getPeakTraceButton(), nullptr);
        EXPECT_EQ(menu->getGuide2p4GHzButton() != nullptr, c.guide2p4GHz);
        EXPECT_EQ(menu->getGuide5GHzButton() != nullptr, c.guide5GHz);
        EXPECT_EQ(menu->getSsidInfoOnButton() != nullptr, c.ssidRows);
        EXPECT_EQ(menu->getSiteEvaluationButton() != nullptr, c.ssidRows);
        // The panel must be closed before the next case: the rows are chosen at opening, and the
        // next toggle would otherwise close this panel where a new one is wanted.
        controller->toggleMenu(MenuType::SpectrumMeasureMenu, cocos2d::Rect(300, 0, 100, 40));
        settle();
        EXPECT_TRUE(controller->getMenus().empty()) << "the measure button closes it again";
    }
}

}  // namespace
