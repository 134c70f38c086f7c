// The waterfall's controls: the span table steps, the handles' and read-outs'
// geometry as data, then on real GL under Xvfb with injected touches and keys: a
// dragged handle recolours the waterfall, a pinch and the arrow keys step the span
// with one history reload per step, and keys wait while something claims them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>

#include "2d/Label.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "core/AppState.h"
#include "core/Formatting.h"
#include "core/Localization.h"
#include "display/ColorRamp.h"
#include "display/ScalingPopoverLayer.h"
#include "display/WaterfallLayer.h"
#include "display/WaterfallThresholdAndTouchLayer.h"
#include "platform/FileUtils.h"
#include "renderer/Texture2D.h"
#include "support/AppStateReset.h"
#include "support/RecordingSceneServices.h"
#include "testing/TestHarness.h"

using namespace cocos2d;
using Controls = WaterfallThresholdAndTouchLayer;
using Key = EventKeyboard::KeyCode;

namespace {

TEST(WaterfallSpanSteps, ArrowsAndPinchesWalkTheTable) {
    struct Case {
        int64_t spanMs;
        bool shorter;
        int64_t expectedMs;
    };
    const Case cases[] = {
        {300000, true, 180000},      {300000, false, 600000},      // one entry each way
        {60000, true, 60000},        {10800000, false, 10800000},  // the ends hold
        {400000, true, 300000},      {400000, false, 600000},      // off the table: the nearest that way
        {30000, false, 60000},       {30000, true, 60000},        {86400000, true, 10800000},
        {86400000, false, 10800000}, {300999, true, 180000},  // whole seconds count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.spanMs << (c.shorter ? " shorter" : " longer"));
        EXPECT_EQ(Controls::steppedSpanMs(c.spanMs, c.shorter), c.expectedMs);
    }
}

TEST(WaterfallSpanSteps, PopoverBarIsFullestAtTheShortestSpan) {
    const std::pair<int64_t, uint32_t> cases[] = {{60000, 100},  {600000, 95},  {300000, 98},
                                                  {10800000, 0}, {86400000, 0}, {0, 100}};
    for (const auto& [span, step] : cases)
        EXPECT_EQ(Controls::popoverStep(span), step) << span;
}

TEST(WaterfallReadouts, LevelsInDbmOrWatts) {
    EXPECT_EQ(Controls::readoutText(-52.5f, 0), "-52.50dBm");
    EXPECT_EQ(Controls::readoutText(-30.0f, 1), "1.00 \xCE\xBCW");  // number, blank, prefix, unit
    EXPECT_EQ(Controls::readoutText(30.0f, 1), "1.00 W");
}

TEST(WaterfallHandles, OnThePlotOrAtTheEdgeItLeft) {
    const Rect r(0, 0, 800, 200);
    const Size texture(64, 64);
    struct Case {
        float y;
        Rect quadrant;
        Vec2 position, anchor;
    };
    const Case cases[] = {
        {120, Rect(32, 32, 32, 32), Vec2(800, 120), Vec2(1, 0.5f)},
        {200, Rect(32, 32, 32, 32), Vec2(800, 200), Vec2(1, 0.5f)},
        {-5, Rect(32, 0, 32, 32), Vec2(800, 0), Vec2(1, 0)},    // below the plot
        {260, Rect(0, 0, 32, 32), Vec2(800, 200), Vec2(1, 1)},  // above
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        const Controls::HandlePlace p = Controls::placeHandle(c.y, r, texture);
        EXPECT_EQ(p.quadrant, c.quadrant);
        EXPECT_EQ(p.position, c.position);
        EXPECT_EQ(p.anchor, c.anchor);
    }
}

TEST(WaterfallReadouts, BoxesHangUnderAndStandOnTheirLinesInsideThePlot) {
    const Size box(100, 20);
    struct Case {
        Rect r;
        bool high;
        float y;
        float yc, boxBottom;
    };
    const Case cases[] = {
        {Rect(0, 0, 800, 400), false, 200, 200, 180},  // low: under its line
        {Rect(0, 0, 800, 400), true, 200, 200, 200},   // high: on it
        {Rect(0, 0, 800, 400), false, 10, 10, 0},      // too near the bottom: on the edge
        {Rect(0, 0, 800, 400), true, 10, 10, 20},      // and the high box over the low one
        {Rect(0, 0, 800, 400), false, 395, 395, 360},  // near the top: under the high box
        {Rect(0, 0, 800, 400), true, 395, 395, 380},
        {Rect(0, 0, 800, 400), false, -50, 0, 0},  // off the plot: kept inside
        {Rect(0, 0, 800, 400), true, 900, 400, 380},
        {Rect(0, 100, 800, 200), false, 105, 105, 100},  // a plot that starts higher up
        {Rect(0, 100, 800, 200), true, 105, 105, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.high ? "high " : "low ") << c.y << " in " << c.r.origin.y);
        const Controls::Readout out = Controls::placeReadout(c.high, c.y, c.r, box, 64);
        EXPECT_FLOAT_EQ(out.yc, c.yc);
        EXPECT_FLOAT_EQ(out.box.origin.y, c.boxBottom);
        EXPECT_FLOAT_EQ(out.box.origin.x, 800 - 164);
        EXPECT_GE(out.box.getMinY(), c.r.getMinY());
        EXPECT_LE(out.box.getMaxY(), c.r.getMaxY());
    }
}

