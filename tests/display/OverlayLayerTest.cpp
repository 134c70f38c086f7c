// The axis legends on real GL under Xvfb: labels on their boxes where a user sees
// them, the fade with the setting, and the scale labels' lifetime.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "2d/Scene.h"
#include "core/AppState.h"
#include "display/OverlayLayer.h"
#include "platform/FileUtils.h"
#include "support/AppStateReset.h"
#include "testing/TestHarness.h"

using namespace cocos2d;

namespace {

// Runs the overlay in a real scene and checks it two ways: through the label and box nodes it
// exposes, and through pixels read back from the frame. Tests steer it by writing the shared
// AppState or calling its setters, then stepping the harness, since the new state shows up in the
// nodes and the frame only after a step. A new overlay starts faded out, so most tests step 30
// frames before they look. Pixel positions are given in the overlay's own points and shifted by
// kLeft and kBottom.
class OverlayLayerTest : public ::testing::Test {
  protected:
    // A failed assertion here skips the test body, but TearDown still runs.
    void SetUp() override {
        harness = std::make_unique<TestHarness>(640, 480);
        ASSERT_TRUE(harness->ok());
        FileUtils::getInstance()->setSearchPaths({"res/desktop/sd", "res", ""});
        state = AppState::getInstance();
        // AppState is one instance shared by all tests, so the reset must come before the values
        // below, or it would wipe them.
        tavik_test::resetAppState(*state);
        state->deviceClass = 3;
        state->displayRangeLow = -100.0f;
        state->displayRangeHigh = -20.0f;
        state->viewSpanMs = 300000;
        scene = Scene::create();
        harness->runScene(scene);
        harness->step();
    }
    void TearDown() override { harness.reset(); }

    // Draws nothing itself: the caller must step the harness. The scene holds the overlay, so the
    // returned pointer is not to be released.
    OverlayLayer* addOverlay(bool waterfall) {
        OverlayLayer* overlay = OverlayLayer::create();
        if (!overlay)
            return nullptr;
        overlay->setPosition(kLeft, kBottom);
        overlay->setContentSize(Size(kWidth, kHeight));
        overlay->setSpectrumMode(true);
        overlay->set2p4GHzBand(true);
        overlay->set5GHzBand(false);
        overlay->setSubGHzBand(false);
        overlay->setWaterfallMode(waterfall);
        scene->addChild(overlay);
        return overlay;
    }
    // Bright text pixels inside a rectangle of the overlay's own points.
    int textPixels(float x, float y, float w, float h) {
        // The threshold of 80 tells text from its box: a box over black reads about 14 and does
        // not count.
        int count = 0;
        for (int py = static_cast<int>(y); py < static_cast<int>(y + h); ++py)
            for (int px = static_cast<int>(x); px < static_cast<int>(x + w); ++px)
                if (harness->pixelAt(kLeft + px, kBottom + py).r > 80)
                    ++count;
        return count;
    }
    // Keeps the order of scaleLabels and drops labels at zero opacity, which still exist as nodes.
    std::vector<std::string> visibleTexts(OverlayLayer* overlay) {
        std::vector<std::string> out;
        for (Label* label : overlay->scaleLabels())
            if (label->getOpacity() > 0)
                out.push_back(label->getString());
        return out;
    }

