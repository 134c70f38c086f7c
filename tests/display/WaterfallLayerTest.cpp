// The waterfall on real GL under Xvfb: the newest sweep at the top edge, the oldest
// at the bottom, the band's columns across the full width, nothing outside the box,
// and the peak markers along the cursors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "base/Director.h"
#include "core/AppState.h"
#include "core/SpinLockGuard.h"
#include "display/ColorRamp.h"
#include "display/WaterfallLayer.h"
#include "platform/FileUtils.h"
#include "support/AppStateReset.h"
#include "testing/TestHarness.h"

using namespace cocos2d;

namespace {

constexpr int64_t kPlayMs = 1700000000000;

::testing::AssertionResult near(const Color4B& actual, const uint8_t* rgb, int tolerance = 8) {
    if (std::abs(actual.r - rgb[0]) > tolerance || std::abs(actual.g - rgb[1]) > tolerance ||
        std::abs(actual.b - rgb[2]) > tolerance)
        return ::testing::AssertionFailure()
               << "got (" << int(actual.r) << "," << int(actual.g) << "," << int(actual.b) << ") expected ("
               << int(rgb[0]) << "," << int(rgb[1]) << "," << int(rgb[2]) << ")";
    return ::testing::AssertionSuccess();
}

class WaterfallLayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        harness = std::make_unique<TestHarness>(640, 480);
        ASSERT_TRUE(harness->ok());
        FileUtils::getInstance()->setSearchPaths({"res/desktop/sd", "res"});
        state = AppState::getInstance();
        tavik_test::resetAppState(*state);
        state->hardwareInfo.waterfallBins[HardwareInfo::Band2p4GHz] = 1000;
        state->spectrumSettings.colorScaleLow = -100.0f;
        state->spectrumSettings.colorScaleHigh = 0.0f;
        state->spectrumSettings.colorScheme = 0;
        state->cursorSettings.cursorsOn = 0;
        state->viewSpanMs = 60000;
        state->playPositionMs = kPlayMs;
        state->historyStartMs = kPlayMs - 60000;
        scene = Scene::create();
        harness->runScene(scene);
        harness->step();
    }
    void TearDown() override { harness.reset(); }

    // The main scene's way: construct, init, autorelease, one band, placed.
    WaterfallLayer* addLayer(float x, float y, float width, float height) {
        auto* layer = new (std::nothrow) WaterfallLayer();
        if (!layer || !layer->init()) {
            delete layer;
            return nullptr;
        }
        layer->autorelease();
        layer->set2p4GHzBand(true);
        layer->set5GHzBand(false);
        layer->setSubGHzBand(false);
        layer->setContentSize(Size(width, height));
        layer->setPosition(x, y);
        scene->addChild(layer);
        return layer;
    }
    // A sweep every 100 ms over the last `seconds` of the span, as the history loader
    // stores them; `level(t)` gives each sweep's level from its time before play.
    template <typename F>
    void fill(SpectrumRecord& record, int points, int64_t seconds, F level) {
        SpinLockGuard lock(state->measurementDataLock);
        record.clear();
        for (int64_t t = kPlayMs - seconds * 1000; t < kPlayMs; t += 100)
            record.appendSweep(std::vector<float>(static_cast<std::size_t>(points), level(kPlayMs - t)), t);
        record.binCount = points;
        record.waterfallNeedsRebuild = true;
    }
    // Frames until the layer has filled its picture, then one to draw it. Each frame reads
    // stored sweeps only until a deadline, so a slow machine (a sanitizer build, a loaded
    // one) takes more frames than a quick one to show the same picture.
    void settle(WaterfallLayer* layer) {
        harness->step();
        for (int frame = 0; frame < 3000 && layer->filling(); ++frame)
            harness->step();
        ASSERT_FALSE(layer->filling()) << "the picture was never complete";
        harness->step();
    }
    const uint8_t* entry(int index) {
        ramp = ColorRamp::forWaterfall(0, 256);
        return ramp.data() + 3 * (index - 1);  // colour index k shows entry k - 1
    }

    std::unique_ptr<TestHarness> harness;
    Scene* scene = nullptr;
    AppState* state = nullptr;
    ColorRamp ramp;
};

TEST_F(WaterfallLayerTest, NewestSweepAtTheTopEdgeOldestAtTheBottomAcrossTheWidth) {
    WaterfallLayer* layer = addLayer(10, 20, 600, 400);
    ASSERT_NE(layer, nullptr);
    ASSERT_FALSE(layer->imageSprites().empty());
    // The last 300 ms (the newest row of 300 ms: 2 points) at -20 dBm, before it -80.
    fill(state->spectrum2p4GHz, 256, 60, [](int64_t ago) { return ago <= 300 ? -20.0f : -80.0f; });
    settle(layer);
    EXPECT_EQ(layer->rowPeriodMs(), 300);  // 60 s on 400 pixels: a row per two pixels
    EXPECT_FALSE(state->spectrum2p4GHz.waterfallNeedsRebuild);

    const int newest = WaterfallImage::colourIndex(-20.0f, -100.0f, 0.0f);
    const int older = WaterfallImage::colourIndex(-80.0f, -100.0f, 0.0f);
    for (int x : {11, 310, 608}) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(near(harness->pixelAt(x, 419), entry(newest)));  // the top row
        EXPECT_TRUE(near(harness->pixelAt(x, 416), entry(older)));   // the row below it
        EXPECT_TRUE(near(harness->pixelAt(x, 21), entry(older)));    // the oldest row
    }
    // Nothing outside the layer's box.
    for (const auto& [x, y] : {std::pair<int, int>{5, 200}, {615, 200}, {300, 425}, {300, 15}}) {
        const Color4B c = harness->pixelAt(x, y);
        EXPECT_LT(c.r + c.g + c.b, 10) << x << "," << y;
    }

    // Half a span of history: the picture stops halfway down.
    fill(state->spectrum2p4GHz, 256, 30, [](int64_t) { return -80.0f; });
    state->historyStartMs = kPlayMs - 30000;
    settle(layer);
    EXPECT_TRUE(near(harness->pixelAt(300, 230), entry(older)));
    const Color4B below = harness->pixelAt(300, 210);
    EXPECT_LT(below.r + below.g + below.b, 10);
}

