// The real main scene, headless, with the demo playing through the device session
// and the history loader running on a worker thread woken by the scene (every
// 100 ms at the latest), as in the program: 600 frames paced at 60 per second.
// Reports the median and 99th percentile of the frame time (update, visit, render
// and GL finish), of the loader's pass and of a sweep's way from its packet to
// the screen. Run it under a virtual display with LP_NUM_THREADS=1:
//   LP_NUM_THREADS=1 xvfb-run -a -s "-screen 0 1280x800x24" build/bench/scene/bench_MainSceneFrameBench
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <stdlib.h>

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
#include "scene/HistoryWake.h"
#include "scene/MainScene.h"
#include "testing/TestHarness.h"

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
    cocos2d::FileUtils::getInstance()->setSearchPaths({"res/desktop/sd", "res", ""});
    AppState* state = AppState::getInstance();
    state->deviceClass = 3;
    state->liveHistory->openOrCreate(liveHistoryPath());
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
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            {
                std::lock_guard<std::mutex> lock(passLock);
                passMs.push_back(ms);
            }
            // As the program's worker: woken by the scene for a stored sweep, 100 ms at the latest.
            HistoryWake::shared().wait(std::chrono::milliseconds(100));
        }
    });

    std::vector<double> frameMs;
    // Packet to screen: from a sweep's storing (its time stamp, taken as its packet is handled) to
    // the end of the first frame that drew it (the spectrum view had taken it: newSweep cleared).
    std::vector<double> latencyMs;
    int64_t drawnSweepMs = -1;
    for (auto _ : bench) {
        frameMs.clear();
        auto next = std::chrono::steady_clock::now();
        for (int frame = 0; frame < kFrames; ++frame) {
            const auto start = std::chrono::steady_clock::now();
            harness.step(1.0f / 60.0f);
            glFinish();
            frameMs.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            {
                SpinLockGuard lock(state->measurementDataLock);
                const SpectrumRecord& shown = state->spectrum2p4GHz;
                if (!shown.newSweep && !shown.sweeps.empty() && shown.sweeps.back().timeMs != drawnSweepMs) {
                    drawnSweepMs = shown.sweeps.back().timeMs;
                    if (frame > 0) {
                        latencyMs.push_back(static_cast<double>(AppState::currentTimeMs() - drawnSweepMs));
                    }
                }
            }
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
    }
    stop = true;
    worker.join();
    session->stopThread();
    host.session = nullptr;
    session.reset();

    std::size_t sweeps = 0;
    {
        SpinLockGuard lock(state->measurementDataLock);
        sweeps = state->spectrum2p4GHz.sweeps.size();
    }
    bench.counters["frame_median_ms"] = percentile(frameMs, 0.5);
    bench.counters["frame_p99_ms"] = percentile(frameMs, 0.99);
    bench.counters["sweep_to_screen_median_ms"] = percentile(latencyMs, 0.5);
    bench.counters["sweep_to_screen_p99_ms"] = percentile(latencyMs, 0.99);
    std::lock_guard<std::mutex> lock(passLock);
    bench.counters["loader_pass_median_ms"] = percentile(passMs, 0.5);
    bench.counters["loader_pass_p99_ms"] = percentile(passMs, 0.99);
    bench.counters["loader_passes"] = static_cast<double>(passMs.size());
    bench.counters["sweeps_shown"] = static_cast<double>(sweeps);
}

}  // namespace

BENCHMARK(BM_MainSceneDemoFrames)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
