// The engine's uses of image files: sprites and the texture cache, and screen capture.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cocos2d.h"
#include "testing/TestHarness.h"

using namespace cocos2d;

namespace {

// Gives each test a temporary folder for image files and a 320 x 240 harness already running an
// empty scene.
class ImageUseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/tavik-engine-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        harness = std::make_unique<TestHarness>(320, 240);
        // A fatal failure in SetUp skips the test body, so tests may use harness and scene without
        // checking them.
        ASSERT_TRUE(harness->ok());
        scene = Scene::create();
        harness->runScene(scene);
    }
    void TearDown() override {
        // The harness goes first, while the image files still exist; only then is the folder
        // deleted.
        harness.reset();
        std::string command = "rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    // A w x h PNG whose left half is red and right half blue, top row first.
    std::string writePng(const std::string& name, int w, int h) {
        std::vector<unsigned char> rgba(static_cast<std::size_t>(w * h * 4));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                unsigned char* p = &rgba[static_cast<std::size_t>((y * w + x) * 4)];
                // Integer division sets the border: at width 20, columns 0 to 9 are red and 10 to
                // 19 blue. With an odd width the middle column is blue.
                p[0] = x < w / 2 ? 255 : 0;
                p[2] = x < w / 2 ? 0 : 255;
                // Green is added to the other colour, so the top row is yellow on the left and
                // cyan on the right, which tells top from bottom.
                p[1] = y == 0 ? 255 : 0;  // the top row is tinted green
                p[3] = 255;
            }
        }
        Image image;
        // EXPECT instead of ASSERT, because ASSERT returns without a value and can't be used in a
        // function that returns a string.
        EXPECT_TRUE(image.initWithRawData(rgba.data(), rgba.size(), w, h));
        std::string path = dir + "/" + name;
        EXPECT_TRUE(image.saveToFile(path, false));
        return path;
    }
    std::string dir;
    std::unique_ptr<TestHarness> harness;
    Scene* scene = nullptr;
};

// Checks that two sprites made from one path share a texture, that it is drawn the right way up,
// and that it outlives its cache entry.
TEST_F(ImageUseTest, SpriteFromAFileSharesOneCachedTexture) {
    std::string path = writePng("two.png", 20, 10);
    Sprite* a = Sprite::create(path);
    Sprite* b = Sprite::create(path);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->getTexture(), b->getTexture());
    EXPECT_EQ(a->getContentSize(), Size(20, 10));
    TextureCache* cache = Director::getInstance()->getTextureCache();
    EXPECT_EQ(cache->getTextureForKey(path), a->getTexture());
    // Anchored at the window's origin and scaled by 4, the 20 x 10 sprite covers 80 x 40 pixels.
    // Window x 10 is then column 2 (red), x 70 is column 17 (blue), and y 38, counted from the
    // bottom, is in the topmost row. The thresholds below 255 leave room for filtering.
    a->setAnchorPoint(Vec2::ZERO);
    a->setScale(4);
    scene->addChild(a);
    harness->step();
    Color4B left = harness->pixelAt(10, 10);
    Color4B right = harness->pixelAt(70, 10);
    Color4B top = harness->pixelAt(10, 38);
    EXPECT_GT(left.r, 200);
    EXPECT_GT(right.b, 200);
    EXPECT_GT(top.g, 150);  // row 0 of the file is the sprite's top

    cache->removeTextureForKey(path);
    EXPECT_EQ(cache->getTextureForKey(path), nullptr);
    EXPECT_NE(a->getTexture(), nullptr);  // the sprite keeps its own reference
}