TEST_F(WaterfallLayerTest, A512BinBandWithoutABinCountFillsTheWidthLikeA256BinOne) {
    WaterfallLayer* layer = addLayer(0, 0, 640, 400);
    ASSERT_NE(layer, nullptr);
    layer->set2p4GHzBand(false);
    layer->set5GHzBand(true);
    fill(state->spectrum5GHz, 512, 60, [](int64_t) { return -50.0f; });
    {
        SpinLockGuard lock(state->measurementDataLock);
        state->spectrum5GHz.binCount = -1;  // the band's 512 points
    }
    settle(layer);
    EXPECT_FLOAT_EQ(layer->textureUses()[0].maxS, 1.0f);
    const int index = WaterfallImage::colourIndex(-50.0f, -100.0f, 0.0f);
    EXPECT_TRUE(near(harness->pixelAt(1, 390), entry(index)));
    EXPECT_TRUE(near(harness->pixelAt(638, 390), entry(index)));
}

TEST_F(WaterfallLayerTest, PeakMarkersFollowTheCursorsAndCursorsOffLeaveTheTable) {
    WaterfallLayer* layer = addLayer(0, 0, 512, 400);
    ASSERT_NE(layer, nullptr);
    state->spectrumSettings.peakCounts[5] = 0;  // time cursors
    state->spectrumSettings.peakCounts[6] = 1;  // frequency cursors
    state->cursorSettings.positions[0] = 0.25f;
    state->cursorSettings.positions[1] = 0.75f;
    state->cursorSettings.positions[4] = 2.0f;  // time cursors above the plot: rows without sweeps
    state->cursorSettings.positions[5] = 2.0f;
    fill(state->spectrum2p4GHz, 256, 60, [](int64_t ago) { return ago == 10000 ? -10.0f : -60.0f; });

    // Cursors off: the table keeps what it held and no marker shows.
    state->waterfallPeaks[0].index = 42;
    state->waterfallPeaks[0].value = -1.0f;
    settle(layer);
    EXPECT_EQ(state->waterfallPeaks[0].index, 42);
    EXPECT_TRUE(layer->peakMarkers().empty());

    state->cursorSettings.cursorsOn = 1;
    settle(layer);
    EXPECT_TRUE(state->waterfallPeaks[0].isEmpty());  // rewritten: the time cursor's row is empty
    EXPECT_EQ(state->waterfallPeaks[5].value, -10.0f);
    EXPECT_EQ(state->waterfallPeaks[5].index, 99);  // sweeps back from the newest (100 ms ago)
    ASSERT_EQ(layer->peakMarkers().size(), 2u);
    Sprite* marker = layer->peakMarkers().at(0);
    EXPECT_EQ(marker->getOpacity(), 255);
    EXPECT_FLOAT_EQ(marker->getPositionX(), 128.0f);
    EXPECT_NEAR(marker->getPositionY(), 400.0f - 10000.0f * 400.0f / 60000.0f, 0.01);
    const uint8_t* colour = entry(WaterfallImage::colourIndex(-10.0f, -100.0f, 0.0f) + 1);
    EXPECT_EQ(marker->getColor(), Color3B(colour[0], colour[1], colour[2]));

    state->cursorSettings.cursorsOn = 0;
    harness->step();
    for (Sprite* m : layer->peakMarkers())
        EXPECT_EQ(m->getOpacity(), 0);
}

// The play position moves a fraction of a row every frame while the picture changes only
// when it is repainted; markers that followed the play position redrew every frame.
TEST_F(WaterfallLayerTest, PeakMarkersMoveWithThePictureNotWithEveryFrameOfThePlayPosition) {
    WaterfallLayer* layer = addLayer(0, 0, 512, 400);
    ASSERT_NE(layer, nullptr);
    state->spectrumSettings.peakCounts[5] = 0;  // time cursors: their markers keep their y anyway
    state->spectrumSettings.peakCounts[6] = 1;
    state->cursorSettings.cursorsOn = 1;
    fill(state->spectrum2p4GHz, 256, 60, [](int64_t ago) { return ago == 10000 ? -10.0f : -60.0f; });
    settle(layer);
    ASSERT_FALSE(layer->peakMarkers().empty());
    Sprite* marker = layer->peakMarkers().at(0);
    const float y = marker->getPositionY();
    Director* director = Director::getInstance();

    for (int frame = 1; frame <= 20; ++frame) {
        state->playPositionMs = kPlayMs + frame * 17;  // a frame's worth, no new sweep
        harness->step();
        EXPECT_EQ(marker->getPositionY(), y) << "frame " << frame;
        EXPECT_FALSE(director->lastFrameDrawn()) << "an unchanged picture repeats, frame " << frame;
    }

    // A repaint at the new play position moves the picture and its markers together.
    state->playPositionMs = kPlayMs + 3000;
    {
        SpinLockGuard lock(state->measurementDataLock);
        state->spectrum2p4GHz.waterfallNeedsRebuild = true;
    }
    harness->step();
    EXPECT_NEAR(marker->getPositionY(), 400.0f - 13000.0f * 400.0f / 60000.0f, 0.01);
}

}  // namespace
