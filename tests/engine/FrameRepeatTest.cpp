// Frames that repeat the last one are not drawn, and every kind of change is: moved or recoloured
// nodes, texture pixels, line geometry, a capture waiting for the frame.
#include <gtest/gtest.h>

#include <string>

#include "cocos2d.h"
#include "testing/TestHarness.h"

using namespace cocos2d;

namespace {

class FrameRepeat : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(harness.ok());
        Scene* scene = Scene::create();
        layer = LayerColor::create(Color4B(0, 0, 255, 255), 100, 100);
        scene->addChild(layer);
        const uint8_t red[4] = {255, 0, 0, 255};
        texture = new Texture2D();
        texture->initWithData(red, sizeof(red), backend::PixelFormat::RGBA8888, 1, 1, Size(1, 1));
        texture->autorelease();
        sprite = Sprite::createWithTexture(texture);
        sprite->setScale(20.0f);
        sprite->setPosition(300, 300);
        scene->addChild(sprite);
        lines = DrawNode::create(1.0f);
        lines->drawLine(Vec2(500, 100), Vec2(600, 100), Color4F::WHITE);
        scene->addChild(lines);
        harness.runScene(scene);
        harness.stepFrames(2);
    }

    // Steps one frame and answers whether it was drawn.
    bool drawn() {
        harness.step();
        return Director::getInstance()->lastFrameDrawn();
    }

    TestHarness harness;
    LayerColor* layer = nullptr;
    Texture2D* texture = nullptr;
    Sprite* sprite = nullptr;
    DrawNode* lines = nullptr;
};

TEST_F(FrameRepeat, ASteadyScreenIsDrawnOnceAndKeptInTheBackBuffer) {
    EXPECT_FALSE(drawn());
    EXPECT_FALSE(drawn());
    EXPECT_EQ(harness.pixelAt(300, 300), Color4B(255, 0, 0, 255));
    EXPECT_EQ(harness.pixelAt(50, 50), Color4B(0, 0, 255, 255));
}

TEST_F(FrameRepeat, EveryKindOfChangeIsDrawn) {
    layer->setColor(Color3B(0, 255, 0));
    EXPECT_TRUE(drawn());
    EXPECT_EQ(harness.pixelAt(50, 50), Color4B(0, 255, 0, 255));
    EXPECT_FALSE(drawn());

    sprite->setPosition(400, 300);
    EXPECT_TRUE(drawn());
    EXPECT_FALSE(drawn());

    const uint8_t white[4] = {255, 255, 255, 255};
    texture->updateWithData(white, 0, 0, 1, 1);
    EXPECT_TRUE(drawn());
    EXPECT_EQ(harness.pixelAt(400, 300), Color4B(255, 255, 255, 255));

    // Cleared and drawn again the same: a repeat. Moved: a change.
    lines->clear();
    lines->drawLine(Vec2(500, 100), Vec2(600, 100), Color4F::WHITE);
    EXPECT_FALSE(drawn());
    lines->clear();
    lines->drawLine(Vec2(500, 110), Vec2(600, 110), Color4F::WHITE);
    EXPECT_TRUE(drawn());

    Director::getInstance()->requestRedraw();
    EXPECT_TRUE(drawn());
}

// Changes that leave the vertices' sum, or each vertex, as they were, only in other places:
// two sprites trading places, two moving by the same amount in opposite directions, one
// mirrored about its centre (its corners trade texture coordinates).
TEST_F(FrameRepeat, ChangesThatKeepEveryVertexButMoveItAreDrawn) {
    const uint8_t greenTexel[4] = {0, 255, 0, 255};
    Texture2D* greenTexture = new Texture2D();
    greenTexture->initWithData(greenTexel, sizeof(greenTexel), backend::PixelFormat::RGBA8888, 1, 1,
                               Size(1, 1));
    greenTexture->autorelease();
    Sprite* green = Sprite::createWithTexture(greenTexture);
    green->setScale(20.0f);
    green->setPosition(600, 300);
    Director::getInstance()->getRunningScene()->addChild(green);
    EXPECT_TRUE(drawn());
    EXPECT_FALSE(drawn());

    sprite->setPosition(600, 300);
    green->setPosition(300, 300);
    EXPECT_TRUE(drawn()) << "traded places";
    EXPECT_EQ(harness.pixelAt(300, 300), Color4B(0, 255, 0, 255));
    EXPECT_EQ(harness.pixelAt(600, 300), Color4B(255, 0, 0, 255));
    EXPECT_FALSE(drawn());

    sprite->setPosition(610, 300);
    green->setPosition(290, 300);
    EXPECT_TRUE(drawn()) << "moved apart by the same amount";
    EXPECT_FALSE(drawn());

    sprite->setScaleX(-20.0f);
    EXPECT_TRUE(drawn()) << "mirrored";
    EXPECT_FALSE(drawn());
}

TEST_F(FrameRepeat, FullyTransparentNodesChangingAreNoChange) {
    sprite->setOpacity(0);
    EXPECT_TRUE(drawn());  // the sprite is gone from the picture
    sprite->setPosition(700, 500);
    EXPECT_FALSE(drawn());
    EXPECT_EQ(harness.pixelAt(300, 300), Color4B(0, 0, 0, 255));

    // Lines faded out with the panel that holds them, still redrawn while hidden.
    Node* panel = Node::create();
    panel->setCascadeOpacityEnabled(true);
    lines->retain();
    lines->removeFromParent();
    panel->addChild(lines);
    lines->release();
    Director::getInstance()->getRunningScene()->addChild(panel);
    panel->setOpacity(0);
    EXPECT_TRUE(drawn());  // the line is gone
    EXPECT_EQ(harness.pixelAt(550, 100), Color4B(0, 0, 0, 255));
    for (int y : {120, 130}) {
        lines->clear();
        lines->drawLine(Vec2(500, y), Vec2(600, y), Color4F::WHITE);
        EXPECT_FALSE(drawn()) << y;
    }
    panel->setOpacity(255);
    EXPECT_TRUE(drawn());
    // Shown again where it was last drawn (a one-pixel line lands on a row beside y).
    EXPECT_TRUE(harness.pixelAt(550, 129).r == 255 || harness.pixelAt(550, 130).r == 255);
    EXPECT_EQ(harness.pixelAt(550, 120).r, 0);
}

TEST_F(FrameRepeat, ACaptureGetsItsFrameDrawn) {
    bool captured = false;
    utils::captureScreen([&](bool ok, const std::string&) { captured = ok; },
                         ::testing::TempDir() + "frame-repeat-capture.png");
    EXPECT_TRUE(drawn());
    EXPECT_TRUE(captured);
}

}  // namespace
