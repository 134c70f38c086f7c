// The scaling popover: which step box shows which look, where boxes and bars go for
// the power view's and the waterfall's use, and the fade, on real GL under Xvfb.
#include <gtest/gtest.h>

#include <memory>

#include "2d/Label.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "core/AppState.h"
#include "display/ScalingPopoverLayer.h"
#include "platform/FileUtils.h"
#include "renderer/Texture2D.h"
#include "testing/TestHarness.h"
#include "ui/ImageView.h"

using namespace cocos2d;
using Look = ScalingPopoverLayer::BoxLook;

namespace {

std::vector<Look> looks(uint32_t count, uint32_t current, uint32_t start) {
    std::vector<Look> out;
    for (uint32_t i = 0; i < count; ++i)
        out.push_back(ScalingPopoverLayer::boxLook(i, current, start));
    return out;
}

TEST(ScalingPopoverLayout, BoxLooksMarkTheStepsBetweenStartAndCurrent) {
    const Look E = Look::Empty, F = Look::Filled, S = Look::Start;
    struct Case {
        uint32_t current, start;
        std::vector<Look> expected;  // boxes 0 to 5
    };
    const Case cases[] = {
        {2, 0, {S, F, F, E, E, E}},  // grown from the start
        {1, 4, {E, F, F, F, S, E}},  // shrunk below the start
        {3, 3, {E, E, E, F, E, E}},  // the current step wins over the start look
        {9, 2, {E, E, S, F, F, F}},  // a current step past the count marks no box of its own
        {9, 9, {E, E, E, E, E, E}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "current " << c.current << " start " << c.start);
        EXPECT_EQ(looks(6, c.current, c.start), c.expected);
    }
}

ScalingPopoverLayer::LayoutInput powerViewInput() {
    ScalingPopoverLayer::LayoutInput in;
    in.glass = Rect(448, 288, 64, 64);
    in.glassSize = Size(64, 64);
    in.boxImageSize = Size(24, 24);
    in.boxSpacing = 2.0f;
    in.timeLabelSize = Size(80, 20);
    in.amplitudeLabelSize = Size(60, 20);
    in.centre = Vec2(480, 320);
    in.time = {true, 16, 10, 9};
    in.amplitude = {true, 6, 2, 0};
    return in;
}

TEST(ScalingPopoverLayout, PowerViewRowAndColumnOfStepBoxes) {
    const ScalingPopoverLayer::Layout out = ScalingPopoverLayer::layout(powerViewInput());
    ASSERT_EQ(out.boxes.size(), 22u);  // 16 time boxes, then 6 amplitude boxes
    // The row of 16 boxes of 12 with gaps of 2 (222 long) is centred under the glass.
    const float lenT = 14.0f * 16 - 2;
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(out.boxes[i].position.x, 480 - lenT / 2 + 14.0f * i);
        EXPECT_FLOAT_EQ(out.boxes[i].position.y, 288);
        EXPECT_EQ(out.boxes[i].anchor, Vec2(0, 1));
        EXPECT_EQ(out.boxes[i].look, i == 10 ? Look::Filled : i == 9 ? Look::Start : Look::Empty);
    }
    // The column stands at the glass's left edge, centred a sixth of its height up.
    const float lenA = 14.0f * 6 - 2;
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const auto& box = out.boxes[16 + i];
        EXPECT_FLOAT_EQ(box.position.x, 448);
        EXPECT_FLOAT_EQ(box.position.y, 320 + 64.0f / 6 - lenA / 2 + 14.0f * i);
        EXPECT_EQ(box.anchor, Vec2(1, 0));
    }
    EXPECT_FALSE(out.timeBar.visible);
    EXPECT_FALSE(out.amplitudeBar.visible);
    // Glass plus the wider label and the taller one, plus a box row; the row is
    // wider than that, so it sets the width; then the margins.
    EXPECT_FLOAT_EQ(out.backgroundSize.width, lenT + 20);
    EXPECT_FLOAT_EQ(out.backgroundSize.height, 64 + 20 + 12 + 20);
    EXPECT_EQ(out.backgroundPosition, Vec2(480, 320 + 10 - 6));
}

