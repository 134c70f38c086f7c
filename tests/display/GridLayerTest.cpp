// The graticule layer on real GL under Xvfb: its box, lines and clipping, and
// that unchanged settings cost no rebuild.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "2d/DrawNode.h"
#include "2d/Scene.h"
#include "display/GridLayer.h"
#include "testing/TestHarness.h"

using namespace cocos2d;

namespace {

constexpr int kBorderGrey = 128;  // 0.5
constexpr int kMajorGrey = 38;    // 0.15
constexpr int kMinorGrey = 26;    // 0.1

::testing::AssertionResult grey(const Color4B& c, int expected) {
    if (std::abs(c.r - expected) > 2 || std::abs(c.g - expected) > 2 || std::abs(c.b - expected) > 2)
        return ::testing::AssertionFailure()
               << "got (" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ") expected grey " << expected;
    return ::testing::AssertionSuccess();
}

class GridLayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        harness = std::make_unique<TestHarness>(400, 300);
        ASSERT_TRUE(harness->ok());
        scene = Scene::create();
        harness->runScene(scene);
        harness->step();
    }
    void TearDown() override { harness.reset(); }
    GridLayer* addGrid(float x, float y, float width, float height) {
        GridLayer* grid = GridLayer::create();
        if (!grid)
            return nullptr;
        grid->setPosition(x, y);
        grid->setContentSize(Size(width, height));
        grid->redraw();
        scene->addChild(grid);
        return grid;
    }
    // A pixel of the grid at (x, y) in its own points.
    Color4B at(int x, int y) { return harness->pixelAt(kLeft + x, kBottom + y); }

    static constexpr int kLeft = 20, kBottom = 30;
    std::unique_ptr<TestHarness> harness;
    Scene* scene = nullptr;
};

TEST_F(GridLayerTest, BorderAndMajorLinesLieOnTheDivisions) {
    // 202 x 162: ten columns of 20 points and eight rows of 20 inside a box from 1 to W - 1.
    ASSERT_NE(addGrid(kLeft, kBottom, 202, 162), nullptr);
    harness->step();
    // Lines are two points wide about their position: x = 1 covers pixels 0 and 1.
    EXPECT_TRUE(grey(at(51, 0), kBorderGrey)) << "bottom border";
    EXPECT_TRUE(grey(at(51, 1), kBorderGrey)) << "bottom border";
    EXPECT_TRUE(grey(at(51, 161), kBorderGrey)) << "top border";
    EXPECT_TRUE(grey(at(1, 51), kBorderGrey)) << "left border";
    EXPECT_TRUE(grey(at(201, 51), kBorderGrey)) << "right border";
    EXPECT_TRUE(grey(at(101, 51), kBorderGrey)) << "centre line";
    EXPECT_TRUE(grey(at(61, 51), kMajorGrey)) << "major vertical line x = 61";
    EXPECT_TRUE(grey(at(51, 41), kMajorGrey)) << "major horizontal line y = 41";
    EXPECT_TRUE(grey(at(53, 51), kMinorGrey)) << "minor vertical line x = 53";
    EXPECT_TRUE(grey(at(51, 51), 0)) << "between the lines";
    EXPECT_TRUE(grey(at(-2, 51), 0)) << "left of the layer";
    EXPECT_TRUE(grey(at(204, 51), 0)) << "right of the layer";
}

TEST_F(GridLayerTest, LinesOutsideTheBoxAreClipped) {
    GridLayer* grid = addGrid(kLeft, kBottom, 202, 162);
    ASSERT_NE(grid, nullptr);
    grid->setShowMinorGrid(false);
    grid->setFixedDivisions(false);
    grid->setHorizontalLineScale(-12.0f, 50.0f);  // majors at -12, 38, 88, 138
    harness->step();
    EXPECT_TRUE(grey(at(51, 38), kMajorGrey));
    EXPECT_TRUE(grey(at(51, 138), kMajorGrey));
    EXPECT_TRUE(grey(at(51, -12), 0)) << "the origin's line lies below the layer";
}

TEST_F(GridLayerTest, LinesRepeatedLaterAreLeftOutWithoutChangingAPixel) {
    // A plot's size with a half point, scales on which majors fall on minors and the border, and
    // every kind of line and tick: many lines are repeated by later ones.
    const float width = 361.0f, height = 202.5f;
    GridLayer* grid = addGrid(kLeft, kBottom, width, height);
    ASSERT_NE(grid, nullptr);
    grid->setShowCrosshair(true);
    grid->setShowMajorTicks(true);
    grid->setShowMinorTicks(true);
    grid->setFixedDivisions(false);
    grid->setHorizontalLineScale(1.0f, 40.0f);
    grid->setLeftTickScale(1.0f, 40.0f);
    harness->step();
    int frameWidth = 0, frameHeight = 0;
    const std::vector<uint8_t> drawn = harness->readFrame(&frameWidth, &frameHeight);

    // Every line, in order, into a plain node with the layer's unblended drawing.
    const std::vector<Graticule::Line> lines = Graticule::lines(grid->settings(), width, height);
    ASSERT_LT(grid->drawNode()->getVertexCount(), 2 * lines.size()) << "nothing was left out";
    grid->removeFromParent();
    DrawNode* all = DrawNode::create();
    ASSERT_NE(all, nullptr);
    all->setBlendFunc(BlendFunc::DISABLE);
    all->setPosition(kLeft, kBottom);
    for (const Graticule::Line& line : lines)
        all->drawLine(Vec2(line.x0, line.y0), Vec2(line.x1, line.y1),
                      Color4F(line.grey, line.grey, line.grey, 1.0f));
    scene->addChild(all);
    harness->step();
    int w = 0, h = 0;
    const std::vector<uint8_t> reference = harness->readFrame(&w, &h);
    ASSERT_EQ(w, frameWidth);
    ASSERT_EQ(h, frameHeight);

    // All the lines lie in the layer's box, so the whole frame compares.
    ASSERT_EQ(drawn.size(), reference.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < drawn.size(); ++i)
        differing += drawn[i] != reference[i];
    EXPECT_EQ(differing, 0u);
}

TEST_F(GridLayerTest, OnlyChangedSettingsRebuildTheDrawing) {
    GridLayer* grid = addGrid(kLeft, kBottom, 202, 162);
    ASSERT_NE(grid, nullptr);
    const unsigned before = grid->redrawCount();
    const std::size_t vertices = grid->drawNode()->getVertexCount();

    // What the main scene does every frame with an unchanged mask and range.
    for (int frame = 0; frame < 3; ++frame) {
        grid->setShowCrosshair(true);
        grid->setShowMajorTicks(true);
        grid->setShowMinorGrid(true);
        grid->setHorizontalLineScale(0.0f, 400.0f);
        grid->setLeftTickScale(0.0f, 400.0f);
    }
    EXPECT_EQ(grid->redrawCount(), before);

    grid->setShowCrosshair(false);
    EXPECT_EQ(grid->redrawCount(), before + 1);
    EXPECT_LT(grid->drawNode()->getVertexCount(), vertices);

    grid->setHorizontalLineScale(NAN, 400.0f);  // a NaN never equals what is stored
    grid->setHorizontalLineScale(NAN, 400.0f);
    EXPECT_EQ(grid->redrawCount(), before + 3);

    grid->setContentSize(Size(100, 100));  // a new size waits for the caller's redraw
    EXPECT_EQ(grid->redrawCount(), before + 3);
}

}  // namespace
