// A window-sized opaque colour layer drawn first is painted by the frame's clear instead of
// a full-window fill; anything that would make the two differ keeps the layer drawn.
#include <gtest/gtest.h>

#include "cocos2d.h"
#include "testing/TestHarness.h"

using namespace cocos2d;

namespace {

Color3B rgb(const Color4B& c) {
    return Color3B(c.r, c.g, c.b);
}

struct Case {
    const char* what;
    Color4B layer;
    Size size;
    BlendFunc blend;
    bool underlay;   // a small layer below it in z: it is no longer the first thing drawn
    Color3B inside;  // at (480, 320), beside the red sprite
    Color3B corner;  // at (950, 630)
    std::size_t drawCalls;
};

TEST(BackdropClear, TheClearStandsInOnlyForAnOpaquePlainQuadOverTheWholeWindowDrawnFirst) {
    TestHarness harness;
    ASSERT_TRUE(harness.ok());
    Renderer* renderer = Director::getInstance()->getRenderer();
    const Color4B teal(0, 128, 128, 255);
    const Color3B tealRgb(0, 128, 128);
    const Color3B black(0, 0, 0);
    const Color3B half(0, 64, 64);
    const Case cases[] = {
        {"opaque, whole window", teal, Size(960, 640), BlendFunc::ALPHA_NON_PREMULTIPLIED, false, tealRgb,
         tealRgb, 1},
        {"opaque, blending off", teal, Size(960, 640), BlendFunc::DISABLE, false, tealRgb, tealRgb, 1},
        {"larger than the window", teal, Size(2000, 1000), BlendFunc::ALPHA_PREMULTIPLIED, false, tealRgb,
         tealRgb, 1},
        {"translucent", Color4B(0, 128, 128, 128), Size(960, 640), BlendFunc::ALPHA_NON_PREMULTIPLIED, false,
         half, half, 2},
        {"short of the corner", teal, Size(940, 640), BlendFunc::ALPHA_NON_PREMULTIPLIED, false, tealRgb,
         black, 2},
        {"additive", teal, Size(960, 640), BlendFunc::ADDITIVE, false, tealRgb, tealRgb, 2},
        // The small layer below joins the big one's batch: one draw for both, one for the sprite.
        {"not drawn first", teal, Size(960, 640), BlendFunc::ALPHA_NON_PREMULTIPLIED, true, tealRgb, tealRgb,
         2},
    };
    const uint8_t red[4] = {255, 0, 0, 255};
    for (const Case& c : cases) {
        Scene* scene = Scene::create();
        LayerColor* layer = LayerColor::create(c.layer, c.size.width, c.size.height);
        layer->setBlendFunc(c.blend);
        scene->addChild(layer);
        if (c.underlay) {
            scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255), 10, 10), -1);
        }
        // On top, in its own batch (another texture): it must land on the backdrop's colour.
        auto* texture = new Texture2D();
        texture->initWithData(red, sizeof(red), backend::PixelFormat::RGBA8888, 1, 1, Size(1, 1));
        texture->autorelease();
        Sprite* sprite = Sprite::createWithTexture(texture);
        sprite->setScale(200.0f);
        sprite->setPosition(300, 320);
        scene->addChild(sprite);
        harness.runScene(scene);
        harness.stepFrames(2);
        if (!Director::getInstance()->lastFrameDrawn()) {
            Director::getInstance()->requestRedraw();
            harness.step();
        }
        EXPECT_EQ(rgb(harness.pixelAt(480, 320)), c.inside) << c.what;
        EXPECT_EQ(rgb(harness.pixelAt(950, 630)), c.corner) << c.what;
        EXPECT_EQ(rgb(harness.pixelAt(300, 320)), Color3B(255, 0, 0)) << c.what;
        EXPECT_EQ(renderer->getDrawCalls(), c.drawCalls) << c.what;
    }
}

}  // namespace
