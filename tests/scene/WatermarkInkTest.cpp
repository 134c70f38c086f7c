// Where a watermark holds ink, and where that lies on screen: a mark drawn only there must lose
// no texel of its letters, nor lay a blended box over another.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "2d/Node.h"
#include "platform/Image.h"
#include "scene/WatermarkInk.h"

using cocos2d::Rect;

namespace {

// An RGBA image of w x h whose listed texels (x, y from the top) have ink.
cocos2d::Image imageWithInk(int w, int h, const std::vector<std::pair<int, int>>& ink) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(w * h) * 4, 0);
    for (auto [x, y] : ink)
        pixels[static_cast<std::size_t>(y * w + x) * 4 + 3] = 1;  // the faintest ink counts
    cocos2d::Image image;
    image.initWithRawData(pixels.data(), pixels.size(), w, h);
    return image;
}

TEST(WatermarkInk, ABoxPerRunOfInkedColumnsFromItsFirstInkedRowToItsLast) {
    struct Case {
        const char* name;
        int w, h;
        std::vector<std::pair<int, int>> ink;
        std::vector<Rect> boxes;
    };
    const Case cases[] = {
        {"no ink", 4, 3, {}, {}},
        {"one texel in a corner", 4, 3, {{3, 2}}, {Rect(3, 2, 1, 1)}},
        {"a run whose columns reach different rows", 6, 5, {{1, 0}, {2, 4}, {3, 2}}, {Rect(1, 0, 3, 5)}},
        {"two runs a blank column apart",
         6,
         3,
         {{0, 1}, {1, 1}, {3, 0}, {5, 2}, {4, 2}},
         {Rect(0, 1, 2, 1), Rect(3, 0, 3, 3)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(watermark_ink::boxesOf(imageWithInk(c.w, c.h, c.ink)), c.boxes);
    }
    EXPECT_TRUE(watermark_ink::boxesOf(cocos2d::Image()).empty());  // nothing loaded
}

// The shipped marks: every texel with ink inside a box, the boxes apart, and far less to fill
// than the whole image.
TEST(WatermarkInk, TheShippedMarksLoseNoInk) {
    for (const char* file : {"demo.png", "replay.png"}) {
        SCOPED_TRACE(file);
        cocos2d::Image image;
        ASSERT_TRUE(image.initWithImageFile(std::string(TAVIK_RESOURCE_ROOT) + "/res/" + file));
        const std::vector<Rect> boxes = watermark_ink::boxesOf(image);
        ASSERT_FALSE(boxes.empty());
        float area = 0.0f;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            area += boxes[i].size.width * boxes[i].size.height;
            for (std::size_t j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE(boxes[i].intersectsRect(boxes[j]));
        }
        EXPECT_LT(area, 0.6f * static_cast<float>(image.getWidth() * image.getHeight()));
        std::size_t lost = 0;
        for (int y = 0; y < image.getHeight(); ++y) {
            for (int x = 0; x < image.getWidth(); ++x) {
                if (image.getData()[(static_cast<std::size_t>(y) * image.getWidth() + x) * 4 + 3] == 0)
                    continue;
                const cocos2d::Vec2 centre(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                bool inside = false;
                for (const Rect& box : boxes)
                    inside = inside || box.containsPoint(centre);
                lost += inside ? 0 : 1;
            }
        }
        EXPECT_EQ(lost, 0u);
    }
}

TEST(WatermarkInk, ClipRectsFollowTheNodeAndJoinWhereTheirMarginsMeet) {
    cocos2d::Node* node = cocos2d::Node::create();
    node->setContentSize(cocos2d::Size(200, 100));  // a 100 x 50 image drawn twice its size
    node->setPosition(10, 20);
    const cocos2d::Size image(100, 50);
    // A box at the image's top-left corner: its rows run down from the top, the node's y up.
    EXPECT_EQ(watermark_ink::clipRectsFor({Rect(0, 0, 10, 5)}, *node, image),
              std::vector<Rect>({Rect(9, 109, 22, 12)}));
    // Half a texel apart on screen, so the widened boxes overlap: one rectangle.
    EXPECT_EQ(watermark_ink::clipRectsFor({Rect(0, 0, 10, 5), Rect(10.5f, 0, 5, 5)}, *node, image),
              std::vector<Rect>({Rect(9, 109, 33, 12)}));
    EXPECT_EQ(watermark_ink::clipRectsFor({Rect(0, 0, 10, 5), Rect(20, 0, 5, 5)}, *node, image).size(), 2u);
    // Mirrored: the same box lands at the other end.
    node->setScaleX(-1.0f);
    node->setAnchorPoint(cocos2d::Vec2::ZERO);
    EXPECT_EQ(watermark_ink::clipRectsFor({Rect(0, 0, 10, 5)}, *node, image),
              std::vector<Rect>({Rect(-11, 109, 22, 12)}));
    EXPECT_TRUE(watermark_ink::clipRectsFor({Rect(0, 0, 10, 5)}, *node, cocos2d::Size()).empty());
}

}  // namespace
