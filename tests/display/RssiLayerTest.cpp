// The spectrum plot on real GL under Xvfb: where traces, density cells and peak
// markers land, and what the layer publishes for the cursors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "2d/DrawNode.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "accessory/AccessoryModel.h"
#include "base/Director.h"
#include "core/AppState.h"
#include "display/RssiLayer.h"
#include "display/WaveType.h"
#include "platform/FileUtils.h"
#include "support/AppStateReset.h"
#include "testing/TestHarness.h"

using namespace cocos2d;

namespace {

constexpr int kPoints = 256;

::testing::AssertionResult near(const Color4B& actual, int r, int g, int b, int tolerance = 8) {
    auto off = [&](int a, int e) { return std::abs(a - e) > tolerance; };
    if (off(actual.r, r) || off(actual.g, g) || off(actual.b, b))
        return ::testing::AssertionFailure()
               << "got (" << int(actual.r) << "," << int(actual.g) << "," << int(actual.b) << ") expected ("
               << r << "," << g << "," << b << ")";
    return ::testing::AssertionSuccess();
}

bool isBlack(const Color4B& c) {
    return c.r < 8 && c.g < 8 && c.b < 8;
}

class RssiLayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        harness = std::make_unique<TestHarness>(640, 480);
        ASSERT_TRUE(harness->ok());
        FileUtils::getInstance()->setSearchPaths({"res/desktop/sd", "res"});
        state = AppState::getInstance();
        tavik_test::resetAppState(*state);
        setSlots(WaveType::Raw, WaveType::None, WaveType::None);
        for (auto& count : state->spectrumSettings.peakCounts)
            count = 0;
        scene = Scene::create();
        harness->runScene(scene);
        harness->step();  // the scene starts running
    }
    void TearDown() override { harness.reset(); }

    // The main scene's way of making a plot: construct, init, autorelease, one band.
    RssiLayer* addLayer(float x, float y, float width, float height) {
        auto* layer = new (std::nothrow) RssiLayer();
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
    void setSlots(WaveType a, WaveType b, WaveType c) {
        state->spectrumSettings.waveTypes[0] = static_cast<uint8_t>(a);
        state->spectrumSettings.waveTypes[1] = static_cast<uint8_t>(b);
        state->spectrumSettings.waveTypes[2] = static_cast<uint8_t>(c);
    }
    void setRange(float low, float high) {
        state->displayRangeLow = low;
        state->displayRangeHigh = high;
    }
    // A fresh scene for a case that shows the heat map alone over `low` to `high` on `model`.
    void startHeatMapCase(float low, float high, ModelCode model) {
        scene->removeAllChildren();
        setSlots(WaveType::HeatMap, WaveType::None, WaveType::None);
        setRange(low, high);
        state->hardwareInfo.product = productCodeOf(model);
    }
    // What the history loader does with one sweep.
    void appendSweep(std::vector<float> points) {
        SpectrumRecord& record = state->spectrum2p4GHz;
        record.binCount = static_cast<int32_t>(points.size());
        record.sweeps.push_back({std::move(points), 0});
        record.newSweep = true;
    }
    Color4B at(float x, float y) {
        return harness->pixelAt(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    }
    // The pixel whose centre is at x and at most a point below y.
    Color4B atCentre(float x, float y) {
        return harness->pixelAt(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y - 0.5f)));
    }

    std::unique_ptr<TestHarness> harness;
    Scene* scene = nullptr;
    AppState* state = nullptr;
};

TEST_F(RssiLayerTest, FlatTraceLandsOnTheRowOfItsLevel) {
    struct Case {
        float level, low, high;
        float x, y, width, height;
    };
    const Case cases[] = {
        {-50, -100, 0, 20, 30, 600, 400},
        {-85, -90, -10, 100, 50, 400, 300},
        {-20, -60, -10, 0, 0, 640, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << " dBm in " << c.low << ".." << c.high);
        scene->removeAllChildren();
        setRange(c.low, c.high);
        RssiLayer* layer = addLayer(c.x, c.y, c.width, c.height);
        ASSERT_NE(layer, nullptr);
        appendSweep(std::vector<float>(kPoints, c.level));
        harness->stepFrames(2);

        const float row = c.y + (c.level - c.low) * c.height / (c.high - c.low);
        for (float x : {c.x + 10, c.x + c.width / 2, c.x + c.width - 10}) {
            bool found = false;
            for (float dy : {-1.0f, 0.0f, 1.0f})
                found = found || near(at(x, row + dy), 63, 63, 213);  // the raw trace's colour
            EXPECT_TRUE(found) << "no trace at x " << x << " row " << row;
            EXPECT_TRUE(isBlack(at(x, row + 4)));
            EXPECT_TRUE(isBlack(at(x, row - 4)));
        }
    }
}

