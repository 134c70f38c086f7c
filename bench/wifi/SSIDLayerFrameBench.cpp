// The access-point overlay's frame at a crowded site: 10, 60, 300 or 1000 access points of the
// 2.4 GHz band (20 and 40 MHz, a few hidden, all 13 channels) drawn over the spectrum plot
// of a 960 x 640 window, with the graticule and the spectrum traces under them. A new scan
// every 4 s moves every level, as the demo's scans do, and a new sweep every 0.25 s
// redraws the traces. Each frame (update, visit, render and GL finish) is followed by a
// bare reference frame through plain GL (a clear, then one blended textured quad over the
// whole window), so that both are timed under the same load; the reference clears every
// buffer and the colour alone in turn, the second being what the scene's renderer clears.
// Reported: medians and 99th percentiles, the frames drawn, the draw calls and vertices of the last drawn
// frame, and the ratio of the drawn frames' median to each reference's. A second benchmark draws a site
// of 300 and one of 1000 by turns in one run, for the growth from one to the other. Run it under a
// virtual display on one rasterizer thread:
//   LP_NUM_THREADS=1 xvfb-run -a -s "-screen 0 1280x800x24" build/bench/wifi/bench_SSIDLayerFrameBench
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <utility>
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

// The bench's settings: highlight on, nothing chosen, the 2.4 GHz band over -100 to -20 dBm.
void setUpState(AppState& state) {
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
}

// The graticule and the spectrum traces of the plot below the tool bar; null (the bench
// skipped) when a layer could not be made.
Scene* plotScene(benchmark::State& bench) {
    Scene* scene = Scene::create();
    GridLayer* grid = place(GridLayer::create(), 0, kToolBar, 960, 640.0f - kToolBar);
    RssiLayer* spectrum = new (std::nothrow) RssiLayer();
    if (spectrum == nullptr || !spectrum->init() || grid == nullptr || scene == nullptr) {
        delete spectrum;
        bench.SkipWithError("a plot layer could not be made");
        return nullptr;
    }
    spectrum->autorelease();
    spectrum->set2p4GHzBand(true);
    place(spectrum, 1, kToolBar + 1, 958, 640.0f - kToolBar - 2);
    grid->redraw();
    scene->addChild(grid);
    scene->addChild(spectrum);
    return scene;
}

// An overlay of the 2.4 GHz band over the plot; null (the bench skipped) when it could not be made.
SSIDLayer* addOverlay(benchmark::State& bench, Scene* scene) {
    SSIDLayer* overlay = place(SSIDLayer::create(), 1, kToolBar + 1, 958, 640.0f - kToolBar - 2);
    if (overlay == nullptr) {
        bench.SkipWithError("no overlay");
        return nullptr;
    }
    overlay->setShow2p4GHz(true);
    overlay->setShow5GHz(false);
    scene->addChild(overlay);
    return overlay;
}

// A tree without the fonts scripts/setup converts draws the shapes alone, and its frames would
// pass for the crowded site's at about half their cost.
bool namesDrawn(benchmark::State& bench, const SSIDLayer* overlay) {
    const std::vector<Label*> names = overlay->getLabels();
    if (std::none_of(names.begin(), names.end(),
                     [](const Label* name) { return name->getContentSize().width > 0.0f; })) {
        bench.SkipWithError("no access point's name was drawn: are the fonts in Resources/fonts?");
        return false;
    }
    return true;
}