TEST(WaterfallColourBar, RampBetweenTheLevelsAndItsEndsBeyond) {
    const Rect r(0, 0, 100, 200);
    std::vector<Controls::Strip> bar = Controls::colourBar(50, 150, r);
    ASSERT_EQ(bar.size(), 258u);
    EXPECT_EQ(bar.front().entry, 0);  // below the low level
    EXPECT_FLOAT_EQ(bar.front().y0, 0);
    EXPECT_FLOAT_EQ(bar.front().y1, 50);
    EXPECT_EQ(bar[1].entry, 0);
    EXPECT_FLOAT_EQ(bar[1].y0, 50);
    EXPECT_EQ(bar[256].entry, 255);  // 256 strips in 255 steps: the last starts on the high level
    EXPECT_NEAR(bar[256].y0, 150.0f, 1e-3);
    EXPECT_EQ(bar.back().entry, 255);  // above the high level
    EXPECT_FLOAT_EQ(bar.back().y1, 200);

    bar = Controls::colourBar(250, 260, r);  // both levels above: all low colour
    ASSERT_EQ(bar.size(), 1u);
    EXPECT_EQ(bar[0].entry, 0);
    bar = Controls::colourBar(-30, -10, r);  // both below: all high colour
    ASSERT_EQ(bar.size(), 1u);
    EXPECT_EQ(bar[0].entry, 255);
    bar = Controls::colourBar(80, 80, r);  // equal levels: no ramp between
    ASSERT_EQ(bar.size(), 2u);
}

// ---- Rendered --------------------------------------------------------------

int64_t testNowMs = 0;
int64_t testClock() {
    return testNowMs;
}

constexpr int64_t kPlayMs = 1700000000000;

class WaterfallControls : public ::testing::Test {
  protected:
    void SetUp() override {
        harness = std::make_unique<TestHarness>(960, 640);
        ASSERT_TRUE(harness->ok());
        FileUtils::getInstance()->setSearchPaths({"res/desktop/sd", "res"});
        state = &tavik_test::resetAppState();  // the default accessory, 2.4 GHz: -90 to -10 dBm
        state->deviceClass = 3;
        state->spectrumSettings.colorScaleLow = -85.0f;
        state->spectrumSettings.colorScaleHigh = -37.0f;
        state->viewSpanMs = 300000;
        state->touchActive = false;
        testNowMs = kPlayMs;
        AppState::setTimeSource(&testClock);
        scene = Scene::create();
        harness->runScene(scene);
        popover = ScalingPopoverLayer::create();
        ASSERT_NE(popover, nullptr);
        popover->setOpacity(0);
        scene->addChild(popover, 100);
        harness->step();
    }
    void TearDown() override {
        AppState::setTimeSource(nullptr);
        // The window outlives the test: no finger may stay down for the next one.
        harness->touchesCancelled({{0, Vec2(0, 0)}, {1, Vec2(0, 0)}, {2, Vec2(0, 0)}});
        harness.reset();
    }
    // As the main scene builds it, at (20, 30), 800 x 400 points: 5 points per dB.
    Controls* addControls(const Rect& spectrumRect = Rect::ZERO) {
        auto* layer = new (std::nothrow) Controls();
        if (!layer || !layer->init()) {
            delete layer;
            return nullptr;
        }
        layer->autorelease();
        layer->setContentSize(Size(800, 400));
        layer->setPosition(20, 30);
        layer->setSpectrumRect(spectrumRect);
        layer->set2p4GHzBand(true);
        layer->set5GHzBand(false);
        layer->setSubGHzBand(false);
        layer->setSceneServices(&services);
        layer->setScalingPopover(popover);
        scene->addChild(layer, 1);
        harness->step();
        return layer;
    }
    // The centre of a handle in scene points.
    Vec2 centreOf(Sprite* handle) {
        const Rect box = handle->getBoundingBox();
        return Vec2(20 + box.getMidX(), 30 + box.getMidY());
    }
    void pinch(Vec2 a, Vec2 b, Vec2 stepA, Vec2 stepB, int events) {
        harness->touchesBegan({{0, a}, {1, b}});
        for (int i = 0; i < events; ++i) {
            a = a + stepA;
            b = b + stepB;
            harness->touchesMoved({{0, a}, {1, b}});
        }
    }

