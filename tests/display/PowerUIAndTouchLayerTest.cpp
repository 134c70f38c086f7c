// The power overlay on real GL under Xvfb with injected touches, in a scene that
// offers a device session whose threads never run (its last restart request is
// read back) and a scaling popover: handle drags and their limits, the re-armed
// single acquisition, ground labels, the pinch, three fingers, the read-outs, and the
// wheel and keys that stand in for the pinch.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <new>
#include <optional>

#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "accessory/AccessoryCommunicationDelegate.h"
#include "core/AppState.h"
#include "core/Formatting.h"
#include "display/CursorsLayer.h"
#include "display/PowerOverlay.h"
#include "display/PowerUIAndTouchLayer.h"
#include "display/ScalingPopoverLayer.h"
#include "platform/FileUtils.h"
#include "renderer/TextureCache.h"
#include "support/AppStateReset.h"
#include "support/RecordingSceneServices.h"
#include "testing/TestHarness.h"
#include "ui/Scale9Sprite.h"

using namespace cocos2d;
using Request = AccessoryCommunicationDelegate::AcquisitionRequest;
using Kind = AccessoryCommunicationDelegate::AcquisitionRequestKind;

namespace {

constexpr float kX = 20, kY = 40, kWidth = 600, kHeight = 400;

class PowerUIAndTouchLayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        harness = std::make_unique<TestHarness>(640, 480);
        ASSERT_TRUE(harness->ok());
        FileUtils::getInstance()->setSearchPaths({"res/desktop/sd", "res"});
        HardwareInfo hardware;
        hardware.timeScales = {0.0001f, 0.001f, 0.01f, 0.1f, 1.0f};
        hardware.amplitudeScales = {1.0f, 2.0f, 5.0f, 10.0f};
        hardware.rollingScaleIndex = 1;  // only the shortest scale rolls
        state = &tavik_test::resetAppState(hardware);
        state->powerSettings.timeScaleIndex = 1;  // 1 ms per division: the screen spans 10 ms
        state->powerSettings.amplitudeScaleIndex = 1;
        state->powerSettings.analogLevel = -30.0f;  // 100 points up the plot
        state->accessoryConnected = true;
        state->runState = 0;
        state->touchActive = false;
        state->powerTriggered = false;
        state->commonSettings.spectrumMode = 0;
        state->deviceClass = 3;

        // The main scene as far as the power overlay asks it: the session restarts go to
        // (its thread never runs a pass) and the popover a pinch shows.
        scene = tavik_test::RecordingServicesScene::create();
        scene->popover = ScalingPopoverLayer::create();
        scene->popover->setOpacity(0);
        scene->addChild(scene->popover, 100);
        harness->runScene(scene);
        harness->step();
        layer = new (std::nothrow) PowerUIAndTouchLayer();
        ASSERT_TRUE(layer && layer->init());
        layer->autorelease();
        layer->setPosition(kX, kY);
        layer->setContentSize(Size(kWidth, kHeight));
        scene->addChild(layer);
        harness->step();
    }
    void TearDown() override {
        harness.reset();
        tavik_test::resetAppState(*state);
    }

    Vec2 inLayer(float x, float y) const { return Vec2(kX + x, kY + y); }
    std::optional<Request> lastRequest() const { return scene->session->lastAcquisitionRequest(); }
    // A one-finger drag in steps of at most 20 points, then the release.
    void drag(Vec2 from, Vec2 to, bool release = true) {
        harness->touchBegan(0, from);
        const int steps = std::max(1, static_cast<int>(std::ceil(from.distance(to) / 20.0f)));
        for (int i = 1; i <= steps; ++i)
            harness->touchMoved(0, from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
        harness->step();
        if (release) {
            harness->touchEnded(0, to);
            harness->step();
        }
    }
    Vec2 levelHandleCentre() const {
        const Rect box = layer->levelHandle()->getBoundingBox();
        return inLayer(box.getMidX(), box.getMidY());
    }

    std::unique_ptr<TestHarness> harness;
    tavik_test::RecordingServicesScene* scene = nullptr;
    PowerUIAndTouchLayer* layer = nullptr;
    AppState* state = nullptr;
};