TEST_F(RssiLayerTest, ChangingOnlyTheDisplayRangeRedrawsAtTheNewScale) {
    setRange(-100, 0);
    RssiLayer* layer = addLayer(0, 0, 600, 400);
    ASSERT_NE(layer, nullptr);
    appendSweep(std::vector<float>(kPoints, -50));
    harness->stepFrames(2);
    EXPECT_TRUE(near(at(300, 200), 63, 63, 213));

    setRange(-100, -25);  // -50 dBm now lies at two thirds of the height
    harness->stepFrames(1);
    EXPECT_TRUE(isBlack(at(300, 200)));
    EXPECT_TRUE(near(at(300, 400.0f * 50 / 75), 63, 63, 213));
}

TEST_F(RssiLayerTest, DensityHitLandsUnderItsTracePoint) {
    struct Case {
        const char* name;
        float low, high;
        ModelCode product;
        int persistenceAlpha;  // 0: only the fill texture shows
    };
    const Case cases[] = {
        {"the band fills the plot", -90, -10, ModelCode::TavikQ7x, 89},
        {"the band inside a wider range", -100, 0, ModelCode::TavikQ7x, 89},
        {"first model: fill only", -90, -10, ModelCode::Tavik, 0},
    };
    constexpr int kColumns = 64, kRows = 64, kColumn = 30, kRow = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startHeatMapCase(c.low, c.high, c.product);
        SpectrumRecord& record = state->spectrum2p4GHz;
        record.densityRows = kRows;
        record.densityColumns = kColumns;
        record.densityCounts.assign(kRows * kColumns, 0);
        record.densityCounts[kRow * kColumns + kColumn] = 1;
        record.densityNeedsRebuild = true;
        record.densityNeedsRedraw = false;

        // Ten points per column, and texel centres on pixel centres: the fill texture is
        // filtered linearly, and its neighbours across the hit's column are empty.
        const float width = 630, height = 378, left = 0.5f, bottom = 0.5f;
        RssiLayer* layer = addLayer(left, bottom, width, height);
        ASSERT_NE(layer, nullptr);
        ASSERT_TRUE(layer->hasDensityProgram());
        harness->stepFrames(3);
        EXPECT_EQ(layer->traceNode()->getVertexCount(), 0u);  // a heat map alone draws no trace

        // Where trace point 30 at row 20's level is drawn.
        const float bandMin = -90, bandMax = -10;
        const float level = bandMin + kRow * (bandMax - bandMin) / (kRows - 1);
        const float x = left + kColumn * width / (kColumns - 1);
        const float y = bottom + (level - c.low) * height / (c.high - c.low);
        const float cell = (bandMax - bandMin) / (kRows - 1) * height / (c.high - c.low);  // points per row

        // Density rainbow entry 0 is magenta: the fill at alpha 85, the hit's own
        // persistence texel over it at alpha 89.
        const int fill = 85;
        const int hit = (255 * c.persistenceAlpha + fill * (255 - c.persistenceAlpha)) / 255;
        EXPECT_TRUE(near(atCentre(x, y), hit, 0, hit)) << "at the hit";
        EXPECT_TRUE(near(atCentre(x, y - 3 * cell), fill, 0, fill))
            << "below the hit: reached, not landed on";
        EXPECT_TRUE(isBlack(atCentre(x, y + 3 * cell))) << "above the hit";
        EXPECT_TRUE(isBlack(atCentre(x + 30, y))) << "three columns to the right";
    }
}