    std::unique_ptr<TestHarness> harness;
    Scene* scene = nullptr;
    ScalingPopoverLayer* popover = nullptr;
    AppState* state = nullptr;
    // Records what the layer asks of the scene; no device session.
    tavik_test::RecordingSceneServices services{tavik_test::RecordingSceneServices::Session::None};
};

TEST_F(WaterfallControls, DraggingTheHighHandleRecoloursTheWaterfallAndShowsTheReadouts) {
    // A waterfall of -50 dBm under the controls.
    auto* waterfall = new (std::nothrow) WaterfallLayer();
    ASSERT_TRUE(waterfall && waterfall->init());
    waterfall->autorelease();
    waterfall->set5GHzBand(false);
    waterfall->setSubGHzBand(false);
    waterfall->setContentSize(Size(800, 400));
    waterfall->setPosition(20, 30);
    scene->addChild(waterfall, 0);
    state->playPositionMs = kPlayMs;
    state->historyStartMs = kPlayMs - 300000;
    {
        SpinLockGuard lock(state->measurementDataLock);
        for (int64_t t = kPlayMs - 300000; t < kPlayMs; t += 250)
            state->spectrum2p4GHz.sweeps.push_back({std::vector<float>(256, -50.0f), t});
        state->spectrum2p4GHz.binCount = 256;
        state->spectrum2p4GHz.waterfallNeedsRebuild = true;
    }
    Controls* controls = addControls();
    ASSERT_NE(controls, nullptr);
    // The waterfall repaints a few milliseconds a frame, newest rows first, so the middle row
    // takes as many frames as the machine (or a sanitizer build) needs.
    for (int frame = 0; frame < 600; ++frame) {
        const Color4B c = harness->pixelAt(300, 200);
        if (c.r != 0 || c.g != 0 || c.b != 0)
            break;
        harness->stepFrames(1);
    }
    const ColorRamp ramp = ColorRamp::forWaterfall(0, 256);
    auto expectColourOf = [&](int index) {
        const Color4B c = harness->pixelAt(300, 200);
        const uint8_t* rgb = ramp.data() + 3 * (index - 1);
        EXPECT_LE(std::abs(c.r - rgb[0]) + std::abs(c.g - rgb[1]) + std::abs(c.b - rgb[2]), 12)
            << int(c.r) << "," << int(c.g) << "," << int(c.b) << " for index " << index;
    };
    expectColourOf(WaterfallImage::colourIndex(-50.0f, -85.0f, -37.0f));
    EXPECT_EQ(controls->readoutAlpha(), 0.0f);
    EXPECT_EQ(controls->highLabel()->getOpacity(), 0);

    // The high handle sits at -37 dBm: (−37 + 90) x 5 = 265 points up. Drag it 50 down.
    const Vec2 grab = centreOf(controls->highHandle());
    EXPECT_FLOAT_EQ(grab.y, 30 + 265);
    {
        SpinLockGuard lock(state->measurementDataLock);
        state->spectrum5GHz.waterfallNeedsRebuild = false;
        state->spectrumSubGHz.waterfallNeedsRebuild = false;
    }
    harness->touchBegan(0, grab);
    EXPECT_EQ(controls->touchMode(), Controls::TouchMode::HighHandle);
    EXPECT_TRUE(state->touchActive);
    harness->touchMoved(0, grab + Vec2(0, -50));
    EXPECT_FLOAT_EQ(state->spectrumSettings.colorScaleHigh, -47.0f);
    EXPECT_TRUE(state->spectrum5GHz.waterfallNeedsRebuild);  // every waterfall repaints
    EXPECT_TRUE(state->spectrumSubGHz.waterfallNeedsRebuild);
    harness->stepFrames(2);
    expectColourOf(WaterfallImage::colourIndex(-50.0f, -85.0f, -47.0f));
    EXPECT_FLOAT_EQ(centreOf(controls->highHandle()).y, 30 + 215);
    EXPECT_EQ(controls->highLabel()->getString(), "-47.00dBm");
    EXPECT_EQ(controls->lowLabel()->getString(), "-85.00dBm");
    EXPECT_EQ(controls->highLabel()->getOpacity(), 255);

    // Past the low level the low one comes along, and both read-outs show it.
    harness->touchMoved(0, grab + Vec2(0, -300));
    EXPECT_FLOAT_EQ(state->spectrumSettings.colorScaleHigh, -97.0f);
    EXPECT_FLOAT_EQ(state->spectrumSettings.colorScaleLow, -97.0f);
    harness->step();
    EXPECT_EQ(controls->lowLabel()->getString(), "-97.00dBm");
    // Off the plot: the handle waits at the bottom edge in its off-scale look.
    EXPECT_FLOAT_EQ(controls->highHandle()->getBoundingBox().getMinY(), 0.0f);
    EXPECT_EQ(controls->highHandle()->getTextureRect(), Rect(32, 0, 32, 32));

    harness->touchEnded(0, grab + Vec2(0, -300));
    EXPECT_FALSE(state->touchActive);
    harness->stepFrames(30);
    EXPECT_GT(controls->readoutAlpha(), 0.0f);  // fading over a second
    harness->stepFrames(35);
    EXPECT_EQ(controls->highLabel()->getOpacity(), 0);
    EXPECT_EQ(services.reloads, 0);  // the colour scale needs no reload
}

