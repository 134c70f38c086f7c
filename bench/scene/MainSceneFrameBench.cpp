// The real main scene, headless, with the demo playing through the device session
// and the history loader running on a worker thread woken by the scene (every
// 100 ms at the latest), as in the program. The Wi-Fi views are registered as the
// program's entry registers them, so the demo's access points are drawn over the
// spectrum. The layout is the program's default and its busiest, spectrum over
// waterfall, or the one TAVIK_BENCH_DISPLAY_MODE names (0 spectrum, 1 waterfall, 2 both;
// one layout per run, as the scene's singletons keep their state). The spectrum shows its
// busiest content: the default heat map with the raw and max-hold traces over it and
// their five peak markers each (TAVIK_BENCH_DEFAULT_TRACES=1: the program's default, the
// heat map alone), and both pairs of measurement cursors are on, with the waterfall's
// peak markers along them (TAVIK_BENCH_CURSORS=0: off). TAVIK_BENCH_ACCESS_POINTS=n adds a
// crowded site of n access points of the 2.4 GHz band to the demo's, their levels moving
// with a scan every 4 s (bench/support/CrowdedSite.h). The view is
// stepped to a minute, and a warm-up of that long (TAVIK_BENCH_WARMUP_S, default 65) fills
// the waterfall and the history before anything is timed (TAVIK_BENCH_SHOT=file.png saves
// the screen it leaves). Then two phases of frames paced at 60 per second:
// - 600 frames, each followed by a bare reference frame drawn through plain GL (clear,
//   then one blended textured quad over the whole 960 x 640 window), so that both are
//   timed under the same load: the median and 99th percentile of the scene's frame
//   (update, visit, render and GL finish) over all frames and over the frames it drew,
//   the reference's median and the ratio of the drawn frames' median to it, also less the time
//   a drawn frame waited for the worker's pass of a new sweep (a hand-off, not drawing); and
//   the same ratios to a reference that clears the colour buffer only, as the scene's renderer
//   does (the other clears depth and stencil too); the two kinds follow frames in turn;
// - 600 frames of the scene alone: the processor time of the whole process (main,
//   session, worker and rasterizer threads) in percent of one core, the frames drawn a
//   second, the loader's pass and a sweep's way from its packet to the screen;
// - with the cursors on, 600 more frames with them off: the frames drawn a second and the
//   processor time without them, beside the figures with them.
// Run it under a virtual display with LP_NUM_THREADS=1:
//   [TAVIK_BENCH_DISPLAY_MODE=0] [TAVIK_BENCH_ACCESS_POINTS=300] LP_NUM_THREADS=1 xvfb-run -a -s "-screen 0
//   1280x800x24" build/bench/scene/bench_MainSceneFrameBench
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <stdlib.h>

#include <time.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "accessory/AccessoryCommunicationDelegate.h"
#include "base/Director.h"
#include "core/AppState.h"
#include "core/HistoryDatabaseManager.h"
#include "core/SpectrumRecord.h"
#include "core/SpinLockGuard.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "scene/HistoryWake.h"
#include "scene/MainScene.h"
#include "support/BareReferenceFrame.h"
#include "support/CrowdedSite.h"
#include "testing/TestHarness.h"
#include "wifi/WifiViewRegistration.h"

namespace {

constexpr int kFrames = 600;

double percentile(std::vector<double> values, double fraction) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t index = std::min(values.size() - 1, static_cast<std::size_t>(fraction * values.size()));
    return values[index];
}

// The application around the scene: only the session, which the bench runs itself.
class BenchSceneHost : public SceneHost {
  public:
    void pauseLink() override {}
    void resumeLink() override {}
    void stopWorkerThread() override {}
    void stopSessionThread() override {}
    AccessoryCommunicationDelegate* deviceSession() override { return session; }
    AccessoryCommunicationDelegate* session = nullptr;
};

double processCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_MainSceneDemoFrames(benchmark::State& bench) {
    // A fresh home: the live history and the settings go to a temporary folder.
    char folder[] = "/tmp/tavik-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        bench.SkipWithError("no temporary folder");
        return;
    }
    setenv("HOME", folder, 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    setenv("XDG_CONFIG_HOME", (std::string(folder) + "/.config").c_str(), 1);

    BenchSceneHost host;  // outlives the scene the harness holds
    cocos2d::TestHarness harness;
    if (!harness.ok()) {
        bench.SkipWithError("no display");
        return;
    }
    BareReferenceFrame reference(960, 640);
    if (!reference.ok()) {
        bench.SkipWithError("no reference program");
        return;
    }
    cocos2d::FileUtils::getInstance()->setSearchPaths({"res/desktop/sd", "res", ""});
    AppState* state = AppState::getInstance();
    state->deviceClass = 3;
    const char* mode = getenv("TAVIK_BENCH_DISPLAY_MODE");
    state->spectrumSettings.displayMode = static_cast<uint8_t>(mode != nullptr ? atoi(mode) : 2);
    bench.counters["display_mode"] =
        static_cast<double>(static_cast<uint8_t>(state->spectrumSettings.displayMode));
    const char* defaultTraces = getenv("TAVIK_BENCH_DEFAULT_TRACES");
    if (defaultTraces == nullptr || atoi(defaultTraces) == 0) {
        state->spectrumSettings.waveTypes[1] = 1;  // raw
        state->spectrumSettings.waveTypes[2] = 4;  // max hold
    }
    bench.counters["trace_slots"] = static_cast<double>((state->spectrumSettings.waveTypes[0] != 0) +
                                                        (state->spectrumSettings.waveTypes[1] != 0) +
                                                        (state->spectrumSettings.waveTypes[2] != 0));
    const char* cursorsWanted = getenv("TAVIK_BENCH_CURSORS");
    const bool cursors = cursorsWanted == nullptr || atoi(cursorsWanted) != 0;
    if (cursors) {
        state->cursorSettings.cursorsOn = 1;
        state->cursorSettings.horizontalOn = 1;  // the vertical-line pair over the spectrum
        state->cursorSettings.verticalOn = 1;    // and the horizontal-line pair
    }
    bench.counters["cursors"] = cursors ? 1.0 : 0.0;
    registerWifiViews();
    const char* crowd = getenv("TAVIK_BENCH_ACCESS_POINTS");
    const int crowdSize = crowd != nullptr ? atoi(crowd) : 0;
    int scans = 0;
    // Every 4 s a scan of the site; merged again when the demo's start has emptied the list.
    auto crowdScan = [&](int frame) {
        if (crowdSize <= 0 || frame % 240 != 0)
            return;
        {
            SpinLockGuard lock(state->accessPointListLock);
            const bool listed =
                std::any_of(state->accessPoints.begin(), state->accessPoints.end(),
                            [](const auto& ap) { return ap->bssid[0] == 0x0A && ap->bssid[1] == 0x42; });
            if (!listed)
                state->mergeAccessPoints(crowded_site::accessPoints(crowdSize), false);
        }
        crowded_site::scan(*state, ++scans);
    };
    state->liveHistory->openOrCreate(liveHistoryPath(), state->hardwareInfoRow(), state->appStateRow());
    const int64_t now = AppState::currentTimeMs();
    state->historyStartMs = now;
    state->historyEndMs = now;
    state->playPositionMs = now;
    state->viewSpanMs = 300000;
    state->timeMarkersPinned[0] = true;
    state->timeMarkersPinned[1] = true;

    MainScene* scene = MainScene::create(host);
    harness.runScene(scene);
    // Its thread waits for the running scene, then plays the demo recordings.
    auto session = std::make_unique<AccessoryCommunicationDelegate>();
    host.session = session.get();

    std::atomic<bool> stop{false};
    std::mutex passLock;
    std::vector<double> passMs;
    std::thread worker([&] {
        while (!stop) {
            const auto start = std::chrono::steady_clock::now();
            scene->reloadHistory();
            const double ms = msSince(start);
            {
                std::lock_guard<std::mutex> lock(passLock);
                passMs.push_back(ms);
            }
            HistoryWake::shared().passDone();
            // As the program's worker: woken by the scene for a stored sweep, 100 ms at the latest.
            HistoryWake::shared().wait(std::chrono::milliseconds(100));
        }
    });

    // Until the waterfall is full: a screen with the most to draw.
    {
        const char* warmup = getenv("TAVIK_BENCH_WARMUP_S");
        const int seconds = warmup != nullptr ? atoi(warmup) : 65;
        auto next = std::chrono::steady_clock::now();
        for (int frame = 0; frame < seconds * 60; ++frame) {
            // The shortest span the waterfall shows, as a user steps to it with the arrow keys
            // (going live sets five minutes): the warm-up fills it.
            state->viewSpanMs = 60000;
            crowdScan(frame);
            harness.step(1.0f / 60.0f);
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
        bench.counters["warmup_s"] = static_cast<double>(seconds);
        if (const char* shot = getenv("TAVIK_BENCH_SHOT")) {
            // What the timed frames start from, to look at.
            harness.step(1.0f / 60.0f);
            int width = 0, height = 0;
            const std::vector<uint8_t> pixels = harness.readFrame(&width, &height);
            cocos2d::Image image;
            if (image.initWithRawData(pixels.data(), pixels.size(), width, height, 8))
                image.saveToFile(shot);
        }
    }

    std::vector<double> frameMs;
    std::vector<double> drawnMs;
    // The same frames less the time they waited for the worker's pass of a new sweep: what drawing
    // them cost. Most drawn frames take in a new sweep, as the scene skips frames with no change.
    std::vector<double> drawnLessWaitMs;
    std::vector<double> referenceMs;
    std::vector<double> colourClearReferenceMs;
    // Packet to screen: from a sweep's storing (its time stamp, taken as its packet is handled) to
    // the end of the first frame that drew it (the spectrum view had taken it: newSweep cleared).
    std::vector<double> latencyMs;
    int64_t drawnSweepMs = -1;
    double cpuMs = 0.0;
    double wallMs = 0.0;
    int drawnAlone = 0;
    // The same with the cursors switched off, when they were on.
    double cpuMsCursorsOff = 0.0;
    double wallMsCursorsOff = 0.0;
    int drawnCursorsOff = 0;
    cocos2d::Director* director = cocos2d::Director::getInstance();
    for (auto _ : bench) {
        for (int phase = 0; phase < (cursors ? 3 : 2); ++phase) {
            const bool withReference = phase == 0;
            if (phase == 2)
                state->cursorSettings.cursorsOn = 0;
            int drawn = 0;
            const double cpuStart = processCpuMs();
            const auto wallStart = std::chrono::steady_clock::now();
            auto next = wallStart;
            for (int frame = 0; frame < kFrames; ++frame) {
                crowdScan(frame);
                const uint64_t waitedBefore = HistoryWake::shared().passWaitMicros();
                const auto start = std::chrono::steady_clock::now();
                harness.step(1.0f / 60.0f);
                glFinish();
                const double ms = msSince(start);
                drawn += director->lastFrameDrawn() ? 1 : 0;
                if (withReference) {
                    frameMs.push_back(ms);
                    if (director->lastFrameDrawn()) {
                        drawnMs.push_back(ms);
                        const uint64_t waited = HistoryWake::shared().passWaitMicros() - waitedBefore;
                        drawnLessWaitMs.push_back(ms - static_cast<double>(waited) / 1000.0);
                    }
                    // One reference after each frame, the two kinds in turn, so that the load stays
                    // what it is with one kind.
                    const bool colourOnly = frame % 2 == 1;
                    const auto referenceStart = std::chrono::steady_clock::now();
                    reference.draw(colourOnly ? BareReferenceFrame::Clear::ColourOnly
                                              : BareReferenceFrame::Clear::AllBuffers);
                    (colourOnly ? colourClearReferenceMs : referenceMs).push_back(msSince(referenceStart));
                } else {
                    SpinLockGuard lock(state->measurementDataLock);
                    const SpectrumRecord& shown = state->spectrum2p4GHz;
                    if (!shown.newSweep && !shown.sweeps.empty() &&
                        shown.sweeps.back().timeMs != drawnSweepMs) {
                        drawnSweepMs = shown.sweeps.back().timeMs;
                        if (frame > 0) {
                            latencyMs.push_back(
                                static_cast<double>(AppState::currentTimeMs() - drawnSweepMs));
                        }
                    }
                }
                next += std::chrono::microseconds(16667);
                std::this_thread::sleep_until(next);
            }
            if (phase == 1) {
                cpuMs = processCpuMs() - cpuStart;
                wallMs = msSince(wallStart);
                drawnAlone = drawn;
            } else if (phase == 2) {
                cpuMsCursorsOff = processCpuMs() - cpuStart;
                wallMsCursorsOff = msSince(wallStart);
                drawnCursorsOff = drawn;
            }
        }
    }
    stop = true;
    HistoryWake::shared().notify();
    worker.join();
    session->stopThread();
    host.session = nullptr;
    session.reset();

    std::size_t sweeps = 0;
    {
        SpinLockGuard lock(state->measurementDataLock);
        sweeps = state->spectrum2p4GHz.sweeps.size();
    }
    // A frame median over a reference median, zero while there is no reference.
    auto ratio = [](double frame, double reference) { return reference > 0.0 ? frame / reference : 0.0; };
    const double drawnMedian = percentile(drawnMs, 0.5);
    const double drawnLessWaitMedian = percentile(drawnLessWaitMs, 0.5);
    const double referenceMedian = percentile(referenceMs, 0.5);
    const double colourClearMedian = percentile(colourClearReferenceMs, 0.5);
    bench.counters["frame_median_ms"] = percentile(frameMs, 0.5);
    bench.counters["frame_p99_ms"] = percentile(frameMs, 0.99);
    bench.counters["drawn_median_ms"] = drawnMedian;
    bench.counters["drawn_p99_ms"] = percentile(drawnMs, 0.99);
    bench.counters["drawn_frames"] = static_cast<double>(drawnMs.size());
    bench.counters["reference_median_ms"] = referenceMedian;
    bench.counters["reference_p99_ms"] = percentile(referenceMs, 0.99);
    bench.counters["drawn_to_reference"] = ratio(drawnMedian, referenceMedian);
    bench.counters["drawn_less_wait_median_ms"] = drawnLessWaitMedian;
    bench.counters["drawn_less_wait_to_reference"] = ratio(drawnLessWaitMedian, referenceMedian);
    bench.counters["colour_clear_reference_median_ms"] = colourClearMedian;
    bench.counters["drawn_to_colour_clear_reference"] = ratio(drawnMedian, colourClearMedian);
    bench.counters["drawn_less_wait_to_colour_clear_reference"] =
        ratio(drawnLessWaitMedian, colourClearMedian);
    bench.counters["cpu_percent"] = wallMs > 0.0 ? 100.0 * cpuMs / wallMs : 0.0;
    bench.counters["drawn_per_s"] = wallMs > 0.0 ? 1000.0 * drawnAlone / wallMs : 0.0;
    if (cursors) {
        const double drawnPerS = wallMs > 0.0 ? 1000.0 * drawnAlone / wallMs : 0.0;
        const double drawnPerSOff =
            wallMsCursorsOff > 0.0 ? 1000.0 * drawnCursorsOff / wallMsCursorsOff : 0.0;
        bench.counters["cursors_off_cpu_percent"] =
            wallMsCursorsOff > 0.0 ? 100.0 * cpuMsCursorsOff / wallMsCursorsOff : 0.0;
        bench.counters["cursors_off_drawn_per_s"] = drawnPerSOff;
        bench.counters["drawn_with_to_without_cursors"] = ratio(drawnPerS, drawnPerSOff);
    }
    bench.counters["sweep_to_screen_median_ms"] = percentile(latencyMs, 0.5);
    bench.counters["sweep_to_screen_p99_ms"] = percentile(latencyMs, 0.99);
    std::lock_guard<std::mutex> lock(passLock);
    bench.counters["loader_pass_median_ms"] = percentile(passMs, 0.5);
    bench.counters["loader_pass_p99_ms"] = percentile(passMs, 0.99);
    bench.counters["loader_passes"] = static_cast<double>(passMs.size());
    bench.counters["sweeps_shown"] = static_cast<double>(sweeps);
    {
        SpinLockGuard lock(state->accessPointListLock);
        bench.counters["access_points"] = static_cast<double>(state->accessPoints.size());
    }
}

}  // namespace

BENCHMARK(BM_MainSceneDemoFrames)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