TEST_F(RssiLayerTest, DensityClipLeavesOutOnlyWhatShowsNothing) {
    // The heat map is drawn only up to where its textures hold something, in strips across the
    // plot each up to where its own columns end; the picture must be the one drawn over the whole
    // plot, byte for byte.
    struct Paint {
        int rows;
        int topRow;            // the highest hit of the columns that reach highest; -1: no hits
        int rightRow = -1;     // else the columns of the right half reach this row instead
        int spikeColumn = 37;  // the column that reaches topRow exactly
        int otherRow = -1;     // else the columns but that one reach this row (the right half rightRow)
    };
    struct Case {
        const char* name;
        float low, high;
        ModelCode product;
        std::vector<Paint> paints;  // in turn; the picture is compared after the last
        bool cuts;                  // the clip leaves part of the plot out
    };
    const Case cases[] = {
        {"the band fills the plot", -90, -10, ModelCode::TavikQ7x, {{64, 40}}, true},
        {"the band inside a wider range", -100, 0, ModelCode::TavikQ7x, {{64, 40}}, true},
        {"the band above the plot's top", -90, -50, ModelCode::TavikQ7x, {{64, 40}}, false},
        {"hits in the top row", -90, -10, ModelCode::TavikQ7x, {{64, 63}}, false},
        {"hits in the row under the top one", -90, -10, ModelCode::TavikQ7x, {{64, 62}}, false},
        {"first model: the fill alone", -90, -10, ModelCode::Tavik, {{64, 30}}, true},
        {"no hits", -90, -10, ModelCode::TavikQ7x, {{64, -1}}, true},
        {"a smaller paint leaves the larger one's rows",
         -100,
         0,
         ModelCode::TavikQ7x,
         {{64, 60}, {32, 5}},
         false},
        {"a larger paint after a smaller one", -90, -10, ModelCode::TavikQ7x, {{32, 28}, {64, 20}}, true},
        // The same rows with lower hits: the old top rows must be emptied on screen too.
        {"a lower paint after a higher one", -90, -10, ModelCode::TavikQ7x, {{64, 60}, {64, 20}}, true},
        {"a top that steps down across the plot", -90, -10, ModelCode::TavikQ7x, {{64, 50, 3}}, true},
        {"a top that steps up across the plot", -100, 0, ModelCode::TavikQ7x, {{64, 4, 58}}, true},
        {"one column far above the rest, at a strip's edge",
         -90,
         -10,
         ModelCode::TavikQ7x,
         {{64, 55, -1, 8, 6}},
         true},
        {"one column far above the rest, just before a strip's edge",
         -90,
         -10,
         ModelCode::TavikQ7x,
         {{64, 55, -1, 7, 6}},
         true},
        {"first model: a stepped fill alone", -90, -10, ModelCode::Tavik, {{64, 45, 10}}, true},
        {"the band inside a wider range, stepped", -100, 0, ModelCode::TavikQ7x, {{64, 40, 2, 41}}, true},
    };
    constexpr int kColumns = 80;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startHeatMapCase(c.low, c.high, c.product);
        const float width = 611, height = 377;
        RssiLayer* layer = addLayer(3.3f, 7.6f, width, height);
        ASSERT_NE(layer, nullptr);
        ASSERT_TRUE(layer->hasDensityProgram());
        for (const Paint& paint : c.paints) {
            SpectrumRecord& record = state->spectrum2p4GHz;
            record.densityRows = paint.rows;
            record.densityColumns = kColumns;
            record.densityCounts.assign(static_cast<std::size_t>(paint.rows) * kColumns, 0);
            // A ragged top, a few hits below each column's highest and a column that reaches the top.
            for (int column = 0; paint.topRow >= 0 && column < kColumns; ++column) {
                int base = paint.otherRow >= 0 ? paint.otherRow : paint.topRow;
                if (paint.rightRow >= 0 && column >= kColumns / 2)
                    base = paint.rightRow;
                const int top =
                    column == paint.spikeColumn ? paint.topRow : std::max(0, base - (column * 7) % 5);
                for (int row = top; row >= 0 && row > top - 4; row -= 2)
                    record.densityCounts[static_cast<std::size_t>(row) * kColumns + column] =
                        static_cast<uint16_t>(1 + (column + row) % 23);
            }
            record.densityNeedsRebuild = true;
            record.densityNeedsRedraw = false;
            harness->stepFrames(3);
        }
        int w = 0, h = 0;
        const std::vector<uint8_t> clipped = harness->readFrame(&w, &h);
        if (c.cuts)
            EXPECT_LT(layer->densityClipTop(), height - 10.0f);
        else
            EXPECT_GT(layer->densityClipTop(), height - 1.0f);

        layer->setClipsDensityToContent(false);
        Director::getInstance()->requestRedraw();
        harness->step();
        const std::vector<uint8_t> whole = harness->readFrame(&w, &h);
        EXPECT_TRUE(clipped == whole);
        layer->setClipsDensityToContent(true);
    }
}