TEST_F(WaterfallControls, DraggingTheLowHandleMovesTheLowLevelAndCarriesTheHighOne) {
    Controls* controls = addControls();
    ASSERT_NE(controls, nullptr);
    {
        SpinLockGuard lock(state->measurementDataLock);
        for (SpectrumRecord* record : {&state->spectrumSubGHz, &state->spectrum2p4GHz, &state->spectrum5GHz})
            record->waterfallNeedsRebuild = false;
    }
    // The low handle sits at -85 dBm: (-85 + 90) x 5 = 25 points up. Drag it 50 up.
    const Vec2 grab = centreOf(controls->lowHandle());
    EXPECT_FLOAT_EQ(grab.y, 30 + 25);
    harness->touchBegan(0, grab);
    EXPECT_EQ(controls->touchMode(), Controls::TouchMode::LowHandle);
    EXPECT_TRUE(state->touchActive);
    harness->touchMoved(0, grab + Vec2(0, 50));
    EXPECT_FLOAT_EQ(state->spectrumSettings.colorScaleLow, -75.0f);
    EXPECT_FLOAT_EQ(state->spectrumSettings.colorScaleHigh, -37.0f);
    EXPECT_TRUE(state->spectrumSubGHz.waterfallNeedsRebuild);  // every waterfall repaints
    EXPECT_TRUE(state->spectrum2p4GHz.waterfallNeedsRebuild);
    EXPECT_TRUE(state->spectrum5GHz.waterfallNeedsRebuild);
    harness->step();
    EXPECT_FLOAT_EQ(centreOf(controls->lowHandle()).y, 30 + 75);
    EXPECT_EQ(controls->lowLabel()->getString(), "-75.00dBm");
    EXPECT_EQ(controls->lowLabel()->getOpacity(), 255);

    // Past the high level the high one comes along.
    harness->touchMoved(0, grab + Vec2(0, 300));
    EXPECT_FLOAT_EQ(state->spectrumSettings.colorScaleLow, -25.0f);
    EXPECT_FLOAT_EQ(state->spectrumSettings.colorScaleHigh, -25.0f);
    harness->step();
    EXPECT_EQ(controls->highLabel()->getString(), "-25.00dBm");
    harness->touchEnded(0, grab + Vec2(0, 300));
    EXPECT_FALSE(state->touchActive);
    EXPECT_EQ(controls->touchMode(), Controls::TouchMode::None);
}