TEST_F(PowerUIAndTouchLayerTest, DraggingTheLevelHandleMovesTheLevelAndRestartsWithADataReset) {
    ASSERT_NE(layer->levelHandle(), nullptr);
    EXPECT_NEAR(layer->levelHandle()->getPositionY(), 100.0f, 0.01f);
    EXPECT_FLOAT_EQ(layer->levelHandle()->getPositionX(), kWidth);

    const Vec2 start = levelHandleCentre();
    drag(start, start + Vec2(0, 100), false);
    EXPECT_EQ(layer->touchMode(), PowerUIAndTouchLayer::TriggerLevel);
    EXPECT_TRUE(state->touchActive);
    EXPECT_NEAR(layer->draggedLevel(), -20.0f, 0.01f);
    EXPECT_EQ(layer->ghostLevelHandle()->getOpacity(), 255);
    EXPECT_NEAR(layer->ghostLevelHandle()->getPositionY(), 200.0f, 0.01f);
    EXPECT_EQ(layer->levelValueLabel()->getString(), "-20.00dBm");
    EXPECT_FLOAT_EQ(state->powerSettings.analogLevel, -30.0f);  // applied only on release
    EXPECT_FALSE(lastRequest().has_value());

    harness->touchEnded(0, start + Vec2(0, 100));
    harness->step();
    EXPECT_NEAR(state->powerSettings.analogLevel, -20.0f, 0.01f);
    EXPECT_FALSE(state->touchActive);
    ASSERT_TRUE(lastRequest().has_value());
    EXPECT_EQ(lastRequest()->kind, Kind::Restart);
    EXPECT_TRUE(lastRequest()->applySettings);
    EXPECT_TRUE(lastRequest()->resetData);
    EXPECT_FALSE(lastRequest()->keepAccessPoints);

    // The ghost fades out over a second after the release.
    harness->stepFrames(30);
    EXPECT_GT(layer->ghostLevelHandle()->getOpacity(), 0);
    harness->stepFrames(40);
    EXPECT_EQ(layer->ghostLevelHandle()->getOpacity(), 0);
    EXPECT_EQ(layer->levelValueLabel()->getOpacity(), 0);
}

TEST_F(PowerUIAndTouchLayerTest, ALevelDraggedAboveThePlotPinsTheHandleToTheTopEdge) {
    const Vec2 start = levelHandleCentre();
    drag(start, start + Vec2(0, 400));
    EXPECT_NEAR(state->powerSettings.analogLevel, 10.0f, 0.01f);
    Sprite* handle = layer->levelHandle();
    EXPECT_FLOAT_EQ(handle->getPositionY(), kHeight);
    EXPECT_FLOAT_EQ(handle->getAnchorPoint().y, 1.0f);
    EXPECT_EQ(handle->getTextureRect().origin, Vec2(0, 0));  // the upper-left quadrant
    drag(Vec2(kX + kWidth - 16, kY + kHeight - 10), Vec2(kX + kWidth - 16, kY - 100));
    EXPECT_NEAR(state->powerSettings.analogLevel, -39.0f, 0.01f);  // 490 points down: 49 dB
}

TEST_F(PowerUIAndTouchLayerTest, ReleasingALevelDragRearmsACapturedSingleAcquisition) {
    state->runState = 3;
    const Vec2 start = levelHandleCentre();
    drag(start, start + Vec2(0, -40), false);
    // A gesture on the captured trace sets up the preview with the settings it was taken at.
    EXPECT_TRUE(state->powerTriggered);
    EXPECT_EQ(state->frozenTimeScaleIndex, 1);
    EXPECT_EQ(state->viewTimeScaleIndex, 1);
    harness->touchEnded(0, start + Vec2(0, -40));
    EXPECT_EQ(state->runState, 2);
    ASSERT_TRUE(lastRequest().has_value());
    EXPECT_TRUE(lastRequest()->resetData);
}

