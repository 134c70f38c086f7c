// The trigger menu: the wheels preset from stored values and read back, the level that
// stays finite, and the restart each row asks of the session.
#include "menus/TriggerMenu.h"

#include <cmath>

#include "MenuPanelTestSupport.h"
#include "core/Formatting.h"
#include "ui/Button.h"

namespace {

using Rows = std::vector<int32_t>;

TEST(TriggerMenuWheels, TimesOpenOnTheirScaleAndReadBack) {
    struct Case {
        float seconds;
        Rows rows;
        float readBack;
    };
    const Case cases[] = {
        {0.0015f, {1, 1, 50, 2}, 0.0015f},
        {0.1f, {1, 0, 10, 3}, 0.1f},
        {1e-12f, {1, 0, 0, 0}, 0.0f},
        {-150.0f, {0, 99, 99, 3}, -99.99f},
        {2.5e-8f, {1, 25, 0, 0}, 2.5e-8f},
        {-4e-5f, {0, 40, 0, 1}, -4e-5f},
        {0.0f, {1, 0, 0, 0}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(TriggerMenu::timeRows(c.seconds), c.rows);
        EXPECT_NEAR(TriggerMenu::timeFromRows(c.rows), c.readBack, std::fabs(c.readBack) * 1e-5f);
    }
    EXPECT_EQ(TriggerMenu::wheelTitle(TriggerMenu::DelayPicker, false, 3, 1), "\xC2\xB5s");
    EXPECT_EQ(TriggerMenu::wheelTitle(TriggerMenu::DelayPicker, false, 1, 7), "07.");
    EXPECT_EQ(TriggerMenu::wheelTitle(TriggerMenu::DelayPicker, false, 2, 100), "-");
    EXPECT_EQ(TriggerMenu::wheelTitle(TriggerMenu::DelayPicker, false, 3, 4), "--");
    EXPECT_EQ(TriggerMenu::wheelTitle(TriggerMenu::LevelPicker, false, 3, 9), "dBm");
    EXPECT_EQ(TriggerMenu::wheelTitle(TriggerMenu::NoPicker, false, 0, 0), "UNKNOWN");
}

TEST(TriggerMenuWheels, LevelsInBothUnitsAndAlwaysFinite) {
    struct Case {
        float dbm;
        bool watts;
        Rows rows;
        float readBack;
    };
    const Case cases[] = {
        {-30.56f, false, {0, 30, 55, 0}, -30.55f},  // truncated, not rounded
        {20.0f, true, {0, 0, 10, 1}, 20.0f},
        {0.0f, true, {0, 1, 0, 0}, 0.0f},
        {-20.0f, true, {0, 0, 1, 0}, -20.0f},
        {-40.0f, true, {0, 0, 0, 0}, -20.0f},  // 0.00 mW: the floor, not minus infinity
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dbm);
        EXPECT_EQ(TriggerMenu::levelRows(c.dbm, c.watts), c.rows);
        EXPECT_NEAR(TriggerMenu::levelFromRows(c.rows, c.watts, NAN), c.readBack, 1e-3f);
    }
    EXPECT_FLOAT_EQ(TriggerMenu::levelFromRows({0, 0, 0, 1}, true, -45.0f), -45.0f) << "0 W: the range's low end";
    EXPECT_FLOAT_EQ(TriggerMenu::levelFromRows({0, 0, 5, 0}, true, -10.0f), -10.0f) << "below the range";
    EXPECT_EQ(TriggerMenu::wheelRowCount(TriggerMenu::LevelPicker, true, 0), 1u);
    EXPECT_EQ(TriggerMenu::wheelRowCount(TriggerMenu::LevelPicker, true, 3), 2u);
    EXPECT_EQ(TriggerMenu::wheelRowCount(TriggerMenu::LevelPicker, false, 0), 2u);
}

class TriggerMenuTest : public menu_test::PanelFixture {
  protected:
    void SetUp() override {
        PanelFixture::SetUp();
        state.powerSettings = PowerSettings();
        state.commonSettings.powerUnits = 0;
        state.accessoryConnected = true;
        state.hardwareInfo = HardwareInfo();
        state.hardwareInfo.powerRangeLow = -50.0f;
    }
    void TearDown() override {
        state.accessoryConnected = false;
        PanelFixture::TearDown();
    }
    uint64_t sequence() const { return lastRequest() ? lastRequest()->sequence : 0; }
    static bool selected(cocos2d::ui::Button* b) {
        return b->isEnabled() && b->getBrightStyle() == cocos2d::ui::Widget::BrightStyle::HIGHLIGHT;
    }
};

TEST_F(TriggerMenuTest, EachRowWritesItsFieldAndRestartsOnlyOnAChange) {
    PowerSettings& p = state.powerSettings;
    p.triggerAuto = 1;
    p.triggerOnPower = 1;
    p.analogSlope = 1;
    TriggerMenu* menu = open<TriggerMenu>();
    ASSERT_TRUE(menu->hasAnalogRows());

    struct Step {
        const char* widget;
        bool restarts;
        std::function<bool()> holds;
    };
    const Step analog[] = {
        {"auto", false, [&] { return p.triggerAuto == 1; }},  // already selected: no restart
        {"normal", true, [&] { return p.triggerAuto == 0; }},
        {"falling", true, [&] { return p.analogSlope == 0; }},
        {"falling", false, [&] { return p.analogSlope == 0; }},
        {"rising", true, [&] { return p.analogSlope == 1; }},
        {"ground", true, [&] { return p.analogLevel == -50.0f; }},
        {"ground", true, [&] { return p.analogLevel == -50.0f; }},  // writes again whenever known
        {"digital", true, [&] { return p.triggerOnPower == 0; }},
    };
    for (const Step& s : analog) {
        SCOPED_TRACE(s.widget);
        const uint64_t before = sequence();
        const uint16_t actionsBefore = actions();
        click(menu->widget(s.widget));
        EXPECT_TRUE(s.holds());
        EXPECT_EQ(sequence() > before, s.restarts);
        EXPECT_EQ(actions(), actionsBefore + 1);
        if (s.restarts) {
            EXPECT_EQ(lastRequest()->kind, AccessoryCommunicationDelegate::AcquisitionRequestKind::Restart);
            EXPECT_TRUE(lastRequest()->applySettings);
            EXPECT_FALSE(lastRequest()->resetData);
        }
    }
    ASSERT_TRUE(menu->hasDigitalRows()) << "the type rows are swapped at the next layout";
    EXPECT_FALSE(menu->hasAnalogRows());
    EXPECT_FALSE(menu->widget("b1")->isEnabled()) << "source A alone: row B is off";

    const Step digital[] = {
        {"combination2", true, [&] { return p.digitalType == 2; }},
        {"a2", false, [&] { return menu->pendingSourceA() == 1 && p.digitalSource1 == 0; }},
        {"a1", true, [&] { return p.digitalSource1 == 1; }},
        {"a0", false, [&] { return menu->pendingSourceA() == 0 && p.digitalSource1 == 1; }},
        {"b4", true, [&] { return p.digitalSlope2 == 1; }},
        {"b3", true, [&] { return p.digitalSlope2 == 0; }},
        {"power", true, [&] { return p.triggerOnPower == 1; }},
    };
    for (const Step& s : digital) {
        SCOPED_TRACE(s.widget);
        const uint64_t before = sequence();
        click(menu->widget(s.widget));
        EXPECT_TRUE(s.holds());
        EXPECT_EQ(sequence() > before, s.restarts);
    }
    EXPECT_TRUE(menu->hasAnalogRows());
    EXPECT_TRUE(selected(menu->widget("power")));
}

TEST_F(TriggerMenuTest, PickersStoreWhatTheyShowAndTheDisconnectedMenuIsOff) {
    PowerSettings& p = state.powerSettings;
    p.analogLevel = -30.56f;
    p.triggerPosition = 0.0015f;
    p.triggerOnPower = 1;
    TriggerMenu* menu = open<TriggerMenu>();
    EXPECT_EQ(menu->widget("delay")->getTitleText(), "1.50 ms");
    EXPECT_EQ(menu->widget("level")->getTitleText(), "-30.56dBm");

    const uint64_t before = sequence();
    click(menu->widget("level"));
    closeTop();
    EXPECT_FLOAT_EQ(p.analogLevel, -30.55f) << "closed unchanged: stored as shown";
    EXPECT_GT(sequence(), before);

    click(menu->widget("delay"));
    auto* picker = dynamic_cast<PickerViewMenu*>(controller->getTopMenu());
    ASSERT_NE(picker, nullptr);
    picker->selectRows({0, 2, 0, 1});  // -2.00 µs
    settle();
    closeTop();
    EXPECT_FLOAT_EQ(p.triggerPosition, -2e-6f);
    EXPECT_EQ(menu->widget("delay")->getTitleText(), "-2.00 \xC2\xB5s");
    EXPECT_TRUE(capture("trigger_menu"));

    state.accessoryConnected = false;
    menu->setNeedsRefresh();
    settle();
    for (const char* name : {"auto", "normal", "delay", "holdoff", "power", "digital", "level", "ground"}) {
        EXPECT_FALSE(menu->widget(name)->isEnabled()) << name;
    }
}

}  // namespace
