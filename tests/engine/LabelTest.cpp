// Labels in the M+ faces: measuring, wrapping (English and Japanese), overflow, bad text, and
// what they draw.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "cocos2d.h"
#include "testing/TestHarness.h"

using namespace cocos2d;

namespace {

// The two M+ faces the tests load. Regular is the default here; Bold serves where heavier strokes
// make lit pixels easier to count.
const char* kRegular = "fonts/mplus-TESTFLIGHT-063/mplus-1c-regular.ttf";
const char* kBold = "fonts/mplus-TESTFLIGHT-063/mplus-1c-bold.ttf";

// Each test gets a new 320 x 240 harness running an empty scene. The pixel helpers read the last
// frame, so a test has to call harness->step() after it changes a label and before it counts or
// compares pixels.
class LabelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        harness = std::make_unique<TestHarness>(320, 240);
        ASSERT_TRUE(harness->ok());
        // A fatal failure in SetUp makes gtest skip the test body, so without the font one clear
        // message appears instead of many failed measurements.
        ASSERT_FALSE(FileUtils::getInstance()->fullPathForFilename(kRegular).empty()) << "run scripts/setup";
        scene = Scene::create();
        harness->runScene(scene);
    }
    void TearDown() override { harness.reset(); }
    // Lit pixels (any channel above 128) inside a rectangle of the last frame.
    int litPixels(int x0, int y0, int x1, int y1) {
        int lit = 0;
        // The upper bounds are left out: (0, 0, 320, 99) covers rows 0 to 98, and two rectangles
        // sharing an edge never count a pixel twice.
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                Color4B c = harness->pixelAt(x, y);
                // One channel is enough, so pure red or cyan text counts as lit. A channel at
                // exactly 128 does not, which also drops the faint pixels at glyph edges.
                if (c.r > 128 || c.g > 128 || c.b > 128) {
                    ++lit;
                }
            }
        }
        return lit;
    }
    // The lit part of a rectangle of the last frame: the corner of the lit pixels'
    // bounding box and every pixel inside that box, row by row.
    struct LitImage {
        int left = 0, bottom = 0;
        std::vector<uint32_t> pixels;
    };
    LitImage litImage(int x0, int y0, int x1, int y1) {
        // The box starts inside out, so the first lit pixel sets all four bounds. If nothing is
        // lit, right stays below left and top below bottom, the second pass never runs, and the
        // image comes back empty.
        int left = x1, right = x0 - 1, bottom = y1, top = y0 - 1;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                Color4B c = harness->pixelAt(x, y);
                if (c.r > 128 || c.g > 128 || c.b > 128) {
                    left = std::min(left, x), right = std::max(right, x);
                    bottom = std::min(bottom, y), top = std::max(top, y);
                }
            }
        }
        LitImage image{left, bottom, {}};
        // A second pass is needed because the box is known only after every pixel has been seen.
        // It keeps the dim edge pixels too, so comparing two images also compares their
        // antialiasing.
        for (int y = bottom; y <= top; ++y) {
            for (int x = left; x <= right; ++x) {
                Color4B c = harness->pixelAt(x, y);
                // Packs one pixel into a word with red in the highest byte: opaque cyan (0, 255,
                // 255, 255) becomes 0x00FFFFFF. Equal words mean all four channels are equal.
                image.pixels.push_back(uint32_t(c.r) << 24 | uint32_t(c.g) << 16 | uint32_t(c.b) << 8 | c.a);
            }
        }
        return image;
    }
    std::unique_ptr<TestHarness> harness;
    Scene* scene = nullptr;
};

