// A frame shaped like the busiest main screen: three spectrum plots (five 512-point traces each,
// redrawn every frame, clipped by scissor callbacks, each over two density sprites), two
// 512 x 256 density textures re-uploaded every frame, a 1024 x 512 waterfall texture that gets
// one new row per frame, 150 labels (20 of them change text every frame; a third sit on dark
// boxes), 40 icon sprites and a static graticule. Reports the median and 99th percentile of the
// frame time (scene update, visit, render and GL finish) and the C++ heap allocations per
// steady-state frame. Run it with scripts/bench-engine (one rasterizer thread, virtual display).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>
#include <vector>

#include "cocos2d.h"
#include "testing/TestHarness.h"

namespace {
// Replaces the global allocation operators with counting ones, then times two scenes through the
// engine's frame loop. The busy scene changes its plots, textures and labels in update(), queues
// draw commands in visit(), and is measured by reading the clocks and the allocation counter on
// both sides of a step plus glFinish(). The reference scene goes through the same loop with a
// plain, fixed load, so its median serves as a scale for the busy one. In both benchmarks the
// harness must exist before the scene, and thirty warm-up frames run before the first sample. The
// counter is atomic because operator new may be called from more than one thread.
std::atomic<long> g_allocations{0};
}

// Counts the C++ heap allocations (the engine's and the scene's); the GL driver's own
// mallocs are not ours to count.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Counts the C++ heap allocations (the engine's and the scene's); the GL driver's own
// mallocs are not ours to count.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    // Relaxed order is enough: the count must be exact, but no other data is published through it.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failed allocation here, so a request for
    // zero bytes asks for one.
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    // Forwards to the scalar form, so an array allocation is counted once and fails in the same
    // way.
    return operator new(size);
}
void operator delete(void* p) noexcept {
    // The memory came from malloc in operator new, so the four delete forms must hand it to free;
    // changing the allocator on one side means changing it on both.
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

using namespace cocos2d;

namespace {

const char* kFont = "fonts/mplus-TESTFLIGHT-063/mplus-1c-regular.ttf";
const char* kBold = "fonts/mplus-TESTFLIGHT-063/mplus-1c-bold.ttf";

// A plot that clips itself, as the display layers do.
class Plot : public Layer {
  public:
    // Returns an autoreleased plot, so the caller has to add it to a parent to keep it. The trace
    // node is a child and lives as long as the plot holds it; the raw pointer is just a shortcut
    // to it.
    static Plot* create(const Size& size) {
        auto* plot = new Plot();
        plot->init();
        plot->setContentSize(size);
        plot->autorelease();
        plot->traces = DrawNode::create();
        plot->addChild(plot->traces);
        // Sized once here so that redraw() can overwrite the points by index without allocating.
        plot->points.resize(512);
        return plot;
    }
    // Brackets the children's draw commands between two callbacks, which run later, when the
    // renderer works through its queue. The three parts share one global Z order, so they keep the
    // order in which they are added: scissor on, density sprites and traces, scissor off.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override {
        on.init(_globalZOrder);
        on.func = [this, renderer] {
            renderer->setScissorTest(true);
            // The rectangle takes the plot's position as it stands, without the parent transform,
            // so it fits because the plot is a direct child of an unmoved, unscaled scene.
            renderer->setScissorRect(_position.x, _position.y, _contentSize.width, _contentSize.height + 1);
        };
        // The renderer keeps the pointer until it renders, which is why both commands are members
        // and not locals.
        renderer->addCommand(&on);
        Layer::visit(renderer, parentTransform, parentFlags);
        off.init(_globalZOrder);
        off.func = [renderer] { renderer->setScissorTest(false); };
        renderer->addCommand(&off);
    }
    // A new sweep: five traces across the width.
    void redraw(int frame) {
        traces->clear();
        const float w = _contentSize.width;
        const float h = _contentSize.height;
        for (int t = 0; t < 5; ++t) {
            for (int i = 0; i < 512; ++i) {
                // Dividing by 511, the last index, puts the first point at 0 and the last exactly
                // at the full width.
                float x = static_cast<float>(i) * w / 511.0f;
                float noise = static_cast<float>((i * 7919 + frame * 104729 + t * 31) % 97) / 97.0f;
                // The terms keep the traces inside the plot: the lowest (t = 0) can fall to 0.2 -
                // 0.15 = 0.05 of the height, and the highest (t = 4) stays below 0.2 + 0.48 + 0.1
                // + 0.15 = 0.93.
                float y =
                    h * (0.2f + 0.12f * static_cast<float>(t) + 0.1f * noise +
                         0.15f * std::sin(static_cast<float>(i) * 0.05f + static_cast<float>(frame) * 0.1f));
                points[static_cast<std::size_t>(i)] = Vec2(x, y);
            }
            traces->drawPoly(points.data(), 512, false, Color4F(0.2f * t, 1.0f - 0.15f * t, 0.5f, 1.0f));
        }
    }
    DrawNode* traces = nullptr;
    std::vector<Vec2> points;
    CallbackCommand on;
    CallbackCommand off;
};

// Fills the caller's buffer and uploads it. The buffer stays with the caller, who can change it
// and upload it again. The texture is autoreleased, so something such as a sprite must retain it.
Texture2D* makeTexture(int w, int h, std::vector<uint8_t>* pixels) {
    pixels->assign(static_cast<std::size_t>(w * h * 4), 0);
    // Red counts 0 to 250 and starts again, with alpha at 200. As 512 is 2 x 251 + 10, each row of
    // a 512-wide texture starts 10 steps further on than the row above, which gives slanted bands.
    for (std::size_t i = 0; i < pixels->size(); i += 4) {
        (*pixels)[i] = static_cast<uint8_t>(i / 4 % 251);
        (*pixels)[i + 3] = 200;
    }
    auto* texture = new Texture2D();
    texture->initWithData(pixels->data(), pixels->size(), backend::PixelFormat::RGBA8888, w, h,
                          Size(static_cast<float>(w), static_cast<float>(h)));
    texture->autorelease();
    return texture;
}

class BusyScene : public Scene {
  public:
    static BusyScene* create() {
        auto* scene = new BusyScene();
        scene->init();
        scene->autorelease();
        scene->build();
        return scene;
    }
    // Children are drawn by local Z: waterfall at -2, then graticule and plots at 0, icons at 5,
    // boxes and labels at 10. The scene owns these nodes; the vectors hold plain pointers for
    // update().
    void build() {
        Texture2D* fill = makeTexture(512, 256, &fillPixels);
        Texture2D* persistence = makeTexture(512, 256, &persistencePixels);
        persistence->setAliasTexParameters();
        densityTextures[0] = fill;
        densityTextures[1] = persistence;
        waterfall = makeTexture(1024, 512, &waterfallPixels);
        row.assign(1024 * 4, 255);

        DrawNode* grid = DrawNode::create(1);
        for (int i = 0; i <= 10; ++i) {
            grid->drawLine(Vec2(30 + i * 90, 30), Vec2(30 + i * 90, 600), Color4F(0.3f, 0.3f, 0.3f, 1));
            grid->drawLine(Vec2(30, 30 + i * 57), Vec2(930, 30 + i * 57), Color4F(0.3f, 0.3f, 0.3f, 1));
        }
        addChild(grid);
        for (int p = 0; p < 3; ++p) {
            // The plots start at y = 40, 225 and 410 and are 170 high, so a gap of 15 separates
            // them.
            Plot* plot = Plot::create(Size(900, 170));
            plot->setPosition(30, 40 + p * 185);
            for (int s = 0; p == 0 && s < 2; ++s) {  // the two density textures, on the first plot
                Sprite* density = Sprite::createWithTexture(densityTextures[s]);
                density->setAnchorPoint(Vec2(0.5f, 1.0f));
                density->setPosition(450, 0);
                // The negative vertical scale flips the sprite about its top edge, which the
                // anchor pins to y = 0. It therefore extends upwards, covering 0 to 170, and 450
                // +/- 256 x 900/512 covers 0 to 900 across.
                density->setScale(900.0f / 512.0f, -170.0f / 256.0f);
                density->setOpacity(s == 0 ? 255 : 200);
                plot->addChild(density, -1);
            }
            addChild(plot);
            plots.push_back(plot);
        }
        Sprite* fall = Sprite::createWithTexture(waterfall);
        fall->setAnchorPoint(Vec2::ZERO);
        fall->setPosition(30, 40);
        fall->setScale(900.0f / 1024.0f, 170.0f / 512.0f);
        fall->setOpacity(90);
        addChild(fall, -2);

        // A local buffer is enough, since the icon texture is not updated after its first upload.
        std::vector<uint8_t> iconPixels;
        Texture2D* icons = makeTexture(32, 32, &iconPixels);
        for (int i = 0; i < 40; ++i) {
            Sprite* icon = Sprite::createWithTexture(icons);
            icon->setPosition(20 + (i % 20) * 46, 615 + (i / 20) * 12);
            icon->setScale(0.5f);
            addChild(icon, 5);
        }
        for (int i = 0; i < 150; ++i) {
            char text[32];
            std::snprintf(text, sizeof(text), "%d MHz", 2400 + i);
            Label* label = Label::createWithTTF(text, i % 3 == 0 ? kBold : kFont, 12);
            label->setAnchorPoint(Vec2::ZERO);
            Vec2 at(35 + (i % 10) * 90, 45 + (i / 10) * 37);
            if (i % 3 == 0) {
                // The box is 4 wider than the text and sits 2 to its left, leaving a margin of 2
                // on both sides. It has the label's Z order and is added first, so it is drawn
                // beneath the text.
                LayerColor* box = LayerColor::create(Color4B(0, 0, 0, 160), label->getContentSize().width + 4,
                                                     label->getContentSize().height);
                box->setPosition(at - Vec2(2, 0));
                addChild(box, 10);
            }
            label->setPosition(at);
            addChild(label, 10);
            labels.push_back(label);
        }
        // Without this the engine would not call update(), and the frames would measure a still
        // scene.
        scheduleUpdate();
    }
    void update(float) override {
        ++frame;
        for (Plot* plot : plots) {
            plot->redraw(frame);
        }
        for (int s = 0; s < 2; ++s) {
            std::vector<uint8_t>& pixels = s == 0 ? fillPixels : persistencePixels;
            // Inverts one red byte so that the data differs from the last frame's; the upload
            // below still sends the full 512 x 256 texture.
            pixels[static_cast<std::size_t>(frame % 1000) * 4] ^= 0xFF;
            densityTextures[s]->updateWithData(pixels.data(), 0, 0, 512, 256);
        }
        for (std::size_t i = 0; i < row.size(); i += 4) {
            // Rewrites just the red byte, which wraps at 256; the other channels keep the 255 that
            // build() assigned.
            row[i] = static_cast<uint8_t>(frame + static_cast<int>(i));
        }
        // The texture is used as a ring of rows: frame 511 writes row 511, frame 512 starts over
        // at row 0.
        waterfall->updateWithData(row.data(), 0, frame % 512, 1024, 1);
        for (int i = 0; i < 20; ++i) {
            char text[32];
            // The remainder is an integer from 0 to 399, so the values run from -90.0 to -50.1;
            // frame 1 with i = 0 gives -89.3. Adding 7 a frame changes the text each time, which
            // forces a new label layout.
            std::snprintf(text, sizeof(text), "%.1f dBm", -90.0 + (frame * 7 + i * 13) % 400 / 10.0);
            // Steps of 7 spread the changes over the screen and reach index 133 at most, within
            // the 150 labels.
            labels[static_cast<std::size_t>(i * 7)]->setString(text);
        }
    }
    std::vector<Plot*> plots;
    std::vector<Label*> labels;
    Texture2D* densityTextures[2] = {nullptr, nullptr};
    Texture2D* waterfall = nullptr;
    std::vector<uint8_t> fillPixels, persistencePixels, waterfallPixels, row;
    int frame = 0;
};

void BM_MainSceneFrame(benchmark::State& state) {
    TestHarness harness(960, 640);
    if (!harness.ok()) {
        state.SkipWithError("no display");
        return;
    }
    harness.runScene(BusyScene::create());
    for (int i = 0; i < 30; ++i) {  // warm up: atlases, buffers and vectors reach their size
        harness.step();
        glFinish();
    }
    std::vector<double> frameMs;
    frameMs.reserve(4096);
    // CPU time of the whole process (this thread and the rasterizer's): steadier than wall
    // time when other work shares the machine.
    std::vector<double> cpuMs;
    // The cpuMs sample is stored before the allocation counter is read again, so a growing vector
    // would be counted as the frame's. The reserve exceeds the 600 iterations and prevents that.
    cpuMs.reserve(4096);
    long allocations = 0;
    long frames = 0;
    Renderer* renderer = Director::getInstance()->getRenderer();
    for (auto _ : state) {
        long before = g_allocations.load(std::memory_order_relaxed);
        timespec cpuStart, cpuEnd;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuStart);
        auto start = std::chrono::steady_clock::now();
        harness.step();
        // Waits until GL has finished the frame; otherwise the clock would stop while drawing was
        // still pending.
        glFinish();
        auto end = std::chrono::steady_clock::now();
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuEnd);
        // The nanosecond difference may be negative, and the sum is still right: from 1.9 s to 2.1
        // s gives 1000 - 800 = 200 ms.
        cpuMs.push_back(static_cast<double>(cpuEnd.tv_sec - cpuStart.tv_sec) * 1e3 +
                        static_cast<double>(cpuEnd.tv_nsec - cpuStart.tv_nsec) / 1e6);
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        ++frames;
        frameMs.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(frameMs.begin(), frameMs.end());
    // Needs sorted, non-empty samples. The index is rounded down: with 600 samples, 0.5 gives 299
    // and 0.99 gives 593.
    auto percentile = [&](double p) {
        std::size_t index = static_cast<std::size_t>(p * static_cast<double>(frameMs.size() - 1));
        return frameMs[index];
    };
    state.counters["median_ms"] = percentile(0.5);
    state.counters["p99_ms"] = percentile(0.99);
    std::sort(cpuMs.begin(), cpuMs.end());
    state.counters["cpu_median_ms"] = cpuMs[cpuMs.size() / 2];
    state.counters["cpu_p99_ms"] =
        cpuMs[static_cast<std::size_t>(0.99 * static_cast<double>(cpuMs.size() - 1))];
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    // This and the vertex count are what the renderer holds after the last frame, not averages.
    state.counters["draw_calls"] = static_cast<double>(renderer->getDrawCalls());
    state.counters["vertices"] = static_cast<double>(renderer->getDrawnVertices());
}
BENCHMARK(BM_MainSceneFrame)->Iterations(600)->Unit(benchmark::kMillisecond);

