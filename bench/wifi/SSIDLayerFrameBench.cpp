// The access-point overlay's frame at a crowded site: 10, 60, 300 or 1000 access points of the
// 2.4 GHz band (20 and 40 MHz, a few hidden, all 13 channels) drawn over the spectrum plot
// of a 960 x 640 window, with the graticule and the spectrum traces under them. A new scan
// every 4 s moves every level, as the demo's scans do, and a new sweep every 0.25 s
// redraws the traces. Each frame (update, visit, render and GL finish) is followed by a
// bare reference frame through plain GL (a clear, then one blended textured quad over the
// whole window), so that both are timed under the same load; the reference clears every
// buffer and the colour alone in turn, the second being what the scene's renderer clears.
// Reported: medians and 99th percentiles, the frames drawn, the draw calls and vertices of the last drawn
// frame, and the ratio of the drawn frames' median to each reference's. Run it under a virtual display on one
// rasterizer thread:
//   LP_NUM_THREADS=1 xvfb-run -a -s "-screen 0 1280x800x24" build/bench/wifi/bench_SSIDLayerFrameBench
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "2d/Label.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "core/AppState.h"
#include "core/SpinLockGuard.h"
#include "display/GridLayer.h"
#include "display/RssiLayer.h"
#include "platform/FileUtils.h"
#include "renderer/Renderer.h"
#include "support/BareReferenceFrame.h"
#include "support/CrowdedSite.h"
#include "testing/TestHarness.h"
#include "wifi/SSIDLayer.h"

using namespace cocos2d;

namespace {

constexpr int kFrames = 600;
constexpr int kFramesPerScan = 240;  // a scan every 4 s at 60 frames a second
constexpr int kFramesPerSweep = 15;  // a sweep every 0.25 s
constexpr int kPoints = 256;
constexpr float kToolBar = 75.0f;

double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(fraction * values.size()))];
}

void sweep(AppState& state, int number) {
    std::vector<float> points(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        points[static_cast<std::size_t>(i)] = -96.0f + static_cast<float>((i * 7 + number * 13) % 40);
    }
    SpinLockGuard lock(state.measurementDataLock);
    SpectrumRecord& record = state.spectrum2p4GHz;
    record.sweeps.push_back({std::move(points), 1000LL * number});
    if (record.sweeps.size() > 100) {
        record.sweeps.pop_front();
    }
    record.binCount = kPoints;
    record.newSweep = true;
}

template <typename T>
T* place(T* layer, float x, float y, float w, float h) {
    if (layer != nullptr) {
        layer->setPosition(x, y);
        layer->setContentSize(Size(w, h));
    }
    return layer;
}

