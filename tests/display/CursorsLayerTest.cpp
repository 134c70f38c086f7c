// The measurement cursors on real GL under Xvfb with injected touches: what is
// drawn over each plot kind, the trace markers, and drags on the spectrum and the
// waterfall, shared through the settings, and held while another layer's gesture runs.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <new>

#include "2d/DrawNode.h"
#include "2d/Layer.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "core/AppState.h"
#include "display/CursorsLayer.h"
#include "display/WaterfallThresholdAndTouchLayer.h"
#include "display/WaveType.h"
#include "platform/FileUtils.h"
#include "support/AppStateReset.h"
#include "testing/TestHarness.h"

using namespace cocos2d;

namespace {

constexpr float kX = 20, kY = 40, kWidth = 600, kHeight = 400;

class CursorsLayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        harness = std::make_unique<TestHarness>(640, 480);
        ASSERT_TRUE(harness->ok());
        state = AppState::getInstance();
        tavik_test::resetAppState(*state);
        state->commonSettings.spectrumMode = 1;
        state->cursorSettings.cursorsOn = 1;
        state->cursorTraceValues.fill(0.0f);
        for (auto& type : state->spectrumSettings.waveTypes)
            type = 0;
        scene = Scene::create();
        harness->runScene(scene);
        harness->step();
        // A layer under the cursors that counts the touches that reach it.
        Layer* below = Layer::create();
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](Touch*, Event*) {
            ++touchesBelow;
            return true;
        };
        below->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, below);
        scene->addChild(below);
    }
    void TearDown() override {
        harness.reset();
        tavik_test::resetAppState(*state);
    }

    CursorsLayer* addCursors(bool spectrumMode, bool waterfallMode, float y = kY, float height = kHeight) {
        auto* layer = new (std::nothrow) CursorsLayer();
        if (!layer || !layer->init()) {
            delete layer;
            return nullptr;
        }
        layer->autorelease();
        layer->setSpectrumMode(spectrumMode);
        layer->setWaterfallMode(waterfallMode);
        layer->setPosition(kX, y);
        layer->setContentSize(Size(kWidth, height));
        scene->addChild(layer);
        return layer;
    }
    Color4B at(float x, float y) {
        return harness->pixelAt(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    }
    // A drag by touch 0 in a few steps.
    void drag(Vec2 from, Vec2 to) {
        harness->touchBegan(0, from);
        for (int i = 1; i <= 4; ++i)
            harness->touchMoved(0, from + (to - from) * (static_cast<float>(i) / 4.0f));
        harness->touchEnded(0, to);
        harness->step();
    }
    bool isCursorYellow(const Color4B& c) { return c.r > 200 && c.g > 200 && c.b > 90 && c.b < 170; }

    std::unique_ptr<TestHarness> harness;
    Scene* scene = nullptr;
    AppState* state = nullptr;
    int touchesBelow = 0;
};

TEST_F(CursorsLayerTest, WithCursorsOffNothingShowsAndTouchesPassThrough) {
    CursorsLayer* layer = addCursors(true, false);
    ASSERT_NE(layer, nullptr);
    state->cursorSettings.cursorsOn = 0;
    harness->step();
    EXPECT_FALSE(layer->drawNode()->isVisible());
    const Vec2 onCursor(kX + 0.25f * kWidth, kY + 100);
    EXPECT_FALSE(layer->isTouchOnCursor(layer->convertToNodeSpace(onCursor)));
    drag(onCursor, onCursor + Vec2(50, 0));
    EXPECT_EQ(touchesBelow, 1);
    EXPECT_FLOAT_EQ(state->cursorSettings.positions[0], 0.25f);
}

