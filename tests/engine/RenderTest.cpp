// Pixels on real GL: where nodes land, what they look like, and the renderer's commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "cocos2d.h"
#include "testing/TestHarness.h"

using namespace cocos2d;

namespace {

::testing::AssertionResult near(const Color4B& actual, const Color4B& expected, int tolerance = 2) {
    auto off = [&](int a, int b) { return std::abs(a - b) > tolerance; };
    if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b)) {
        return ::testing::AssertionFailure()
               << "got (" << int(actual.r) << "," << int(actual.g) << "," << int(actual.b) << ") expected ("
               << int(expected.r) << "," << int(expected.g) << "," << int(expected.b) << ")";
    }
    return ::testing::AssertionSuccess();
}

const Color4B kBlack(0, 0, 0, 255);
const Color4B kRed(255, 0, 0, 255);
const Color4B kGreen(0, 255, 0, 255);
const Color4B kBlue(0, 0, 255, 255);
const Color4B kWhite(255, 255, 255, 255);

// A 2 x 2 texture: red, green on the top row, blue, white below.
Texture2D* quadrantTexture() {
    const uint8_t pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    auto* texture = new Texture2D();
    texture->initWithData(pixels, sizeof(pixels), backend::PixelFormat::RGBA8888, 2, 2, Size(2, 2));
    texture->setAliasTexParameters();
    texture->autorelease();
    return texture;
}

class RenderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        harness = std::make_unique<TestHarness>(320, 240);
        ASSERT_TRUE(harness->ok());
        scene = Scene::create();
        harness->runScene(scene);
    }
    void TearDown() override { harness.reset(); }
    Color4B at(int x, int y) { return harness->pixelAt(x, y); }
    std::unique_ptr<TestHarness> harness;
    Scene* scene = nullptr;
};

TEST_F(RenderTest, LayerColorFillsItsBoxFromItsLowerLeftCorner) {
    LayerColor* layer = LayerColor::create(kRed, 100, 50);
    layer->setPosition(10, 20);
    scene->addChild(layer);
    harness->step();
    EXPECT_TRUE(near(at(10, 20), kRed));
    EXPECT_TRUE(near(at(109, 69), kRed));
    EXPECT_TRUE(near(at(9, 20), kBlack));
    EXPECT_TRUE(near(at(110, 20), kBlack));
    EXPECT_TRUE(near(at(10, 70), kBlack));

    layer->setIgnoreAnchorPointForPosition(false);  // now centred on its position
    harness->step();
    // 100 x 50 about (10, 20): x -40 to 60, y -5 to 45.
    EXPECT_TRUE(near(at(0, 0), kRed));
    EXPECT_TRUE(near(at(59, 44), kRed));
    EXPECT_TRUE(near(at(61, 44), kBlack));
    EXPECT_TRUE(near(at(59, 46), kBlack));
}

struct SpriteCase {
    const char* name;
    float scaleX;
    float scaleY;
    // Colours at the sprite's top-left, top-right, bottom-left, bottom-right as seen on screen.
    Color4B topLeft, topRight, bottomLeft, bottomRight;
};

class SpriteTransformTest : public RenderTest, public ::testing::WithParamInterface<SpriteCase> {};

