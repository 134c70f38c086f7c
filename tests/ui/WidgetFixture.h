// A running scene under the test harness, with the interface images and fonts on the search
// paths, and helpers for the tests of the widgets.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cocos2d.h"
#include "testing/TestHarness.h"

namespace tavik_test {

constexpr const char* kFont = "fonts/mplus-TESTFLIGHT-063/mplus-1c-regular.ttf";

class WidgetFixture : public ::testing::Test {
  protected:
    // The window keeps its first size for the whole test program.
    explicit WidgetFixture(int width = 480, int height = 320) : width(width), height(height) {}

    void SetUp() override {
        harness = std::make_unique<cocos2d::TestHarness>(width, height);
        ASSERT_TRUE(harness->ok());
        auto* files = cocos2d::FileUtils::getInstance();
        savedPaths = files->getSearchPaths();
        files->setSearchPaths({"res"});
        ASSERT_FALSE(files->fullPathForFilename(kFont).empty()) << "run scripts/setup";
        scene = cocos2d::Scene::create();
        harness->runScene(scene);
        harness->step();
    }
    void TearDown() override {
        harness.reset();
        cocos2d::FileUtils::getInstance()->setSearchPaths(savedPaths);
    }

    void frames(int n) { harness->stepFrames(n); }
    // A drag from a to b in `steps` moves, one frame after each, then the release at b.
    void drag(const cocos2d::Vec2& a, const cocos2d::Vec2& b, int steps, bool release = true) {
        harness->touchBegan(0, a);
        harness->step();
        for (int i = 1; i <= steps; ++i) {
            harness->touchMoved(0, a + (b - a) * (static_cast<float>(i) / steps));
            harness->step();
        }
        if (release) {
            harness->touchEnded(0, b);
        }
    }
    cocos2d::Color4B at(int x, int y) { return harness->pixelAt(x, y); }

    int width;
    int height;
    std::unique_ptr<cocos2d::TestHarness> harness;
    cocos2d::Scene* scene = nullptr;
    std::vector<std::string> savedPaths;
};

inline ::testing::AssertionResult near(const cocos2d::Color4B& actual, const cocos2d::Color4B& expected,
                                       int tolerance = 3) {
    auto off = [&](int a, int b) { return std::abs(a - b) > tolerance; };
    if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b)) {
        return ::testing::AssertionFailure()
               << "got (" << int(actual.r) << "," << int(actual.g) << "," << int(actual.b) << ") expected ("
               << int(expected.r) << "," << int(expected.g) << "," << int(expected.b) << ")";
    }
    return ::testing::AssertionSuccess();
}

// A texture of w x h pixels, each quadrant (top-left, top-right, bottom-left, bottom-right)
// of one colour, for pixel tests of slicing and stretching.
inline cocos2d::Texture2D* quadrantTexture(int w, int h, const cocos2d::Color4B colors[4]) {
    std::vector<uint8_t> pixels(static_cast<std::size_t>(w * h * 4));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const cocos2d::Color4B& c = colors[(y < h / 2 ? 0 : 2) + (x < w / 2 ? 0 : 1)];
            uint8_t* p = &pixels[static_cast<std::size_t>((y * w + x) * 4)];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    auto* texture = new cocos2d::Texture2D();
    texture->initWithData(pixels.data(), pixels.size(), cocos2d::backend::PixelFormat::RGBA8888, w, h,
                          cocos2d::Size(static_cast<float>(w), static_cast<float>(h)));
    texture->setAliasTexParameters();
    texture->autorelease();
    return texture;
}

}  // namespace tavik_test