TEST_F(PowerUIAndTouchLayerTest, DraggingThePositionMovesTheMarkerWithinItsLimit) {
    // Anywhere on the plot but the handles and labels: the trigger position.
    drag(inLayer(300, 200), inLayer(360, 200), false);
    EXPECT_EQ(layer->touchMode(), PowerUIAndTouchLayer::TriggerPosition);
    EXPECT_NEAR(layer->draggedPosition(), -0.001f, 1e-6f);  // 60 points right: a millisecond earlier
    EXPECT_GT(layer->ghostPositionMarker()->getOpacity(), 0);
    EXPECT_NEAR(layer->ghostPositionMarker()->getPositionX(), 360.0f, 0.01f);  // the ghost follows the finger
    EXPECT_GT(layer->delayLabel()->getOpacity(), 0);
    harness->touchEnded(0, inLayer(360, 200));
    EXPECT_NEAR(state->powerSettings.triggerPosition, -0.001f, 1e-6f);
    ASSERT_TRUE(lastRequest().has_value());
    EXPECT_EQ(lastRequest()->kind, Kind::Restart);
    EXPECT_FALSE(lastRequest()->resetData);

    // Far right stops at minus half the screen's span.
    drag(inLayer(100, 200), inLayer(700, 200));
    EXPECT_NEAR(state->powerSettings.triggerPosition, -0.005f, 1e-6f);
    harness->step();
    EXPECT_NEAR(layer->positionMarker()->getPositionX(), kWidth, 0.01f);

    // A long delay puts the marker beyond the left edge as the sideways arrow.
    drag(inLayer(500, 200), inLayer(-300, 200));
    EXPECT_NEAR(state->powerSettings.triggerPosition, 0.0083333f, 1e-5f);
    harness->step();
    EXPECT_FLOAT_EQ(layer->positionMarker()->getPositionX(), 0.0f);
    EXPECT_FLOAT_EQ(layer->positionMarker()->getAnchorPoint().x, 0.0f);
    EXPECT_EQ(layer->positionMarker()->getTexture(),
              Director::getInstance()->getTextureCache()->addImage("PositionAndDelayIconSideways.png"));
}

TEST_F(PowerUIAndTouchLayerTest, WithoutAnAccessoryNoTriggerGestureStarts) {
    state->accessoryConnected = false;
    harness->step();
    drag(levelHandleCentre(), levelHandleCentre() + Vec2(0, 50));
    drag(inLayer(300, 200), inLayer(360, 200));
    harness->touchesBegan({{0, inLayer(200, 200)}, {1, inLayer(300, 200)}});
    harness->touchesMoved({{0, inLayer(100, 200)}, {1, inLayer(400, 200)}});
    harness->touchesEnded({{0, inLayer(100, 200)}, {1, inLayer(400, 200)}});
    EXPECT_FLOAT_EQ(state->powerSettings.analogLevel, -30.0f);
    EXPECT_FLOAT_EQ(state->powerSettings.triggerPosition, 0.0f);
    EXPECT_EQ(state->powerSettings.timeScaleIndex, 1);
    EXPECT_FALSE(lastRequest().has_value());
    EXPECT_FALSE(state->touchActive);
}