TEST_F(LabelTest, MeasuresItsTextAndGrowsWithIt) {
    Label* label = Label::createWithTTF("Tavik", kRegular, 20);
    ASSERT_NE(label, nullptr);
    Size one = label->getContentSize();
    // The bounds are loose because the exact numbers depend on the metrics of the face.
    EXPECT_GT(one.width, 30);
    EXPECT_LT(one.width, 80);
    EXPECT_GT(one.height, 20);
    EXPECT_LT(one.height, 40);
    label->setString("Tavik Tavik");
    // Two words and the space between them, hence more than twice the width of one.
    EXPECT_GT(label->getContentSize().width, one.width * 2);
    EXPECT_EQ(label->getContentSize().height, one.height);
    label->setString("Tavik\nTavik");
    EXPECT_EQ(label->getStringNumLines(), 2u);
    // Two equal lines double the height, while the width is that of the widest line and so stays
    // that of one word.
    EXPECT_NEAR(label->getContentSize().height, one.height * 2, 0.01);
    EXPECT_NEAR(label->getContentSize().width, one.width, 0.01);
    Label* bold = Label::createWithTTF("Tavik", kBold, 20);
    EXPECT_GE(bold->getContentSize().width, one.width);
    label->setString("");
    // Empty text measures zero in both directions; no height of one line remains.
    EXPECT_EQ(label->getContentSize(), Size::ZERO);
}

TEST_F(LabelTest, SymbolsAndJapaneseHaveGlyphs) {
    // Text is given as UTF-8 bytes. A hex escape runs on while hex digits follow, so the W safely
    // ends \xB5, but a letter from A to F there would be read into it.
    Label* micro = Label::createWithTTF("\xC2\xB5W \xCE\x94", kRegular, 16);  // µW Δ
    EXPECT_GT(micro->getContentSize().width, 16);
    Label* japanese = Label::createWithTTF("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", kRegular, 20);  // 日本語
    // Nine bytes, three characters: the length counts decoded characters.
    EXPECT_EQ(japanese->getStringLength(), 3);
    // Full-width characters: about one em each.
    EXPECT_NEAR(japanese->getContentSize().width, 60, 6);
    // The same face and size as the Japanese label above. The missing flag tells a real glyph from
    // a substitute, which a width alone could not.
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(kRegular, 20);
    ASSERT_NE(atlas, nullptr);
    EXPECT_FALSE(atlas->getGlyph(U'\u65E5').missing);
    EXPECT_FALSE(atlas->getGlyph(U'\u00B5').missing);
    EXPECT_FALSE(atlas->getGlyph(U'\u0394').missing);  // from the fallback face: M+ has no Greek
    EXPECT_FALSE(atlas->getGlyph(U'\uFFFD').missing);  // what invalid UTF-8 shows
}

TEST_F(LabelTest, WrapsEnglishBetweenWords) {
    Label* label = Label::createWithTTF("alpha beta gamma delta", kRegular, 16);
    float full = label->getContentSize().width;
    // "alpha beta" and "gamma delta" are each about half of the text, so either fits in 60 % of
    // the full width but the whole does not: two lines.
    label->setDimensions(full * 0.6f, 0);
    EXPECT_EQ(label->getStringNumLines(), 2u);
    // With a width set, the label reports that width and not the width of its longest line.
    EXPECT_EQ(label->getContentSize().width, full * 0.6f);
    label->setDimensions(1, 0);  // every word on its own line, each cut where it overflows
    EXPECT_GE(label->getStringNumLines(), 4u);
    // The extra point keeps a rounding difference from wrapping a line that just fits.
    label->setDimensions(full + 1, 0);
    EXPECT_EQ(label->getStringNumLines(), 1u);
}

TEST_F(LabelTest, WrapsJapaneseBetweenAnyTwoCharacters) {
    // 周波数スペクトラム解析 (11 characters, no spaces)
    const std::string text =
        "\xE5\x91\xA8\xE6\xB3\xA2\xE6\x95\xB0\xE3\x82\xB9\xE3\x83\x9A\xE3\x82\xAF\xE3\x83\x88\xE3\x83\xA9\xE3"
        "\x83"
        "\xA0\xE8\xA7\xA3\xE6\x9E\x90";
    Label* label = Label::createWithTTF(text, kRegular, 20, Size(65, 0));
    EXPECT_EQ(label->getStringLength(), 11);
    // Three characters of about 20 points fit in 65.
    EXPECT_EQ(label->getStringNumLines(), 4u);
    label->setOverflow(Label::Overflow::RESIZE_HEIGHT);
    // The height of 10 is far too small for four lines. RESIZE_HEIGHT keeps the width of 65 and
    // replaces the height with what the lines need, more than 4 x 20.
    label->setDimensions(65, 10);
    EXPECT_EQ(label->getContentSize().width, 65);
    EXPECT_GT(label->getContentSize().height, 4 * 20);
}