TEST(ScalingPopoverLayout, WaterfallUsesTheAmplitudeBarAlone) {
    ScalingPopoverLayer::LayoutInput in = powerViewInput();
    in.time = {false, 0, 0, 0};
    in.amplitude = {false, 100, 95, 0};
    in.timeLabelSize = Size(0, 0);
    const ScalingPopoverLayer::Layout out = ScalingPopoverLayer::layout(in);
    EXPECT_TRUE(out.boxes.empty());
    EXPECT_FALSE(out.timeTextShown);
    EXPECT_TRUE(out.amplitudeTextShown);
    EXPECT_FALSE(out.timeBar.visible);
    ASSERT_TRUE(out.amplitudeBar.visible);
    EXPECT_EQ(out.amplitudeBar.trackSize, Size(12, 48));
    EXPECT_EQ(out.amplitudeBar.trackPosition, Vec2(448, 320));
    EXPECT_EQ(out.amplitudeBar.fillPosition, Vec2(448, 296));  // grows up from the track's bottom
    EXPECT_FLOAT_EQ(out.amplitudeBar.fillSize.height, 0.95f * 48);
    // Sized by the amplitude text only; no box row below the glass.
    EXPECT_EQ(out.backgroundSize, Size(64 + 60 + 20, 64 + 20 + 20));
    EXPECT_EQ(out.backgroundPosition, Vec2(480, 330));
}

TEST(ScalingPopoverLayout, BarFillStaysInsideItsTrack) {
    ScalingPopoverLayer::LayoutInput in = powerViewInput();
    const float lenT = 0.75f * 64;
    const std::pair<uint32_t, float> cases[] = {{0, 0.0f}, {4, lenT / 4}, {16, lenT}, {40, lenT}};
    for (const auto& [step, fill] : cases) {
        SCOPED_TRACE(step);
        in.time = {false, 16, step, 0};
        const ScalingPopoverLayer::Layout out = ScalingPopoverLayer::layout(in);
        EXPECT_FLOAT_EQ(out.timeBar.fillSize.width, fill);
        EXPECT_EQ(out.timeBar.fillPosition, Vec2(480 + lenT / 2, 288));  // grows left from the right end
    }
}

class ScalingPopoverLayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        harness = std::make_unique<TestHarness>(960, 640);
        ASSERT_TRUE(harness->ok());
        FileUtils::getInstance()->setSearchPaths({"res/desktop/sd", "res"});
        AppState::getInstance()->deviceClass = 3;
        scene = Scene::create();
        harness->runScene(scene);
        harness->step();
    }
    void TearDown() override {
        AppState::getInstance()->deviceClass = 3;
        harness.reset();
    }
    // As the main scene keeps it: centred, invisible until shown.
    ScalingPopoverLayer* addPopover() {
        ScalingPopoverLayer* popover = ScalingPopoverLayer::create();
        if (popover == nullptr)
            return nullptr;
        popover->setIgnoreAnchorPointForPosition(false);
        popover->setAnchorPoint(Vec2(0.5f, 0.5f));
        popover->setPosition(480, 320);
        popover->setOpacity(0);
        scene->addChild(popover, 100);
        return popover;
    }

    std::unique_ptr<TestHarness> harness;
    Scene* scene = nullptr;
};

TEST_F(ScalingPopoverLayerTest, StepBoxesFollowTheCountsAndShowTheirQuadrants) {
    ScalingPopoverLayer* popover = addPopover();
    ASSERT_NE(popover, nullptr);
    ASSERT_NE(popover->glass(), nullptr);
    popover->setTimeStepCount(16);
    popover->setTimeStep(8);
    popover->setTimeStartStep(12);
    popover->setAmplitudeStepCount(0);
    popover->show();
    harness->step();

    ASSERT_EQ(popover->stepBoxes().size(), 16u);
    const Size image = popover->stepBoxes().at(0)->getTexture()->getContentSize();
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        const Look look = i == 12 ? Look::Start : (i >= 8 && i < 12) ? Look::Filled : Look::Empty;
        EXPECT_EQ(popover->stepBoxes().at(i)->getTextureRect(),
                  ScalingPopoverLayer::boxQuadrant(look, image));
    }
    EXPECT_EQ(popover->amplitudeLabel()->getOpacity(), 0);  // count 0 hides the text
    EXPECT_EQ(popover->timeLabel()->getOpacity(), 255);

    // Fewer steps drop the surplus boxes from the layer, a bar drops them all.
    popover->setTimeStepCount(4);
    harness->step();
    EXPECT_EQ(popover->stepBoxes().size(), 4u);
    popover->setTimeStepped(false);
    harness->step();
    EXPECT_TRUE(popover->stepBoxes().empty());
    EXPECT_EQ(popover->timeTrack()->getOpacity(), 255);
    EXPECT_EQ(popover->amplitudeTrack()->getOpacity(), 0);
}