// Stored settings may hold the levels the other way round (an older store, a hand edit): the
// low handle and its read-out still stand at or below the high ones, and name the lower level.
TEST_F(WaterfallControls, LevelsStoredTheWrongWayRoundStillShowLowBelowHigh) {
    state->spectrumSettings.colorScaleLow = -40.0f;
    state->spectrumSettings.colorScaleHigh = -80.0f;
    Controls* controls = addControls();
    ASSERT_NE(controls, nullptr);
    harness->step();
    EXPECT_LE(centreOf(controls->lowHandle()).y, centreOf(controls->highHandle()).y);
    // A touch on a handle shows both read-outs.
    const Vec2 grab = centreOf(controls->highHandle());
    harness->touchBegan(0, grab);
    harness->step();
    EXPECT_EQ(controls->lowLabel()->getString(), "-80.00dBm");
    EXPECT_EQ(controls->highLabel()->getString(), "-80.00dBm");
    EXPECT_LE(controls->lowLabel()->getPositionY(), controls->highLabel()->getPositionY());
    harness->touchEnded(0, grab);
}

TEST_F(WaterfallControls, APinchStepsTheSpanOnceWithOneReload) {
    Controls* controls = addControls();
    ASSERT_NE(controls, nullptr);
    // Fingers spreading apart vertically: a shorter span. Each event moves both fingers
    // 10 points, and each finger's report counts both: the third event reaches 100.
    pinch(Vec2(300, 200), Vec2(300, 260), Vec2(0, -10), Vec2(0, 10), 3);
    EXPECT_EQ(controls->touchMode(), Controls::TouchMode::Pinch);
    EXPECT_EQ(state->viewSpanMs, 180000);
    EXPECT_EQ(services.reloads, 1);
    harness->stepFrames(8);
    EXPECT_TRUE(popover->isShowing());
    EXPECT_EQ(popover->getTimeStepCount(), 0u);
    EXPECT_EQ(popover->getAmplitudeStepCount(), 100u);
    EXPECT_EQ(popover->getAmplitudeStep(), 99u);
    EXPECT_FALSE(popover->isAmplitudeStepped());
    EXPECT_EQ(popover->getAmplitudeText(),
              localizedString("SCALING_DURATION_TITLE") + " " + formatDuration(180));

    // One finger up: the popover goes, the gesture ends with the last finger.
    harness->touchEnded(1, Vec2(300, 310));
    harness->stepFrames(60);
    EXPECT_FALSE(popover->isShowing());
    EXPECT_TRUE(state->touchActive);
    harness->touchEnded(0, Vec2(300, 150));
    EXPECT_FALSE(state->touchActive);
    EXPECT_EQ(controls->touchMode(), Controls::TouchMode::None);

    // Fingers coming together: a longer span.
    pinch(Vec2(300, 100), Vec2(300, 380), Vec2(0, 10), Vec2(0, -10), 3);
    EXPECT_EQ(state->viewSpanMs, 300000);
    EXPECT_EQ(services.reloads, 2);
    harness->touchesEnded({{0, Vec2(300, 150)}, {1, Vec2(300, 330)}});

    // Sideways only: no step, however far.
    pinch(Vec2(100, 200), Vec2(200, 200), Vec2(-10, 0), Vec2(10, 0), 20);
    EXPECT_EQ(state->viewSpanMs, 300000);
    EXPECT_EQ(services.reloads, 2);
}

TEST_F(WaterfallControls, ASecondFingerTurnsAHandleDragIntoAPinch) {
    Controls* controls = addControls();
    ASSERT_NE(controls, nullptr);
    const Vec2 grab = centreOf(controls->lowHandle());
    harness->touchBegan(0, grab);
    EXPECT_EQ(controls->touchMode(), Controls::TouchMode::LowHandle);
    harness->touchBegan(1, Vec2(300, 300));
    EXPECT_EQ(controls->touchMode(), Controls::TouchMode::Pinch);
    harness->touchMoved(0, grab + Vec2(0, 20));
    EXPECT_FLOAT_EQ(state->spectrumSettings.colorScaleLow, -85.0f);  // the handle stays
    // A touch that begins outside the layer is not claimed.
    harness->touchBegan(2, Vec2(5, 5));
    harness->touchMoved(2, Vec2(5, 300));
    EXPECT_EQ(services.reloads, 0);
}

