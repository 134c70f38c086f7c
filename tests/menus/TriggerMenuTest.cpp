// The trigger menu: the wheels preset from stored values and read back, the level that
// stays finite, and the restart each row asks of the session.
#include "menus/TriggerMenu.h"

#include <cmath>

#include <memory>

#include "MenuPanelTestSupport.h"
#include "accessory/AccessoryProtocolTavik.h"
#include "accessory/AccessoryProtocolTavik2.h"
#include "accessory/SettingsCommandValues.h"
#include "core/Formatting.h"
#include "encoders/PacketEncoders.h"
#include "ui/Button.h"

namespace {

using Rows = std::vector<int32_t>;

// Four wheels make up a time: sign (1 for plus), whole part, hundredths and unit (0 ns, 1 µs, 2
// ms, 3 s). Both directions are checked, because the menu presets the wheels with timeRows and a
// closing picker stores what they show.
TEST(TriggerMenuWheels, TimesOpenOnTheirScaleAndReadBack) {
    struct Case {
        float seconds;
        Rows rows;
        float readBack;
    };
    // 0.0015 s opens as +1.50 ms. 0.1 s opens as +0.10 s and not as 100 ms, because the whole part
    // ends at 99. For the same reason -150 s is held at -99.99 s. 1e-12 s is less than a hundredth
    // of a nanosecond and falls to zero, with a plus sign.
    const Case cases[] = {
        {0.0015f, {1, 1, 50, 2}, 0.0015f}, {0.1f, {1, 0, 10, 3}, 0.1f},
        {1e-12f, {1, 0, 0, 0}, 0.0f},      {-150.0f, {0, 99, 99, 3}, -99.99f},
        {2.5e-8f, {1, 25, 0, 0}, 2.5e-8f}, {-4e-5f, {0, 40, 0, 1}, -4e-5f},
        {0.0f, {1, 0, 0, 0}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(TriggerMenu::timeRows(c.seconds), c.rows);
        // The tolerance is a share of the value, since the times span many powers of ten. For a
        // read-back of 0 it is 0 too, so those rows must give exactly zero.
        EXPECT_NEAR(TriggerMenu::timeFromRows(c.rows), c.readBack, std::fabs(c.readBack) * 1e-5f);
    }
    EXPECT_EQ(TriggerMenu::wheelTitle(TriggerMenu::DelayPicker, false, 3, 1), "\xC2\xB5s");
    EXPECT_EQ(TriggerMenu::wheelTitle(TriggerMenu::DelayPicker, false, 1, 7), "07.");
    EXPECT_EQ(TriggerMenu::wheelTitle(TriggerMenu::DelayPicker, false, 2, 100), "-");
    EXPECT_EQ(TriggerMenu::wheelTitle(TriggerMenu::DelayPicker, false, 3, 4), "--");
    EXPECT_EQ(TriggerMenu::wheelTitle(TriggerMenu::LevelPicker, false, 3, 9), "dBm");
    EXPECT_EQ(TriggerMenu::wheelTitle(TriggerMenu::NoPicker, false, 0, 0), "UNKNOWN");
}

// The wheels are laid out as for times, but in watts the unit wheel has row 0 for mW and row 1 for
// W. The hard case is zero power, whose logarithm is minus infinity: reading it back must still
// give a finite level.
TEST(TriggerMenuWheels, LevelsInBothUnitsAndAlwaysFinite) {
    struct Case {
        float dbm;
        bool watts;
        Rows rows;
        float readBack;
    };
    // The float nearest to -30.56 has a magnitude just under 30.56, so cutting it after two
    // decimals leaves 55 hundredths. 20 dBm is 100 mW and opens as 0.10 W; -20 dBm is 0.01 mW, the
    // smallest step above zero on the wheels.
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
        // NAN stands for a low end that isn't known. A NaN result would fail here as well, because
        // no comparison with NaN holds.
        EXPECT_NEAR(TriggerMenu::levelFromRows(c.rows, c.watts, NAN), c.readBack, 1e-3f);
    }
    EXPECT_FLOAT_EQ(TriggerMenu::levelFromRows({0, 0, 0, 1}, true, -45.0f), -45.0f)
        << "0 W: the range's low end";
    // 0.05 mW is about -13 dBm, which lies under the low end of -10 dBm, so the result is raised
    // to it.
    EXPECT_FLOAT_EQ(TriggerMenu::levelFromRows({0, 0, 5, 0}, true, -10.0f), -10.0f) << "below the range";
    // Power in watts has no sign to choose, so the first wheel shrinks to a single row.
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
    // Gives 0 while there is no request yet, so a test can compare the numbers before and after
    // its very first click.
    uint64_t sequence() const { return lastRequest() ? lastRequest()->sequence : 0; }
    static bool selected(cocos2d::ui::Button* b) {
        return b->isEnabled() && b->getBrightStyle() == cocos2d::ui::Widget::BrightStyle::HIGHLIGHT;
    }
};

// The steps build on each other: each click meets the settings left by the one before, so their
// order matters. The first falling click turns the slope from 1 to 0 and restarts; the second
// finds 0 already there and doesn't.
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
        // Without a restart lastRequest() may be null or belong to an earlier step, so its kind
        // and flags are read only when this click made a new one.
        if (s.restarts) {
            EXPECT_EQ(lastRequest()->kind, AccessoryCommunicationDelegate::AcquisitionRequestKind::Restart);
            EXPECT_TRUE(lastRequest()->applySettings);
            EXPECT_FALSE(lastRequest()->resetData);
        }
    }
    ASSERT_TRUE(menu->hasDigitalRows()) << "the type rows are swapped at the next layout";
    EXPECT_FALSE(menu->hasAnalogRows());
    EXPECT_FALSE(menu->widget("b1")->isEnabled()) << "source A alone: row B is off";

    // Source A takes two clicks: a2 only marks source 1 as pending, and the click on a1 stores it.
    // Afterwards a0 marks source 0 while the stored source stays 1. The combination comes first
    // because row B is disabled while source A works alone.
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

