// The colour-scheme menu on the menu controller: each button writes its scheme into both
// settings, raises the six rebuild flags, counts, shows itself selected and leaves the panel
// open; the density view of the spectrum redraws in the chosen colours.
#include "menus/SpectrumColorMenu.h"

#include <gtest/gtest.h>

#include <new>

#include "core/AppState.h"
#include "display/RssiLayer.h"
#include "display/WaveType.h"
#include "menus/MenuRegistration.h"
#include "scene/MenuTestSupport.h"
#include "support/AppStateReset.h"
#include "ui/Button.h"

namespace {

using cocos2d::Vec2;
using cocos2d::ui::Widget;

class SpectrumColorMenuTest : public tavik_test::MenuFixture {
  protected:
    SpectrumColorMenu* open() {
        // The controller builds a panel from its MenuType, so the panels have to be registered
        // before the toggle. The cast gives null when another panel, or none, is on top.
        registerMenuPanels();
        controller->toggleMenu(MenuType::SpectrumColorMenu, cocos2d::Rect(600, 0, 80, 75));
        settle();
        return dynamic_cast<SpectrumColorMenu*>(controller->getTopMenu());
    }
    void click(Widget* widget) {
        harness.tap(widget->convertToWorldSpace(
            Vec2(widget->getContentSize().width / 2, widget->getContentSize().height / 2)));
        settle();
    }
    // The flags are lowered before a press, because one left raised by an earlier press would pass
    // the check without the menu doing anything.
    void lowerFlags() {
        for (SpectrumRecord* r : {&state.spectrumSubGHz, &state.spectrum2p4GHz, &state.spectrum5GHz}) {
            r->densityNeedsRebuild = false;
            r->waterfallNeedsRebuild = false;
        }
    }
    // The one shared state of the program, not a copy. What a test changes here outlives it, which
    // is why the scheme is put back to 0 at the end.
    AppState& state = *AppState::getInstance();
};

TEST_F(SpectrumColorMenuTest, EachButtonChoosesItsSchemeForEveryBand) {
    state.spectrumSettings.colorScheme = 0;
    state.spectrumSettings.colorSchemeSelection = 0;
    SpectrumColorMenu* menu = open();
    ASSERT_NE(menu, nullptr);
    EXPECT_FLOAT_EQ(menu->getContentSize().width, 288.0f);
    for (std::size_t row = 0; row < SpectrumColorMenu::kRows.size(); ++row) {
        // Pressing the scheme already shown counts and raises the flags all the same.
        for (int press = 0; press < 2; ++press) {
            lowerFlags();
            const uint16_t before = state.usageCounters.counter(UsageCounters::Action);
            click(menu->getButton(row));
            const int32_t value = static_cast<int32_t>(SpectrumColorMenu::kRows[row].scheme);
            EXPECT_EQ(state.spectrumSettings.colorScheme, value);
            EXPECT_EQ(state.spectrumSettings.colorSchemeSelection, value);
            for (SpectrumRecord* r : {&state.spectrumSubGHz, &state.spectrum2p4GHz, &state.spectrum5GHz}) {
                EXPECT_TRUE(r->densityNeedsRebuild);
                EXPECT_TRUE(r->waterfallNeedsRebuild);
            }
            EXPECT_EQ(state.usageCounters.counter(UsageCounters::Action), before + 1);
            for (std::size_t other = 0; other < SpectrumColorMenu::kRows.size(); ++other) {
                // Comparing two truth values checks both directions at once: the pressed button
                // must be highlighted and the others must not be.
                EXPECT_EQ(menu->getButton(other)->getBrightStyle() == Widget::BrightStyle::HIGHLIGHT,
                          other == row);
            }
            EXPECT_EQ(controller->getTopMenu(), menu) << "the panel stays open";
        }
    }
    EXPECT_EQ(menu->getButton(1)->getTitleText(), "FIRE");
    EXPECT_TRUE(capture("spectrum-color-menu"));
}

TEST_F(SpectrumColorMenuTest, ASchemeOutsideTheFourSelectsNoButton) {
    // 7 matches none of the schemes in kRows. The menu must still open, with nothing marked as
    // chosen.
    state.spectrumSettings.colorScheme = 7;
    SpectrumColorMenu* menu = open();
    ASSERT_NE(menu, nullptr);
    for (std::size_t row = 0; row < SpectrumColorMenu::kRows.size(); ++row) {
        EXPECT_NE(menu->getButton(row)->getBrightStyle(), Widget::BrightStyle::HIGHLIGHT);
    }
    state.spectrumSettings.colorScheme = 0;
}

// The spectrum's density view takes the new scheme when the menu asks it to rebuild.
TEST_F(SpectrumColorMenuTest, TheDensityViewRedrawsInTheChosenColours) {
    tavik_test::resetAppState(state);
    {
        AppState::AllLocksGuard locks(state);
        // Only the first trace is drawn, as a density view; the other two are set to 0 so that
        // they do not cover it.
        state.spectrumSettings.waveTypes[0] = static_cast<uint8_t>(WaveType::HeatMap);
        state.spectrumSettings.waveTypes[1] = 0;
        state.spectrumSettings.waveTypes[2] = 0;
        SpectrumRecord& record = state.spectrum2p4GHz;
        record.densityRows = 256;
        record.densityColumns = 256;
        // The counts have to fill rows times columns, 65,536 cells here. A hit in each one gives
        // the whole area a colour, so the pixel read below does not depend on where a signal lies.
        record.densityCounts.assign(256 * 256, 1);
        record.densityNeedsRebuild = true;
    }
    auto* layer = new (std::nothrow) RssiLayer();
    ASSERT_TRUE(layer != nullptr && layer->init());
    layer->autorelease();
    // Only the band that was given data is shown, so it has the layer to itself.
    layer->set2p4GHzBand(true);
    layer->set5GHzBand(false);
    layer->setSubGHzBand(false);
    // 560 high and placed at 80, the layer reaches up to 640, so the point (800, 400) read below
    // lies well inside it.
    layer->setContentSize(cocos2d::Size(960, 560));
    layer->setPosition(0, 80);
    scene->addChild(layer);
    settle();
    // Read before the menu opens, while nothing lies over the spectrum.
    const cocos2d::Color4B rainbow = harness.pixelAt(800, 400);

    SpectrumColorMenu* menu = open();
    click(menu->getButton(3));  // GREEN
    // The panel was opened near this point, and the menu layer dims what lies beneath it. Both
    // have to be gone, or the second reading would show them instead of the new scheme.
    controller->hideAllMenus(false);
    settle();
    const cocos2d::Color4B green = harness.pixelAt(800, 400);
    EXPECT_TRUE(rainbow.r != green.r || rainbow.g != green.g || rainbow.b != green.b)
        << "rainbow (" << int(rainbow.r) << "," << int(rainbow.g) << "," << int(rainbow.b) << ") green ("
        << int(green.r) << "," << int(green.g) << "," << int(green.b) << ")";
    // Together with the difference above, this tells green from just any other colour. Equal
    // channels are allowed, so a very light or dark shade passes as well.
    EXPECT_GE(green.g, green.r);
    EXPECT_GE(green.g, green.b);
    EXPECT_TRUE(capture("spectrum-color-density-green"));
    state.spectrumSettings.colorScheme = 0;
    state.spectrumSettings.colorSchemeSelection = 0;
}

}  // namespace
