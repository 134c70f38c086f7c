// The grade lines on real GL under Xvfb: the block in the plot's top-right corner
// on its box, the grade letter in its colour, SSID bytes that are not UTF-8, and
// the block hidden with its box on the sub-GHz band or with the names off.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "2d/Scene.h"
#include "core/AppState.h"
#include "display/SpectrumMeasureLayer.h"
#include "platform/FileUtils.h"
#include "support/AppStateReset.h"
#include "testing/TestHarness.h"

using namespace cocos2d;

namespace {

// select() gives this address to both the access point and the selection, which is how the two
// match. The 00 and 1a bytes also show that the address prints as two lower-case hex digits a
// byte.
const std::array<uint8_t, 6> kBssid{0x00, 0x1a, 0x2b, 0xc3, 0xd4, 0xff};

class SpectrumMeasureLayerTest : public ::testing::Test {
  protected:
    // The harness comes first because the scene runs on it and pixels are read back from it. The
    // state is reset before its fields are set, or the reset would undo them.
    void SetUp() override {
        harness = std::make_unique<TestHarness>(640, 480);
        ASSERT_TRUE(harness->ok());
        FileUtils::getInstance()->setSearchPaths({"res/desktop/sd", "res", ""});
        state = &tavik_test::resetAppState();
        state->deviceClass = 3;
        state->spectrumSettings.band = 0;
        state->noiseLevel = -95.0f;
        state->channelFocusShown = false;
        state->selectedAccessPoint = SelectedAccessPoint();
        scene = Scene::create();
        harness->runScene(scene);
        harness->step();
        layer = SpectrumMeasureLayer::create();
        ASSERT_NE(layer, nullptr);
        layer->setPosition(kLeft, kBottom);
        layer->setContentSize(Size(kWidth, kHeight));
        scene->addChild(layer);
    }
    void TearDown() override {
        {
            // The block ends, and the locks go, before harness.reset() takes the scene down, so
            // that teardown does not run under them. The points are cleared because the AppState
            // is not owned by the fixture and outlives it.
            AppState::AllLocksGuard locks(*state);
            state->clearAccessPoints();
        }
        state->selectedAccessPoint = SelectedAccessPoint();
        harness.reset();
    }
    // Adds a graded point and selects it by address; the labels follow on the next step. The SSID
    // must fit point->ssid, since the copy has no bound of its own. The length travels in its own
    // field, so a zero byte inside the name does not end it.
    void select(const std::string& ssid, float grade) {
        auto point = std::make_unique<AccessPoint>();
        point->ssidLength = static_cast<uint8_t>(ssid.size());
        std::copy(ssid.begin(), ssid.end(), point->ssid.begin());
        point->bssid = kBssid;
        point->rssi = -60.0f;
        point->isGraded = true;
        point->grade = grade;
        point->spanNoiseLevel = -85.0f;
        {
            // Held for the push alone and released before the caller steps the harness.
            SpinLockGuard lock(state->accessPointListLock);
            state->accessPoints.push_back(std::move(point));
        }
        state->selectedAccessPoint.bssid = kBssid;
    }
    // Pixels inside a node's box (in the layer's points) that match.
    template <typename Match>
    int pixelsIn(const Rect& box, Match match) {
        int count = 0;
        // Both ranges are cut to whole pixels and leave out the upper edge: a side from 10.6 to
        // 14.2 is scanned from 10 to 13. A box without area counts 0.
        for (int y = static_cast<int>(box.getMinY()); y < static_cast<int>(box.getMaxY()); ++y)
            for (int x = static_cast<int>(box.getMinX()); x < static_cast<int>(box.getMaxX()); ++x)
                if (match(harness->pixelAt(kLeft + x, kBottom + y)))
                    ++count;
        return count;
    }