TEST_P(SpriteTransformTest, QuadrantsLandWhereTheTransformPutsThem) {
    const SpriteCase& c = GetParam();
    Sprite* sprite = Sprite::createWithTexture(quadrantTexture());
    sprite->setPosition(160, 120);  // anchor in the middle: the sprite is centred here
    sprite->setScale(c.scaleX, c.scaleY);
    scene->addChild(sprite);
    harness->step();
    // 2 x 2 texels scaled by 40: each quadrant is 40 x 40 pixels around (160, 120).
    EXPECT_TRUE(near(at(140, 140), c.topLeft)) << c.name;
    EXPECT_TRUE(near(at(180, 140), c.topRight)) << c.name;
    EXPECT_TRUE(near(at(140, 100), c.bottomLeft)) << c.name;
    EXPECT_TRUE(near(at(180, 100), c.bottomRight)) << c.name;
    EXPECT_TRUE(near(at(160 - 41, 120), kBlack)) << c.name;
    EXPECT_TRUE(near(at(160 + 41, 120), kBlack)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, SpriteTransformTest,
                         ::testing::Values(SpriteCase{"upright", 40, 40, kRed, kGreen, kBlue, kWhite},
                                           SpriteCase{"mirrored", -40, 40, kGreen, kRed, kWhite, kBlue},
                                           SpriteCase{"flipped", 40, -40, kBlue, kWhite, kRed, kGreen},
                                           SpriteCase{"both", -40, -40, kWhite, kBlue, kGreen, kRed}),
                         [](const ::testing::TestParamInfo<SpriteCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(RenderTest, TextureRectShowsOnePartAtItsSize) {
    Sprite* sprite = Sprite::createWithTexture(quadrantTexture(), Rect(1, 0, 1, 1));  // top-right texel
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setPosition(10, 10);
    sprite->setScale(20);
    scene->addChild(sprite);
    harness->step();
    EXPECT_EQ(sprite->getContentSize(), Size(1, 1));
    EXPECT_TRUE(near(at(20, 20), kGreen));
    EXPECT_TRUE(near(at(31, 20), kBlack));
}

TEST_F(RenderTest, ChildrenBelowZeroDrawUnderTheParentAndTheRestOver) {
    LayerColor* parent = LayerColor::create(kBlue, 100, 100);
    LayerColor* under = LayerColor::create(kRed, 100, 100);
    under->setPosition(50, 0);
    LayerColor* over = LayerColor::create(kGreen, 20, 20);
    over->setPosition(40, 40);
    parent->addChild(over, 1);
    parent->addChild(under, -1);
    scene->addChild(parent);
    harness->step();
    EXPECT_TRUE(near(at(75, 10), kBlue));   // parent covers the part of `under` it overlaps
    EXPECT_TRUE(near(at(125, 10), kRed));   // the rest of `under`
    EXPECT_TRUE(near(at(50, 50), kGreen));  // `over` on top
}

TEST_F(RenderTest, OpacityTintAndCascadeShowInPixels) {
    LayerColor* box = LayerColor::create(Color4B(255, 255, 255, 255), 300, 200);
    box->setCascadeOpacityEnabled(true);
    Sprite* sprite = Sprite::createWithTexture(quadrantTexture(), Rect(1, 1, 1, 1));  // white texel
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setScale(50);
    sprite->setPosition(200, 100);
    sprite->setColor(Color3B(255, 0, 0));
    box->addChild(sprite);
    scene->addChild(box);
    box->setOpacity(128);  // half over black, the sprite fades with it
    harness->step();
    EXPECT_TRUE(near(at(10, 10), Color4B(128, 128, 128, 255), 3));
    // Red sprite at half opacity over the half-grey box.
    EXPECT_TRUE(near(at(220, 120), Color4B(128 + (255 - 128) / 2, 64, 64, 255), 4));
    box->setOpacity(0);
    harness->step();
    EXPECT_TRUE(near(at(220, 120), kBlack));
}

TEST_F(RenderTest, TextureRegionUpdateChangesOnlyThatRegion) {
    std::vector<uint8_t> pixels(8 * 8 * 4, 0);
    for (std::size_t i = 3; i < pixels.size(); i += 4) {
        pixels[i] = 255;
    }
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithData(pixels.data(), pixels.size(), backend::PixelFormat::RGBA8888, 8, 8,
                                      Size(8, 8)));
    texture->autorelease();
    texture->setAliasTexParameters();
    // Row 0 of the data is the top row: paint a 2 x 1 green strip at column 3, row 0.
    const uint8_t green[8] = {0, 255, 0, 255, 0, 255, 0, 255};
    EXPECT_TRUE(texture->updateWithData(green, 3, 0, 2, 1));
    EXPECT_FALSE(texture->updateWithData(green, 7, 0, 2, 1));  // does not fit
    EXPECT_FALSE(texture->initWithData(pixels.data(), 10, backend::PixelFormat::RGBA8888, 8, 8, Size(8, 8)));
    texture->setMaxS(0.5f);  // stored only
    Sprite* sprite = Sprite::createWithTexture(texture);
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setScale(10);
    scene->addChild(sprite);
    harness->step();
    EXPECT_FLOAT_EQ(texture->getMaxS(), 0.5f);
    EXPECT_TRUE(near(at(35, 75), kGreen));  // column 3, top row (y 70..79)
    EXPECT_TRUE(near(at(45, 75), kGreen));
    EXPECT_TRUE(near(at(55, 75), kBlack));
    EXPECT_TRUE(near(at(35, 65), kBlack));
}

// Whatever writes an alpha of one is drawn without the blend, to spare the rasterizer reading the
// frame back. Each case lays something over a red ground that must still blend with it: a
// translucent texel arriving by a region update after an opaque start, an opaque texture under a
// half opacity, a coverage texture, and shapes made translucent by a vertex or by the node.
TEST_F(RenderTest, WhatIsNotOpaqueStillBlendsOverWhatIsUnder) {
    struct Case {
        const char* name;
        std::function<Node*()> make;
        Color4B expected;
    };
    auto opaqueTexture = [](int size) {
        std::vector<uint8_t> pixels(static_cast<std::size_t>(size * size) * 4, 255);  // white
        auto* texture = new Texture2D();
        texture->initWithData(pixels.data(), pixels.size(), backend::PixelFormat::RGBA8888, size, size,
                              Size(static_cast<float>(size), static_cast<float>(size)));
        texture->setAliasTexParameters();
        texture->autorelease();
        return texture;
    };
    auto spriteOf = [](Texture2D* texture) {
        Sprite* sprite = Sprite::createWithTexture(texture);
        sprite->setAnchorPoint(Vec2::ZERO);
        sprite->setScale(40.0f / texture->getContentSize().width);
        sprite->setPosition(20, 20);
        return sprite;
    };
    const Case cases[] = {
        {"opaque texture", [&] { return spriteOf(opaqueTexture(2)); }, kWhite},
        {"translucent texel by update",
         [&] {
             Texture2D* texture = opaqueTexture(2);
             const uint8_t greenHalf[4] = {0, 255, 0, 128};
             texture->updateWithData(greenHalf, 0, 1, 1, 1);  // bottom-left texel
             return spriteOf(texture);
         },
         Color4B(127, 128, 0, 255)},
        {"opaque texture at half opacity",
         [&] {
             Sprite* sprite = spriteOf(opaqueTexture(2));
             sprite->setOpacity(128);
             return sprite;
         },
         Color4B(255, 128, 128, 255)},
        {"coverage texture",
         [&] {
             std::vector<uint8_t> coverage(4, 128);
             auto* texture = new Texture2D();
             texture->initWithData(coverage.data(), coverage.size(), backend::PixelFormat::A8, 2, 2,
                                   Size(2, 2));
             texture->autorelease();
             return spriteOf(texture);
         },
         Color4B(255, 128, 128, 255)},
        {"shape with one translucent vertex",
         [&] {
             DrawNode* node = DrawNode::create();
             node->drawSolidRect(Vec2(20, 20), Vec2(60, 60), Color4F(1, 1, 1, 1));
             node->drawSolidRect(Vec2(20, 20), Vec2(60, 60), Color4F(0, 0, 1, 0.5f));
             return node;
         },
         Color4B(127, 127, 255, 255)},
        {"shape at half opacity",
         [&] {
             DrawNode* node = DrawNode::create();
             node->drawSolidRect(Vec2(20, 20), Vec2(60, 60), Color4F(0, 0, 1, 1));
             node->setOpacity(128);
             return node;
         },
         Color4B(127, 0, 128, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->removeAllChildren();
        scene->addChild(LayerColor::create(kRed, 320, 240));  // drawn first: the clear stands in
        scene->addChild(LayerColor::create(kRed, 320, 240));  // and one drawn as a quad
        scene->addChild(c.make());
        harness->step();
        EXPECT_TRUE(near(at(25, 25), c.expected, 3));
        EXPECT_TRUE(near(at(100, 100), kRed));
    }
}

// Drawn inside rectangles, a sprite's pixels there are the ones a single draw makes (filtered,
// at a fractional place and scale) and it leaves the rest as it was; new rectangles alone make
// a frame that is drawn again.
TEST_F(RenderTest, ASpriteDrawnInsideRectanglesKeepsItsPixelsThereAndLeavesTheRest) {
    std::vector<uint8_t> pixels(8 * 8 * 4);
    for (std::size_t i = 0; i < 64; ++i) {
        pixels[i * 4] = static_cast<uint8_t>(i * 4);
        pixels[i * 4 + 1] = static_cast<uint8_t>(255 - i * 3);
        pixels[i * 4 + 2] = static_cast<uint8_t>((i * 37) % 256);
        pixels[i * 4 + 3] = static_cast<uint8_t>(96 + i * 2);  // translucent: blended
    }
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithData(pixels.data(), pixels.size(), backend::PixelFormat::RGBA8888, 8, 8,
                                      Size(8, 8)));
    texture->autorelease();
    scene->addChild(LayerColor::create(Color4B(40, 50, 60, 255), 320, 240));
    Sprite* sprite = Sprite::createWithTexture(texture);
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setPosition(10.3f, 5.6f);
    sprite->setScale(23.7f, 21.1f);
    scene->addChild(sprite);
    harness->step();
    int w = 0, h = 0;
    const std::vector<uint8_t> whole = harness->readFrame(&w, &h);
    sprite->setVisible(false);
    harness->step();
    const std::vector<uint8_t> bare = harness->readFrame(&w, &h);
    sprite->setVisible(true);

    struct Case {
        const char* name;
        std::vector<Rect> rects;
    };
    const Case cases[] = {
        {"two side by side", {Rect(40, 20, 50, 60), Rect(90, 20, 41, 100)}},
        {"one reaching past the window", {Rect(-20, 100, 400, 500)}},
        {"one outside the sprite", {Rect(250, 10, 30, 30)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sprite->setClipRects(c.rects);
        harness->step();
        EXPECT_TRUE(Director::getInstance()->lastFrameDrawn());  // the rectangles alone changed
        const std::vector<uint8_t> clipped = harness->readFrame(&w, &h);
        ASSERT_EQ(clipped.size(), whole.size());
        std::size_t inside = 0, wrong = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const Vec2 centre(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                const bool in = std::any_of(c.rects.begin(), c.rects.end(),
                                            [&](const Rect& r) { return r.containsPoint(centre); });
                inside += in ? 1 : 0;
                const std::size_t at = (static_cast<std::size_t>(h - 1 - y) * w + x) * 4;  // top row first
                const std::vector<uint8_t>& expected = in ? whole : bare;
                wrong +=
                    std::equal(clipped.begin() + at, clipped.begin() + at + 4, expected.begin() + at) ? 0 : 1;
            }
        }
        EXPECT_GT(inside, 0u);
        EXPECT_EQ(wrong, 0u);
        // The same rectangles again: the frame repeats the last and is not drawn.
        harness->step();
        EXPECT_FALSE(Director::getInstance()->lastFrameDrawn());
    }
    sprite->setClipRects({});
    harness->step();
    EXPECT_TRUE(harness->readFrame(&w, &h) == whole);
}

TEST_F(RenderTest, LinearAndNearestFilteringDiffer) {
    Texture2D* texture = quadrantTexture();
    Sprite* sprite = Sprite::createWithTexture(texture, Rect(0, 0, 2, 1));  // red, green
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setScale(100, 10);
    scene->addChild(sprite);
    harness->step();
    Color4B nearest = at(99, 5);
    texture->setAntiAliasTexParameters();
    harness->step();
    Color4B linear = at(99, 5);
    EXPECT_TRUE(near(nearest, kRed));
    EXPECT_GT(linear.g, 60);  // halfway between the texels: a mix
    EXPECT_GT(linear.r, 60);
}

// Clips its children as the plot layers do: scissor on before, off after, in window points.
class ClippingLayer : public Layer {
  public:
    static ClippingLayer* create() {
        auto* layer = new ClippingLayer();
        layer->init();
        layer->autorelease();
        return layer;
    }
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override {
        on.init(_globalZOrder);
        on.func = [this, renderer] {
            renderer->setScissorTest(true);
            renderer->setScissorRect(getPositionX(), getPositionY(), getContentSize().width,
                                     getContentSize().height);
        };
        renderer->addCommand(&on);
        Layer::visit(renderer, parentTransform, parentFlags);
        off.init(_globalZOrder);
        off.func = [renderer] { renderer->setScissorTest(false); };
        renderer->addCommand(&off);
    }
    CallbackCommand on;
    CallbackCommand off;
};

TEST_F(RenderTest, ScissorClipsBetweenItsCallbacksOnly) {
    ClippingLayer* clip = ClippingLayer::create();
    clip->setContentSize(Size(50, 40));
    clip->setPosition(100, 100);
    LayerColor* big = LayerColor::create(kRed, 200, 200);
    big->setPosition(-100, -100);
    clip->addChild(big);
    scene->addChild(clip);
    LayerColor* after = LayerColor::create(kGreen, 20, 20);  // queued after the clip: not clipped
    after->setPosition(10, 10);
    scene->addChild(after);
    harness->step();
    EXPECT_TRUE(near(at(100, 100), kRed));
    EXPECT_TRUE(near(at(149, 139), kRed));
    EXPECT_TRUE(near(at(99, 120), kBlack));
    EXPECT_TRUE(near(at(150, 120), kBlack));
    EXPECT_TRUE(near(at(120, 140), kBlack));
    EXPECT_TRUE(near(at(15, 15), kGreen));
}

TEST_F(RenderTest, ScissorFollowsTheViewScale) {
    harness.reset();
    harness = std::make_unique<TestHarness>(320, 240);
    // Design 160 x 120 in a 320 x 240 window: two pixels per point.
    harness->view()->setDesignResolutionSize(160, 120, ResolutionPolicy::NO_BORDER);
    scene = Scene::create();
    harness->runScene(scene);
    ClippingLayer* clip = ClippingLayer::create();
    clip->setContentSize(Size(10, 10));
    clip->setPosition(20, 20);
    LayerColor* big = LayerColor::create(kRed, 160, 120);
    big->setPosition(-20, -20);
    clip->addChild(big);
    scene->addChild(clip);
    harness->step();
    EXPECT_TRUE(near(at(40, 40), kRed));
    EXPECT_TRUE(near(at(59, 59), kRed));
    EXPECT_TRUE(near(at(61, 50), kBlack));
    EXPECT_TRUE(near(at(39, 50), kBlack));
}

const char* kColorVertex = R"(#version 330 core
in vec2 a_position;
uniform mat4 u_MVPMatrix;
void main() { gl_Position = u_MVPMatrix * vec4(a_position, 0.0, 1.0); gl_PointSize = 4.0; }
)";
const char* kColorFragment = R"(#version 330 core
uniform vec4 u_color;
out vec4 fragColor;
void main() { fragColor = u_color; }
)";

// Draws a vertex array through its own program, as the power trace does.
class CustomLayer : public Layer {
  public:
    static CustomLayer* create(const char* vs, const char* fs) {
        auto* layer = new CustomLayer();
        layer->init();
        layer->state = new backend::ProgramState(vs, fs);
        layer->autorelease();
        return layer;
    }
    ~CustomLayer() override { state->release(); }
    void draw(Renderer* renderer, const Mat4& transform, uint32_t) override {
        int location = state->getAttributeLocation("a_position");
        if (location >= 0) {
            state->getVertexLayout()->setAttribute("a_position", location, backend::VertexFormat::FLOAT2, 0,
                                                   false);
        }
        state->getVertexLayout()->setLayout(8);
        command.init(_globalZOrder);
        command.setPrimitiveType(primitive);
        command.setDrawType(CustomCommand::DrawType::ARRAY);
        command.createVertexBuffer(8, vertices.size() / 2, CustomCommand::BufferUsage::DYNAMIC);
        command.updateVertexBuffer(vertices.data(), vertices.size() * sizeof(float));
        command.setVertexDrawInfo(0, vertices.size() / 2);
        command.getPipelineDescriptor().programState = state;
        Mat4 mvp = Director::getInstance()->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION) * transform;
        state->setUniform(state->getUniformLocation("u_MVPMatrix"), mvp.m, sizeof(mvp.m));
        state->setUniform(state->getUniformLocation("u_color"), color, sizeof(color));
        renderer->addCommand(&command);
    }
    backend::ProgramState* state = nullptr;
    CustomCommand command;
    std::vector<float> vertices;
    float color[4] = {1, 1, 0, 1};
    backend::PrimitiveType primitive = backend::PrimitiveType::TRIANGLE_STRIP;
};

TEST_F(RenderTest, CustomProgramDrawsItsVertexArray) {
    CustomLayer* layer = CustomLayer::create(kColorVertex, kColorFragment);
    ASSERT_TRUE(layer->state->isValid());
    EXPECT_GE(layer->state->getAttributeLocation("a_position"), 0);
    EXPECT_TRUE(layer->state->getUniformLocation("u_color"));
    EXPECT_FALSE(layer->state->getUniformLocation("u_nothing"));
    layer->vertices = {0, 0, 40, 0, 0, 40, 40, 40};
    layer->setPosition(100, 50);  // the model transform moves it
    scene->addChild(layer);
    harness->step();
    EXPECT_TRUE(near(at(120, 70), Color4B(255, 255, 0, 255)));
    EXPECT_TRUE(near(at(99, 70), kBlack));

    layer->primitive = backend::PrimitiveType::POINT;
    layer->vertices = {10, 10};
    layer->color[0] = 0;
    harness->step();
    EXPECT_TRUE(near(at(110, 60), Color4B(0, 255, 0, 255)));  // a 4-pixel point
    EXPECT_TRUE(near(at(120, 70), kBlack));
}

TEST_F(RenderTest, AProgramThatFailsToCompileDrawsNothingAndDoesNotCrash) {
    CustomLayer* layer = CustomLayer::create("#version 330 core\nthis is not glsl", kColorFragment);
    EXPECT_FALSE(layer->state->isValid());
    EXPECT_FALSE(layer->state->getUniformLocation("u_color"));
    layer->vertices = {0, 0, 40, 0, 0, 40, 40, 40};
    scene->addChild(layer);
    LayerColor* after = LayerColor::create(kGreen, 10, 10);
    after->setPosition(200, 200);
    scene->addChild(after);
    harness->step();
    EXPECT_TRUE(near(at(20, 20), kBlack));
    EXPECT_TRUE(near(at(205, 205), kGreen));  // the rest of the frame still draws
}

TEST_F(RenderTest, SpriteWithItsOwnProgramState) {
    // Swaps red and blue, so the program is visibly the one drawing.
    const char* vs = R"(#version 330 core
in vec4 a_position; in vec2 a_texCoord; in vec4 a_color;
uniform mat4 u_MVPMatrix;
out vec2 v_uv; out vec4 v_color;
void main() { gl_Position = u_MVPMatrix * a_position; v_uv = a_texCoord; v_color = a_color; }
)";
    const char* fs = R"(#version 330 core
in vec2 v_uv; in vec4 v_color;
uniform sampler2D u_texture;
uniform vec2 textureSize;
out vec4 fragColor;
void main() { vec4 c = texture(u_texture, v_uv) * v_color; fragColor = vec4(c.b, c.g, c.r, c.a * textureSize.x); }
)";
    auto* state = new backend::ProgramState(vs, fs);
    ASSERT_TRUE(state->isValid());
    const float size[2] = {1, 1};
    state->setUniform(state->getUniformLocation("textureSize"), size, sizeof(size));
    Sprite* sprite = Sprite::createWithTexture(quadrantTexture());
    sprite->setProgramState(state);
    state->release();
    sprite->setTexture(quadrantTexture());
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setScale(20);
    scene->addChild(sprite);
    harness->step();
    EXPECT_TRUE(near(at(10, 30), kBlue));  // red texel drawn blue
    EXPECT_TRUE(near(at(10, 10), kRed));   // blue texel drawn red
}

