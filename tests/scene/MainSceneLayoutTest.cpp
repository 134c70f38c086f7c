// The plot layers the scene builds for each mode, display mode and band, where
// they stand, what a change of a layout setting or a resize does, and the
// graticule scales the update pushes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

#include "2d/LayerColor.h"
#include "base/Director.h"
#include "core/AppState.h"
#include "display/ChannelGuideLayer.h"
#include "display/CursorsLayer.h"
#include "display/GridLayer.h"
#include "display/OverlayLayer.h"
#include "display/PowerLayer.h"
#include "display/PowerUIAndTouchLayer.h"
#include "display/RssiLayer.h"
#include "display/ScalingPopoverLayer.h"
#include "display/SpectrumMeasureLayer.h"
#include "display/WaterfallLayer.h"
#include "display/WaterfallThresholdAndTouchLayer.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "scene/MainScene.h"
#include "scene/MenuBar.h"
#include "scene/MenuController.h"
#include "scene/WifiViewFactory.h"
#include "support/AppStateReset.h"
#include "support/RecordingSceneHost.h"
#include "support/TempFolder.h"
#include "testing/TestHarness.h"
#include "ui/Layout.h"
#include "ui/Text.h"

namespace {

// Fixture that puts a real MainScene on a 960 by 640 harness and lets each test change AppState,
// step a frame and read back the layers the scene then holds. AppState is a singleton and outlives
// the fixture, so SetUp resets it and TearDown undoes what a test or the leaving scene has left in
// it. Members are built in the order declared and destroyed in reverse: the home folder exists
// before the harness starts, and the harness goes before the host that its scene refers to.
class SceneLayout : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!harness.ok()) {
            // GTEST_SKIP returns from SetUp at once: the test body does not run and scene stays
            // null.
            GTEST_SKIP() << "no X display";
        }
        cocos2d::FileUtils::getInstance()->setSearchPaths({"res/desktop/sd", "res", ""});
        // The state is reset before the scene is created, so the first layout does not start from
        // the settings of the test before.
        tavik_test::resetAppState(state, tavik_test::everyBandHardware());
        // The tests take the bar height from getMenuBarHeight(3); the class set here has to stay
        // the same number, or their expected positions no longer fit the scene.
        state.deviceClass = 3;
        scene = MainScene::create(host_);
        harness.runScene(scene);
        // One frame is run here so that a test can read the grid or the popover without a step of
        // its own.
        harness.step();
    }
    void TearDown() override {
        // GoogleTest calls TearDown even when SetUp has skipped, and then there is no scene to
        // take down.
        if (harness.ok()) {
            // Leaving the stage would wait for a connected accessory to go.
            state.accessoryConnected = false;
            // The tool bar test writes a voltage; NaN takes it out of the shared state again.
            state.batteryVoltage = std::numeric_limits<float>::quiet_NaN();
            // Takes the scene off the stage while host_ and the state are still alive. The
            // accessory flag has to be cleared before this call.
            cocos2d::Director::getInstance()->reset();
            // The scene sets inBackground as it leaves, so it is cleared after the reset; cleared
            // before, it would be left true for the next test.
            state.inBackground = false;
        }
    }

    // One home for the whole run: the settings store stays open across the tests.
    static tavik_test::TempHome& home() {
        // A function-local static: made when the first fixture is built and kept until the program
        // ends.
        static tavik_test::TempHome folder;
        return folder;
    }
    // Declared ahead of the harness because its initializer is what creates the folder on first
    // use.
    tavik_test::TempHome& homeFolder = home();
    tavik_test::RecordingSceneHost host_;  // outlives the scene the harness holds
    cocos2d::TestHarness harness{960, 640};
    AppState& state = *AppState::getInstance();
    MainScene* scene = nullptr;
};

