// The power trace on real GL under Xvfb: where traces land, how they fade with
// blending, the rolling strip, the grabbed reference at another time scale, the
// preview stretch, the dots style and the values under the cursors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "2d/Scene.h"
#include "core/AppState.h"
#include "display/PowerLayer.h"
#include "platform/FileUtils.h"
#include "renderer/CustomCommand.h"
#include "support/AppStateReset.h"
#include "testing/TestHarness.h"

using namespace cocos2d;

namespace {

// The layer stands at (20, 40) and is 600 x 400: -40 dBm at window y 40, 0 dBm at 440.
constexpr float kX = 20, kY = 40, kWidth = 600, kHeight = 400;

// One dB is 10 points here, so -30 dBm gives 40 + 10 * 10 = 140.
float windowY(float dbm) {
    return kY + (dbm + 40.0f) * kHeight / 40.0f;
}

class PowerLayerTest : public ::testing::Test {
  protected:
    // The shared AppState is reset before the layer exists, and one frame runs with the empty
    // scene before the layer joins it. An ASSERT that fails here ends the setup early and the test
    // body is not run.
    void SetUp() override {
        harness = std::make_unique<TestHarness>(640, 480);
        ASSERT_TRUE(harness->ok());
        FileUtils::getInstance()->setSearchPaths({"res/desktop/sd", "res"});
        state = AppState::getInstance();
        tavik_test::resetAppState(*state);
        state->referenceIsValid = false;
        state->commonSettings.spectrumMode = 0;
        scene = Scene::create();
        harness->runScene(scene);
        harness->step();
        // The layer is created with one reference of its own. autorelease() hands that one to the
        // pool, so addChild() has to retain the layer before a frame drains the pool; no step may
        // come between the two.
        layer = new (std::nothrow) PowerLayer();
        ASSERT_TRUE(layer && layer->init());
        layer->autorelease();
        layer->setPosition(kX, kY);
        layer->setContentSize(Size(kWidth, kHeight));
        scene->addChild(layer);
    }
    // The harness goes first, so the scene is torn down while the state still holds the test's
    // values. The state is a singleton and would otherwise carry them into the next test.
    void TearDown() override {
        harness.reset();
        tavik_test::resetAppState(*state);
    }