TEST_F(LabelTest, ShrinkMakesTheTextFitItsBox) {
    Label* label = Label::createWithTTF("a long line that does not fit", kRegular, 20, Size(100, 30));
    label->setOverflow(Label::Overflow::SHRINK);
    EXPECT_LT(label->getRenderingFontSize(), 20);
    // Only the font size gives way; the content size remains the box that was asked for.
    EXPECT_EQ(label->getContentSize(), Size(100, 30));
    // Shrinking is worked out again from the requested size for each text, so a short string
    // returns to 20 and does not keep the smaller size of the long one.
    label->setString("ok");
    EXPECT_EQ(label->getRenderingFontSize(), 20);
}

TEST_F(LabelTest, InvalidUtf8AndMissingGlyphsStillShow) {
    struct Case {
        const char* name;
        std::string bytes;
        int characters;
    };
    // A valid sequence cut short counts as one character: "ab" and the bytes E6 97 give 3. Bytes
    // that can form no valid sequence count one each, so ED A0 80 gives 3 and F4 90 80 80 gives 4.
    // The last row is valid UTF-8, four bytes for one character, and tests a missing glyph
    // instead.
    const Case cases[] = {
        {"stray continuation", std::string("a\x80z"), 3},
        {"truncated sequence at the end", std::string("ab\xE6\x97"), 3},
        {"overlong slash", std::string("\xC0\xAF"), 2},
        {"surrogate", std::string("\xED\xA0\x80"), 3},
        {"above U+10FFFF", std::string("\xF4\x90\x80\x80"), 4},
        {"lone lead bytes", std::string("\xFF\xFE"), 2},
        {"a character no face has", std::string("\xF0\x9F\x82\xA1"), 1},  // a playing card
    };
    for (const Case& c : cases) {
        Label* label = Label::createWithTTF(c.bytes, kRegular, 16);
        ASSERT_NE(label, nullptr) << c.name;
        EXPECT_EQ(label->getStringLength(), c.characters) << c.name;
        // A width above zero shows that something stands in for the bad text and it is not
        // silently dropped.
        EXPECT_GT(label->getContentSize().width, 0) << c.name;
    }
}

TEST_F(LabelTest, AMissingFontGivesAnEmptyLabelNotACrash) {
    Label* label = Label::createWithTTF("text", "fonts/none.ttf", 16);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getContentSize(), Size::ZERO);
    scene->addChild(label);
    // Nothing is checked after this step: the test passes if a frame with the empty label in the
    // scene can be drawn at all.
    harness->step();
}

TEST_F(LabelTest, DrawsItsGlyphsInsideItsBoxInItsColour) {
    Label* label = Label::createWithTTF("HHHH", kBold, 24);
    // With the anchor at zero the lower left corner of the content box lies at (20, 100), so the
    // content size gives the pixel rectangle directly.
    label->setAnchorPoint(Vec2::ZERO);
    label->setPosition(20, 100);
    label->setTextColor(Color4B(255, 0, 0, 255));
    scene->addChild(label);
    harness->step();
    Size size = label->getContentSize();
    int inside = litPixels(20, 100, 20 + static_cast<int>(size.width), 100 + static_cast<int>(size.height));
    EXPECT_GT(inside, 100);
    EXPECT_EQ(litPixels(0, 0, 320, 99), 0);
    // The glyphs are red.
    bool sawRed = false;
    // Looks for one pixel with red above 200, which is nearly full coverage over black, and checks
    // green only there. The break leaves the inner loop and sawRed ends the outer one.
    for (int x = 20; x < 20 + size.width && !sawRed; ++x) {
        for (int y = 100; y < 100 + size.height; ++y) {
            Color4B c = harness->pixelAt(x, y);
            if (c.r > 200) {
                sawRed = true;
                EXPECT_LT(c.g, 40);
                break;
            }
        }
    }
    EXPECT_TRUE(sawRed);
    label->setOpacity(0);
    // The opacity shows in the pixels only once another frame is drawn.
    harness->step();
    EXPECT_EQ(litPixels(20, 100, 20 + static_cast<int>(size.width), 100 + static_cast<int>(size.height)), 0);
}