TEST_F(CursorsLayerTest, SpectrumCursorsAreSolidAndDashedWithMarkersOfTheTraceSlots) {
    CursorsLayer* layer = addCursors(true, false);
    ASSERT_NE(layer, nullptr);
    // Raw in slot 0, the heat map in slot 1, max hold in slot 2.
    state->spectrumSettings.waveTypes[0] = static_cast<uint8_t>(WaveType::Raw);
    state->spectrumSettings.waveTypes[1] = static_cast<uint8_t>(WaveType::HeatMap);
    state->spectrumSettings.waveTypes[2] = static_cast<uint8_t>(WaveType::MaxHold);
    state->spectrumSettings.traceColors[0] = RgbColor(255, 0, 0);
    state->spectrumSettings.traceColors[3] = RgbColor(0, 0, 255);
    auto& cells = state->cursorTraceValues;
    cells[13] = 100.0f;          // raw under cursor 0
    cells[14] = 300.0f;          // raw under cursor 1
    cells[13 + 2 * 3] = 200.0f;  // max hold under cursor 0
    cells[14 + 2 * 3] = 50.0f;
    harness->step();
    EXPECT_TRUE(layer->drawNode()->isVisible());

    const float xa = kX + 0.25f * kWidth, xo = kX + 0.75f * kWidth;
    // The active cursor is solid; the other is dashed, two thirds of each period drawn.
    int solid = 0, dashed = 0;
    for (int y = 0; y < 400; y += 2) {
        solid += isCursorYellow(at(xa, kY + y)) ? 1 : 0;
        dashed += isCursorYellow(at(xo, kY + y)) ? 1 : 0;
    }
    EXPECT_GT(solid, 190);
    EXPECT_GT(dashed, 100);
    EXPECT_LT(dashed, 170);
    // Markers a fiftieth of the width wide, beside the cursor line.
    EXPECT_GT(at(xa + 4, kY + 100).r, 200);
    EXPECT_LT(at(xa + 4, kY + 100).b, 60);
    EXPECT_GT(at(xa + 4, kY + 200).b, 200);
    EXPECT_GT(at(xo + 4, kY + 300).r, 200);
    EXPECT_GT(at(xo - 4, kY + 50).b, 200);
    EXPECT_LT(at(xa + 9, kY + 100).r, 20);  // narrower than 18 points
    // The horizontal-line pair is off by default.
    EXPECT_FALSE(isCursorYellow(at(kX + 300, kY + 0.75f * kHeight)));
}

TEST_F(CursorsLayerTest, DraggingOnTheSpectrumMovesTheNearerCursorOrThePair) {
    CursorsLayer* layer = addCursors(true, false);
    ASSERT_NE(layer, nullptr);
    harness->step();
    // Grab the inactive cursor at x 0.75: it becomes active and moves alone.
    drag(Vec2(kX + 455, kY + 200), Vec2(kX + 515, kY + 230));
    EXPECT_EQ(state->cursorSettings.activeCursor, 1);
    EXPECT_NEAR(state->cursorSettings.positions[1], 0.85f, 1e-4f);
    EXPECT_FLOAT_EQ(state->cursorSettings.positions[0], 0.25f);
    EXPECT_EQ(touchesBelow, 0);  // the claimed touch is swallowed
    EXPECT_TRUE(isCursorYellow(at(kX + 510, kY + 50)));

    // Tracking: dragged far right, the pair stops with cursor 1 at the edge.
    state->cursorSettings.tracking = 1;
    drag(Vec2(kX + 510, kY + 200), Vec2(kX + 800, kY + 200));
    EXPECT_FLOAT_EQ(state->cursorSettings.positions[1], 1.0f);
    EXPECT_NEAR(state->cursorSettings.positions[0], 0.4f, 1e-4f);

    // Far from every cursor the touch goes to the layers below.
    drag(Vec2(kX + 20, kY + 200), Vec2(kX + 60, kY + 200));
    EXPECT_EQ(touchesBelow, 1);

    // While another layer runs a gesture the cursors ignore touches.
    state->touchActive = true;
    drag(Vec2(kX + 240, kY + 200), Vec2(kX + 100, kY + 200));
    EXPECT_NEAR(state->cursorSettings.positions[0], 0.4f, 1e-4f);
}