TEST_F(RssiLayerTest, PeakMarkersHangFromTheTopWhenPinnedAndStandOnTheirPeaksOtherwise) {
    setSlots(WaveType::Raw, WaveType::MaxHold, WaveType::None);
    setRange(-100, 0);
    state->spectrumSettings.peakCounts[wave_type::tableIndex(WaveType::Raw)] = 1;
    state->spectrumSettings.peakCounts[wave_type::tableIndex(WaveType::MaxHold)] = 1;
    state->spectrumSettings.peakTrace = static_cast<uint8_t>(WaveType::Raw);
    const float width = 510, height = 400;  // two points per trace point
    RssiLayer* layer = addLayer(40, 20, width, height);
    ASSERT_NE(layer, nullptr);

    std::vector<float> sweep(kPoints, -90.0f);
    sweep[100] = -50.0f;
    appendSweep(sweep);
    harness->stepFrames(2);

    ASSERT_EQ(layer->peakMarkers().size(), 2u);
    Sprite* raw = layer->peakMarkers().at(0);
    Sprite* maxHold = layer->peakMarkers().at(1);
    EXPECT_EQ(raw->getPosition(), Vec2(200, height));
    EXPECT_EQ(raw->getAnchorPoint(), Vec2(0.5f, 1.0f));
    EXPECT_EQ(maxHold->getPosition(), Vec2(200, 200));
    EXPECT_EQ(maxHold->getAnchorPoint(), Vec2(0.5f, 0.0f));
    EXPECT_EQ(raw->getColor(), Color3B(63, 63, 213));
    EXPECT_EQ(maxHold->getColor(), Color3B(0, 255, 0));
    // The icons themselves: tinted white just under the top edge and just above the peak.
    EXPECT_TRUE(near(at(40 + 200, 20 + height - 4), 63, 63, 213)) << "pinned raw marker";
    EXPECT_TRUE(near(at(40 + 200, 20 + 200 + 11), 0, 255, 0)) << "max-hold marker on its peak";

    // A peak whose marker would cross the top edge hangs from it instead.
    state->spectrumSettings.peakTrace = 0;
    sweep[100] = -2.0f;
    appendSweep(sweep);
    harness->stepFrames(1);
    EXPECT_EQ(maxHold->getPosition(), Vec2(200, height));
    EXPECT_EQ(maxHold->getAnchorPoint(), Vec2(0.5f, 1.0f));
}

TEST_F(RssiLayerTest, MarkersFollowTheCountsAndTheKindsShown) {
    setRange(-100, 0);
    state->spectrumSettings.peakCounts[wave_type::tableIndex(WaveType::Raw)] = 5;
    state->spectrumSettings.peakCounts[wave_type::tableIndex(WaveType::MaxHold)] = 3;
    RssiLayer* layer = addLayer(0, 0, 600, 400);
    ASSERT_NE(layer, nullptr);
    std::vector<float> sweep(kPoints);
    for (int i = 0; i < kPoints; ++i)
        sweep[i] = -90.0f + static_cast<float>(i % 40);
    appendSweep(sweep);
    harness->stepFrames(1);
    EXPECT_EQ(layer->peakMarkers().size(), 5u);
    const std::size_t oneTrace = layer->traceNode()->getVertexCount();
    EXPECT_GT(oneTrace, 0u);

    // Raw twice, then max hold: raw is drawn once, max hold after it, markers alike.
    setSlots(WaveType::Raw, WaveType::Raw, WaveType::MaxHold);
    harness->stepFrames(1);
    EXPECT_EQ(layer->traceNode()->getVertexCount(), 2 * oneTrace);
    ASSERT_EQ(layer->peakMarkers().size(), 8u);
    EXPECT_EQ(layer->peakMarkers().at(7)->getColor(), Color3B(0, 255, 0));

    // Fewer markers take effect at the next redraw.
    state->spectrumSettings.peakCounts[wave_type::tableIndex(WaveType::Raw)] = 2;
    harness->stepFrames(1);
    EXPECT_EQ(layer->peakMarkers().size(), 8u);
    appendSweep(sweep);
    harness->stepFrames(1);
    EXPECT_EQ(layer->peakMarkers().size(), 5u);

    // Dots: one square per point instead of one segment between neighbours.
    setSlots(WaveType::Raw, WaveType::None, WaveType::None);
    state->commonSettings.traceStyle = 1;
    harness->stepFrames(1);
    EXPECT_EQ(layer->traceNode()->getVertexCount(), 4u * kPoints);
}

