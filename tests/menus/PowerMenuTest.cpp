// The power menu: the external attenuation's wheels, the reference grabbed from the live
// trace (the newest of several, or an empty one) and cleared, and the rows per connection.
#include "menus/PowerMenu.h"

#include <cmath>

#include "MenuPanelTestSupport.h"
#include "core/Localization.h"
#include "core/TraceHistory.h"
#include "ui/Button.h"

namespace {

// Each trace has three parallel lists, and the last entries (3, 30 and full alpha 1) are the
// newest. The distinct values show that all three lists are cut at the same end, so the kept chunk
// still matches its fade.
TEST(PowerMenuRules, GrabKeepsTheNewestOfSeveralTracesAndAnEmptyTraceStaysEmpty) {
    TraceHistory live;
    live.history = {{1.0f}, {2.0f}, {3.0f}};
    live.processedHistory = {{10.0f}, {20.0f}, {30.0f}};
    live.alpha = {0.2f, 0.6f, 1.0f};
    TraceHistory reference;
    PowerMenu::copyNewestTrace(live, reference);
    EXPECT_EQ(reference.history, std::deque<std::vector<float>>({{3.0f}}));
    EXPECT_EQ(reference.processedHistory, std::deque<std::vector<float>>({{30.0f}}));
    EXPECT_EQ(reference.alpha, std::vector<float>({1.0f}));

    // More fades than chunks (the view has not processed them yet): the start clamps at 0.
    TraceHistory lagging;
    lagging.alpha = {0.5f, 1.0f};
    lagging.history = {{7.0f}};
    TraceHistory fromLagging;
    PowerMenu::copyNewestTrace(lagging, fromLagging);
    EXPECT_EQ(fromLagging.history.size(), 1u);
    EXPECT_TRUE(fromLagging.processedHistory.empty());

    // Two fades without a chunk still shrink to one fade, so a copied reference can hold an alpha
    // entry while its history is empty. Code reading the copy can't take the alpha count as the
    // chunk count.
    TraceHistory empty, fromEmpty;
    empty.alpha = {1.0f, 1.0f};
    PowerMenu::copyNewestTrace(empty, fromEmpty);
    EXPECT_TRUE(fromEmpty.history.empty());
    EXPECT_EQ(fromEmpty.alpha.size(), 1u);
}

class PowerMenuTest : public menu_test::PanelFixture {
  protected:
    // The state is one AppState instance that outlives a test, so the trace, reference and
    // connection fields are reset here, before a panel opens. The power and common settings are
    // not reset; a test that depends on them sets them itself.
    void SetUp() override {
        PanelFixture::SetUp();
        state.powerTrace.clear();
        state.referenceTrace.clear();
        state.referenceIsValid = false;
        state.referenceChannel.visible = 0;
        state.accessoryConnected = false;
    }
    void TearDown() override {
        state.accessoryConnected = false;
        state.powerTrace.clear();
        state.referenceTrace.clear();
        state.referenceIsValid = false;
        PanelFixture::TearDown();
    }
};

TEST_F(PowerMenuTest, GrabShowsAValidReferenceAndClearDisablesItself) {
    // The 7 is a marker that must turn up in referenceTimeScaleIndex after the grab, well apart
    // from the -1 that clearing stores.
    state.powerSettings.timeScaleIndex = 7;
    state.powerTrace.history = {{-30.0f, -31.0f}};
    state.powerTrace.alpha = {1.0f};
    PowerMenu* menu = open<PowerMenu>();
    EXPECT_EQ(menu->internalButton(), nullptr) << "no accessory: reference row only";
    EXPECT_EQ(menu->getContentLayout()->getChildrenCount(), 1u);
    EXPECT_FALSE(menu->clearButton()->isEnabled());

    const uint16_t grabs = state.usageCounters.counter(UsageCounters::ReferenceGrab);
    click(menu->grabButton());
    EXPECT_TRUE(state.referenceIsValid);
    EXPECT_EQ(state.referenceChannel.visible, 1);
    EXPECT_EQ(state.referenceTimeScaleIndex, 7);
    EXPECT_EQ(state.referenceTrace.history.size(), 1u);
    EXPECT_EQ(state.usageCounters.counter(UsageCounters::ReferenceGrab), grabs + 1);
    EXPECT_TRUE(menu->clearButton()->isEnabled());
    EXPECT_FALSE(lastRequest().has_value()) << "the power menu restarts nothing";

    click(menu->clearButton());
    EXPECT_FALSE(state.referenceIsValid);
    EXPECT_EQ(state.referenceTimeScaleIndex, -1);
    EXPECT_FALSE(menu->clearButton()->isEnabled());
    EXPECT_EQ(state.referenceChannel.visible, 1) << "clear leaves the visibility";

    // An empty live trace gives an empty reference that is valid.
    state.powerTrace.clear();
    // Validity is separate from content: the clear button follows referenceIsValid, so it is
    // enabled again even though the grabbed history has no chunks.
    click(menu->grabButton());
    EXPECT_TRUE(state.referenceIsValid);
    EXPECT_TRUE(state.referenceTrace.history.empty());
    EXPECT_TRUE(menu->clearButton()->isEnabled());

    // Visibility has been 1 since the first grab and survived the clear, so this click turns it
    // off.
    click(menu->showButton());
    EXPECT_EQ(state.referenceChannel.visible, 0);
}

TEST_F(PowerMenuTest, AttenuationPickersWithAnAccessory) {
    // The connection and the attenuation support are set before the panel opens, because the
    // internal button is expected as soon as open() returns.
    state.accessoryConnected = true;
    state.hardwareInfo.supportsAttenuation = 1;
    state.commonSettings.externalAttenuation = -3.456f;
    // Index 9 has no title, so the button reads UNKNOWN and the picker starts on row 0 instead of
    // a row that doesn't exist.
    state.commonSettings.internalAttenIndex = 9;
    PowerMenu* menu = open<PowerMenu>();
    ASSERT_NE(menu->internalButton(), nullptr);
    EXPECT_EQ(menu->internalButton()->getTitleText(), "UNKNOWN");
    // The value still has three decimals here. If the internal picker also wrote the external
    // setting back in rounded form, -3.456 would become -3.46 and the later comparison would fail.
    const float external = state.commonSettings.externalAttenuation;
    click(menu->internalButton());
    auto* picker = dynamic_cast<PickerViewMenu*>(controller->getTopMenu());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->currentRows(), std::vector<int32_t>({0}));
    picker->selectRows({3});
    settle();
    closeTop();
    EXPECT_EQ(state.commonSettings.internalAttenIndex, 3);
    EXPECT_EQ(menu->internalButton()->getTitleText(), "12 dB");
    EXPECT_FLOAT_EQ(state.commonSettings.externalAttenuation, external) << "the external value untouched";

    // Closing without a selection still stores what the wheels show, so -3.456 becomes -3.46, the
    // same two decimals as the title.
    click(menu->externalButton());
    closeTop();
    EXPECT_FLOAT_EQ(state.commonSettings.externalAttenuation, -3.46f);
    EXPECT_EQ(menu->externalButton()->getTitleText(), "-3.46 dB");
    EXPECT_TRUE(capture("power_menu"));
}

}  // namespace