// A second finger that starts a handle drag on the waterfall's controls under the cursors
// takes over: the cursor the first finger drags stops following it.
TEST_F(CursorsLayerTest, ACursorDragStopsWhileAnotherLayersGestureRuns) {
    FileUtils::getInstance()->setSearchPaths({"res/desktop/sd", "res", ""});
    state->spectrumSettings.colorScaleLow = -85.0f;
    state->spectrumSettings.colorScaleHigh = -30.0f;
    auto* controls = new (std::nothrow) WaterfallThresholdAndTouchLayer();
    ASSERT_TRUE(controls && controls->init());
    controls->autorelease();
    controls->set2p4GHzBand(true);
    controls->setPosition(kX, kY);
    controls->setContentSize(Size(kWidth, kHeight));
    scene->addChild(controls);
    CursorsLayer* layer = addCursors(true, false);
    ASSERT_NE(layer, nullptr);
    harness->step();

    const Vec2 cursor(kX + 0.25f * kWidth, kY + 200);
    harness->touchBegan(0, cursor);
    harness->touchMoved(0, cursor + Vec2(30, 0));
    EXPECT_NEAR(state->cursorSettings.positions[0], 0.3f, 1e-4f);

    const Rect box = controls->highHandle()->getBoundingBox();
    const Vec2 handle(kX + box.getMidX(), kY + box.getMidY());
    harness->touchBegan(1, handle);
    ASSERT_EQ(controls->touchMode(), WaterfallThresholdAndTouchLayer::TouchMode::HighHandle);
    ASSERT_TRUE(state->touchActive);
    harness->touchMoved(0, cursor + Vec2(90, 0));
    EXPECT_NEAR(state->cursorSettings.positions[0], 0.3f, 1e-4f);
    // Nor does a new touch on a cursor start a drag meanwhile: it is not even claimed (a claim
    // would make its cursor the active one).
    const Vec2 other(kX + 0.75f * kWidth, kY + 100);
    harness->touchBegan(2, other);
    EXPECT_EQ(state->cursorSettings.activeCursor, 0) << "a touch begun during a handle drag was claimed";
    harness->touchMoved(2, other + Vec2(-60, 0));
    EXPECT_FLOAT_EQ(state->cursorSettings.positions[1], 0.75f);
    harness->touchesEnded({{0, cursor + Vec2(90, 0)}, {1, handle}, {2, other + Vec2(-60, 0)}});
    harness->step();
    ASSERT_FALSE(state->touchActive);

    // The same during a pinch on the waterfall, two fingers away from the handles and cursors.
    const Vec2 a(kX + 0.45f * kWidth, kY + 150), b(kX + 0.55f * kWidth, kY + 250);
    harness->touchesBegan({{3, a}, {4, b}});
    ASSERT_EQ(controls->touchMode(), WaterfallThresholdAndTouchLayer::TouchMode::Pinch);
    harness->touchBegan(5, other);
    EXPECT_EQ(state->cursorSettings.activeCursor, 0) << "a touch begun during a pinch was claimed";
    harness->touchesEnded({{3, a}, {4, b}, {5, other}});
    harness->step();
}

TEST_F(CursorsLayerTest, TheWaterfallShowsAndDragsBothPairsWhateverTheSettings) {
    state->cursorSettings.verticalOn = 0;
    state->cursorSettings.horizontalOn = 0;
    CursorsLayer* spectrum = addCursors(true, false, kY + 200, 200);
    CursorsLayer* waterfall = addCursors(true, true, kY, 200);
    ASSERT_TRUE(spectrum && waterfall);
    harness->step();
    // The time cursors are cyan, at 0.25 and 0.75 of the waterfall's height.
    const Color4B time = at(kX + 300, kY + 0.25f * 200);
    EXPECT_LT(time.r, 60);
    EXPECT_GT(time.g, 200);
    EXPECT_GT(time.b, 200);
    EXPECT_TRUE(isCursorYellow(at(kX + 150, kY + 100)));
    EXPECT_FALSE(isCursorYellow(at(kX + 150, kY + 300)));  // the spectrum shows no pair

    // A horizontal time cursor dragged down by 20 points moves entry 4.
    drag(Vec2(kX + 300, kY + 52), Vec2(kX + 300, kY + 32));
    EXPECT_NEAR(state->cursorSettings.positions[4], 0.15f, 1e-4f);
    EXPECT_FLOAT_EQ(state->cursorSettings.positions[2], 0.25f);

    // A frequency cursor dragged on the waterfall moves the spectrum's too: the
    // positions are shared.
    state->cursorSettings.verticalOn = 1;
    drag(Vec2(kX + 150, kY + 120), Vec2(kX + 90, kY + 120));
    EXPECT_NEAR(state->cursorSettings.positions[0], 0.15f, 1e-4f);
    EXPECT_TRUE(isCursorYellow(at(kX + 90, kY + 300)));
}

TEST_F(CursorsLayerTest, OverThePowerTraceTheCursorsTakeTheColourOfTheTraceTheyRead) {
    state->commonSettings.spectrumMode = 0;
    state->powerChannel.color = RgbColor(0, 255, 0);
    state->referenceChannel.color = RgbColor(255, 0, 255);
    CursorsLayer* layer = addCursors(false, false);
    ASSERT_NE(layer, nullptr);
    state->cursorTraceValues[13] = 120.0f;
    harness->step();
    const float xa = kX + 0.25f * kWidth;
    EXPECT_GT(at(xa, kY + 300).g, 200);
    EXPECT_GT(at(xa + 4, kY + 120).g, 200);  // the power trace's marker
    state->powerSettings.cursorTrace = 1;
    harness->step();
    EXPECT_GT(at(xa, kY + 300).r, 200);
    EXPECT_LT(at(xa, kY + 300).g, 60);
}

}  // namespace