TEST_F(PowerUIAndTouchLayerTest, GroundLabelsChooseTheCursorTraceAndMoveItWithinThePlot) {
    state->referenceChannel.visible = 1;
    state->referenceChannel.offset = 100.0f;
    harness->step();
    ui::Scale9Sprite* reference = layer->groundLabel(1);
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->getOpacity(), 255);
    EXPECT_FLOAT_EQ(reference->getPositionY(), 100.0f);
    const float labelHeight = reference->getContentSize().height;
    const Vec2 onReference = inLayer(reference->getInsetLeft() + 2, 100 + labelHeight / 2);

    drag(onReference, onReference + Vec2(0, 40), false);
    EXPECT_EQ(state->powerSettings.cursorTrace, 1);
    EXPECT_EQ(layer->touchMode(), PowerUIAndTouchLayer::TraceOffset);
    EXPECT_NEAR(state->referenceChannel.offset, 140.0f, 0.01f);  // moved at once
    harness->touchEnded(0, onReference + Vec2(0, 40));
    EXPECT_FALSE(lastRequest().has_value());  // an offset needs no restart
    harness->step();
    EXPECT_EQ(reference->getLocalZOrder(), 3);  // the chosen label in front, white text
    EXPECT_EQ(layer->groundLabelText(1)->getTextColor(), Color4B(255, 255, 255, 255));
    EXPECT_EQ(layer->groundLabelText(0)->getTextColor(), Color4B(192, 192, 192, 255));

    // Above the plot it stops at the height less half the label; below, at 0.
    drag(inLayer(reference->getInsetLeft() + 2, 140 + labelHeight / 2), inLayer(20, 700));
    EXPECT_NEAR(state->referenceChannel.offset, kHeight - labelHeight / 2, 0.01f);
    drag(inLayer(reference->getInsetLeft() + 2, kHeight - 2), inLayer(20, -300));
    EXPECT_FLOAT_EQ(state->referenceChannel.offset, 0.0f);

    // The live label picks the live trace again.
    state->referenceChannel.offset = 200.0f;
    harness->step();
    harness->tap(inLayer(layer->groundLabel(0)->getInsetLeft() + 2, 5));
    EXPECT_EQ(state->powerSettings.cursorTrace, 0);
}

TEST_F(PowerUIAndTouchLayerTest, APinchStepsTheScalesShowsThePopoverAndRestartsWhenLifted) {
    ScalingPopoverLayer* popover = scene->popover;
    harness->touchesBegan({{0, inLayer(250, 200)}, {1, inLayer(350, 200)}});
    EXPECT_EQ(layer->touchMode(), PowerUIAndTouchLayer::Scaling);
    EXPECT_TRUE(state->touchActive);
    // Spreading sideways by 30 points a finger per event steps the time scale up.
    for (int i = 1; i <= 2; ++i)
        harness->touchesMoved({{0, inLayer(250 - 30.0f * i, 200)}, {1, inLayer(350 + 30.0f * i, 200)}});
    harness->step();
    EXPECT_EQ(state->powerSettings.timeScaleIndex, 2);
    EXPECT_EQ(state->powerSettings.amplitudeScaleIndex, 1);
    EXPECT_EQ(popover->getTimeStepCount(), 5u);
    EXPECT_EQ(popover->getTimeStep(), 2u);
    EXPECT_EQ(popover->getTimeStartStep(), 1u);
    EXPECT_EQ(popover->getAmplitudeStepCount(), 4u);
    EXPECT_EQ(popover->getTimeText(), "T: " + formatWithPrefix(0, 0.01f) + "s");
    EXPECT_EQ(popover->getAmplitudeText(), "A: 2 dB");
    EXPECT_TRUE(popover->isShowing());
    EXPECT_FALSE(lastRequest().has_value());

    // Pinching together vertically steps the amplitude down; the start steps stay.
    for (int i = 1; i <= 2; ++i)
        harness->touchesMoved({{0, inLayer(190, 200 + 30.0f * i)}, {1, inLayer(410, 200 - 30.0f * i)}});
    EXPECT_EQ(state->powerSettings.amplitudeScaleIndex, 2);  // spread: the fingers still moved apart
    harness->touchesMoved({{0, inLayer(190, 230)}, {1, inLayer(410, 170)}});
    harness->touchesMoved({{0, inLayer(190, 200)}, {1, inLayer(410, 200)}});
    EXPECT_EQ(state->powerSettings.amplitudeScaleIndex, 1);
    EXPECT_EQ(popover->getTimeStartStep(), 1u);

    // Lifting the second-to-last finger hides the popover; the last one restarts.
    harness->touchEnded(1, inLayer(410, 200));
    harness->stepFrames(60);
    EXPECT_FALSE(popover->isShowing());
    EXPECT_FALSE(lastRequest().has_value());
    harness->touchEnded(0, inLayer(190, 200));
    ASSERT_TRUE(lastRequest().has_value());
    EXPECT_EQ(lastRequest()->kind, Kind::Restart);
    EXPECT_FALSE(lastRequest()->resetData);
    EXPECT_FALSE(state->touchActive);
    EXPECT_EQ(layer->touchMode(), PowerUIAndTouchLayer::None);
}