TEST_F(WaterfallControls, ArrowKeysStepTheSpanAndThePopoverLeavesAfterASecondAndAHalf) {
    Controls* controls = addControls();
    ASSERT_NE(controls, nullptr);
    struct Case {
        int64_t spanMs;
        Key key;
        int64_t expectedMs;
    };
    const Case cases[] = {
        {300000, Key::KEY_UP_ARROW, 180000}, {300000, Key::KEY_DOWN_ARROW, 600000},
        {60000, Key::KEY_UP_ARROW, 60000},   {10800000, Key::KEY_DOWN_ARROW, 10800000},
        {400000, Key::KEY_UP_ARROW, 300000}, {400000, Key::KEY_DOWN_ARROW, 600000},
    };
    int reloads = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.spanMs << " key " << static_cast<int>(c.key));
        state->viewSpanMs = c.spanMs;
        harness->keyPress(c.key);
        EXPECT_EQ(state->viewSpanMs, c.expectedMs);
        EXPECT_EQ(services.reloads, ++reloads);  // also when an end of the table holds
    }
    harness->keyPress(Key::KEY_LEFT_ARROW);
    harness->keyRelease(Key::KEY_UP_ARROW);
    EXPECT_EQ(services.reloads, reloads);

    // The popover shows until 1,500 ms after the last key.
    harness->stepFrames(8);
    EXPECT_EQ(popover->getOpacity(), 255);
    testNowMs += 1499;
    harness->step();
    EXPECT_EQ(popover->getOpacity(), 255);
    testNowMs += 1;
    harness->step();
    EXPECT_EQ(popover->getOpacity(), 249);

    // Keys wait while a menu, an alert or a popover over the plots has them.
    services.keyboardClaimed = true;
    harness->keyPress(Key::KEY_DOWN_ARROW);
    EXPECT_EQ(state->viewSpanMs, 600000);
    EXPECT_EQ(services.reloads, reloads);
}

TEST_F(WaterfallControls, AWheelNotchIsAnArrowKeyStepOverTheLayerOnly) {
    Controls* controls = addControls();  // 800 x 400 at (20, 30)
    ASSERT_NE(controls, nullptr);
    const Vec2 over(400, 200);
    struct Case {
        const char* name;
        Vec2 at;
        float dy;
        int64_t expectedMs;
        int reloads;
    };
    // Away from the user is the up arrow (shorter), towards the down arrow; two notches in one
    // event step twice and reload once.
    const Case cases[] = {
        {"away", over, 1, 180000, 1},
        {"towards", over, -1, 600000, 1},
        {"two notches", over, 2, 120000, 1},
        {"beside the layer", Vec2(10, 200), 1, 300000, 0},
    };
    for (const Case& c : cases) {
        state->viewSpanMs = 300000;
        const int before = services.reloads;
        harness->scrollAt(c.at, 0, c.dy);
        EXPECT_EQ(state->viewSpanMs, c.expectedMs) << c.name;
        EXPECT_EQ(services.reloads - before, c.reloads) << c.name;
    }
    // A trackpad's half steps wait for their second half.
    state->viewSpanMs = 300000;
    harness->scrollAt(over, 0, -0.5f);
    EXPECT_EQ(state->viewSpanMs, 300000);
    harness->scrollAt(over, 0, -0.5f);
    EXPECT_EQ(state->viewSpanMs, 600000);

    // The popover leaves 1,500 ms after the last notch, as after a key.
    harness->stepFrames(8);
    EXPECT_EQ(popover->getOpacity(), 255);
    testNowMs += 1500;
    harness->step();
    EXPECT_LT(popover->getOpacity(), 255);

    services.keyboardClaimed = true;
    harness->scrollAt(over, 0, 1);
    EXPECT_EQ(state->viewSpanMs, 600000);
}

TEST_F(WaterfallControls, SpanningBothPlotsThePinchActsOnEitherAndTheHandlesStayBelow) {
    Controls* controls = addControls(Rect(0, 0, 800, 200));
    ASSERT_NE(controls, nullptr);
    // Over the spectrum plot (the upper half of the layer).
    pinch(Vec2(300, 300), Vec2(300, 360), Vec2(0, -10), Vec2(0, 10), 3);
    EXPECT_EQ(state->viewSpanMs, 180000);
    EXPECT_EQ(services.reloads, 1);
    harness->touchesEnded({{0, Vec2(300, 250)}, {1, Vec2(300, 410)}});
    // 2.5 points per dB on the lower 200 points.
    EXPECT_FLOAT_EQ(controls->highHandle()->getPositionY(), (-37.0f + 90.0f) * 2.5f);
    EXPECT_FLOAT_EQ(controls->highHandle()->getPositionX(), 800.0f);
    state->spectrumSettings.colorScaleHigh = 30.0f;  // above the band
    harness->step();
    EXPECT_FLOAT_EQ(controls->highHandle()->getBoundingBox().getMaxY(), 200.0f);
    EXPECT_EQ(controls->highHandle()->getTextureRect(), Rect(0, 0, 32, 32));
}

}  // namespace