TEST_F(ScalingPopoverLayerTest, FadesInQuicklyOutSlowlyAndTurnsBackMidFade) {
    ScalingPopoverLayer* popover = addPopover();
    ASSERT_NE(popover, nullptr);
    harness->step();
    EXPECT_FALSE(popover->isShowing());

    popover->show();
    EXPECT_EQ(popover->getOpacity(), 0);  // nothing changes before the next visit
    harness->stepFrames(6);
    EXPECT_EQ(popover->getOpacity(), 240);
    harness->step();
    EXPECT_EQ(popover->getOpacity(), 255);

    popover->hide();
    harness->stepFrames(10);
    EXPECT_EQ(popover->getOpacity(), 195);
    EXPECT_TRUE(popover->isShowing());
    popover->show();  // back up from where the fade-out had come
    harness->step();
    EXPECT_EQ(popover->getOpacity(), 235);
    popover->hide();
    harness->stepFrames(60);
    EXPECT_FALSE(popover->isShowing());
}

TEST_F(ScalingPopoverLayerTest, DrawsThePanelInTheMiddleOnlyWhileShown) {
    ScalingPopoverLayer* popover = addPopover();
    ASSERT_NE(popover, nullptr);
    popover->setTimeStepCount(0);
    popover->setAmplitudeStepped(false);
    popover->setAmplitudeStepCount(100);
    popover->setAmplitudeStep(95);
    popover->setAmplitudeText("Duration: 10m 0s");
    harness->stepFrames(3);
    const Rect panel = popover->background()->getBoundingBox();
    // Inside the panel, off the glass: black until shown.
    const Vec2 probe(480, panel.getMinY() + 4);
    Color4B c = harness->pixelAt(static_cast<int>(probe.x), static_cast<int>(probe.y));
    EXPECT_LT(c.r + c.g + c.b, 10);

    popover->show();
    harness->stepFrames(8);
    c = harness->pixelAt(static_cast<int>(probe.x), static_cast<int>(probe.y));
    EXPECT_GT(c.r + c.g + c.b, 40) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    // The bar's fill: blue at the bottom of the track, left of the glass.
    const Rect fill = popover->amplitudeFill()->getBoundingBox();
    EXPECT_NEAR(fill.size.height, 0.95f * 0.75f * popover->glass()->getContentSize().height, 0.01);
    // The layer is as large as the scene and centred on it: its points are the scene's.
    const Vec2 inFill(fill.getMidX(), fill.getMinY() + 3);
    c = harness->pixelAt(static_cast<int>(inFill.x), static_cast<int>(inFill.y));
    EXPECT_GT(c.b, c.r + 40) << int(c.r) << "," << int(c.g) << "," << int(c.b);
}

TEST_F(ScalingPopoverLayerTest, CompactClassPutsBoxesEdgeToEdgeWithSmallerText) {
    AppState::getInstance()->deviceClass = 0;
    ScalingPopoverLayer* popover = addPopover();
    ASSERT_NE(popover, nullptr);
    popover->setAmplitudeStepCount(0);
    popover->setTimeStepCount(3);
    harness->step();
    ASSERT_EQ(popover->stepBoxes().size(), 3u);
    const float w = popover->stepBoxes().at(0)->getContentSize().width;
    EXPECT_FLOAT_EQ(popover->stepBoxes().at(1)->getPositionX() - popover->stepBoxes().at(0)->getPositionX(),
                    w);
    EXPECT_FLOAT_EQ(popover->timeLabel()->getFontSize(), 14.0f);
}

}  // namespace