TEST_F(LabelTest, RightAlignmentPutsTheTextAgainstTheRightEdge) {
    Label* label = Label::createWithTTF("I", kBold, 24, Size(200, 0), TextHAlignment::RIGHT);
    label->setAnchorPoint(Vec2::ZERO);
    label->setPosition(0, 100);
    scene->addChild(label);
    harness->step();
    // Read once and used for both alignments: the text stays on one line, so its height does not
    // change.
    const int h = static_cast<int>(label->getContentSize().height);
    EXPECT_EQ(litPixels(0, 100, 170, 100 + h), 0);
    EXPECT_GT(litPixels(170, 100, 200, 100 + h), 10);
    label->setAlignment(TextHAlignment::LEFT);
    harness->step();
    EXPECT_GT(litPixels(0, 100, 30, 100 + h), 10);
    EXPECT_EQ(litPixels(30, 100, 200, 100 + h), 0);
}

TEST_F(LabelTest, ALabelBetweenDevicePixelsDrawsAsOneOnWholePixels) {
    // The read-out of the trigger state, as the main scene sets it: vertically
    // centred, so its origin falls wherever half its height puts it.
    Node* parent = Node::create();
    scene->addChild(parent);
    Label* label = Label::createWithTTF("TRIG?", kRegular, 15);
    label->setAnchorPoint(Vec2(0.0f, 0.5f));
    label->setTextColor(Color4B(0, 255, 255, 255));
    parent->addChild(label);
    // Places parent and label, draws a frame and returns the lit part of rows 20 to 119, which
    // leaves room around every position used below.
    auto drawnAt = [&](Vec2 parentPosition, Vec2 position) {
        parent->setPosition(parentPosition);
        label->setPosition(position);
        harness->step();
        return litImage(0, 20, 320, 120);
    };
    const Vec2 whole(40.0f, 60.0f);
    const LitImage reference = drawnAt(Vec2::ZERO, whole);
    // Guards the comparisons below: if nothing were drawn, all the images would be empty and
    // therefore equal.
    ASSERT_GT(reference.pixels.size(), 100u);
    struct Case {
        const char* name;
        Vec2 parent, label;
    };
    const Case cases[] = {
        {"half a pixel up", Vec2::ZERO, Vec2(40.0f, 60.5f)},
        {"half a pixel right and up", Vec2::ZERO, Vec2(40.5f, 37.5f)},
        {"a quarter right, three quarters up", Vec2::ZERO, Vec2(40.25f, 59.75f)},
        {"in a parent between pixels", Vec2(0.5f, -0.5f), whole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LitImage image = drawnAt(c.parent, c.label);
        // The image starts at the corner of its own lit box, so equal pixels mean the same shape
        // wherever it landed. The place is checked separately below.
        EXPECT_EQ(image.pixels, reference.pixels) << "every glyph drawn whole, as on whole pixels";
        // The offset asked for, which whole-pixel drawing can miss by at most half a pixel. With
        // the parent at (0.5, -0.5) the image may move 0 or 1 to the right and 0 or 1 down; an
        // offset of a quarter must not move it at all.
        const Vec2 moved = c.parent + c.label - whole;
        EXPECT_LE(std::abs(image.left - reference.left - moved.x), 0.5f);
        EXPECT_LE(std::abs(image.bottom - reference.bottom - moved.y), 0.5f);
    }
}

// A line drawn from images of its own gives the pixels of its glyphs drawn one by one, over a
// ground of another colour, opaque and translucent, wherever the label stands between pixels;
// and in a few quads where there were one a glyph.
TEST_F(LabelTest, ALabelDrawnByLinesGivesThePixelsOfItsGlyphs) {
    LayerColor* ground = LayerColor::create(Color4B(30, 60, 90, 255), 320, 240);
    scene->addChild(ground);
    struct Case {
        const char* text;
        Color4B colour;
        Vec2 position;
    };
    const Case cases[] = {
        {"Bench-Network-07", Color4B(96, 96, 96, 255), Vec2(10.0f, 40.0f)},
        {"Office 5G (guest) ff Tj //", Color4B(255, 255, 255, 120), Vec2(12.5f, 80.25f)},
        {"会議室の無線 ÄÖ", Color4B(60, 160, 250, 255), Vec2(20.75f, 120.5f)},
        {"two\nlines", Color4B(200, 40, 40, 7), Vec2(30.0f, 160.0f)},
    };
    Renderer* renderer = Director::getInstance()->getRenderer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Label* label = Label::createWithTTF(c.text, kRegular, 13);
        label->setTextColor(c.colour);
        label->setPosition(c.position);
        scene->addChild(label);
        int width = 0, height = 0;
        harness->step();
        const std::vector<uint8_t> byGlyphs = harness->readFrame(&width, &height);
        // Read before the next step, because the renderer's count is that of the last frame.
        const std::size_t glyphVertices = renderer->getDrawnVertices();  // the ground is the clear
        // The same label is switched over, so text, colour and position are equal in both frames
        // and only the way of drawing differs.
        label->setDrawnByLines(true);
        harness->step();
        EXPECT_EQ(harness->readFrame(&width, &height), byGlyphs);
        // Multiplying avoids a rounded division. "two\nlines" has 8 glyphs of 4 vertices, 32 in
        // all, so at most 10 are allowed: two quads, one for each line.
        EXPECT_LE(renderer->getDrawnVertices() * 3, glyphVertices) << "a third of the quads at most";
        // Otherwise the next case would count the vertices of this label as well.
        label->removeFromParent();
    }
}