// A clock the wheel tests step by hand: the stepping ends on time, not on frames.
int64_t g_wheelClockMs = 1000000;
int64_t wheelClock() {
    return g_wheelClockMs;
}

struct HandClock {
    HandClock() { AppState::setTimeSource(&wheelClock); }
    ~HandClock() { AppState::setTimeSource(nullptr); }
    void advance(TestHarness& harness, int64_t ms) {
        g_wheelClockMs += ms;
        harness.step();
    }
};

TEST_F(PowerUIAndTouchLayerTest, TheWheelStepsTheScalesShowsThePopoverAndRestartsOnceWhenItRests) {
    HandClock clock;
    ScalingPopoverLayer* popover = scene->popover;
    const Vec2 over = inLayer(300, 200);
    // Three notches away from the user: the amplitude scale steps up to the end of its table
    // (index 3 of 4) and a fourth notch holds it there.
    for (int i = 0; i < 4; ++i) {
        harness->scrollAt(over, 0, 1);
        clock.advance(*harness, 200);
    }
    EXPECT_EQ(state->powerSettings.amplitudeScaleIndex, 3);
    EXPECT_EQ(state->powerSettings.timeScaleIndex, 1);
    EXPECT_TRUE(popover->isShowing());
    EXPECT_TRUE(popover->isTimeStepped() && popover->isAmplitudeStepped());
    EXPECT_EQ(popover->getAmplitudeStepCount(), 4u);
    EXPECT_EQ(popover->getAmplitudeStep(), 3u);
    EXPECT_EQ(popover->getAmplitudeStartStep(), 1u);
    EXPECT_EQ(popover->getAmplitudeText(), "A: 10 dB");

    // Shift turns the wheel sideways: the time scale; a horizontal wheel steps it too, and two
    // half steps of a trackpad make one.
    harness->keyPress(EventKeyboard::KeyCode::KEY_LEFT_SHIFT);
    harness->scrollAt(over, 0, 1);
    harness->keyRelease(EventKeyboard::KeyCode::KEY_LEFT_SHIFT);
    EXPECT_EQ(state->powerSettings.timeScaleIndex, 2);
    EXPECT_EQ(state->powerSettings.amplitudeScaleIndex, 3);
    harness->scrollAt(over, -0.5f, 0);
    EXPECT_EQ(state->powerSettings.timeScaleIndex, 2);
    harness->scrollAt(over, -0.5f, 0);
    EXPECT_EQ(state->powerSettings.timeScaleIndex, 1);
    EXPECT_EQ(popover->getTimeStartStep(), 1u);  // where the stepping began
    EXPECT_EQ(popover->getTimeText(), "T: " + formatWithPrefix(0, 0.001f) + "s");

    // Nothing restarts while the notches keep coming, however many there were.
    clock.advance(*harness, PowerUIAndTouchLayer::kWheelGestureEndMs - 1);
    EXPECT_FALSE(lastRequest().has_value());
    EXPECT_TRUE(layer->isWheelStepping());
    clock.advance(*harness, 1);
    ASSERT_TRUE(lastRequest().has_value());
    EXPECT_EQ(lastRequest()->kind, Kind::Restart);
    EXPECT_TRUE(lastRequest()->applySettings);
    EXPECT_FALSE(lastRequest()->resetData);
    const uint64_t first = lastRequest()->sequence;
    clock.advance(*harness, 2000);
    harness->stepFrames(60);
    EXPECT_EQ(lastRequest()->sequence, first);  // one restart for the whole stepping
    EXPECT_FALSE(popover->isShowing());
    EXPECT_FALSE(layer->isWheelStepping());

    // Beside the plot the wheel steps nothing.
    harness->scrollAt(inLayer(-10, 200), 0, -1);
    EXPECT_EQ(state->powerSettings.amplitudeScaleIndex, 3);
    EXPECT_FALSE(layer->isWheelStepping());
}