TEST_F(RenderTest, DrawNodeShapes) {
    DrawNode* node = DrawNode::create();  // width 2
    node->drawSolidRect(Vec2(10, 10), Vec2(60, 40), Color4F(1, 0, 0, 1));
    node->drawLine(Vec2(100, 100), Vec2(200, 100), Color4F(0, 1, 0, 1));
    node->drawRect(Vec2(220, 20), Vec2(300, 80), Color4F(0, 0, 1, 1));
    node->drawSolidRect(Vec2(10, 150), Vec2(60, 200), Color4F(1, 1, 1, 0.5f));  // translucent
    const Vec2 tri[3] = {Vec2(100, 150), Vec2(160, 150), Vec2(100, 210)};
    node->drawPolygon(tri, 3, Color4F(1, 1, 0, 1), 2, Color4F(1, 0, 1, 1));
    const Vec2 dots[2] = {Vec2(250, 150), Vec2(270, 150)};
    node->drawPoints(dots, 2, 4, Color4F(0, 1, 1, 1));
    scene->addChild(node);
    harness->step();
    EXPECT_TRUE(near(at(30, 20), kRed));
    EXPECT_TRUE(near(at(150, 100), kGreen));
    EXPECT_TRUE(near(at(150, 99), kGreen));
    EXPECT_TRUE(near(at(150, 102), kBlack));
    EXPECT_TRUE(near(at(150, 97), kBlack));
    EXPECT_TRUE(near(at(260, 20), kBlue));   // outline bottom edge
    EXPECT_TRUE(near(at(260, 50), kBlack));  // hollow
    EXPECT_TRUE(near(at(30, 170), Color4B(128, 128, 128, 255), 3));
    EXPECT_TRUE(near(at(110, 160), Color4B(255, 255, 0, 255)));
    EXPECT_TRUE(near(at(130, 150), Color4B(255, 0, 255, 255)));  // border on the edge
    EXPECT_TRUE(near(at(250, 150), Color4B(0, 255, 255, 255)));
    EXPECT_TRUE(near(at(260, 150), kBlack));

    node->clear();
    EXPECT_EQ(node->getVertexCount(), 0u);
    harness->step();
    EXPECT_TRUE(near(at(30, 20), kBlack));
}