    static constexpr float kLeft = 20, kBottom = 30, kWidth = 600, kHeight = 400;
    std::unique_ptr<TestHarness> harness;
    Scene* scene = nullptr;
    AppState* state = nullptr;
};

TEST_F(OverlayLayerTest, BandEdgesAndAmplitudeScaleAreDrawnOnTheirBoxes) {
    OverlayLayer* overlay = addOverlay(false);
    ASSERT_NE(overlay, nullptr);
    harness->stepFrames(30);  // fully faded in
    EXPECT_FLOAT_EQ(overlay->fade(), 1.0f);
    EXPECT_EQ(overlay->lowEdgeLabel()->getString(), "2.4 GHz");
    EXPECT_EQ(overlay->highEdgeLabel()->getString(), "2.5 GHz");
    // The -100 label is missing here because it has zero opacity; the scale itself has nine
    // labels, -100 to -20.
    EXPECT_EQ(visibleTexts(overlay),
              (std::vector<std::string>{"-90 dBm", "-80", "-70", "-60", "-50", "-40", "-30", "-20 dBm"}));

    // Grey text in the bottom corners and at the right edge, on dark boxes.
    EXPECT_GT(textPixels(4, 2, 50, 14), 20) << "low band edge";
    EXPECT_GT(textPixels(kWidth - 54, 2, 50, 14), 20) << "high band edge";
    // 80 dB over 400 points is 5 points per dB, so -90 stands at y = 50 and the strip covers 43 to
    // 57.
    EXPECT_GT(textPixels(kWidth - 40, 50 - 7, 36, 14), 10) << "-90 at its level";
    EXPECT_EQ(textPixels(200, 100, 200, 200), 0) << "nothing in the middle of the plot";
    Label* label = overlay->scaleLabels().at(2);
    LayerColor* box = overlay->scaleBoxes().at(2);
    EXPECT_EQ(box->getOpacity(), static_cast<uint8_t>(0.55f * 255));
    EXPECT_FLOAT_EQ(box->getContentSize().width, label->getContentSize().width + 8);
    EXPECT_FLOAT_EQ(box->getContentSize().height, label->getContentSize().height + 4);
    // y = 150 is the level of -70: 30 dB above the low end at 5 points each.
    const Color4B boxPixel = harness->pixelAt(kLeft + kWidth - 4, kBottom + 150);  // a box's right margin
    EXPECT_NEAR(boxPixel.r, 14, 3);  // (26, 26, 26) at 0.55 over black

    // The range moves: the same nodes show the new scale.
    state->displayRangeLow = -90.0f;
    state->displayRangeHigh = -50.0f;
    harness->step();
    // -90 to -50 in tens makes five labels, of which the lowest is again hidden.
    EXPECT_EQ(overlay->scaleLabels().size(), 5u);
    EXPECT_EQ(visibleTexts(overlay), (std::vector<std::string>{"-80 dBm", "-70", "-60", "-50 dBm"}));
}

TEST_F(OverlayLayerTest, TimeLabelsOfTheWaterfall) {
    OverlayLayer* overlay = addOverlay(true);
    ASSERT_NE(overlay, nullptr);
    harness->stepFrames(30);
    // 300000 ms is five minutes over 400 points, 80 a minute, with older times lower: 4m stands at
    // y = 80.
    EXPECT_EQ(visibleTexts(overlay), (std::vector<std::string>{"4m", "3m", "2m", "1m"}));
    EXPECT_GT(textPixels(6, 80 - 7, 30, 14), 10) << "4m at the first division";
    // A span of one second leaves no whole minute to label, so the list becomes empty rather than
    // hidden.
    state->viewSpanMs = 1000;
    harness->step();
    EXPECT_TRUE(overlay->scaleLabels().empty());
}

TEST_F(OverlayLayerTest, LegendsFadeOutWithTheSettingAndComeBack) {
    OverlayLayer* overlay = addOverlay(false);
    ASSERT_NE(overlay, nullptr);
    harness->stepFrames(30);
    ASSERT_FALSE(overlay->scaleLabels().empty());

    state->commonSettings.showAxisLegends = 0;
    // 7/60 s is about 0.117 s, short of the quarter second a full fade takes, so the nodes must
    // still exist.
    harness->stepFrames(7, 1.0f / 60.0f);  // 7 frames: on its way out
    EXPECT_GT(overlay->fade(), 0.0f);
    EXPECT_LT(overlay->lowEdgeLabel()->getOpacity(), 255);
    EXPECT_FALSE(overlay->scaleLabels().empty());
    harness->stepFrames(10);  // past a quarter of a second, and the frame that finds it faded
    EXPECT_FLOAT_EQ(overlay->fade(), 0.0f);
    // Once faded out, the scale's labels and boxes are removed, while the band edge labels stay as
    // nodes at zero opacity.
    EXPECT_TRUE(overlay->scaleLabels().empty());
    EXPECT_TRUE(overlay->scaleBoxes().empty());
    EXPECT_EQ(overlay->lowEdgeLabel()->getOpacity(), 0);
    EXPECT_EQ(textPixels(0, 0, kWidth, kHeight), 0);

    state->commonSettings.showAxisLegends = 1;
    harness->step();
    // One frame is enough to build all nine labels again, though the fade has barely begun.
    EXPECT_EQ(overlay->scaleLabels().size(), 9u);
    EXPECT_GT(overlay->fade(), 0.0f);
    EXPECT_LT(overlay->fade(), 0.1f);
}

TEST_F(OverlayLayerTest, WithoutBandEdgesAndOverThePowerTrace) {
    OverlayLayer* overlay = addOverlay(false);
    ASSERT_NE(overlay, nullptr);
    overlay->setShowsBandEdgeLabels(false);
    // With the low end off the tens, the first label is -90, 6 dB up a 76 dB range: 6 x 400 / 76,
    // about y = 31.6.
    state->displayRangeLow = -96.0f;
    harness->stepFrames(30);
    EXPECT_EQ(overlay->lowEdgeLabel()->getOpacity(), 0);
    EXPECT_EQ(overlay->lowEdgeBox()->getOpacity(), 0);
    EXPECT_EQ(textPixels(0, 0, 100, 3), 0);
    // The lowest amplitude label now stands at its own level near the bottom.
    EXPECT_FLOAT_EQ(overlay->scaleLabels().at(0)->getPositionY(), 6 * kHeight / 76);
    EXPECT_GT(overlay->scaleLabels().at(0)->getOpacity(), 0);

    overlay->setSpectrumMode(false);
    state->hardwareInfo.powerRangeLow = -60.0f;
    state->hardwareInfo.powerRangeHigh = 20.0f;
    harness->step();
    // Outside spectrum mode the scale shows just the two ends of the hardware's power range, with
    // two decimals, and ignores the display range set above.
    EXPECT_EQ(visibleTexts(overlay), (std::vector<std::string>{"-60.00 dBm", "20.00 dBm"}));
    EXPECT_EQ(overlay->lowEdgeLabel()->getOpacity(), 0);
}

}  // namespace