// The machine's yardstick: a full-screen textured quad, 50,000 streamed line vertices and one
// 512 x 256 upload per frame, through the engine's own commands. On the machine the platform
// notes were measured on this frame took about 8 ms with one rasterizer thread; the main
// scene's figures read best next to this one's.
class ReferenceScene : public Scene {
  public:
    static ReferenceScene* create() {
        auto* scene = new ReferenceScene();
        scene->init();
        scene->autorelease();
        scene->texture = makeTexture(512, 256, &scene->pixels);
        Sprite* sprite = Sprite::createWithTexture(scene->texture);
        sprite->setAnchorPoint(Vec2::ZERO);
        sprite->setScale(960.0f / 512.0f, 640.0f / 256.0f);
        scene->addChild(sprite);
        // Created with new and not autoreleased, so the scene holds this reference until its
        // destructor releases it.
        scene->state = new backend::ProgramState(
            backend::ProgramCache::getInstance()->getBuiltinProgram(backend::ProgramType::POSITION_COLOR));
        backend::VertexLayout* layout = scene->state->getVertexLayout();
        layout->setAttribute("a_position", backend::Program::ATTRIB_POSITION, backend::VertexFormat::FLOAT2,
                             0, false);
        // The colour follows two 4-byte floats, hence offset 8; normalising turns its bytes 0 to
        // 255 into 0.0 to 1.0. Offsets and stride must match V2F_C4B.
        layout->setAttribute("a_color", backend::Program::ATTRIB_COLOR, backend::VertexFormat::UBYTE4, 8,
                             true);
        layout->setLayout(sizeof(V2F_C4B));
        scene->vertices.resize(50000);
        scene->command.createVertexBuffer(sizeof(V2F_C4B), scene->vertices.size(),
                                          CustomCommand::BufferUsage::DYNAMIC);
        // Vertices are taken in pairs, so 50,000 of them make 25,000 separate segments.
        scene->command.setPrimitiveType(backend::PrimitiveType::LINE);
        scene->scheduleUpdate();
        return scene;
    }
    ~ReferenceScene() override { state->release(); }
    void update(float) override {
        ++frame;
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            float x = static_cast<float>(i) * 960.0f / static_cast<float>(vertices.size());
            // The wave moves on by one vertex a frame and stays between y = 70 and 570, so the
            // vertex data changes while the amount of work does not.
            float y =
                320.0f + 250.0f * std::sin(static_cast<float>(i + static_cast<std::size_t>(frame)) * 0.01f);
            vertices[i] = V2F_C4B{x, y, Color4B(255, 255, 0, 255)};
        }
        texture->updateWithData(pixels.data(), 0, 0, 512, 256);
    }
    void draw(Renderer* renderer, const Mat4& transform, uint32_t) override {
        // Sends the whole vertex array again, filling exactly the buffer that create() sized;
        // adding vertices means enlarging that buffer too.
        command.updateVertexBuffer(vertices.data(), vertices.size() * sizeof(V2F_C4B));
        command.setVertexDrawInfo(0, vertices.size());
        command.getPipelineDescriptor().programState = state;
        // The node's transform applies first, then the projection, so the projection must stand on
        // the left.
        Mat4 mvp = Director::getInstance()->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION) * transform;
        state->setUniform(state->getUniformLocation("u_MVPMatrix"), mvp.m, sizeof(mvp.m));
        const float white[4] = {1, 1, 1, 1};
        state->setUniform(state->getUniformLocation("u_color"), white, sizeof(white));
        command.init(_globalZOrder);
        renderer->addCommand(&command);
    }
    Texture2D* texture = nullptr;
    std::vector<uint8_t> pixels;
    backend::ProgramState* state = nullptr;
    std::vector<V2F_C4B> vertices;
    CustomCommand command;
    int frame = 0;
};

void BM_ReferenceFrame(benchmark::State& state) {
    TestHarness harness(960, 640);
    if (!harness.ok()) {
        state.SkipWithError("no display");
        return;
    }
    harness.runScene(ReferenceScene::create());
    for (int i = 0; i < 30; ++i) {
        harness.step();
        glFinish();
    }
    std::vector<double> frameMs;
    frameMs.reserve(4096);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        harness.step();
        glFinish();
        frameMs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(frameMs.begin(), frameMs.end());
    // Takes the upper middle sample, index 150 of 300.
    state.counters["median_ms"] = frameMs[frameMs.size() / 2];
}
BENCHMARK(BM_ReferenceFrame)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