// Walks one scene through the settings without rebuilding it, so each row also checks that the
// layers of the row before are gone. The origin is at the lower left and the bar lies at the
// bottom, so plots start at y = bar. In display mode 2 the area is halved: with a bar of 40, say,
// each half is 300 high and the upper grid starts at 340. The last row keeps display mode 2 under
// spectrum mode 0 and still expects one undivided grid.
TEST_F(SceneLayout, EachModeAndBandGetsItsLayersInThePlotArea) {
    const float bar = MenuController::getMenuBarHeight(3);
    struct Case {
        uint8_t spectrumMode;
        int32_t displayMode;
        int32_t band;
        bool waterfallGrid;
        int rssiBand;  // -1 none
        float gridY, gridHeight;
    } cases[] = {
        {1, 0, 0, false, 0, bar, 640 - bar},
        {1, 0, 1, false, 1, bar, 640 - bar},
        {1, 0, 2, false, 2, bar, 640 - bar},
        {1, 1, 0, false, -1, bar, 640 - bar},
        {1, 2, 0, true, 0, bar + (640 - bar) / 2, (640 - bar) / 2},
        {0, 2, 0, false, -1, bar, 640 - bar},
    };
    for (const Case& c : cases) {
        // The mode is turned into an int because a uint8_t would be streamed as a character.
        SCOPED_TRACE(::testing::Message()
                     << "mode " << int(c.spectrumMode) << " display " << c.displayMode << " band " << c.band);
        state.commonSettings.spectrumMode = c.spectrumMode;
        state.spectrumSettings.displayMode = c.displayMode;
        state.spectrumSettings.band = c.band;
        // Nothing asks for a layout here: the scene has to notice the changed settings by itself
        // within one frame.
        harness.step();
        // Layers are fetched anew after the step, since a relayout may have replaced the ones seen
        // before.
        GridLayer* grid = scene->getGridLayer();
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->getParent(), scene);
        EXPECT_FLOAT_EQ(grid->getPositionY(), c.gridY);
        EXPECT_FLOAT_EQ(grid->getContentSize().height, c.gridHeight);
        EXPECT_FLOAT_EQ(grid->getContentSize().width, 960.0f);
        EXPECT_EQ(scene->getWaterfallGridLayer() != nullptr, c.waterfallGrid);
        for (int band = 0; band < 3; ++band) {
            RssiLayer* layer = scene->getRssiLayer(band);
            // Checked for all three bands, so a layer left over from another band fails the test
            // as surely as a missing one.
            EXPECT_EQ(layer != nullptr, band == c.rssiBand) << band;
            if (layer != nullptr) {
                EXPECT_EQ(layer->is2p4GHzBand(), band == 0);
                EXPECT_EQ(layer->is5GHzBand(), band == 1);
                EXPECT_EQ(layer->isSubGHzBand(), band == 2);
                EXPECT_FLOAT_EQ(layer->getPositionY(), c.gridY + 1.0f);  // one point inside its grid
                // Two points less than the grid: one at the top and one at the bottom.
                EXPECT_FLOAT_EQ(layer->getContentSize().height, c.gridHeight - 2.0f);
            }
        }
    }
}

// Checks place and stacking together. Each box is the plot area less one point on every side,
// hence x = 1 and a width of 960 - 2 = 958.
TEST_F(SceneLayout, ThePowerViewAndTheCursorsStandOverTheirPlots) {
    const float bar = MenuController::getMenuBarHeight(3);
    const float plotHeight = 640 - bar;
    // Position of a node in the scene's child list. A node that is not in the list gets the child
    // count, which is larger than any real index.
    auto indexOf = [this](const cocos2d::Node* node) {
        const auto& children = scene->getChildren();
        return std::find(children.begin(), children.end(), node) - children.begin();
    };
    // The ASSERT leaves only this lambda, not the test: a null layer is recorded as a failure and
    // the checks after the call still run.
    auto expectBox = [](const cocos2d::Node* node, float y, float height) {
        ASSERT_NE(node, nullptr);
        EXPECT_FLOAT_EQ(node->getPositionX(), 1.0f);
        EXPECT_FLOAT_EQ(node->getPositionY(), y);
        EXPECT_FLOAT_EQ(node->getContentSize().width, 958.0f);
        EXPECT_FLOAT_EQ(node->getContentSize().height, height);
    };

    // The power meter: trace, cursors over it, then the overlay that takes the touches first.
    state.commonSettings.spectrumMode = 0;
    harness.step();
    expectBox(scene->getPowerLayer(), bar + 1, plotHeight - 2);
    expectBox(scene->getCursorsLayer(), bar + 1, plotHeight - 2);
    expectBox(scene->getPowerTouchLayer(), bar + 1, plotHeight - 2);
    // Among children of the same z order a later one is drawn over an earlier one, so a greater
    // index means nearer to the viewer.
    EXPECT_LT(indexOf(scene->getPowerLayer()), indexOf(scene->getCursorsLayer()));
    EXPECT_LT(indexOf(scene->getCursorsLayer()), indexOf(scene->getPowerTouchLayer()));
    EXPECT_EQ(scene->getWaterfallCursorsLayer(), nullptr);

    // Both spectrum views: cursors over each half, and the power layers gone.
    state.commonSettings.spectrumMode = 1;
    state.spectrumSettings.displayMode = 2;
    harness.step();
    EXPECT_EQ(scene->getPowerLayer(), nullptr);
    EXPECT_EQ(scene->getPowerTouchLayer(), nullptr);
    // The plain cursors getter gives the layer over the upper half, the spectrum; the waterfall
    // getter gives the one over the lower half, which starts right above the bar.
    expectBox(scene->getCursorsLayer(), bar + plotHeight / 2 + 1, plotHeight / 2 - 2);
    expectBox(scene->getWaterfallCursorsLayer(), bar + 1, plotHeight / 2 - 2);
    EXPECT_LT(indexOf(scene->getRssiLayer(0)), indexOf(scene->getCursorsLayer()));

    state.spectrumSettings.displayMode = 1;  // the waterfall alone
    harness.step();
    // With the waterfall alone its cursors come from the plain getter, over the whole area, and
    // the waterfall getter gives null.
    expectBox(scene->getCursorsLayer(), bar + 1, plotHeight - 2);
    EXPECT_EQ(scene->getWaterfallCursorsLayer(), nullptr);
}

