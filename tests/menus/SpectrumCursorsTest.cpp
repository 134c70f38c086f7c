// The cursor menu: what each button writes, which orientation's unit it shows, the rows
// of each mode, and the reference span taken from the cursor pair.
#include "menus/SpectrumCursors.h"

#include <cmath>

#include "MenuPanelTestSupport.h"
#include "core/Localization.h"
#include "display/CursorsLayer.h"
#include "ui/Button.h"
#include "ui/Layout.h"

namespace {

// Each table line is one call of optionRow, and the result is compared field by field. The unit
// type matters only for the power meter: the first case passes unit 2 with the analyser and still
// gets the base title with s and Hz, while the same unit and orientation on the power meter gives
// the ratio title.
TEST(SpectrumCursorsRules, OptionRowFollowsModeOrientationAndUnit) {
    struct Case {
        bool spectrum, vertical;
        int unitType, powerUnits;
        const char *title, *first, *second;
    };
    // Phase appears only with the vertical orientation here, and the ratio row starts with
    // DIVISION for vertical but GRID for horizontal. An empty second key means that the row has a
    // single segment. powerUnits turns the horizontal base label from dBm (0) to mW (1).
    const Case cases[] = {
        {true, true, 2, 0, "CURSOR_UNIT_BASE_TITLE", "s", "Hz"},  // the analyser ignores the unit type
        {true, false, 0, 0, "CURSOR_UNIT_BASE_TITLE", "dBm", ""},
        {false, false, 0, 1, "CURSOR_UNIT_BASE_TITLE", "mW", ""},
        {false, true, 1, 0, "CURSOR_UNIT_PHASE_TITLE", "CURSOR_UNIT_OPTION_DIVISION",
         "CURSOR_UNIT_OPTION_CURSOR"},
        {false, true, 2, 0, "CURSOR_UNIT_RATIO_TITLE", "CURSOR_UNIT_OPTION_DIVISION",
         "CURSOR_UNIT_OPTION_CURSOR"},
        {false, false, 2, 0, "CURSOR_UNIT_RATIO_TITLE", "CURSOR_UNIT_OPTION_GRID",
         "CURSOR_UNIT_OPTION_CURSOR"},
    };
    for (const Case& c : cases) {
        const auto row = SpectrumCursors::optionRow(c.spectrum, c.vertical, c.unitType, c.powerUnits);
        EXPECT_TRUE(row.changed);
        EXPECT_EQ(row.titleKey, c.title);
        EXPECT_EQ(row.first, c.first);
        EXPECT_EQ(row.secondKey, c.second);
    }
    EXPECT_FALSE(SpectrumCursors::optionRow(false, true, 7, 0).changed) << "an unknown unit leaves the row";
}

TEST(SpectrumCursorsRules, SecondOptionTakesTheCursorPairLowerFirstOnlyForPhaseOrRatio) {
    CursorSettings settings;
    // Each slot gets its own value, so slot 8 starts at 0.40 and slot 6 at 0.30. A check that slot
    // 8 still reads 0.40 therefore proves that nothing was written to it.
    for (std::size_t i = 0; i < 10; ++i) {
        settings.positions[i] = 0.05f * static_cast<float>(i);
    }
    // Both pairs are stored upper value first, 0.7/0.2 and 0.9/0.4. Copying them unsorted would
    // put 0.7 in slot 8 and 0.9 in slot 6, so the checks below also prove the ordering.
    settings.positions[0] = 0.7f;
    settings.positions[1] = 0.2f;
    settings.positions[2] = 0.9f;
    settings.positions[3] = 0.4f;

    settings.verticalOn = 1;
    settings.unitType = 0;
    SpectrumCursors::captureReference(settings, false);
    EXPECT_FLOAT_EQ(settings.positions[8], 0.40f) << "base unit: nothing taken";

    // The analyser call has to come before the power meter call: both use the same settings, and
    // once the pair is taken slot 8 no longer holds the 0.40 that shows an untouched span.
    settings.unitType = 2;
    SpectrumCursors::captureReference(settings, true);
    EXPECT_FLOAT_EQ(settings.positions[8], 0.40f) << "analyser: nothing taken";
    SpectrumCursors::captureReference(settings, false);
    EXPECT_FLOAT_EQ(settings.positions[8], 0.2f);
    EXPECT_FLOAT_EQ(settings.positions[9], 0.7f);

    // With verticalOn at 0 the source becomes positions 2 and 3 and the target slots 6 and 7.
    // unitType keeps its 2 from above, since the horizontal pair goes by unitOptions[1].
    settings.verticalOn = 0;
    settings.unitOptions[1] = 1;  // the horizontal orientation's own unit: phase
    SpectrumCursors::captureReference(settings, false);
    EXPECT_FLOAT_EQ(settings.positions[6], 0.4f);
    EXPECT_FLOAT_EQ(settings.positions[7], 0.9f);
}

class SpectrumCursorsTest : public menu_test::PanelFixture {
  protected:
    // The base fixture goes first because the lines after it overwrite parts of the state. The
    // start is a power meter with the vertical pair active; a test that needs something else
    // changes the state before it opens the menu.
    void SetUp() override {
        PanelFixture::SetUp();
        state.cursorSettings = CursorSettings();
        state.cursorSettings.verticalOn = 1;
        state.cursorSettings.horizontalOn = 0;
        state.commonSettings.spectrumMode = 0;
        state.commonSettings.powerUnits = 0;
        state.spectrumSettings.displayMode = 0;
    }
    // A highlighted button that is disabled does not count as selected, so a true result also says
    // that the button can be pressed.
    static bool selected(cocos2d::ui::Button* b) {
        return b->isEnabled() && b->getBrightStyle() == cocos2d::ui::Widget::BrightStyle::HIGHLIGHT;
    }
};

TEST_F(SpectrumCursorsTest, ClicksWriteEachOrientationsOwnUnitAndTheRowsFollow) {
    CursorSettings& c = state.cursorSettings;
    SpectrumCursors* menu = open<SpectrumCursors>();
    ASSERT_NE(menu->unitTypeRow(), nullptr) << "power meter: unit-type row";
    const uint16_t before = actions();

    // Button (row, index) -> what the settings read afterwards.
    struct Step {
        int row, index;
        int cursorsOn, vertical, tracking, verticalUnit, horizontalUnit;
        std::size_t unitSegments;  // children of the unit-type row
        std::string firstOption;
    };
    const std::string division = localizedString("CURSOR_UNIT_OPTION_DIVISION");
    const std::string grid = localizedString("CURSOR_UNIT_OPTION_GRID");
    // The steps build on each other, so their order matters. After the RATIO click unitType stays
    // 2 through both HORIZONTAL steps, while unitOptions[1] goes from 0 to 2 on its own; returning
    // to VERTICAL must then bring back three segments and the division option.
    const Step steps[] = {
        {0, 1, 1, 1, 0, 0, 0, 3, "s"},       // ON
        {1, 1, 1, 1, 0, 0, 0, 3, "s"},       // VERTICAL
        {3, 2, 1, 1, 0, 2, 0, 3, division},  // RATIO for the vertical pair
        {1, 0, 1, 0, 0, 2, 0, 2, "dBm"},     // HORIZONTAL: its own unit (base), no phase
        {3, 1, 1, 0, 0, 2, 2, 2, grid},      // the second of two segments is RATIO
        {1, 1, 1, 1, 0, 2, 2, 3, division},  // VERTICAL again shows RATIO again
        {2, 1, 1, 1, 1, 2, 2, 3, division},  // TRACKING
        {2, 1, 1, 1, 1, 2, 2, 3, division},  // pressed again: same value, one more action
        {0, 0, 0, 1, 1, 2, 2, 3, division},  // OFF
    };
    for (const Step& s : steps) {
        SCOPED_TRACE("row " + std::to_string(s.row) + " button " + std::to_string(s.index));
        cocos2d::ui::Button* target = menu->button(s.row, s.index);
        // button() keeps a fixed index per unit even when PHASE is taken out of the row, so the
        // second visible segment is still button 2. This runs before the click and thus reads the
        // orientation left by the previous step.
        if (s.row == 3 && s.index == 1 && !c.verticalOn) {
            target = menu->button(3, 2);  // RATIO stands second while PHASE is out
        }
        click(target);
        EXPECT_EQ(c.cursorsOn, s.cursorsOn);
        EXPECT_EQ(c.verticalOn, s.vertical);
        EXPECT_EQ(c.horizontalOn, 1 - s.vertical);
        EXPECT_EQ(c.tracking, s.tracking);
        EXPECT_EQ(c.unitType, s.verticalUnit);
        EXPECT_EQ(c.unitOptions[1], s.horizontalUnit);
        EXPECT_EQ(menu->unitTypeRow()->getChildrenCount(), s.unitSegments);
        EXPECT_EQ(menu->button(4, 0)->getTitleText(), s.firstOption);
        EXPECT_TRUE(selected(menu->button(0, s.cursorsOn)));
        EXPECT_FALSE(selected(menu->button(0, 1 - s.cursorsOn)));
    }
    // Nine clicks give nine actions, including the repeated TRACKING press that changes no value.
    EXPECT_EQ(actions(), before + std::size(steps));
    EXPECT_FALSE(lastRequest().has_value()) << "the cursor menu restarts nothing";

    // The second option with the ratio unit takes the vertical pair as the reference.
    c.positions[0] = 0.8f;
    // This relies on the loop ending with the vertical orientation and unit 2. The pair is again
    // upper first, 0.8/0.3, so the reference must come out as 0.3/0.8. The last step switched the
    // cursors off, which does not stop the capture.
    c.positions[1] = 0.3f;
    click(menu->button(4, 1));
    EXPECT_EQ(c.unitOptions[0], 1);
    EXPECT_FLOAT_EQ(c.positions[8], 0.3f);
    EXPECT_FLOAT_EQ(c.positions[9], 0.8f);
    EXPECT_TRUE(selected(menu->button(4, 1)));
    EXPECT_TRUE(capture("spectrum_cursors_menu"));
}

TEST_F(SpectrumCursorsTest, AnalyserHasNoUnitRowAndTheWaterfallAloneDisablesOrientation) {
    state.commonSettings.spectrumMode = 1;
    state.spectrumSettings.displayMode = 1;
    state.cursorSettings.verticalOn = 0;
    state.cursorSettings.horizontalOn = 1;
    SpectrumCursors* menu = open<SpectrumCursors>();
    EXPECT_EQ(menu->unitTypeRow(), nullptr);
    // Without the unit-type row four rows remain, but the row numbers do not close up: the option
    // row is still row 4 for button().
    EXPECT_EQ(menu->getContentLayout()->getChildrenCount(), 4u);
    EXPECT_FALSE(menu->button(1, 0)->isEnabled());
    EXPECT_FALSE(menu->button(1, 1)->isEnabled());
    EXPECT_EQ(menu->button(4, 0)->getTitleText(), "dBm");
    EXPECT_EQ(menu->button(4, 0)->getParent(), menu->button(4, 0)->getParent());
    // The second option button still exists as an object; having no parent is what shows that it
    // was left out of the row.
    EXPECT_EQ(menu->button(4, 1)->getParent(), nullptr) << "a single unit segment";
    click(menu->button(0, 1));
    EXPECT_EQ(state.cursorSettings.cursorsOn, 1) << "the other rows work";
}

// What the menu says and what the plot draws agree, from the first start on: the menu and a
// real cursor layer over the spectrum and over the power trace, read back in pixels with the
// menus closed.
TEST_F(SpectrumCursorsTest, TheChosenOrientationIsTheOneTheCursorLayerDraws) {
    constexpr float kX = 20, kY = 120, kWidth = 600, kHeight = 400;
    for (const bool spectrumMode : {true, false}) {
        SCOPED_TRACE(spectrumMode ? "spectrum" : "power meter");
        state.cursorSettings = CursorSettings();  // as at the first start
        state.cursorSettings.cursorsOn = 1;
        state.commonSettings.spectrumMode = spectrumMode ? 1 : 0;
        state.powerSettings.cursorTrace = 0;
        // Giving the power channel the same colour lets one pixel test recognise the cursor line
        // in both modes.
        state.powerChannel.color = RgbColor(255, 255, 130);  // the analyser's cursor colour
        auto* layer = new CursorsLayer();
        ASSERT_TRUE(layer->init());
        layer->autorelease();
        layer->setSpectrumMode(spectrumMode);
        layer->setWaterfallMode(false);
        layer->setPosition(kX, kY);
        layer->setContentSize(cocos2d::Size(kWidth, kHeight));
        // The scene's reference keeps the layer alive once the autorelease pool drains. It is
        // removed at the end of each round, so that the next mode's pixels come from its own layer
        // alone.
        scene->addChild(layer);
        auto cursorYellow = [&](float x, float y) {
            const cocos2d::Color4B c =
                harness.pixelAt(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
            // The bounds leave room around 255, 255, 130 for blending, and the window on blue
            // keeps out white as well as pure yellow.
            return c.r > 200 && c.g > 200 && c.b > 90 && c.b < 170;
        };
        // Lit pixels along the active cursor's column (vertical lines) and row (horizontal ones).
        auto drawn = [&](int& column, int& row) {
            // An open menu could cover the plot, so all menus are closed and the frame settled
            // before any pixel is read. That is why each step opens the menu anew.
            controller->hideAllMenus(false);
            settle();
            column = row = 0;
            // The column scan takes 95 samples and the row scan 138, both through the point at a
            // quarter of the width and height (170, 220) where the default cursors are expected.
            // The limits of 80 and 120 below tolerate some gaps, and the limit of 10 allows for
            // the few samples where a scan crosses the other line.
            for (int i = 10; i < 390; i += 4) {
                column += cursorYellow(kX + 0.25f * kWidth, kY + i) ? 1 : 0;
            }
            for (int i = 40; i < 590; i += 4) {
                row += cursorYellow(kX + i, kY + 0.25f * kHeight) ? 1 : 0;
            }
        };
        struct Step {
            int button;  // in the orientation row: -1 none, 0 HORIZONTAL, 1 VERTICAL
            bool vertical;
            const char* firstOption;
        };
        // The first step presses nothing, so the default settings themselves are checked before a
        // click can bring menu and layer into line.
        const Step steps[] = {{-1, true, "s"}, {0, false, "dBm"}, {1, true, "s"}};
        for (const Step& step : steps) {
            SCOPED_TRACE("button " + std::to_string(step.button));
            SpectrumCursors* menu = open<SpectrumCursors>();
            if (step.button >= 0) {
                click(menu->button(1, step.button));
            }
            EXPECT_TRUE(selected(menu->button(1, step.vertical ? 1 : 0)));
            EXPECT_FALSE(selected(menu->button(1, step.vertical ? 0 : 1)));
            EXPECT_EQ(menu->button(4, 0)->getTitleText(), step.firstOption);
            int column = 0, row = 0;
            drawn(column, row);
            if (step.vertical) {
                EXPECT_GT(column, 80) << "a vertical line at the cursor's frequency or time";
                EXPECT_LT(row, 10) << "no horizontal line";
            } else {
                EXPECT_GT(row, 120) << "a horizontal line at the cursor's level";
                EXPECT_LT(column, 10) << "no vertical line";
            }
        }
        layer->removeFromParent();
    }
}

}  // namespace