    // What the packet handler does with one received trace.
    void receive(std::vector<float> samples) {
        // One lock covers both histories and the flag, so a reader holding it never sees a trace
        // in one history but not the other. It is released on return, before the test steps a
        // frame.
        SpinLockGuard lock(state->powerDataLock);
        state->powerTrace.history.push_back(samples);
        // The history keeps one vector per trace, while the rolling history is a flat run of
        // samples in which trace boundaries are lost.
        state->powerTrace.rollingHistory.insert(state->powerTrace.rollingHistory.end(), samples.begin(),
                                                samples.end());
        state->powerTraceUpdated = true;
    }
    // The scales are guarded by the measurement lock, not the power data lock that receive()
    // takes. With a rolling index of 2, scale 0 is drawn as the rolling strip; the stretch tests
    // pass -1 to get whole traces.
    void setTimeScales(std::vector<float> scales, int32_t rollingIndex, int32_t index) {
        SpinLockGuard lock(state->measurementDataLock);
        state->hardwareInfo.timeScales = std::move(scales);
        state->hardwareInfo.rollingScaleIndex = rollingIndex;
        state->powerSettings.timeScaleIndex = index;
    }
    Color4B at(float x, float y) {
        return harness->pixelAt(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    }
    // The brightest green of the column at x between two heights: a one-pixel line
    // may fall on either neighbouring row.
    int greenNear(float x, float y) {
        int best = 0;
        for (int dy = -2; dy <= 2; ++dy)
            best = std::max(best, static_cast<int>(at(x, y + static_cast<float>(dy)).g));
        return best;
    }
    // Taking the weakest channel tells the white reference from the green live trace: (0, 255, 0)
    // counts as 0 and (255, 255, 255) as 255.
    int whiteNear(float x, float y) {
        int best = 0;
        for (int dy = -2; dy <= 2; ++dy) {
            const Color4B c = at(x, y + static_cast<float>(dy));
            best = std::max(best, std::min({int(c.r), int(c.g), int(c.b)}));
        }
        return best;
    }

    // Only the harness is owned here. The pointers below are plain ones, and scene and layer must
    // not be used once TearDown() has reset the harness.
    std::unique_ptr<TestHarness> harness;
    Scene* scene = nullptr;
    PowerLayer* layer = nullptr;
    AppState* state = nullptr;
};

TEST_F(PowerLayerTest, ReceivedTracesAreDrawnAtTheirLevelInTheLiveColour) {
    ASSERT_TRUE(layer->hasProgramSources());
    struct Case {
        std::size_t samples;
        float dbm;
        std::size_t vertices;
    };
    const Case cases[] = {
        {1000, -20.0f, 1000},      // a polyline
        {50, -30.0f, 4 * 49 + 1},  // smoothed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.samples << " samples at " << c.dbm << " dBm");
        {
            // The inner block frees the locks before receive() takes the power data lock itself.
            AppState::AllLocksGuard locks(*state);
            state->clearPowerTrace();
        }
        receive(std::vector<float>(c.samples, c.dbm));
        harness->step();
        ASSERT_EQ(state->powerTrace.processedHistory.size(), 1u);
        // Each vertex is an x and a y: 50 samples make 49 segments of four steps plus the end, so
        // 197 vertices and 394 floats.
        EXPECT_EQ(state->powerTrace.processedHistory[0].size(), c.vertices * 2);
        EXPECT_FALSE(state->powerTraceUpdated);
        EXPECT_GT(greenNear(kX + 300, windowY(c.dbm)), 200);
        // 40 points is 4 dB, well beyond the two rows greenNear() searches either side, so the
        // line itself cannot be picked up.
        EXPECT_LT(greenNear(kX + 300, windowY(c.dbm) + 40), 20);
        EXPECT_EQ(layer->commandsDrawn(), 1u);
    }
}

TEST_F(PowerLayerTest, AnOlderTraceFadesThroughBlendingAndIsDroppedOnceFaded) {
    state->powerSettings.persistenceTime = 1.0f;
    // Two traces are needed because the newest one does not fade; only the -30 dBm trace can.
    receive(std::vector<float>(500, -30.0f));
    harness->step();
    receive(std::vector<float>(500, -10.0f));
    harness->stepFrames(30);  // half the persistence
    const int halfWay = greenNear(kX + 300, windowY(-30.0f));
    EXPECT_GT(halfWay, 90);
    EXPECT_LT(halfWay, 170);                               // drawn at half opacity over the black plot
    EXPECT_GT(greenNear(kX + 300, windowY(-10.0f)), 200);  // the newest stays at full opacity
    EXPECT_EQ(state->powerTrace.history.size(), 2u);

    // With the 30 frames above this makes 70, past the 60 or so that a persistence of 1 s takes at
    // 1/60 s a frame.
    harness->stepFrames(40);
    EXPECT_LT(greenNear(kX + 300, windowY(-30.0f)), 20);
    EXPECT_EQ(state->powerTrace.history.size(), 1u);  // removed with its raw chunk
    EXPECT_EQ(state->powerTrace.processedHistory.size(), 1u);
    EXPECT_EQ(state->powerTrace.alpha.size(), 1u);
    // The sizes alone would also fit if the wrong trace had been dropped; the level shows that the
    // newer one was kept.
    EXPECT_EQ(state->powerTrace.history.front().front(), -10.0f);
}

TEST_F(PowerLayerTest, TheRollingStripStandsAtTheRightEndUntilItFillsTheWidth) {
    setTimeScales({0.001f, 0.01f, 0.1f}, 2, 0);
    state->hardwareInfo.powerTracePoints = 7;  // slots 100 points apart
    // Three samples take the last three of seven slots, at x 400, 500 and 600. That is why 550 is
    // lit and 300 is dark below.
    receive({-20.0f, -20.0f, -20.0f});
    harness->step();
    EXPECT_EQ(state->powerTrace.processedRollingHistory.size(), 6u);
    // receive() filled both histories, but at a rolling scale only the strip's geometry is built.
    EXPECT_TRUE(state->powerTrace.processedHistory.empty());
    EXPECT_GT(greenNear(kX + 550, windowY(-20.0f)), 200);
    EXPECT_LT(greenNear(kX + 300, windowY(-20.0f)), 20);

    receive({-20.0f, -20.0f, -20.0f, -20.0f, -20.0f, -20.0f});  // nine samples, seven slots
    harness->step();
    // The newest seven of the nine samples are kept, two floats each, and now span x 0 to 600.
    EXPECT_EQ(state->powerTrace.processedRollingHistory.size(), 14u);
    EXPECT_GT(greenNear(kX + 50, windowY(-20.0f)), 200);
}

TEST_F(PowerLayerTest, AReferenceGrabbedAtOneMillisecondIsHalfWidthAtTwo) {
    setTimeScales({0.001f, 0.002f, 0.005f}, -1, 1);
    {
        AppState::AllLocksGuard locks(*state);
        // The reference is stored as finished vertices, not samples: x runs from 0 to 600 in
        // points, y is the level in dBm.
        state->referenceTrace.processedHistory.push_back([] {
            std::vector<float> v;
            for (int i = 0; i <= 600; ++i) {
                v.push_back(static_cast<float>(i));
                v.push_back(-10.0f);
            }
            return v;
        }());
        state->referenceTimeScaleIndex = 0;
        state->referenceIsValid = true;
        state->referenceChannel.visible = 1;
    }
    harness->step();
    // The factor is 0.001 / 0.002 = 0.5 about the centre at 300, so x 0 lands on 150 and x 600 on
    // 450.
    EXPECT_GT(whiteNear(kX + 300, windowY(-10.0f)), 200);
    EXPECT_GT(whiteNear(kX + 160, windowY(-10.0f)), 200);
    EXPECT_LT(whiteNear(kX + 100, windowY(-10.0f)), 20);  // outside 150..450
    EXPECT_LT(whiteNear(kX + 500, windowY(-10.0f)), 20);

    // A grab index past this model's table shows the reference unstretched.
    state->referenceTimeScaleIndex = 7;
    harness->step();
    EXPECT_GT(whiteNear(kX + 100, windowY(-10.0f)), 200);

    // The reference stays valid, so it is the channel's visibility alone that hides it here.
    state->referenceChannel.visible = 0;
    harness->step();
    EXPECT_LT(whiteNear(kX + 300, windowY(-10.0f)), 20);
}

TEST_F(PowerLayerTest, APreviewStretchesAndShiftsTheFrozenLiveTrace) {
    setTimeScales({0.001f, 0.002f}, -1, 0);
    receive(std::vector<float>(600, -20.0f));
    harness->step();
    state->frozenTimeScaleIndex = 0;
    state->frozenTriggerPosition = 0.0f;
    state->viewTimeScaleIndex = 1;
    state->viewTriggerPosition = 0.0f;
    // This flag turns the preview on. The frozen values say how the trace was taken, the view
    // values how to show it: 1 ms shown at 2 ms covers 150 to 450, so 100 is dark and 200 lit.
    state->powerTriggered = true;
    harness->step();
    EXPECT_LT(greenNear(kX + 100, windowY(-20.0f)), 20);
    EXPECT_GT(greenNear(kX + 200, windowY(-20.0f)), 200);

    // Previewing a delay of one division at 1 ms moves the trace 60 points left.
    state->viewTimeScaleIndex = 0;
    state->viewTriggerPosition = 0.001f;
    harness->step();
    // The trace now ends at 600 - 60 = 540, between the two columns probed.
    EXPECT_GT(greenNear(kX + 530, windowY(-20.0f)), 200);
    EXPECT_LT(greenNear(kX + 560, windowY(-20.0f)), 20);
}

TEST_F(PowerLayerTest, CursorValuesAreReadFromTheTraceTheCursorsFollow) {
    state->cursorSettings.cursorsOn = 1;
    state->cursorSettings.verticalOn = 1;
    state->cursorSettings.positions[0] = 0.5f;
    state->cursorSettings.positions[1] = 1.0f;
    state->powerChannel.offset = 10.0f;
    std::vector<float> rising(1000);
    // Dividing by 999, the last index, makes the ramp end at exactly 0 dBm.
    for (std::size_t i = 0; i < rising.size(); ++i)
        rising[i] = -40.0f + 40.0f * static_cast<float>(i) / 999.0f;
    receive(rising);
    harness->step();
    // This is a reference to the live array, so it also shows the fill and the later frame below.
    const auto& cells = state->cursorTraceValues;
    EXPECT_EQ(cells[2], 1000.0f);
    // The cursor at half width falls at 0.5 * 999 = 499.5, between two points; the cell holds the
    // index, and cells[3] the level interpolated there, -20 dBm.
    EXPECT_NEAR(cells[0], 499.0f, 1.0f);
    EXPECT_NEAR(cells[3], -20.0f, 0.05f);
    EXPECT_EQ(cells[1], 999.0f);  // the right edge reads the last point
    EXPECT_FLOAT_EQ(cells[4], 0.0f);
    EXPECT_NEAR(cells[13], 200.0f + 10.0f, 0.5f);  // mapped and lifted by the offset
    EXPECT_NEAR(cells[14], 400.0f + 10.0f, 0.01f);

    // Cursors reading the reference leave the live trace's values alone.
    state->powerSettings.cursorTrace = 1;
    // -5 is a marker: a refresh from the live trace would put -20 back into cells[3].
    state->cursorTraceValues.fill(-5.0f);
    harness->step();
    EXPECT_EQ(cells[3], -5.0f);
}

TEST_F(PowerLayerTest, TheDotsStyleDrawsTheSameVerticesAsPoints) {
    state->commonSettings.traceStyle = 1;
    receive(std::vector<float>(1000, -20.0f));
    harness->step();
    ASSERT_EQ(layer->commandsDrawn(), 1u);
    EXPECT_EQ(layer->command(0)->getPrimitiveType(), backend::PrimitiveType::POINT);
    EXPECT_EQ(layer->command(0)->getVertexDrawCount(), 1000u);
    EXPECT_GT(greenNear(kX + 300, windowY(-20.0f)), 200);
    // No new trace arrives before the next frame, so the switch back shows that the style is
    // applied to a trace already held.
    state->commonSettings.traceStyle = 0;
    harness->step();
    EXPECT_EQ(layer->command(0)->getPrimitiveType(), backend::PrimitiveType::LINE_STRIP);
    EXPECT_EQ(layer->commandPoolSize(), 1u);  // commands are reused frame to frame
}

}  // namespace