// One frame of the harness (update, visit, render) to the end of the GL work, in ms; mainMs, when
// given, takes the part before the wait for the rasterizer (the program and the driver's binning).
double timedStep(TestHarness& harness, double* mainMs = nullptr) {
    const auto start = std::chrono::steady_clock::now();
    harness.step(1.0f / 60.0f);
    if (mainMs != nullptr) {
        *mainMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The bare frames drawn after each frame, clearing every buffer and the colour alone in turn.
struct References {
    BareReferenceFrame frame{960, 640};
    std::vector<double> allBuffersMs;
    std::vector<double> colourOnlyMs;

    void draw() {
        const bool colourOnly = (allBuffersMs.size() + colourOnlyMs.size()) % 2 == 1;
        const auto start = std::chrono::steady_clock::now();
        frame.draw(colourOnly ? BareReferenceFrame::Clear::ColourOnly
                              : BareReferenceFrame::Clear::AllBuffers);
        (colourOnly ? colourOnlyMs : allBuffersMs)
            .push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
};

// The bare frames, once the display and the reference program came up (else null, the bench
// skipped); the resources found and the bench's settings made. The reference program needs the
// harness's GL context, so it is made only after the display is known to be there.
std::unique_ptr<References> ready(benchmark::State& bench, const TestHarness& harness) {
    if (!harness.ok()) {
        bench.SkipWithError("no display");
        return nullptr;
    }
    auto references = std::make_unique<References>();
    if (!references->frame.ok()) {
        bench.SkipWithError("no reference program");
        return nullptr;
    }
    FileUtils::getInstance()->setSearchPaths({"res/desktop/sd", "res", ""});
    setUpState(*AppState::getInstance());
    return references;
}

void BM_AccessPointOverlayFrame(benchmark::State& bench) {
    TestHarness harness(960, 640);
    const std::unique_ptr<References> references = ready(bench, harness);
    if (!references) {
        return;
    }
    AppState& state = *AppState::getInstance();
    const int count = static_cast<int>(bench.range(0));
    {
        AppState::AllLocksGuard locks(state);
        state.accessPoints = crowded_site::accessPoints(count);
    }
    Scene* scene = plotScene(bench);
    SSIDLayer* overlay = scene == nullptr ? nullptr : addOverlay(bench, scene);
    if (overlay == nullptr) {
        return;
    }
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
        return timedStep(harness);
    };
    for (int i = 0; i < 60; ++i) {  // the shapes faded in, the traces filled
        step();
    }
    if (!namesDrawn(bench, overlay)) {
        return;
    }

    std::vector<double> overlayMs;
    std::vector<double> drawnMs;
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
            references->draw();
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
    bench.counters["reference_median_ms"] = percentile(references->allBuffersMs, 0.5);
    bench.counters["reference_p99_ms"] = percentile(references->allBuffersMs, 0.99);
    bench.counters["colour_clear_reference_median_ms"] = percentile(references->colourOnlyMs, 0.5);
    auto ratio = [](double frame, double reference) { return reference > 0.0 ? frame / reference : 0.0; };
    bench.counters["drawn_to_reference"] =
        ratio(percentile(drawnMs, 0.5), percentile(references->allBuffersMs, 0.5));
    bench.counters["drawn_to_colour_clear_reference"] =
        ratio(percentile(drawnMs, 0.5), percentile(references->colourOnlyMs, 0.5));

    AppState::AllLocksGuard locks(state);
    state.accessPoints.clear();
}
// Two sites in one run, block by block: the frames of the smaller and of the larger site take
// turns every kBlock frames, so that a machine whose speed drifts from one minute to the next
// (by a fifth, here, with nothing else running) slows both alike, and the growth from one to
// the other is read without that drift, which separate runs of each count cannot. Each overlay
// keeps its own nodes and its site's records; the one not shown is hidden and its list put
// aside. Reported: each site's drawn median and its main thread's part, the bare frames' medians
// over the whole run, and the drawn frame less the colour-only bare frame of the larger site over
// that of the smaller.
void BM_AccessPointOverlayGrowth(benchmark::State& bench) {
    constexpr int kBlock = 30;
    TestHarness harness(960, 640);
    const std::unique_ptr<References> references = ready(bench, harness);
    if (!references) {
        return;
    }
    AppState& state = *AppState::getInstance();
    Scene* scene = plotScene(bench);
    if (scene == nullptr) {
        return;
    }
    struct Site {
        std::vector<std::unique_ptr<AccessPoint>> list;
        SSIDLayer* overlay = nullptr;
        int frames = 0;
        std::vector<double> drawnMs;
        std::vector<double> mainThreadMs;
        std::size_t drawnVertices = 0;
    };
    Site sites[2];
    for (int k = 0; k < 2; ++k) {
        sites[k].list = crowded_site::accessPoints(static_cast<int>(bench.range(k)));
        sites[k].overlay = addOverlay(bench, scene);
        if (sites[k].overlay == nullptr) {
            return;
        }
        sites[k].overlay->setVisible(false);
    }
    harness.runScene(scene);

    int shown = -1;
    auto show = [&](int k) {
        SpinLockGuard lock(state.accessPointListLock);
        if (shown >= 0) {
            std::swap(state.accessPoints, sites[shown].list);
            sites[shown].overlay->setVisible(false);
        }
        std::swap(state.accessPoints, sites[k].list);
        sites[k].overlay->setVisible(true);
        shown = k;
    };
    int frameNumber = 0;
    double mainMs = 0.0;
    auto step = [&](Site& site) {
        if (site.frames % kFramesPerScan == 0) {
            crowded_site::scan(state, site.frames / kFramesPerScan);
        }
        if (frameNumber % kFramesPerSweep == 0) {
            sweep(state, frameNumber / kFramesPerSweep);
        }
        ++site.frames;
        ++frameNumber;
        return timedStep(harness, &mainMs);
    };
    for (int k : {0, 1}) {  // the shapes faded in, the traces filled
        show(k);
        for (int i = 0; i < 60; ++i) {
            step(sites[k]);
        }
        if (!namesDrawn(bench, sites[k].overlay)) {
            return;
        }
    }

    Director* director = Director::getInstance();
    for (auto _ : bench) {
        for (int block = 0; block < 2 * kFrames / kBlock; ++block) {
            const int k = block % 2;
            show(k);
            for (int i = 0; i < kBlock; ++i) {
                const double ms = step(sites[k]);
                if (director->lastFrameDrawn()) {
                    sites[k].drawnMs.push_back(ms);
                    sites[k].mainThreadMs.push_back(mainMs);
                    sites[k].drawnVertices = director->getRenderer()->getDrawnVertices();
                }
                references->draw();
            }
        }
    }
    const double bare = percentile(references->colourOnlyMs, 0.5);
    const double small = percentile(sites[0].drawnMs, 0.5);
    const double large = percentile(sites[1].drawnMs, 0.5);
    auto ratio = [](double frame, double reference) { return reference > 0.0 ? frame / reference : 0.0; };
    bench.counters["colour_clear_reference_median_ms"] = bare;
    bench.counters["reference_median_ms"] = percentile(references->allBuffersMs, 0.5);
    bench.counters["small_drawn_median_ms"] = small;
    bench.counters["large_drawn_median_ms"] = large;
    bench.counters["small_main_thread_median_ms"] = percentile(sites[0].mainThreadMs, 0.5);
    bench.counters["large_main_thread_median_ms"] = percentile(sites[1].mainThreadMs, 0.5);
    bench.counters["small_frames_drawn"] = static_cast<double>(sites[0].drawnMs.size());
    bench.counters["large_frames_drawn"] = static_cast<double>(sites[1].drawnMs.size());
    bench.counters["small_drawn_vertices"] = static_cast<double>(sites[0].drawnVertices);
    bench.counters["large_drawn_vertices"] = static_cast<double>(sites[1].drawnVertices);
    bench.counters["small_to_colour_clear_reference"] = ratio(small, bare);
    bench.counters["large_to_colour_clear_reference"] = ratio(large, bare);
    bench.counters["large_less_bare_to_small_less_bare"] = ratio(large - bare, small - bare);

    SpinLockGuard lock(state.accessPointListLock);
    state.accessPoints.clear();
    for (Site& site : sites) {
        site.list.clear();
    }
}
BENCHMARK(BM_AccessPointOverlayGrowth)->Args({300, 1000})->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK(BM_AccessPointOverlayFrame)
    ->Arg(10)
    ->Arg(60)
    ->Arg(300)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
