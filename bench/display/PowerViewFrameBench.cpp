// The power view's frame at the longest rolling strip: the plot area of a 960 x 640
// window with its graticule, the power trace rolling 1,000 points (the largest
// strip of any model) rebuilt from new samples every frame, both time cursors on
// reading it, and the overlay with its handles, ground label and six read-outs.
// Reports the median and 99th percentile of the frame time (update, visit, render
// and GL finish). Run it beside the engine benchmark's bare reference frame, on one
// rasterizer thread under a virtual display (LP_NUM_THREADS=1, as scripts/bench-engine
// runs the engine's).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <new>
#include <vector>

#include "2d/Scene.h"
#include "core/AppState.h"
#include "display/CursorsLayer.h"
#include "display/GridLayer.h"
#include "display/PowerLayer.h"
#include "display/PowerUIAndTouchLayer.h"
#include "platform/FileUtils.h"
#include "testing/TestHarness.h"

using namespace cocos2d;

namespace {

constexpr int kStripPoints = 1000;
constexpr float kToolBar = 75.0f;

template <typename T>
T* make(float x, float y, float w, float h) {
    T* layer = new (std::nothrow) T();
    if (!layer || !layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    layer->setPosition(x, y);
    layer->setContentSize(Size(w, h));
    return layer;
}

// Samples of a pulsed carrier, shifted each frame so the strip rolls.
float sample(int i) {
    const bool on = (i / 120) % 3 != 0;
    return (on ? -12.0f : -35.0f) + 1.5f * std::sin(static_cast<float>(i) * 0.7f);
}

void setUpState(AppState& state) {
    AppState::AllLocksGuard locks(state);
    state.resetSettingsToDefaults();
    state.resetMeasurements(false);
    HardwareInfo& info = state.hardwareInfo;
    info = HardwareInfo();
    info.powerTracePoints = kStripPoints;
    info.timeScales = {0.1f, 0.2f, 0.5f, 1.0f, 0.001f};
    info.rollingScaleIndex = 4;
    info.amplitudeScales = {10.0f};
    info.powerRangeLow = -60.0f;
    info.powerRangeHigh = 0.0f;
    state.commonSettings.spectrumMode = 0;
    state.powerSettings.timeScaleIndex = 0;
    // What each measurement slot shows, and the value it shows.
    const int8_t slots[] = {19, 17, 18, 1, 5, 21};
    const float values[] = {-20.0f, -10.5f, -36.0f, 120.0f, 66.7f, -15.2f};
    static_assert(std::size(slots) == std::size(values));
    for (std::size_t i = 0; i < std::size(slots); ++i) {
        state.powerSettings.measurementSlots[i] = slots[i];
        state.powerMeasurements[static_cast<std::size_t>(slots[i])] = values[i];
    }
    state.cursorSettings.cursorsOn = 1;
    state.cursorSettings.verticalOn = 1;
    state.accessoryConnected = true;
}

void BM_PowerViewRollingFrame(benchmark::State& bench) {
    TestHarness harness(960, 640);
    if (!harness.ok()) {
        bench.SkipWithError("no display");
        return;
    }
    FileUtils::getInstance()->setSearchPaths({"res/desktop/sd", "res"});
    AppState& state = *AppState::getInstance();
    setUpState(state);

    Scene* scene = Scene::create();
    const float plotHeight = 640.0f - kToolBar;
    if (GridLayer* grid = GridLayer::create()) {
        grid->setPosition(0, kToolBar);
        grid->setContentSize(Size(960, plotHeight));
        grid->redraw();
        scene->addChild(grid);
    }
    PowerLayer* power = make<PowerLayer>(1, kToolBar + 1, 958, plotHeight - 2);
    CursorsLayer* cursors = make<CursorsLayer>(1, kToolBar + 1, 958, plotHeight - 2);
    PowerUIAndTouchLayer* overlay = make<PowerUIAndTouchLayer>(1, kToolBar + 1, 958, plotHeight - 2);
    if (!power || !cursors || !overlay) {
        bench.SkipWithError("a layer could not be made");
        return;
    }
    cursors->setSpectrumMode(false);
    cursors->setWaterfallMode(false);
    scene->addChild(power);
    scene->addChild(cursors);
    scene->addChild(overlay);
    harness.runScene(scene);

    int next = 0;
    auto receive = [&] {
        SpinLockGuard lock(state.powerDataLock);
        std::vector<float>& rolling = state.powerTrace.rollingHistory;
        for (int i = 0; i < 40; ++i)
            rolling.push_back(sample(next++));
        if (rolling.size() > static_cast<std::size_t>(kStripPoints))
            rolling.erase(rolling.begin(), rolling.end() - kStripPoints);
        state.powerTraceUpdated = true;
    };
    while (state.powerTrace.rollingHistory.size() < static_cast<std::size_t>(kStripPoints))
        receive();
    for (int i = 0; i < 30; ++i) {
        receive();
        harness.step();
        glFinish();
    }

    std::vector<double> frameMs;
    frameMs.reserve(4096);
    for (auto _ : bench) {
        receive();  // a new packet every frame: the strip is rebuilt each time
        const auto start = std::chrono::steady_clock::now();
        harness.step();
        glFinish();
        frameMs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(frameMs.begin(), frameMs.end());
    auto percentile = [&](double p) {
        return frameMs[static_cast<std::size_t>(p * static_cast<double>(frameMs.size() - 1))];
    };
    bench.counters["median_ms"] = percentile(0.5);
    bench.counters["p99_ms"] = percentile(0.99);
    bench.counters["strip_points"] = static_cast<double>(state.powerTrace.processedRollingHistory.size() / 2);
}
BENCHMARK(BM_PowerViewRollingFrame)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