void BM_AccessPointOverlayFrame(benchmark::State& bench) {
    TestHarness harness(960, 640);
    if (!harness.ok()) {
        bench.SkipWithError("no display");
        return;
    }
    BareReferenceFrame reference(960, 640);
    if (!reference.ok()) {
        bench.SkipWithError("no reference program");
        return;
    }
    FileUtils::getInstance()->setSearchPaths({"res/desktop/sd", "res", ""});
    AppState& state = *AppState::getInstance();
    {
        AppState::AllLocksGuard locks(state);
        state.resetSettingsToDefaults();
        state.resetMeasurements(false);
    }
    state.deviceClass = 3;
    state.displayRangeLow = -100.0f;
    state.displayRangeHigh = -20.0f;
    state.spectrumSettings.band = 0;
    state.spectrumSettings.showSsidInfo = 1;
    const int count = static_cast<int>(bench.range(0));
    {
        AppState::AllLocksGuard locks(state);
        state.accessPoints = crowded_site::accessPoints(count);
    }

    Scene* scene = Scene::create();
    const float plotHeight = 640.0f - kToolBar;
    GridLayer* grid = place(GridLayer::create(), 0, kToolBar, 960, plotHeight);
    RssiLayer* spectrum = new (std::nothrow) RssiLayer();
    if (spectrum == nullptr || !spectrum->init()) {
        delete spectrum;
        bench.SkipWithError("no spectrum layer");
        return;
    }
    spectrum->autorelease();
    spectrum->set2p4GHzBand(true);
    place(spectrum, 1, kToolBar + 1, 958, plotHeight - 2);
    SSIDLayer* overlay = place(SSIDLayer::create(), 1, kToolBar + 1, 958, plotHeight - 2);
    if (grid == nullptr || overlay == nullptr) {
        bench.SkipWithError("a layer could not be made");
        return;
    }
    grid->redraw();
    overlay->setShow2p4GHz(true);
    overlay->setShow5GHz(false);
    scene->addChild(grid);
    scene->addChild(spectrum);
    scene->addChild(overlay);
    harness.runScene(scene);

    int frameNumber = 0;
    auto step = [&] {
        if (frameNumber % kFramesPerScan == 0) {
            crowded_site::scan(state, frameNumber / kFramesPerScan);
        }
        if (frameNumber % kFramesPerSweep == 0) {
            sweep(state, frameNumber / kFramesPerSweep);
        }
        ++frameNumber;
        const auto start = std::chrono::steady_clock::now();
        harness.step(1.0f / 60.0f);
        glFinish();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    for (int i = 0; i < 60; ++i) {  // the shapes faded in, the traces filled
        step();
    }
    // A tree without the fonts scripts/setup converts draws the shapes alone, and its frames
    // would pass for the crowded site's at about half their cost.
    const std::vector<Label*> names = overlay->getLabels();
    if (std::none_of(names.begin(), names.end(),
                     [](const Label* name) { return name->getContentSize().width > 0.0f; })) {
        bench.SkipWithError("no access point's name was drawn: are the fonts in Resources/fonts?");
        return;
    }

    std::vector<double> overlayMs;
    std::vector<double> drawnMs;
    std::vector<double> referenceMs;
    std::vector<double> colourClearReferenceMs;
    std::size_t drawn = 0;
    std::size_t shapes = 0;
    std::size_t drawCalls = 0;
    std::size_t drawnVertices = 0;
    Director* director = Director::getInstance();
    for (auto _ : bench) {
        for (int i = 0; i < kFrames; ++i) {
            const double ms = step();
            overlayMs.push_back(ms);
            if (director->lastFrameDrawn()) {
                ++drawn;
                drawnMs.push_back(ms);
                drawCalls = director->getRenderer()->getDrawCalls();
                drawnVertices = director->getRenderer()->getDrawnVertices();
            }
            const bool colourOnly = i % 2 == 1;
            const auto start = std::chrono::steady_clock::now();
            reference.draw(colourOnly ? BareReferenceFrame::Clear::ColourOnly
                                      : BareReferenceFrame::Clear::AllBuffers);
            (colourOnly ? colourClearReferenceMs : referenceMs)
                .push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                               .count());
        }
        shapes = overlay->getShapes().size();
    }
    bench.counters["access_points_drawn"] = static_cast<double>(shapes);
    bench.counters["overlay_median_ms"] = percentile(overlayMs, 0.5);
    bench.counters["overlay_p99_ms"] = percentile(overlayMs, 0.99);
    bench.counters["overlay_frames_drawn"] = static_cast<double>(drawn);
    bench.counters["draw_calls"] = static_cast<double>(drawCalls);
    bench.counters["drawn_vertices"] = static_cast<double>(drawnVertices);
    bench.counters["drawn_median_ms"] = percentile(drawnMs, 0.5);
    bench.counters["reference_median_ms"] = percentile(referenceMs, 0.5);
    bench.counters["reference_p99_ms"] = percentile(referenceMs, 0.99);
    bench.counters["colour_clear_reference_median_ms"] = percentile(colourClearReferenceMs, 0.5);
    auto ratio = [](double frame, double reference) { return reference > 0.0 ? frame / reference : 0.0; };
    bench.counters["drawn_to_reference"] = ratio(percentile(drawnMs, 0.5), percentile(referenceMs, 0.5));
    bench.counters["drawn_to_colour_clear_reference"] =
        ratio(percentile(drawnMs, 0.5), percentile(colourClearReferenceMs, 0.5));

    AppState::AllLocksGuard locks(state);
    state.accessPoints.clear();
}
BENCHMARK(BM_AccessPointOverlayFrame)
    ->Arg(10)
    ->Arg(60)
    ->Arg(300)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