TEST_F(RssiLayerTest, DensitySpritesShowOnlyWithAHeatMapSlot) {
    setRange(-90, -10);
    RssiLayer* layer = addLayer(0, 0, 600, 400);
    ASSERT_NE(layer, nullptr);
    harness->stepFrames(2);
    EXPECT_EQ(layer->fillSprite()->getParent(), nullptr);
    EXPECT_EQ(layer->persistenceSprite()->getParent(), nullptr);

    setSlots(WaveType::HeatMap, WaveType::None, WaveType::None);
    harness->stepFrames(2);
    EXPECT_EQ(layer->fillSprite()->getParent(), layer);
    EXPECT_EQ(layer->persistenceSprite()->getParent(), layer);
    // Nothing counted yet: both hidden.
    EXPECT_EQ(layer->fillSprite()->getOpacity(), 0);
    EXPECT_EQ(layer->persistenceSprite()->getOpacity(), 0);
}

TEST_F(RssiLayerTest, EmptyDisplayRangeDrawsNothing) {
    setSlots(WaveType::Raw, WaveType::HeatMap, WaveType::None);
    setRange(-50, -50);
    state->spectrumSettings.peakCounts[0] = 5;
    SpectrumRecord& record = state->spectrum2p4GHz;
    record.densityRows = 256;
    record.densityColumns = 256;
    record.densityCounts.assign(256 * 256, 1);
    record.densityNeedsRebuild = true;
    RssiLayer* layer = addLayer(0, 0, 600, 400);
    ASSERT_NE(layer, nullptr);
    appendSweep(std::vector<float>(kPoints, -50));
    harness->stepFrames(2);
    EXPECT_EQ(layer->traceNode()->getVertexCount(), 0u);
    EXPECT_TRUE(layer->peakMarkers().empty());
    EXPECT_EQ(layer->fillSprite()->getOpacity(), 0);
    EXPECT_TRUE(isBlack(at(300, 200)));
}

TEST_F(RssiLayerTest, PublishesTheTracesUnderTheCursors) {
    setRange(-100, 0);
    state->cursorSettings.cursorsOn = 1;
    state->cursorSettings.verticalOn = 1;
    state->cursorSettings.positions[0] = 0.5f;
    state->cursorSettings.positions[1] = 1.0f;
    RssiLayer* layer = addLayer(0, 0, 600, 400);
    ASSERT_NE(layer, nullptr);
    std::vector<float> sweep(kPoints);
    for (int i = 0; i < kPoints; ++i)
        sweep[i] = -80.0f + 0.1f * static_cast<float>(i);
    appendSweep(sweep);
    harness->stepFrames(1);

    const auto& cells = state->cursorTraceValues;
    EXPECT_EQ(cells[0], 127.0f);
    EXPECT_EQ(cells[1], 255.0f);
    EXPECT_EQ(cells[2], 256.0f);
    const float middle = 0.5f * sweep[127] + 0.5f * sweep[128];
    for (int kind = 0; kind < 5; ++kind) {  // the first sweep seeds all five traces
        EXPECT_FLOAT_EQ(cells[3 + 2 * kind], middle);
        EXPECT_FLOAT_EQ(cells[4 + 2 * kind], sweep[255]);
        EXPECT_NEAR(cells[13 + 2 * kind], (middle + 100.0f) * 4.0f, 1e-3f);
        EXPECT_NEAR(cells[14 + 2 * kind], (sweep[255] + 100.0f) * 4.0f, 1e-3f);
    }
}

}  // namespace
