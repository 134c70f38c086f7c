// Rich texts: elements side by side, their size, bold and underline, colour, and wrapping at
// a set width.
#include "WidgetFixture.h"
#include "ui/RichElementText.h"
#include "ui/RichText.h"

using namespace cocos2d;

namespace {

// Checks the layout of rich texts by their sizes and the drawing of them by the pixels of a
// rendered frame. element makes the pieces that most tests push into a text, and formatText then
// lays them out so that sizes can be read without a frame. measure gives the size of a plain label
// in the same font, the yardstick for the layout, while lit counts bright pixels in the scene once
// harness->step() has drawn it.
class RichTextTest : public tavik_test::WidgetFixture {
  protected:
    ui::RichElementText* element(const std::string& text, float size, uint32_t flags = 0,
                                 Color3B color = Color3B::WHITE) {
        return ui::RichElementText::create(0, color, 255, text, tavik_test::kFont, size, flags);
    }
    Size measure(const std::string& text, float size) {
        return Label::createWithTTF(text, tavik_test::kFont, size)->getContentSize();
    }
    // Lit pixels in a band of rows.
    int lit(int x0, int x1, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                Color4B c = at(x, y);
                // One bright channel is enough, so coloured text counts as well as white; each
                // comparison adds 0 or 1.
                n += c.r > 128 || c.g > 128 || c.b > 128;
            }
        }
        return n;
    }
};

TEST_F(RichTextTest, ElementsSitSideBySideAndSizeTheWidget) {
    ui::RichText* text = ui::RichText::create();
    text->pushBackElement(element("Grade ", 24));
    text->pushBackElement(element("A", 75));
    text->formatText();
    const Size a = measure("Grade ", 24);
    const Size b = measure("A", 75);
    // Widths add up along the line, but the line is only as high as its tallest element, the
    // 75-point letter.
    EXPECT_FLOAT_EQ(text->getContentSize().width, a.width + b.width);
    EXPECT_FLOAT_EQ(text->getContentSize().height, b.height);
}

TEST_F(RichTextTest, BoldIsWiderAndDarkerUnderlineDrawsBelowTheLetters) {
    ui::RichText* plain = ui::RichText::create();
    plain->pushBackElement(element("SITE", 24));
    plain->formatText();
    ui::RichText* styled = ui::RichText::create();
    styled->pushBackElement(
        element("SITE", 24, ui::RichElementText::BOLD_FLAG | ui::RichElementText::UNDERLINE_FLAG));
    styled->formatText();
    EXPECT_GT(styled->getContentSize().width, plain->getContentSize().width);
    EXPECT_EQ(styled->getContentSize().height, plain->getContentSize().height);

    for (ui::RichText* t : {plain, styled}) {
        // With the anchor at zero the position is the lower-left corner, so the pixel rows below
        // can be counted up from 100 and 200.
        t->setAnchorPoint(Vec2::ZERO);
        scene->addChild(t);
    }
    plain->setPosition(Vec2(20, 200));
    styled->setPosition(Vec2(20, 100));
    harness->step();
    const float h = plain->getContentSize().height;
    // The underline's row: a band low in the line, lit across the text only when underlined.
    const int band = static_cast<int>(h * 0.12f);
    // The plain text's width serves for both, so the extra width of the bold one cannot raise its
    // count.
    const int w = static_cast<int>(plain->getContentSize().width);
    // The band is two rows, 2 w pixels. More than w lit means over half of it, which an underline
    // gives; the plain text must stay under a quarter.
    EXPECT_GT(lit(20, 20 + w, 100 + band, 100 + band + 2), w);
    EXPECT_LT(lit(20, 20 + w, 200 + band, 200 + band + 2), w / 2);
    // Bold strokes light more pixels.
    EXPECT_GT(lit(20, 20 + w, 100 + band + 3, 100 + static_cast<int>(h)),
              lit(20, 20 + w, 200 + band + 3, 200 + static_cast<int>(h)));
}

TEST_F(RichTextTest, ColourAndOpacityComeFromTheElement) {
    ui::RichText* text = ui::RichText::create();
    text->pushBackElement(
        ui::RichElementText::create(1, Color3B(25, 176, 0), 255, "WWWW", tavik_test::kFont, 40));
    text->setAnchorPoint(Vec2::ZERO);
    text->setPosition(Vec2(10, 10));
    scene->addChild(text);
    harness->step();
    int green = 0;
    int other = 0;
    for (int y = 10; y < 60; ++y) {
        for (int x = 10; x < 120; ++x) {
            Color4B c = at(x, y);
            // Skips the soft edges of the letters: at half coverage on black the colour is about
            // (12, 88, 0). What passes should have red near 25 and no blue, well under 60.
            if (c.g > 100) {
                ++green;
                other += c.r > 60 || c.b > 60;
            }
        }
    }
    EXPECT_GT(green, 100);
    EXPECT_EQ(other, 0);
}

TEST_F(RichTextTest, AFixedWidthBreaksBetweenElementsAndWrapsLongOnes) {
    ui::RichText* text = ui::RichText::create();
    // Must come before setContentSize: a widget that adapts to its content would not take the
    // width of 120.
    text->ignoreContentAdaptWithSize(false);
    text->setContentSize(Size(120, 10));
    text->pushBackElement(element("alpha ", 20));
    text->pushBackElement(element("beta gamma delta epsilon", 20));
    text->formatText();
    // The second element does not fit beside the first; it starts a line and wraps inside it.
    EXPECT_EQ(text->getContentSize().width, 120);
    ui::RichText* adapting = ui::RichText::create();
    adapting->pushBackElement(element("alpha ", 20));
    adapting->formatText();
    EXPECT_GT(adapting->getContentSize().width, 0);
    // One formatted line is the unit of height. More than 2.5 of them means at least three lines:
    // one for the first element and two or more for the second.
    EXPECT_GT(text->getVirtualRendererSize().height, 2.5f * adapting->getContentSize().height);
}

}  // namespace