// A closing picker writes back the rows it shows even if no wheel was turned. The button rounds
// the level to two decimals while the wheels cut it off, so -30.56 on the button becomes -30.55 by
// merely opening and closing the picker.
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
    // The connection flag was changed behind the open menu, so the menu is told to refresh and
    // given time for it before its buttons are read.
    menu->setNeedsRefresh();
    settle();
    for (const char* name : {"auto", "normal", "delay", "holdoff", "power", "digital", "level", "ground"}) {
        EXPECT_FALSE(menu->widget(name)->isEnabled()) << name;
    }
}

// What a model's settings command says about the trigger, read back from its own byte
// positions (the first model and the Pro family place the same fields differently).
struct SentTrigger {
    int level = 0;
    int slope = 0;
    int autoTrigger = 0;
    int digitalType = 0;
    // Two sources share this byte: A in the low four bits, B in the high four. 0x10 is A on source
    // 0 and B on source 1.
    int sources = 0;
    uint32_t holdoff = 0;
    uint32_t position = 0;
};

struct TriggerModel {
    const char* name;
    std::function<std::unique_ptr<AccessoryProtocol>()> make;
    Packet deviceInfo;
    // Byte positions: level (16 bits), slope, auto, digital type, sources, hold-off and position (32 bits).
    std::array<int, 7> at;
    // The Pro divides the same times more finely: 700 against 168 and 1300 against 312 are both
    // 100 samples where the first model has 24.
    uint32_t positionAt2ms;  // trace samples from the trace start to a delay of +2 ms at 1 ms/div
    uint32_t holdoffAt20ms;
};

// Reads four bytes, highest first: 0, 0, 2, 188 give 2 * 256 + 188 = 700. The upper bytes are
// widened to uint32_t before the shift, because a byte of 128 or more moved up by 24 bits doesn't
// fit a signed int. The caller must make sure that at + 3 is inside b.
uint32_t u32(const std::vector<uint8_t>& b, int at) {
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}

SentTrigger decode(const TriggerModel& m, const std::vector<uint8_t>& b) {
    SentTrigger t;
    t.level = (b[m.at[0]] << 8) | b[m.at[0] + 1];
    t.slope = b[m.at[1]];
    t.autoTrigger = b[m.at[2]];
    t.digitalType = b[m.at[3]];
    t.sources = b[m.at[4]];
    t.holdoff = u32(b, m.at[5]);
    t.position = u32(b, m.at[6]);
    return t;
}