TEST_F(RenderTest, WithoutWideLinesLinesAreBandsOfTheSameWidth) {
    // As on a driver that draws no line wider than a pixel.
    Configuration* configuration = Configuration::getInstance();
    const Value saved = configuration->getValue("max_line_width");
    configuration->setValue("max_line_width", Value(1.0f));
    DrawNode* node = DrawNode::create(10);
    node->drawLine(Vec2(100, 120), Vec2(220, 120), Color4F(0, 1, 0, 1));
    const Vec2 corner[3] = {Vec2(20, 20), Vec2(20, 80), Vec2(80, 80)};
    node->drawPoly(corner, 3, false, Color4F(1, 0, 0, 1));
    configuration->setValue("max_line_width", saved);
    scene->addChild(node);
    harness->step();
    EXPECT_TRUE(near(at(160, 124), kGreen));
    EXPECT_TRUE(near(at(160, 116), kGreen));
    EXPECT_TRUE(near(at(160, 127), kBlack));
    EXPECT_TRUE(near(at(96, 120), kGreen));  // the end reaches half the width beyond
    EXPECT_TRUE(near(at(93, 120), kBlack));
    EXPECT_TRUE(near(at(16, 84), kRed));    // the mitred corner is filled
    EXPECT_TRUE(near(at(25, 50), kBlack));  // and the band is 10 wide, not more
}