    // The layer takes 600 by 400 of the 640 by 480 window. As its offset is not zero, layer points
    // and window pixels differ, and pixelsIn() has to add kLeft and kBottom.
    static constexpr float kLeft = 10, kBottom = 20, kWidth = 600, kHeight = 400;
    std::unique_ptr<TestHarness> harness;
    Scene* scene = nullptr;
    AppState* state = nullptr;
    SpectrumMeasureLayer* layer = nullptr;
};

TEST_F(SpectrumMeasureLayerTest, TheBlockStandsInTheTopRightCornerWithTheGradeInItsColour) {
    select("Office", 75.0f);  // C, yellow
    harness->step();
    EXPECT_EQ(layer->nameLabel()->getString(), "Office  [00:1a:2b:c3:d4:ff]");
    EXPECT_EQ(layer->gradeLabel()->getString(), "C");
    ASSERT_NE(layer->box(), nullptr);

    // Right edges: name, level and ratio on one line 64 + 4 points from the right;
    // caption, grade and level side by side on the second row.
    const Rect name = layer->nameLabel()->getBoundingBox();
    const Rect caption = layer->gradeCaptionLabel()->getBoundingBox();
    const Rect grade = layer->gradeLabel()->getBoundingBox();
    const Rect level = layer->levelLabel()->getBoundingBox();
    const Rect ratio = layer->ratioLabel()->getBoundingBox();
    // The shared right edge is at 600 - 68 = 532 and the top at 400 - 14 = 386; the other lines
    // are checked relative to these.
    EXPECT_FLOAT_EQ(name.getMaxX(), kWidth - 68);
    EXPECT_FLOAT_EQ(name.getMaxY(), kHeight - 14);
    EXPECT_FLOAT_EQ(level.getMaxX(), kWidth - 68);
    // The second row hangs from its right end: the level stops at 532, the grade stops where the
    // level starts, and the caption where the grade starts. A wider level text therefore moves
    // both to the left.
    EXPECT_FLOAT_EQ(grade.getMaxX(), level.getMinX());
    EXPECT_FLOAT_EQ(caption.getMaxX(), grade.getMinX());
    EXPECT_FLOAT_EQ(level.getMaxY(), name.getMinY() - 3);
    EXPECT_FLOAT_EQ(ratio.getMaxY(), caption.getMinY() - 3);
    const Rect box = layer->box()->getBoundingBox();
    EXPECT_FLOAT_EQ(box.getMaxX(), name.getMaxX() + 4);
    EXPECT_FLOAT_EQ(box.getMaxY(), name.getMaxY() + 2);
    EXPECT_FLOAT_EQ(box.getMinY(), ratio.getMinY() - 2);
    // Which line is widest depends on the texts and the font, so the left side is checked as a
    // bound, not as an exact value.
    EXPECT_LE(box.getMinX(), std::min({name.getMinX(), caption.getMinX(), ratio.getMinX()}) - 4);

    // Antialiased edges blend with what lies behind them, so a few clearly yellow pixels are
    // enough; an exact colour or count would depend on the font rendering.
    EXPECT_GT(pixelsIn(grade, [](const Color4B& c) { return c.r > 150 && c.g > 150 && c.b < 60; }), 5)
        << "a yellow letter";
    EXPECT_GT(pixelsIn(name, [](const Color4B& c) { return c.r > 120 && c.r == c.b; }), 20) << "grey name";
    EXPECT_EQ(pixelsIn(Rect(0, 0, 300, 200), [](const Color4B& c) { return c.r + c.g + c.b > 0; }), 0)
        << "nothing away from the corner";
}

TEST_F(SpectrumMeasureLayerTest, SsidBytesThatAreNotUtf8ShowAsReplacementCharacters) {
    // A hex escape swallows every hex digit after it, so \xFE must end its literal before c, a and
    // f. The explicit length of 8 keeps the zero byte, where a plain C string would stop.
    select(std::string("\xFF\xFE"
                       "caf\xC3"
                       "\x00"
                       "x",
                       8),
           95.0f);
    harness->step();
    // The expected length is 29: 8 for the SSID with its zero byte, 2 spaces, and 19 for the
    // address (12 digits, 5 colons, 2 brackets).
    Label* name = layer->nameLabel();
    // Two stray bytes, a cut sequence: three U+FFFD among the characters, none dropped.
    EXPECT_EQ(name->getStringLength(), 8 + 2 + 19);
    EXPECT_GT(name->getContentSize().width, 0.0f);
    EXPECT_GT(pixelsIn(name->getBoundingBox(), [](const Color4B& c) { return c.r > 120; }), 40);
}

TEST_F(SpectrumMeasureLayerTest, HiddenOnSubGHzAndWithTheNamesOffTheBoxGoes) {
    harness->step();
    ASSERT_NE(layer->box(), nullptr);
    EXPECT_EQ(layer->nameLabel()->getString(), "No access point selected");
    EXPECT_EQ(layer->nameLabel()->getOpacity(), 255);

    struct Case {
        const char* name;
        int32_t band;
        uint8_t showSsidInfo;
    } cases[] = {{"sub-GHz", 2, 1}, {"names off", 0, 0}, {"names off on 5 GHz", 1, 0}};
    // Each round ends by restoring the visible state, so the next case starts with the box up and
    // the hiding is shown to be reversible.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state->spectrumSettings.band = c.band;
        state->spectrumSettings.showSsidInfo = c.showSsidInfo;
        harness->step();
        // The box is taken away while the labels stay and turn transparent, so box() has to be
        // asked again after a step instead of being kept.
        EXPECT_EQ(layer->box(), nullptr);
        for (Label* label : {layer->nameLabel(), layer->gradeLabel(), layer->ratioLabel()})
            EXPECT_EQ(label->getOpacity(), 0);
        EXPECT_EQ(
            pixelsIn(Rect(0, 0, kWidth, kHeight), [](const Color4B& px) { return px.r + px.g + px.b > 0; }),
            0);
        state->spectrumSettings.band = 0;
        state->spectrumSettings.showSsidInfo = 1;
        harness->step();
        EXPECT_NE(layer->box(), nullptr);
    }

    // With the channel guide's popover up the hint goes, the box stays around the empty lines.
    state->channelFocusShown = true;
    harness->step();
    EXPECT_EQ(layer->nameLabel()->getString(), "");
    EXPECT_NE(layer->box(), nullptr);
}

}  // namespace