// For each model the menu is opened on that model's device info, and a settings command is built
// from the state and decoded as the baseline. After each step a new command is built and compared
// with the baseline plus all changes so far, so a row that disturbs a field it doesn't own fails
// too.
TEST_F(TriggerMenuTest, EachRowReachesTheSettingsCommandOfEveryModelWithAPowerMeter) {
    Tavik2DeviceInfoFields pro;
    pro.power = true;
    const TriggerModel models[] = {
        {"first model",
         [] { return std::make_unique<AccessoryProtocolTavik>(); },
         encodeTavikDeviceInfo(TavikDeviceInfoFields()),
         {4, 9, 10, 20, 21, 24, 28},
         168,
         312},
        {"Pro",
         [] { return std::make_unique<AccessoryProtocolTavik2>(); },
         encodeTavik2DeviceInfo(pro),
         {6, 8, 9, 10, 11, 12, 16},
         700,
         1300},
    };
    for (const TriggerModel& m : models) {
        SCOPED_TRACE(m.name);
        std::unique_ptr<AccessoryProtocol> protocol = m.make();
        // Here 0 means success, unlike buildSettingsCommand below, which must return more than 0.
        ASSERT_EQ(protocol->parseDeviceInfo(m.deviceInfo.data(), static_cast<uint32_t>(m.deviceInfo.size()),
                                            &state.hardwareInfo),
                  0);
        state.commonSettings.spectrumMode = 0;
        state.commonSettings.internalAttenIndex = 0;
        state.commonSettings.externalAttenuation = 10.0f;  // the level is sent as the input sees it
        PowerSettings& p = state.powerSettings;
        p.timeScaleIndex = 9;  // 1 ms/div: triggered, not rolling
        // The steps leave these fields changed, so they are set again for the second model.
        // analogLevel isn't among them: the baseline takes in whatever it is, and the level step
        // then sets it outright.
        p.triggerAuto = 1;
        p.triggerOnPower = 1;
        p.analogSlope = 1;
        p.triggerPosition = 0.0f;
        p.triggerHoldoff = 0.0f;
        p.digitalType = 0;
        p.digitalSource1 = 0;
        p.digitalSource2 = 1;
        p.digitalSlope2 = 0;
        ASSERT_FALSE(state.isRollingMode());
        TriggerMenu* menu = open<TriggerMenu>();

        // A failed assertion in here leaves only the lambda, not the test. The sequence check
        // after the step then stops the test, as no restart was asked.
        auto pick = [&](const char* button, Rows rows) {
            click(menu->widget(button));
            auto* picker = dynamic_cast<PickerViewMenu*>(controller->getTopMenu());
            ASSERT_NE(picker, nullptr);
            picker->selectRows(rows);
            settle();
            closeTop();
        };
        struct Step {
            const char* what;
            std::function<void()> act;
            std::function<void(SentTrigger&)> expect;  // changes to what was sent before
        };
        const Step steps[] = {
            {"normal", [&] { click(menu->widget("normal")); }, [](SentTrigger& t) { t.autoTrigger = 0; }},
            // -30 dBm behind 10 dB of external attenuation is -40 dBm at the input:
            // (-40 + 60) / 0.25 = 80, rounded down on a rising slope.
            {"level -30.00 dBm",
             [&] {
                 pick("level", {0, 30, 0, 0});
             },
             [](SentTrigger& t) { t.level = 80; }},
            {"falling", [&] { click(menu->widget("falling")); }, [](SentTrigger& t) { t.slope = 0; }},
            {"delay +2.00 ms",
             [&] {
                 pick("delay", {1, 2, 0, 2});
             },
             [&](SentTrigger& t) {
                 t.position = m.positionAt2ms;
                 t.holdoff = m.positionAt2ms;  // never shorter than the position
             }},
            {"hold-off 20.00 ms",
             [&] {
                 pick("holdoff", {1, 20, 0, 2});
             },
             [&](SentTrigger& t) { t.holdoff = m.holdoffAt20ms; }},
            {"digital", [&] { click(menu->widget("digital")); },
             [](SentTrigger& t) {
                 t.level = 0;
                 t.slope = 0;
                 t.digitalType = 1;
                 // Source A alone, stored as type 0, goes out as type 1. The analog level set two
                 // steps earlier is no longer sent.
                 t.sources = 0x10;
             }},
            {"A&B", [&] { click(menu->widget("combination1")); }, [](SentTrigger& t) { t.digitalType = 2; }},
            {"source A to D2",
             [&] {
                 // Both clicks form one step because a2 alone only marks the source. On its own it
                 // would ask for no restart and fail the sequence check.
                 click(menu->widget("a2"));
                 click(menu->widget("a1"));
             },
             [](SentTrigger& t) { t.sources = 0x11; }},
            {"B rising", [&] { click(menu->widget("b4")); }, [](SentTrigger& t) { t.slope = 3; }},
        };
        std::vector<uint8_t> command(protocol->settingsCommandLength());
        ASSERT_GT(protocol->buildSettingsCommand(command.data(), static_cast<uint32_t>(command.size()),
                                                 settingsCommandValues(state)),
                  0);
        SentTrigger expected = decode(m, command);
        // Makes sure that the first step, normal, is a real change from 1 to 0.
        EXPECT_EQ(expected.autoTrigger, 1);
        for (const Step& s : steps) {
            SCOPED_TRACE(s.what);
            const uint64_t before = sequence();
            s.act();
            ASSERT_GT(sequence(), before) << "no restart: the accessory would never hear of it";
            EXPECT_TRUE(lastRequest()->applySettings);
            s.expect(expected);
            ASSERT_GT(protocol->buildSettingsCommand(command.data(), static_cast<uint32_t>(command.size()),
                                                     settingsCommandValues(state)),
                      0);
            const SentTrigger sent = decode(m, command);
            EXPECT_EQ(sent.level, expected.level);
            EXPECT_EQ(sent.slope, expected.slope);
            EXPECT_EQ(sent.autoTrigger, expected.autoTrigger);
            EXPECT_EQ(sent.digitalType, expected.digitalType);
            EXPECT_EQ(sent.sources, expected.sources);
            // One sample of slack covers the rounding from seconds to samples. EXPECT_NEAR works
            // in double, so the unsigned values can't wrap when subtracted.
            EXPECT_NEAR(sent.position, expected.position, 1.0);
            EXPECT_NEAR(sent.holdoff, expected.holdoff, 1.0);
        }
        // The next model needs a menu opened on its own device info, so this one is closed first.
        controller->hideAllMenus(false);
        settle();
    }
    state.commonSettings.externalAttenuation = 0.0f;
    state.commonSettings.spectrumMode = 1;
}

}  // namespace