TEST_F(PowerUIAndTouchLayerTest, ArrowKeysStepTheScalesAsTheWheelDoes) {
    HandClock clock;
    struct Case {
        EventKeyboard::KeyCode key;
        int time, amplitude;
    };
    const Case cases[] = {
        {EventKeyboard::KeyCode::KEY_UP_ARROW, 1, 2},   {EventKeyboard::KeyCode::KEY_RIGHT_ARROW, 2, 2},
        {EventKeyboard::KeyCode::KEY_DOWN_ARROW, 2, 1}, {EventKeyboard::KeyCode::KEY_LEFT_ARROW, 1, 1},
        {EventKeyboard::KeyCode::KEY_LEFT_ARROW, 0, 1},
    };
    for (const Case& c : cases) {
        harness->keyPress(c.key);
        harness->keyRelease(c.key);
        EXPECT_EQ(state->powerSettings.timeScaleIndex, c.time) << static_cast<int>(c.key);
        EXPECT_EQ(state->powerSettings.amplitudeScaleIndex, c.amplitude) << static_cast<int>(c.key);
    }
    harness->step();
    EXPECT_TRUE(scene->popover->isShowing());
    EXPECT_FALSE(lastRequest().has_value());
    clock.advance(*harness, PowerUIAndTouchLayer::kWheelGestureEndMs);
    ASSERT_TRUE(lastRequest().has_value());
    EXPECT_EQ(lastRequest()->sequence, 1u);
}

TEST_F(PowerUIAndTouchLayerTest, WithoutAnAccessoryOrUnderFingersTheWheelStepsNothing) {
    HandClock clock;
    const Vec2 over = inLayer(300, 200);
    state->accessoryConnected = false;
    harness->scrollAt(over, 0, 1);
    harness->keyPress(EventKeyboard::KeyCode::KEY_UP_ARROW);
    clock.advance(*harness, 1000);
    EXPECT_EQ(state->powerSettings.amplitudeScaleIndex, 1);
    EXPECT_FALSE(scene->popover->isShowing());
    EXPECT_FALSE(lastRequest().has_value());

    state->accessoryConnected = true;
    harness->touchBegan(0, inLayer(100, 300));
    harness->scrollAt(over, 0, 1);
    EXPECT_EQ(state->powerSettings.amplitudeScaleIndex, 1);
    harness->touchCancelled(0, inLayer(100, 300));
}

TEST_F(PowerUIAndTouchLayerTest, TheWheelOnAPausedTraceSetsUpThePreviewStretch) {
    HandClock clock;
    state->runState = 1;  // paused
    harness->scrollAt(inLayer(300, 200), 0, -1);
    EXPECT_EQ(state->powerSettings.amplitudeScaleIndex, 0);
    EXPECT_TRUE(state->powerTriggered);
    EXPECT_EQ(state->frozenAmplitudeScaleIndex, 1);  // the trace as it was taken
    EXPECT_EQ(state->frozenTimeScaleIndex, 1);
    EXPECT_EQ(state->viewAmplitudeScaleIndex, 0);  // stretched to the new scale
    EXPECT_EQ(state->viewTimeScaleIndex, 1);
    harness->scrollAt(inLayer(300, 200), 1, 0);
    EXPECT_EQ(state->viewTimeScaleIndex, 2);
    EXPECT_EQ(state->frozenTimeScaleIndex, 1);
    clock.advance(*harness, PowerUIAndTouchLayer::kWheelGestureEndMs);
    ASSERT_TRUE(lastRequest().has_value());
}

TEST_F(PowerUIAndTouchLayerTest, ThreeFingersChangeNothingUntilLifted) {
    harness->touchesBegan({{0, inLayer(250, 200)}, {1, inLayer(350, 200)}});
    harness->touchBegan(2, inLayer(300, 300));
    EXPECT_EQ(layer->heldTouches(), 3u);
    for (int i = 1; i <= 6; ++i)
        harness->touchesMoved({{0, inLayer(250 - 30.0f * i, 200 - 20.0f * i)},
                               {1, inLayer(350 + 30.0f * i, 200 + 20.0f * i)},
                               {2, inLayer(300, 300 - 10.0f * i)}});
    EXPECT_EQ(state->powerSettings.timeScaleIndex, 1);
    EXPECT_EQ(state->powerSettings.amplitudeScaleIndex, 1);
    EXPECT_FALSE(scene->popover->isShowing());
    harness->touchesEnded({{0, inLayer(70, 80)}, {1, inLayer(530, 320)}, {2, inLayer(300, 240)}});
    EXPECT_EQ(layer->heldTouches(), 0u);
    EXPECT_EQ(state->powerSettings.timeScaleIndex, 1);
}