TEST_F(RenderTest, ConsecutiveSpritesOfOneTextureBatchAndCallbacksSplitTheBatch) {
    Texture2D* texture = quadrantTexture();
    for (int i = 0; i < 50; ++i) {
        Sprite* sprite = Sprite::createWithTexture(texture);
        sprite->setPosition(static_cast<float>(i * 5), 10);
        scene->addChild(sprite);
    }
    harness->step();
    Renderer* renderer = Director::getInstance()->getRenderer();
    EXPECT_EQ(renderer->getDrawCalls(), 1u);
    EXPECT_EQ(renderer->getDrawnVertices(), 200u);

    std::vector<int> order;
    class Marker : public Node {
      public:
        void draw(Renderer* r, const Mat4&, uint32_t) override {
            command.init(_globalZOrder);
            command.func = [this] {
                order->push_back(static_cast<int>(Director::getInstance()->getRenderer()->getDrawCalls()));
            };
            r->addCommand(&command);
        }
        CallbackCommand command;
        std::vector<int>* order = nullptr;
    };
    auto* marker = new Marker();
    marker->order = &order;
    marker->autorelease();
    scene->addChild(marker, 0);
    for (int i = 0; i < 3; ++i) {
        scene->addChild(Sprite::createWithTexture(texture), 1);
    }
    harness->step();
    ASSERT_EQ(order.size(), 1u);
    EXPECT_EQ(order[0], 1);  // the 50 sprites before it were drawn already, in one call
    EXPECT_EQ(renderer->getDrawCalls(), 2u);
}