// A line is one image while no two of its glyphs have ink on the same pixel; where they do, the
// later glyph starts another, drawn after it: two inks blended in turn are not one blend.
TEST_F(LabelTest, LineImagesEndWhereTwoGlyphsInkOnePixel) {
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(kRegular, 13);
    ASSERT_NE(atlas, nullptr);
    const FontAtlas::Glyph& o = atlas->getGlyph(U'o');
    const int w = static_cast<int>(o.width);
    const std::vector<FontAtlas::LineImage>* apart = atlas->getLineImages({{U'o', 0, 10}, {U'o', w + 3, 10}});
    ASSERT_NE(apart, nullptr);
    ASSERT_EQ(apart->size(), 1u);
    // The second glyph starts at w + 3 and is w wide, so the image ends at 2w + 3. With w = 7 it
    // would cover columns 0 to 16, 17 in all.
    EXPECT_EQ(apart->front().width, 2 * w + 3);
    // Compares pointers, not contents: an equal list of glyphs must find the stored images.
    EXPECT_EQ(atlas->getLineImages({{U'o', 0, 10}, {U'o', w + 3, 10}}), apart) << "kept, not packed again";
    // The second o, at 1, runs into the first and starts a new image. The third begins at w + 3,
    // clear of the second, which ends at w + 1, and so joins that image.
    const std::vector<FontAtlas::LineImage>* meeting =
        atlas->getLineImages({{U'o', 0, 10}, {U'o', 1, 10}, {U'o', w + 3, 10}});
    ASSERT_NE(meeting, nullptr);
    ASSERT_EQ(meeting->size(), 2u);
    EXPECT_EQ(meeting->at(0).left, 0);
    EXPECT_EQ(meeting->at(0).width, w);
    EXPECT_EQ(meeting->at(1).left, 1);
    // From column 1 to the end of the third glyph at 2w + 3.
    EXPECT_EQ(meeting->at(1).width, 2 * w + 2);
}

TEST_F(LabelTest, GlyphsAreRenderedOnceAndShared) {
    const float size = 13.25f;  // no other test uses it: the atlas starts empty
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(kRegular, size);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getGlyphCount(), 0u);
    // The label is made only for its effect on the atlas: six characters, three different glyphs.
    Label::createWithTTF("abcabc", kRegular, size);
    EXPECT_EQ(atlas->getGlyphCount(), 3u);
    Label::createWithTTF("cab", kRegular, size);
    // The same letters in another order add nothing, since the atlas is shared by face and size.
    EXPECT_EQ(atlas->getGlyphCount(), 3u);
    EXPECT_EQ(FontAtlasCache::getFontAtlasTTF(kRegular, size), atlas);
}

}  // namespace