TEST_F(PowerUIAndTouchLayerTest, TouchesOutsideTheLayerOrOnACursorAreLeftAlone) {
    drag(Vec2(kX - 10, kY + 200), Vec2(kX + 100, kY + 200));
    EXPECT_EQ(layer->heldTouches(), 0u);
    EXPECT_FLOAT_EQ(state->powerSettings.triggerPosition, 0.0f);

    // A cursors layer below the overlay takes a touch on its cursor.
    auto* cursors = new CursorsLayer();
    ASSERT_TRUE(cursors->init());
    cursors->autorelease();
    cursors->setSpectrumMode(false);
    cursors->setWaterfallMode(false);
    cursors->setPosition(kX, kY);
    cursors->setContentSize(Size(kWidth, kHeight));
    scene->addChild(cursors, -1);
    state->cursorSettings.cursorsOn = 1;
    state->cursorSettings.verticalOn = 1;
    harness->step();
    drag(inLayer(0.25f * kWidth, 200), inLayer(0.25f * kWidth + 60, 200));
    EXPECT_NEAR(state->cursorSettings.positions[0], 0.35f, 1e-4f);
    EXPECT_FLOAT_EQ(state->powerSettings.triggerPosition, 0.0f);
    EXPECT_FALSE(lastRequest().has_value());
}

TEST_F(PowerUIAndTouchLayerTest, ReadoutsShowTheChosenMeasurementsInABox) {
    {
        SpinLockGuard lock(state->powerDataLock);
        state->powerMeasurements[17] = -12.0f;
        state->powerMeasurements[1] = 1000.0f;
    }
    state->powerSettings.measurementSlots[0] = 17;
    state->powerSettings.measurementSlots[2] = 1;
    state->powerSettings.measurementSlots[3] = 9;  // no value format: left out whole
    harness->step();
    ASSERT_EQ(layer->readoutTitles().size(), 2u);
    EXPECT_EQ(layer->readoutValues()[0]->getString(), "-12.00dBm");
    EXPECT_EQ(layer->readoutValues()[1]->getString(), formatWithPrefix(2, 1000.0f) + "Hz");
    ASSERT_NE(layer->readoutBox(), nullptr);
    EXPECT_GT(layer->readoutBox()->getContentSize().height, 0.0f);
    // The titles' right edges and the values' left edges meet at one column.
    EXPECT_FLOAT_EQ(layer->readoutTitles()[0]->getPositionX(), layer->readoutValues()[1]->getPositionX());
    EXPECT_GT(layer->readoutTitles()[0]->getPositionY(), layer->readoutTitles()[1]->getPositionY());

    for (auto& slot : state->powerSettings.measurementSlots)
        slot = -1;
    harness->step();
    EXPECT_TRUE(layer->readoutTitles().empty());
    EXPECT_EQ(layer->readoutBox(), nullptr);
}

TEST_F(PowerUIAndTouchLayerTest, TheDemoOfAModelWithoutAPowerMeterSaysSoInTheView) {
    state->accessoryConnected = false;
    state->hardwareInfo.product = 10;
    state->hardwareInfo.supportsPower = 0;
    harness->step();
    Label* notice = layer->demoNoticeLabel();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getOpacity(), 255);
    EXPECT_FALSE(notice->getString().empty());
    const Rect box = notice->getBoundingBox();
    EXPECT_GE(box.getMinX(), 0.0f);
    EXPECT_LE(box.getMaxX(), kWidth);
    EXPECT_NEAR(box.getMidY(), kHeight / 2.0f, 1.0f);
    state->hardwareInfo.supportsPower = 1;  // a demo model with a power meter
    harness->step();
    EXPECT_EQ(notice->getOpacity(), 0);
}

}  // namespace