// The waterfall and its controls come and go together, for the chosen band only. The waterfall
// takes the whole inner area or the lower half, while the controls keep the whole inner area in
// both cases and are told by a rectangle where to draw.
TEST_F(SceneLayout, WaterfallAndItsControlsInEveryDisplayModeThatHasOne) {
    const float bar = MenuController::getMenuBarHeight(3);
    const float plotHeight = 640 - bar;
    struct Case {
        int32_t displayMode;
        int32_t band;
        bool waterfall;
        float waterfallY, waterfallHeight;
        cocos2d::Rect drawing;  // the controls' drawing rectangle
    } cases[] = {
        {0, 0, false, 0, 0, cocos2d::Rect::ZERO},
        {1, 0, true, bar + 1, plotHeight - 2, cocos2d::Rect::ZERO},
        {1, 2, true, bar + 1, plotHeight - 2, cocos2d::Rect::ZERO},
        {2, 1, true, bar + 1, plotHeight / 2 - 2, cocos2d::Rect(0, 0, 958, plotHeight / 2 - 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "display " << c.displayMode << " band " << c.band);
        state.spectrumSettings.displayMode = c.displayMode;
        state.spectrumSettings.band = c.band;
        harness.step();
        for (int band = 0; band < 3; ++band) {
            WaterfallLayer* waterfall = scene->getWaterfallLayer(band);
            WaterfallThresholdAndTouchLayer* controls = scene->getWaterfallTouchLayer(band);
            const bool expected = c.waterfall && band == c.band;
            // ASSERT rather than EXPECT, because both pointers are followed below whenever the row
            // expects them.
            ASSERT_EQ(waterfall != nullptr, expected) << band;
            ASSERT_EQ(controls != nullptr, expected) << band;
            if (!expected) {
                continue;
            }
            EXPECT_EQ(waterfall->getParent(), scene);
            EXPECT_EQ(waterfall->is2p4GHzBand(), band == 0);
            EXPECT_EQ(waterfall->is5GHzBand(), band == 1);
            EXPECT_EQ(waterfall->isSubGHzBand(), band == 2);
            EXPECT_FLOAT_EQ(waterfall->getPositionY(), c.waterfallY);
            EXPECT_FLOAT_EQ(waterfall->getContentSize().height, c.waterfallHeight);
            // The controls cover the whole inner plot area and draw in the waterfall's part.
            EXPECT_FLOAT_EQ(controls->getPositionY(), bar + 1);
            EXPECT_FLOAT_EQ(controls->getContentSize().height, plotHeight - 2);
            // The rectangle is in the controls' own coordinates. Controls and waterfall share
            // their lower left corner, so in display mode 2 it starts at (0, 0) and is as high as
            // the waterfall; when the waterfall stands alone the rectangle is expected to be zero.
            EXPECT_EQ(controls->getSpectrumRect(), c.drawing);
            EXPECT_EQ(controls->is5GHzBand(), band == 1);
            // Drawn over the waterfall.
            const auto& children = scene->getChildren();
            EXPECT_LT(children.getIndex(waterfall), children.getIndex(controls));
        }
    }
}

// The wall clock held still: the popover's hold after a key step is wall time,
// and a busy machine may take longer than the hold to draw a few frames.
int64_t gHeldNowMs = 0;
// Reads the variable on each call, so a test moves time on by adding to gHeldNowMs while this
// source is installed.
int64_t heldClock() {
    return gHeldNowMs;
}

// Follows a key from the scene to the waterfall: the span doubles from 300000 to 600000 ms, a
// reload of the history is asked for and the popover shows. Then a cover over the plots keeps the
// same key away from it.
TEST_F(SceneLayout, AnArrowKeyOverTheWaterfallStepsTheSpanThroughTheScene) {
    // The real time is read before the source is replaced; afterwards currentTimeMs would only
    // give back the held value.
    gHeldNowMs = AppState::currentTimeMs();
    AppState::setTimeSource(&heldClock);
    // The destructor puts the real clock back however the body is left, so a failed ASSERT cannot
    // leave later tests with time standing still.
    struct RestoreClock {
        ~RestoreClock() { AppState::setTimeSource(nullptr); }
    } restoreClock;
    state.spectrumSettings.displayMode = 1;
    state.viewSpanMs = 300000;
    harness.step();
    harness.keyPress(cocos2d::EventKeyboard::KeyCode::KEY_DOWN_ARROW);
    // Checked with no step in between: the key changes the span as it is handled, not in a later
    // frame.
    EXPECT_EQ(state.viewSpanMs, 600000);
    EXPECT_TRUE(scene->historyNeedsReload());
    // Gives the popover frames to appear in. The held clock does not move meanwhile, so its hold
    // cannot run out however slow the machine is.
    harness.stepFrames(8);
    EXPECT_TRUE(scene->getScalingPopoverLayer()->isShowing());

    // With a panel open the key goes nowhere near the waterfall.
    cocos2d::LayerColor* cover = cocos2d::LayerColor::create(cocos2d::Color4B(25, 25, 25, 217));
    // A visible child at this z order is what makes the scene count the keyboard as claimed.
    scene->addChild(cover, MenuController::kDimLayerZOrder);
    harness.keyPress(cocos2d::EventKeyboard::KeyCode::KEY_DOWN_ARROW);
    // Had the key got through, the span would have moved on from 600000.
    EXPECT_EQ(state.viewSpanMs, 600000);
    cover->removeFromParent();
}

// A span step shows the popover until the layer that stepped hides it. A relayout within that
// time (a resize, the power meter, the other display mode) replaces the layer: the popover
// goes with it instead of staying for good.
TEST_F(SceneLayout, ARelayoutRightAfterASpanStepTakesThePopoverAway) {
    gHeldNowMs = AppState::currentTimeMs();
    AppState::setTimeSource(&heldClock);
    // Puts back both the clock and the window size on any way out. A local struct cannot reach the
    // fixture's members, so it is handed the harness by reference.
    struct Restore {
        cocos2d::TestHarness& harness;
        ~Restore() {
            AppState::setTimeSource(nullptr);
            harness.view()->setFrameSize(960, 640);
            harness.view()->setDesignResolutionSize(960, 640, cocos2d::ResolutionPolicy::NO_BORDER);
        }
    } restore{harness};
    // The ways to force a relayout act on different things, the window or the settings, so each
    // row carries a function that is given both.
    struct Case {
        const char* name;
        std::function<void(AppState&, cocos2d::TestHarness&)> relayout;
    };
    const Case cases[] = {
        {"resize",
         [](AppState&, cocos2d::TestHarness& h) {
             h.view()->setFrameSize(800, 600);
             h.view()->setDesignResolutionSize(800, 600, cocos2d::ResolutionPolicy::NO_BORDER);
         }},
        {"power meter", [](AppState& s, cocos2d::TestHarness&) { s.commonSettings.spectrumMode = 0; }},
        {"both views", [](AppState& s, cocos2d::TestHarness&) { s.spectrumSettings.displayMode = 2; }},
    };
    // Fetched once for all rows: the popover is expected to stay the same object through the
    // relayouts that replace the plot layers.
    ScalingPopoverLayer* popover = scene->getScalingPopoverLayer();
    ASSERT_NE(popover, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts again from the waterfall alone at 300000 ms, since the row before may
        // have left another mode and has already stepped the span.
        state.commonSettings.spectrumMode = 1;
        state.spectrumSettings.displayMode = 1;
        state.viewSpanMs = 300000;
        harness.stepFrames(2);
        harness.keyPress(cocos2d::EventKeyboard::KeyCode::KEY_DOWN_ARROW);
        harness.stepFrames(8);
        // Without a popover on show, the check after the relayout would pass and prove nothing.
        ASSERT_TRUE(popover->isShowing());
        gHeldNowMs += 500;  // well within the step's hold
        // The relayout comes while the popover is still held, with the clock 500 ms past the key
        // step.
        c.relayout(state, harness);
        harness.stepFrames(2);
        // The clock now stands 2500 ms after the key step.
        gHeldNowMs += 2000;
        harness.stepFrames(60);  // the fade out
        EXPECT_FALSE(popover->isShowing()) << popover->getAmplitudeText();
        // Undoes the resize row for the next one; after the other rows the size is already 960 by
        // 640.
        harness.view()->setFrameSize(960, 640);
        harness.view()->setDesignResolutionSize(960, 640, cocos2d::ResolutionPolicy::NO_BORDER);
    }
}

// Checks the numbers the scene works out for the grid from the mask, the level range and the span.
// The mask 2 | 16 = 18 turns on two of the five flags, the major ticks and the minor grid, and
// leaves the other three off.
TEST_F(SceneLayout, TheUpdatePushesTheGraticuleMaskAndScales) {
    state.spectrumSettings.displayMode = 1;
    state.graticuleMask = 2 | 16;
    state.displayRangeLow = -95.0f;
    state.displayRangeHigh = -15.0f;
    state.viewSpanMs = 300000;
    harness.step();
    GridLayer* grid = scene->getGridLayer();
    ASSERT_NE(grid, nullptr);
    const Graticule::Settings& s = grid->settings();
    EXPECT_FALSE(s.showCrosshair);
    EXPECT_TRUE(s.showMajorTicks);
    EXPECT_FALSE(s.showMinorTicks);
    EXPECT_FALSE(s.showMajorGrid);
    EXPECT_TRUE(s.showMinorGrid);
    EXPECT_TRUE(s.leftTicksUseOwnScale);  // waterfall only: time ticks
    // The scales leave two points free at each end of the grid, so g - 4 is the usable height. The
    // 300 s span makes five divisions of 60 s; with g = 604 the ticks would be 600 / 5 = 120
    // points apart.
    const float g = grid->getContentSize().height;
    EXPECT_FLOAT_EQ(s.leftTickSpacing, (g - 4.0f) / 5.0f);  // 300 s: five divisions
    // The range from -95 to -15 dBm is 80 dB. With g = 604 that is 600 / 80 = 7.5 points per dB,
    // so the origin is -5 * 7.5 + 2 = -35.5 and the spacing 75. The first line in view is then -90
    // dBm at 39.5, which is 5 dB above the bottom margin.
    const float perDb = (g - 4.0f) / 80.0f;
    EXPECT_FLOAT_EQ(s.horizontalLineOrigin, -5.0f * perDb + 2.0f);  // -100 dBm lies 5 dB below the bottom
    EXPECT_FLOAT_EQ(s.horizontalLineSpacing, 10.0f * perDb);
}

// One overlay covers an undivided plot; display mode 2 has two, one for each half. The spectrum
// flag follows the spectrum mode and not the plot, so it is true for the waterfall alone as well.
// In the divided view the band edge labels are on the upper overlay only. The power meter's
// overlay has neither plot flag but keeps the edge labels, and display mode 3 gets no overlay at
// all.
TEST_F(SceneLayout, EachPlotGetsItsLegends) {
    const float bar = MenuController::getMenuBarHeight(3);
    const float half = (640 - bar) / 2;
    struct Expected {
        bool exists;
        bool spectrum, waterfall, bandEdges;
        float y, height;
    };
    struct Case {
        uint8_t spectrumMode;
        int32_t displayMode;
        int32_t band;
        Expected upper, lower;
    } cases[] = {
        {1, 0, 1, {true, true, false, true, bar + 1, 640 - bar - 2}, {false, false, false, false, 0, 0}},
        {1, 1, 2, {true, true, true, true, bar + 1, 640 - bar - 2}, {false, false, false, false, 0, 0}},
        {1,
         2,
         0,
         {true, true, false, true, bar + half + 1, half - 2},
         {true, true, true, false, bar + 1, half - 2}},
        {0, 2, 0, {true, false, false, true, bar + 1, 640 - bar - 2}, {false, false, false, false, 0, 0}},
        {1, 3, 0, {false, false, false, false, 0, 0}, {false, false, false, false, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "mode " << int(c.spectrumMode) << " display " << c.displayMode << " band " << c.band);
        state.commonSettings.spectrumMode = c.spectrumMode;
        state.spectrumSettings.displayMode = c.displayMode;
        state.spectrumSettings.band = c.band;
        harness.step();
        // Pairs each overlay with its expectation so that both go through the same checks.
        const std::pair<OverlayLayer*, Expected> overlays[] = {{scene->getOverlayLayer(), c.upper},
                                                               {scene->getWaterfallOverlayLayer(), c.lower}};
        for (const auto& [overlay, expected] : overlays) {
            ASSERT_EQ(overlay != nullptr, expected.exists);
            if (overlay == nullptr)
                continue;
            EXPECT_EQ(overlay->getParent(), scene);
            EXPECT_EQ(overlay->isSpectrumMode(), expected.spectrum);
            EXPECT_EQ(overlay->isWaterfallMode(), expected.waterfall);
            EXPECT_EQ(overlay->showsBandEdgeLabels(), expected.bandEdges);
            EXPECT_FLOAT_EQ(overlay->getPositionY(), expected.y);
            EXPECT_FLOAT_EQ(overlay->getContentSize().height, expected.height);
            // The band is compared in the spectrum mode only; for the power meter this test says
            // nothing about it.
            if (expected.spectrum) {
                EXPECT_EQ(overlay->is2p4GHzBand(), c.band == 0);
                EXPECT_EQ(overlay->is5GHzBand(), c.band == 1);
                EXPECT_EQ(overlay->isSubGHzBand(), c.band == 2);
            }
        }
    }
}

// The layer needs scanning switched on and a spectrum in view; the band does not decide whether it
// exists. In display mode 2 it stands over the upper half, where the spectrum is.
TEST_F(SceneLayout, TheGradeLinesComeWithScanningOverTheSpectrum) {
    const float bar = MenuController::getMenuBarHeight(3);
    const float half = (640 - bar) / 2;
    struct Case {
        int32_t displayMode;
        int32_t band;
        uint8_t scanning;
        bool exists;
        float y;
    } cases[] = {
        {0, 0, 1, true, bar + 1},
        {0, 2, 1, true, bar + 1},  // sub-GHz too: the layer hides its lines
        {2, 1, 1, true, bar + half + 1},
        {1, 0, 1, false, 0},  // no spectrum, no lines
        {0, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "display " << c.displayMode << " band " << c.band << " scanning " << int(c.scanning));
        state.spectrumSettings.displayMode = c.displayMode;
        state.spectrumSettings.band = c.band;
        state.spectrumSettings.ssidScanOn = c.scanning;
        harness.step();
        SpectrumMeasureLayer* layer = scene->getSpectrumMeasureLayer();
        ASSERT_EQ(layer != nullptr, c.exists);
        if (layer != nullptr) {
            EXPECT_EQ(layer->getParent(), scene);
            EXPECT_FLOAT_EQ(layer->getPositionY(), c.y);
        }
    }
}

// The overlay's creator as the Wi-Fi folder registers it, with a plain node standing in
// (tagged with the band it was asked for).
cocos2d::Node* overlayStandIn(int32_t band) {
    // The node comes back autoreleased, so it lives on only because the scene adds it as a child.
    // The tag shows afterwards which band the scene passed in: 101 for band 1.
    cocos2d::Node* node = cocos2d::Node::create();
    node->setTag(100 + band);
    return node;
}

// The overlay needs three things at once: scanning on, a spectrum in view and band 0 or 1. The
// last three rows each take one of them away.
TEST_F(SceneLayout, TheAccessPointOverlayStandsOverAWifiBandsSpectrumWithScanning) {
    // Registered before the loop's first step, because the scene gets the overlay node from this
    // creator while it lays out the plots.
    WifiViewFactory::registerCreator(WifiViewFactory::Kind::AccessPointOverlay, &overlayStandIn);
    const float bar = MenuController::getMenuBarHeight(3);
    const float half = (640 - bar) / 2;
    struct Case {
        int32_t displayMode;
        int32_t band;
        uint8_t scanning;
        bool exists;
        float y, height;
    } cases[] = {
        {0, 0, 1, true, bar + 1, 640 - bar - 2},
        {2, 1, 1, true, bar + half + 1, half - 2},
        {2, 0, 1, true, bar + half + 1, half - 2},
        {1, 0, 1, false, 0, 0},  // the waterfall alone
        {0, 2, 1, false, 0, 0},  // sub-GHz has no access points
        {0, 0, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "display " << c.displayMode << " band " << c.band << " scanning " << int(c.scanning));
        state.spectrumSettings.displayMode = c.displayMode;
        state.spectrumSettings.band = c.band;
        state.spectrumSettings.ssidScanOn = c.scanning;
        harness.step();
        cocos2d::Node* overlay = scene->getSSIDLayer(c.band);
        ASSERT_EQ(overlay != nullptr, c.exists);
        // 1 - band is the other Wi-Fi band, 0 for 1 and 1 for 0. In the sub-GHz row it is -1, a
        // band that does not exist, and null is expected for that too.
        EXPECT_EQ(scene->getSSIDLayer(1 - c.band), nullptr);
        if (overlay != nullptr) {
            EXPECT_EQ(overlay->getParent(), scene);
            EXPECT_EQ(overlay->getTag(), 100 + c.band);
            EXPECT_FLOAT_EQ(overlay->getPositionY(), c.y);
            EXPECT_FLOAT_EQ(overlay->getContentSize().height, c.height);
            // Added after the spectrum it stands over, so drawn above it.
            const auto& children = scene->getChildren();
            // Gives the iterator itself; the comparison below orders two iterators into the same
            // list by their position.
            const auto index = [&](cocos2d::Node* n) {
                return std::find(children.begin(), children.end(), n);
            };
            EXPECT_GT(index(overlay), index(scene->getRssiLayer(c.band)));
        }
    }
    WifiViewFactory::clear();
}

// The guide depends on the spectrum mode alone and spans the whole inner area even when the plots
// are halved. Its place in the child list is counted from the upper overlay: the next child, or
// the second next in display mode 2, where the waterfall's own overlay comes in between.
TEST_F(SceneLayout, TheChannelGuideLiesOverTheWholePlotAreaOfTheSpectrumMode) {
    const float bar = MenuController::getMenuBarHeight(3);
    struct Case {
        uint8_t spectrumMode;
        int32_t displayMode;
        bool exists;
    } cases[] = {{1, 0, true}, {1, 1, true}, {1, 2, true}, {0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << int(c.spectrumMode) << " display " << c.displayMode);
        state.commonSettings.spectrumMode = c.spectrumMode;
        state.spectrumSettings.displayMode = c.displayMode;
        harness.step();
        ChannelGuideLayer* guide = scene->getChannelGuideLayer();
        ASSERT_EQ(guide != nullptr, c.exists);
        if (guide == nullptr)
            continue;
        EXPECT_EQ(guide->getParent(), scene);
        EXPECT_FLOAT_EQ(guide->getPositionY(), bar + 1);
        EXPECT_FLOAT_EQ(guide->getContentSize().height, 640 - bar - 2);
        // Drawn above every other plot layer, so its buttons take their taps.
        EXPECT_EQ(scene->getChildren().getIndex(guide),
                  scene->getChildren().getIndex(scene->getOverlayLayer()) + (c.displayMode == 2 ? 2 : 1));
    }
}

// A change of the window size has to reach the scene without a call to it. The scene's own size is
// checked after one step and the plots after a second, so the rebuild may come a frame later than
// the size.
TEST_F(SceneLayout, AWindowResizeRebuildsThePlotsAtTheNewSize) {
    GridLayer* before = scene->getGridLayer();
    ASSERT_NE(before, nullptr);
    harness.view()->setFrameSize(800, 600);
    harness.view()->setDesignResolutionSize(800, 600, cocos2d::ResolutionPolicy::NO_BORDER);
    harness.step();
    EXPECT_FLOAT_EQ(scene->getContentSize().width, 800.0f);
    harness.step();
    ASSERT_NE(scene->getGridLayer(), nullptr);
    EXPECT_FLOAT_EQ(scene->getGridLayer()->getContentSize().width, 800.0f);
    // The request for a layout has been used up; if it stayed set, the scene would still have a
    // rebuild pending.
    EXPECT_FALSE(scene->getNeedsLayout());
    // The scaling popover stays centred in the window.
    ScalingPopoverLayer* popover = scene->getScalingPopoverLayer();
    ASSERT_NE(popover, nullptr);
    const cocos2d::Rect box = popover->getBoundingBox();
    // The middle of the 800 by 600 window is (400, 300).
    EXPECT_FLOAT_EQ(box.getMidX(), 400.0f);
    EXPECT_FLOAT_EQ(box.getMidY(), 300.0f);
}

// The scene counts the keyboard as claimed when a visible child stands at the dim layer's level.
// The same cover is hidden, shown and lowered in turn, so the answer has to follow its current
// visibility and z order.
TEST_F(SceneLayout, ThePopoverWaitsInvisibleAndTheKeysAreFreeUntilSomethingCoversThePlots) {
    ScalingPopoverLayer* popover = scene->getScalingPopoverLayer();
    ASSERT_NE(popover, nullptr);
    EXPECT_EQ(popover->getParent(), scene);
    EXPECT_EQ(popover->getLocalZOrder(), 100);
    EXPECT_FALSE(popover->isShowing());
    // The popover is a child with z order 100 all along, so the claim cannot rest on the mere
    // presence of such a child.
    EXPECT_FALSE(scene->isKeyboardClaimed());  // the popover itself never claims them

    // A dim layer, a panel, the connection popover or an alert over the plots.
    cocos2d::LayerColor* cover = cocos2d::LayerColor::create(cocos2d::Color4B(25, 25, 25, 217));
    scene->addChild(cover, MenuController::kDimLayerZOrder);
    EXPECT_TRUE(scene->isKeyboardClaimed());
    cover->setVisible(false);
    EXPECT_FALSE(scene->isKeyboardClaimed());
    cover->setVisible(true);
    cover->setLocalZOrder(MenuController::kMenuBarZOrder);  // the tool bar's level
    EXPECT_FALSE(scene->isKeyboardClaimed());
}

// Follows the state into the bar frame by frame, then through two resizes, each of which builds a
// new bar. Whether the bar was slid away or shown has to be carried over from the old one to the
// new.
TEST_F(SceneLayout, TheToolBarShowsTheScenesStateAndStaysSlidAwayAcrossAResize) {
    MenuBar* bar = MenuController::getInstance()->getMenuBar();
    ASSERT_NE(bar, nullptr);
    state.accessoryConnected = true;
    state.batteryVoltage = 4.8f;
    harness.step();
    EXPECT_TRUE(bar->isConnected());
    EXPECT_EQ(bar->getBatteryLevel(), 3);

    // The live label goes while the view lags the newest data, and comes back with it.
    state.timeMarkersPinned[2] = false;
    state.playbackPaused = 1;
    // Three things together make the view lag: the marker is unpinned, playback is paused and the
    // position lies 10 s in the past.
    state.playPositionMs = AppState::currentTimeMs() - 10000;
    harness.step();
    EXPECT_EQ(bar->getLiveLabel()->getOpacity(), 0);
    // The test does not write the play position back: pinning the marker and ending the pause are
    // enough to bring the label back.
    state.timeMarkersPinned[2] = true;
    state.playbackPaused = 0;
    harness.step();
    EXPECT_EQ(bar->getLiveLabel()->getOpacity(), 255);

    // A relabel asked for by another part of the program happens once.
    state.commonSettings.spectrumMode = 0;
    state.menuBarNeedsUpdate = true;
    harness.step();
    // The step that relabels the bar also clears the flag, so the next frame does not do it again.
    EXPECT_FALSE(state.menuBarNeedsUpdate);
    EXPECT_EQ(bar->getLeftGroup()->getPositionX(), bar->handleWidth());

    // Slid away, it comes back slid away after a resize; shown, it comes back shown.
    bar->hide(false);
    harness.step();
    harness.view()->setFrameSize(800, 600);
    harness.view()->setDesignResolutionSize(800, 600, cocos2d::ResolutionPolicy::NO_BORDER);
    harness.step();
    // The resize has replaced the bar. From here on the old pointer is only compared and must not
    // be followed.
    MenuBar* rebuilt = MenuController::getInstance()->getMenuBar();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_NE(rebuilt, bar);
    // Slid away, the bar keeps just its handle inside the right edge: with a handle 40 wide, say,
    // it would stand at x = 760.
    EXPECT_FLOAT_EQ(rebuilt->getPositionX(), 800.0f - rebuilt->handleWidth());
    rebuilt->show(false);
    harness.view()->setFrameSize(960, 640);
    harness.view()->setDesignResolutionSize(960, 640, cocos2d::ResolutionPolicy::NO_BORDER);
    harness.step();
    // Fetched from the controller once more, since the second resize has replaced the bar that was
    // told to show. A shown bar starts at the left edge, x = 0.
    EXPECT_FLOAT_EQ(MenuController::getInstance()->getMenuBar()->getPositionX(), 0.0f);
}

}  // namespace
