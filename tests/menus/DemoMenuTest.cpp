// The demo menu: the pickers' rows per model, the signal a model change keeps or replaces,
// and what the session is asked when a picker closes.
#include "menus/DemoMenu.h"

#include <iterator>

#include "MenuPanelTestSupport.h"
#include "core/DemoSettings.h"
#include "core/Localization.h"
#include "ui/Button.h"

namespace {

constexpr int kTavik = static_cast<int>(DemoHardware::Tavik);
constexpr int kPro = static_cast<int>(DemoHardware::TavikPro);
constexpr int kJ4x = static_cast<int>(DemoHardware::TavikJ4x);
constexpr int k900MHz = static_cast<int>(DemoHardware::Tavik900MHz);
constexpr int k433MHz = static_cast<int>(DemoHardware::Tavik433MHz);
constexpr int kJ4xV2 = static_cast<int>(DemoHardware::TavikJ4xV2);
constexpr int kUnknownModel = static_cast<int>(kDemoHardwareCount);

TEST(DemoMenuRules, RowsAndSignalsPerModel) {
    // Hardware rows from the top: 433 MHz above 900 MHz, and back.
    const int models[] = {kTavik, kPro, kJ4x, k433MHz, k900MHz, kJ4xV2};
    for (int row = 0; row < static_cast<int>(std::size(models)); ++row) {
        EXPECT_EQ(DemoMenu::modelForRow(row), models[row]);
        EXPECT_EQ(DemoMenu::rowForModel(models[row]), row);
    }
    EXPECT_EQ(DemoMenu::modelForRow(static_cast<int>(std::size(models))), kTavik);
    EXPECT_EQ(DemoMenu::rowForModel(kUnknownModel), 0);
    EXPECT_EQ(DemoMenu::hardwareTitle(kUnknownModel), "Unknown");
    EXPECT_EQ(DemoMenu::signalTitle(12), "Unknown");

    struct Case {
        int model;
        unsigned rows;
        int firstSignal;
        int invalidBecomes;  // for signal 3 (DSSS) or 0 (none) where DSSS is valid
    };
    const Case cases[] = {{kTavik, 4, 0, 3}, {kPro, 4, 0, 3},    {kJ4x, 2, 0, 1},
                          {kJ4xV2, 2, 0, 1}, {k900MHz, 6, 4, 4}, {k433MHz, 2, 10, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        EXPECT_EQ(DemoMenu::signalRowCount(c.model), c.rows);
        for (unsigned r = 0; r < c.rows; ++r) {
            const int signal = DemoMenu::signalForRow(c.model, static_cast<int>(r));
            EXPECT_EQ(signal, c.firstSignal + static_cast<int>(r));
            EXPECT_EQ(DemoMenu::rowForSignal(c.model, signal), static_cast<int>(r));
            EXPECT_EQ(DemoMenu::clampSignal(c.model, signal), signal);
        }
        EXPECT_EQ(DemoMenu::signalForRow(c.model, static_cast<int>(c.rows)), 0) << "past the rows: none";
        EXPECT_EQ(DemoMenu::clampSignal(c.model, 3), c.invalidBecomes);
    }
    EXPECT_EQ(DemoMenu::clampSignal(kTavik, 0), 0) << "Tavik keeps the signal none";
    EXPECT_EQ(DemoMenu::clampSignal(k433MHz, 6), 10);
    EXPECT_EQ(DemoMenu::signalRowCount(kUnknownModel), 0u);
    EXPECT_EQ(DemoMenu::clampSignal(kUnknownModel, 9), 9) << "an unknown model clamps nothing";
    // A J4x with DSSS stored starts past its two rows, as the stored value says.
    EXPECT_EQ(DemoMenu::rowForSignal(2, 3), 3);
}

class DemoMenuTest : public menu_test::PanelFixture {
  protected:
    PickerViewMenu* topPicker() { return dynamic_cast<PickerViewMenu*>(controller->getTopMenu()); }
    void choose(int row) {
        PickerViewMenu* picker = topPicker();
        ASSERT_NE(picker, nullptr);
        picker->selectRows({row});
        settle();
        closeTop();
    }
};

TEST_F(DemoMenuTest, PickersWriteTheChoiceAndTheSessionFollows) {
    state.demoSettings.model = kTavik;
    state.demoSettings.signal = 3;
    DemoMenu* menu = open<DemoMenu>();
    EXPECT_EQ(menu->signalButton()->getTitleText(), localizedString("DEMO_SIGNAL_TYPE_DSSS"));

    // J4x: DSSS is not its own, so Wi-Fi; discovery starts over, no acquisition request.
    scene->session->setState(SessionState::SettingsApplied);
    click(menu->hardwareButton());
    ASSERT_NE(topPicker(), nullptr);
    EXPECT_EQ(topPicker()->currentRows(), std::vector<int32_t>({0}));
    choose(2);
    EXPECT_EQ(state.demoSettings.model, kJ4x);
    EXPECT_EQ(state.demoSettings.signal, 1);
    EXPECT_EQ(scene->session->getState(), SessionState::SendDiscover);
    EXPECT_FALSE(lastRequest().has_value());
    EXPECT_EQ(menu->hardwareButton()->getTitleText(), localizedString("DEMO_HDWR_TAVIK_J4x"));

    // A signal change for a 2.4 GHz model restarts with settings and a data reset.
    click(menu->signalButton());
    EXPECT_EQ(topPicker()->currentRows(), std::vector<int32_t>({1}));
    choose(0);
    EXPECT_EQ(state.demoSettings.signal, 0);
    ASSERT_TRUE(lastRequest().has_value());
    EXPECT_EQ(lastRequest()->kind, AccessoryCommunicationDelegate::AcquisitionRequestKind::Restart);
    EXPECT_TRUE(lastRequest()->applySettings);
    EXPECT_TRUE(lastRequest()->resetData);
    EXPECT_FALSE(lastRequest()->keepAccessPoints);

    // The same choice again changes and asks nothing.
    const uint64_t sequence = lastRequest()->sequence;
    click(menu->signalButton());
    choose(0);
    EXPECT_EQ(lastRequest()->sequence, sequence);

    // 900 MHz (fifth row): the signal becomes USA; a region change starts discovery over.
    click(menu->hardwareButton());
    choose(4);
    EXPECT_EQ(state.demoSettings.model, k900MHz);
    EXPECT_EQ(state.demoSettings.signal, 4);
    scene->session->setState(SessionState::SettingsApplied);
    click(menu->signalButton());
    choose(2);
    EXPECT_EQ(state.demoSettings.signal, 6);
    EXPECT_EQ(scene->session->getState(), SessionState::SendDiscover);
    EXPECT_EQ(lastRequest()->sequence, sequence) << "sub-GHz models restart discovery instead";
    EXPECT_TRUE(capture("demo_menu"));
}

}  // namespace
