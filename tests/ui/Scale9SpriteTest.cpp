// Nine-slice sprites: caps that keep their size, stretching without slices, insets, caps that
// shrink in a small box, and tint.
#include <vector>

#include "WidgetFixture.h"
#include "ui/ImageView.h"
#include "ui/Scale9Sprite.h"

using namespace cocos2d;
using tavik_test::near;

namespace {

const Color4B kBlue(0, 0, 255, 255);
const Color4B kRed(255, 0, 0, 255);

// 30 x 30: a blue frame 10 pixels wide around a red centre.
Texture2D* framedTexture() {
    std::vector<uint8_t> pixels(30 * 30 * 4);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            bool centre = x >= 10 && x < 20 && y >= 10 && y < 20;
            const Color4B& c = centre ? kRed : kBlue;
            uint8_t* p = &pixels[static_cast<std::size_t>((y * 30 + x) * 4)];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = 255;
        }
    }
    auto* texture = new Texture2D();
    texture->initWithData(pixels.data(), pixels.size(), backend::PixelFormat::RGBA8888, 30, 30, Size(30, 30));
    texture->setAliasTexParameters();
    texture->autorelease();
    return texture;
}

class Scale9SpriteTest : public tavik_test::WidgetFixture {
  protected:
    // A sprite of the framed texture with its lower-left corner at (50, 50).
    ui::Scale9Sprite* place(const Size& size) {
        ui::Scale9Sprite* sprite = ui::Scale9Sprite::createWithTexture(framedTexture());
        sprite->setAnchorPoint(Vec2::ZERO);
        sprite->setPosition(50, 50);
        sprite->setContentSize(size);
        scene->addChild(sprite);
        harness->step();
        return sprite;
    }
    int redPixels(int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                n += near(at(x, y), kRed, 40);
            }
        }
        return n;
    }
};

TEST_F(Scale9SpriteTest, DefaultCapsAreAThirdAndKeepTheirSize) {
    ui::Scale9Sprite* sprite = place(Size(200, 100));
    EXPECT_EQ(sprite->getOriginalSize(), Size(30, 30));
    // The frame stays 10 points wide however large the box.
    EXPECT_TRUE(near(at(55, 100), kBlue));
    EXPECT_TRUE(near(at(62, 100), kRed));
    EXPECT_TRUE(near(at(237, 100), kRed));
    EXPECT_TRUE(near(at(244, 100), kBlue));
    EXPECT_TRUE(near(at(150, 144), kBlue));
    EXPECT_TRUE(near(at(150, 137), kRed));
    EXPECT_EQ(redPixels(50, 50, 250, 150), 180 * 80);
}

TEST_F(Scale9SpriteTest, WithoutSlicesTheWholeImageStretches) {
    ui::Scale9Sprite* sprite = place(Size(300, 150));
    sprite->setScale9Enabled(false);
    harness->step();
    EXPECT_TRUE(near(at(120, 125), kBlue));  // 70 points in: inside the stretched frame
    EXPECT_TRUE(near(at(200, 125), kRed));
}

TEST_F(Scale9SpriteTest, InsetsSetOnOneSideKeepTheDefaultsOfTheOther) {
    ui::Scale9Sprite* sprite = place(Size(200, 100));
    sprite->setInsetLeft(5);
    sprite->setInsetRight(5);
    harness->step();
    // Left cap 5 points: half the blue frame, then the stretched rest of the image.
    EXPECT_TRUE(near(at(52, 100), kBlue));
    EXPECT_TRUE(near(at(150, 100), kRed));
    EXPECT_TRUE(near(at(150, 144), kBlue));  // top cap still 10
    sprite->setCapInsets(Rect::ZERO);
    harness->step();
    EXPECT_EQ(redPixels(50, 50, 250, 150), 180 * 80);
}

TEST_F(Scale9SpriteTest, CapsShrinkInABoxSmallerThanThem) {
    place(Size(12, 12));
    EXPECT_EQ(redPixels(50, 50, 62, 62), 0);
    EXPECT_TRUE(near(at(51, 51), kBlue));
    EXPECT_TRUE(near(at(63, 63), Color4B(0, 0, 0, 255)));
}

TEST_F(Scale9SpriteTest, ColourAndOpacityTint) {
    ui::Scale9Sprite* sprite = place(Size(100, 100));
    sprite->setColor(Color3B(64, 64, 64));
    harness->step();
    EXPECT_TRUE(near(at(100, 100), Color4B(64, 0, 0, 255)));
    sprite->setOpacity(0);
    harness->step();
    EXPECT_TRUE(near(at(100, 100), Color4B(0, 0, 0, 255)));
}

TEST_F(Scale9SpriteTest, ImageViewShowsATextureRectAsNineSlices) {
    // A rectangle of the image is the image the slices cut.
    ui::ImageView* image = ui::ImageView::create();
    image->loadTexture("ButtonUnselected.png");
    image->ignoreContentAdaptWithSize(true);
    EXPECT_EQ(image->getContentSize(), Size(48, 30));
    image->setTextureRect(Rect(0, 0, 24, 15));
    EXPECT_EQ(image->getContentSize(), Size(24, 15));
    image->setScale9Enabled(true);
    image->setContentSize(Size(80, 40));
    EXPECT_EQ(image->getContentSize(), Size(80, 40));
    EXPECT_EQ(image->getVirtualRendererSize(), Size(24, 15));
    image->loadTexture("missing-image.png");
    EXPECT_EQ(image->getVirtualRendererSize(), Size::ZERO);
}

}  // namespace
