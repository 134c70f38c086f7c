// The history loader's restarted pass over a full 300 s window of the live history: 3,000 sweeps
// of 256 points (one every 100 ms) and an access-point list every 4 s. Reports the pass time and
// the longest time another thread (standing for the frame) waited for measurementDataLock during
// each pass (median and worst over the passes): a probe thread takes and releases the lock every
// 50 us, so its longest wait is the loader's longest hold less at most that gap.
//   build/bench/scene/bench_HistoryLoaderBench
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "accessory/AccessoryModel.h"
#include "core/AccessPoint.h"
#include "core/AppState.h"
#include "core/HistoryDatabaseManager.h"
#include "scene/HistoryLoader.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int64_t kStartMs = 1700000000000;
constexpr int64_t kWindowMs = 300000;
constexpr int64_t kSweepMs = 100;

double milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void BM_RestartedPass(benchmark::State& bench) {
    char folder[] = "/tmp/tavik-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        bench.SkipWithError("no temporary folder");
        return;
    }
    AppState& state = *AppState::getInstance();
    HardwareInfo info;
    info.product = productCodeOf(ModelCode::TavikJ4x);
    info.supports2p4GHz = 1;
    info.supports5GHz = 1;
    info.calib2p4GHz.multiplier = 0.5f;
    info.calib2p4GHz.offset = -120.0f;
    info.sweepPoints[HardwareInfo::Band2p4GHz] = 256;
    {
        AppState::AllLocksGuard locks(state);
        state.hardwareInfo = info;
        state.resetSettingsToDefaults();
        state.resetMeasurements(false);
    }
    std::atomic<int64_t> now{kStartMs};
    state.liveHistory = std::make_unique<HistoryDatabaseManager>([&now] { return now.load(); });
    const std::string path = std::string(folder) + "/history.db";
    if (!state.liveHistory->openOrCreate(path, state.hardwareInfoRow(), state.appStateRow())) {
        bench.SkipWithError("cannot open the history");
        return;
    }
    std::vector<float> sweep(256);
    std::vector<std::unique_ptr<AccessPoint>> points;
    for (int i = 0; i < 20; ++i) {
        auto point = std::make_unique<AccessPoint>();
        point->bssid = {0x02, 0, 0, 0, 0, static_cast<uint8_t>(i)};
        point->band = 0;
        point->channel = static_cast<uint16_t>(1 + i % 13);
        point->channelWidth = 20;
        point->rssi = -40.0f - i;
        points.push_back(std::move(point));
    }
    for (int64_t t = 0; t < kWindowMs; t += kSweepMs) {
        now = kStartMs + t;
        for (std::size_t k = 0; k < sweep.size(); ++k) {
            sweep[k] = -100.0f + static_cast<float>((k * 7 + static_cast<std::size_t>(t / kSweepMs)) % 60);
        }
        state.liveHistory->logSpectrum(sweep.data(), 256, state.sweepCalibration(0));
        if (t % 4000 == 0) {
            state.liveHistory->logAccessPoints(points);
        }
    }
    state.liveHistory->commit();
    state.historyStartMs = kStartMs;
    state.playPositionMs = now.load();
    state.viewSpanMs = kWindowMs;

    std::atomic<bool> probing{true};
    std::atomic<int64_t> passWaitNs{0};  // the longest wait during the current pass
    std::thread probe([&] {
        while (probing) {
            // Only a blocked take counts, so that the probe's own time off the processor between
            // reading the clock and asking for the lock is not taken for the loader's.
            if (state.measurementDataLock.try_lock()) {
                state.measurementDataLock.unlock();
            } else {
                const Clock::time_point begin = Clock::now();
                state.measurementDataLock.lock();
                const int64_t waited =
                    std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - begin).count();
                state.measurementDataLock.unlock();
                if (waited > passWaitNs) {
                    passWaitNs = waited;
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });

    HistoryLoader loader;
    loader.load();  // the first pass fills the records; every measured one restarts
    std::vector<double> passMs;
    std::vector<double> waitMs;
    for (auto _ : bench) {
        loader.setNeedsReload();
        passWaitNs = 0;
        const Clock::time_point begin = Clock::now();
        loader.load();
        passMs.push_back(milliseconds(Clock::now() - begin));
        waitMs.push_back(static_cast<double>(passWaitNs.load()) / 1e6);
    }
    probing = false;
    probe.join();

    std::size_t sweeps = 0;
    {
        std::lock_guard<std::mutex> lock(state.measurementDataLock);
        sweeps = state.spectrum2p4GHz.sweeps.size();
    }
    std::sort(passMs.begin(), passMs.end());
    bench.counters["pass_median_ms"] = passMs[passMs.size() / 2];
    bench.counters["pass_max_ms"] = passMs.back();
    std::sort(waitMs.begin(), waitMs.end());
    bench.counters["lock_wait_median_ms"] = waitMs[waitMs.size() / 2];
    bench.counters["lock_wait_max_ms"] = waitMs.back();
    bench.counters["sweeps"] = static_cast<double>(sweeps);
    state.liveHistory = std::make_unique<HistoryDatabaseManager>();
    std::remove(path.c_str());
    rmdir(folder);
}

}  // namespace

BENCHMARK(BM_RestartedPass)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