TEST_F(RenderTest, SmallQuadsOfSeveralTexturesShareADrawAndLargerOnesDrawOneTextureEach) {
    // Kept (the test's own reference) while the scene is emptied between the cases.
    Vector<Texture2D*> kept;
    auto solid = [&kept](uint8_t r, uint8_t g, uint8_t b) {
        const uint8_t pixel[4] = {r, g, b, 255};
        auto* texture = new Texture2D();
        texture->initWithData(pixel, 4, backend::PixelFormat::RGBA8888, 1, 1, Size(1, 1));
        texture->autorelease();
        kept.pushBack(texture);
        return texture;
    };
    Texture2D* textures[6] = {solid(255, 0, 0),   solid(0, 255, 0),   solid(0, 0, 255),
                              solid(255, 255, 0), solid(255, 0, 255), solid(0, 255, 255)};
    const Color4B colours[6] = {
        kRed, kGreen, kBlue, Color4B(255, 255, 0, 255), Color4B(255, 0, 255, 255), Color4B(0, 255, 255, 255)};
    // Thirty sprites cycling through six textures, with a white box after every fifth: six
    // textures and the white one of the boxes. Sprites of `side` points square, 10 apart (a larger
    // one covers part of the next, which covers it back from its own left edge).
    struct Case {
        const char* what;
        float side;
        std::size_t drawCalls;
    };
    const Case cases[] = {
        // 30 x 4 + 6 x 16 points in all: one draw with the eight-slot program.
        // 46 x 46 points each: sampling even two textures over one of them would cost more than
        // the draw it saves, so every change of texture starts a draw (30 sprites, 6 boxes).
        {"small quads share a draw", 2.0f, 1u},
        {"larger quads draw one texture each", 46.0f, 36u},
    };
    for (const Case& c : cases) {
        scene->removeAllChildren();
        for (int i = 0; i < 30; ++i) {
            Sprite* sprite = Sprite::createWithTexture(textures[i % 6]);
            sprite->setAnchorPoint(Vec2::ZERO);
            sprite->setScale(c.side);
            sprite->setPosition(static_cast<float>(i * 10), 0);
            scene->addChild(sprite);
            if (i % 5 == 0) {
                scene->addChild(LayerColor::create(Color4B(255, 255, 255, 255), 4, 4));  // a box in between
            }
        }
        harness->step();
        EXPECT_EQ(Director::getInstance()->getRenderer()->getDrawCalls(), c.drawCalls) << c.what;
        for (int i = 1; i < 30; ++i) {
            EXPECT_TRUE(near(at(i * 10 + 1, 1), colours[i % 6])) << c.what << " " << i;
        }
        EXPECT_TRUE(near(at(1, 1), kWhite)) << c.what;
    }

    // A large quad keeps to a draw of its own texture.
    Sprite* big = Sprite::createWithTexture(textures[0]);
    big->setAnchorPoint(Vec2::ZERO);
    big->setScale(200, 100);
    big->setPosition(0, 100);
    scene->addChild(big);
    harness->step();
    EXPECT_EQ(Director::getInstance()->getRenderer()->getDrawCalls(), 37u);
    EXPECT_TRUE(near(at(100, 150), kRed));
}