// Covers a missing file and a file that is not an image, both when creating a sprite and when
// changing its texture.
TEST_F(ImageUseTest, MissingOrBrokenFilesGiveNoSprite) {
    EXPECT_EQ(Sprite::create(dir + "/none.png"), nullptr);
    std::string junk = dir + "/junk.png";
    FILE* f = std::fopen(junk.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not an image", f);
    std::fclose(f);
    EXPECT_EQ(Sprite::create(junk), nullptr);
    Sprite* sprite = Sprite::create(writePng("ok.png", 4, 4));
    ASSERT_NE(sprite, nullptr);
    // A refused texture must leave the sprite as it was, so its size stays 4 x 4; the accepted one
    // then resizes it to 8 x 2.
    EXPECT_FALSE(sprite->setTexture(junk));
    EXPECT_EQ(sprite->getContentSize(), Size(4, 4));
    EXPECT_TRUE(sprite->setTexture(writePng("wide.png", 8, 2)));
    EXPECT_EQ(sprite->getContentSize(), Size(8, 2));
}

// Compares the saved capture with the frame read back from the harness, and checks that only one
// capture may be pending at a time.
TEST_F(ImageUseTest, CaptureWritesThePngOfTheFrameAsDrawn) {
    LayerColor* red = LayerColor::create(Color4B(255, 0, 0, 255), 100, 40);
    red->setPosition(0, 200);  // near the top of the window
    scene->addChild(red);
    LayerColor* blue = LayerColor::create(Color4B(0, 0, 255, 255), 50, 50);
    scene->addChild(blue);
    std::string path = dir + "/shot.png";
    std::vector<std::string> results;
    utils::captureScreen(
        [&](bool ok, const std::string& file) { results.push_back((ok ? "ok " : "failed ") + file); }, path);
    // The first request is still waiting for a frame, so this one is refused within the call
    // itself; hence one result exists before the step.
    utils::captureScreen(
        [&](bool ok, const std::string&) { results.push_back(ok ? "second ok" : "second refused"); },
        dir + "/other.png");
    EXPECT_EQ(results, (std::vector<std::string>{"second refused"}));
    // Drawing a frame completes the first capture and runs its callback, which makes its result
    // the second entry.
    harness->step();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1], "ok " + path);

    int width = 0, height = 0;
    std::vector<uint8_t> frame = harness->readFrame(&width, &height);
    Image shot;
    ASSERT_TRUE(shot.initWithImageFile(path));
    ASSERT_EQ(shot.getWidth(), width);
    ASSERT_EQ(shot.getHeight(), height);
    const unsigned char* pixels = shot.getData();
    std::size_t mismatches = 0;
    // Compares red, green and blue but not alpha. Counting mismatches gives one failure line
    // instead of one per pixel.
    for (std::size_t i = 0; i < frame.size(); i += 4) {
        if (pixels[i] != frame[i] || pixels[i + 1] != frame[i + 1] || pixels[i + 2] != frame[i + 2]) {
            ++mismatches;
        }
    }
    EXPECT_EQ(mismatches, 0u);
    // Top-left of the file is the red box (y 200..239 from the bottom).
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[2], 0);
    // The last row starts after height - 1 full rows; at 320 x 240 that is 239 * 320 * 4 = 305,920
    // bytes. The blue box sits there.
    const unsigned char* bottomLeft = pixels + static_cast<std::size_t>((height - 1) * width * 4);
    EXPECT_EQ(bottomLeft[2], 255);

    // The pending slot is free again.
    utils::captureScreen(
        [&](bool ok, const std::string&) { results.push_back(ok ? "third ok" : "third failed"); },
        dir + "/third.png");
    harness->step();
    EXPECT_EQ(results.back(), "third ok");
}

TEST_F(ImageUseTest, CaptureIntoAMissingFolderReportsFailure) {
    bool called = false;
    // Starts at the opposite of the expected value, so the final check can't pass unless the
    // callback changed it.
    bool succeeded = true;
    utils::captureScreen(
        [&](bool ok, const std::string&) {
            called = true;
            succeeded = ok;
        },
        dir + "/no/such/folder/shot.png");
    // The callback holds references to the locals above, so it has to run in this step, before
    // they go out of scope.
    harness->step();
    EXPECT_TRUE(called);
    EXPECT_FALSE(succeeded);
}

}  // namespace