TEST_F(RenderTest, AWidenedRunDrawsTheSamePixelsAsOneDrawPerTexture) {
    // Ends the run it stands in, as any callback does.
    class RunBreak : public Node {
      public:
        void draw(Renderer* r, const Mat4&, uint32_t) override {
            command.init(_globalZOrder);
            command.func = [] {};
            r->addCommand(&command);
        }
        CallbackCommand command;
    };
    uint8_t ramp[4 * 4 * 4];
    for (int i = 0; i < 16; ++i) {
        ramp[i * 4 + 0] = static_cast<uint8_t>(i * 16);
        ramp[i * 4 + 1] = static_cast<uint8_t>(255 - i * 12);
        ramp[i * 4 + 2] = static_cast<uint8_t>((i % 4) * 60);
        ramp[i * 4 + 3] = static_cast<uint8_t>(120 + i * 8);
    }
    auto* smooth = new Texture2D();
    smooth->initWithData(ramp, sizeof(ramp), backend::PixelFormat::RGBA8888, 4, 4, Size(4, 4));
    smooth->setAntiAliasTexParameters();
    smooth->autorelease();
    Texture2D* sharp = quadrantTexture();
    Vector<Texture2D*> kept;  // while the scene is emptied between the two frames
    kept.pushBack(smooth);
    kept.pushBack(sharp);

    // Small sprites of two textures at fractional places and scales, tinted and translucent, with
    // a translucent box between them: one widened run, or one draw each with breaks between.
    auto build = [&](bool broken) {
        scene->removeAllChildren();
        for (int i = 0; i < 4; ++i) {
            Sprite* sprite = Sprite::createWithTexture(i % 2 == 0 ? smooth : sharp);
            sprite->setPosition(20.3f + static_cast<float>(i) * 9.6f, 30.7f);
            sprite->setScale(2.35f, -1.8f);
            sprite->setColor(Color3B(255, static_cast<uint8_t>(200 - i * 30), 180));
            sprite->setOpacity(static_cast<uint8_t>(255 - i * 40));
            scene->addChild(sprite);
            if (broken) {
                auto* cut = new RunBreak();
                cut->autorelease();
                scene->addChild(cut);
            }
            if (i == 1) {
                LayerColor* box = LayerColor::create(Color4B(90, 140, 255, 128), 5, 4);
                box->setPosition(25.5f, 28.25f);
                scene->addChild(box);
                if (broken) {
                    auto* cut = new RunBreak();
                    cut->autorelease();
                    scene->addChild(cut);
                }
            }
        }
    };
    build(false);
    harness->step();
    EXPECT_EQ(Director::getInstance()->getRenderer()->getDrawCalls(), 1u);
    int width = 0, height = 0;
    const std::vector<uint8_t> widened = harness->readFrame(&width, &height);
    build(true);
    harness->step();
    EXPECT_EQ(Director::getInstance()->getRenderer()->getDrawCalls(), 5u);
    const std::vector<uint8_t> separate = harness->readFrame(&width, &height);
    EXPECT_TRUE(widened == separate);
    EXPECT_FALSE(near(at(30, 30), kBlack));  // something was drawn
}

TEST_F(RenderTest, GlobalZOrderSortsTheQueueStably) {
    LayerColor* top = LayerColor::create(kRed, 50, 50);
    top->setGlobalZOrder(1);
    LayerColor* bottom = LayerColor::create(kGreen, 50, 50);
    scene->addChild(top);
    scene->addChild(bottom);  // visited later, but below in the queue
    harness->step();
    EXPECT_TRUE(near(at(25, 25), kRed));
}

TEST_F(RenderTest, ConfigurationReportsTheDriversTextureLimit) {
    int maxSize = Configuration::getInstance()->getValue("max_texture_size").asInt();
    EXPECT_GE(maxSize, 2048);
    auto* texture = new Texture2D();
    std::vector<uint8_t> none;
    EXPECT_FALSE(
        texture->initWithData(nullptr, 0, backend::PixelFormat::RGBA8888, maxSize + 1, 1, Size(1, 1)));
    texture->release();
}

}  // namespace
