// Opening a day-long capture from the capture menu, up to the first frame that shows it: the real
// main scene, headless, and a capture of 24 hours at the fastest accessory rate (a 5 GHz sweep of
// 512 points every 100 ms, 864,000 sweeps; a power trace every second, an access-point list of 20
// networks every 4 s), recorded through the live history and saved with the capture menu's export
// into the data folder. Each iteration goes live, then opens the capture as the file list's SELECT
// does and times three steps: the open (its job: the file's length against its pages, its tables
// and the window from its first and last event, until the replay starts on the main thread), the
// history loader's restarted pass over the first 300 s (the worker thread's in the program) and the
// frames until one is drawn with the replayed sweeps; then the check of every page that runs beside
// the replay, until the busy indicator stops. The file is read from the page cache after the first
// iteration, as when a capture saved a moment ago is opened. copy_median_ms is the private copy
// that a capture with a journal or a log beside it needs instead of the read in place.
//
// The second benchmark saves the whole replayed day under a new name with the capture menu's save,
// as SAVE does, while the main thread keeps drawing frames: the save's time until its alert, and
// the longest interval between two frames meanwhile (a frozen window shows as one long interval).
// Recording the day takes a minute or two; TAVIK_BENCH_CAPTURE names a file (in /tmp) where the
// recorded capture is kept for the next run, which then uses it as it is.
// Run it under a virtual display:
//   [TAVIK_BENCH_CAPTURE=/tmp/tavik-day.db] xvfb-run -a -s "-screen 0 1280x800x24"
//   build/bench/menus/bench_CaptureOpenBench
#include <benchmark/benchmark.h>
#include <ftw.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "accessory/AccessoryModel.h"
#include "base/Director.h"
#include "core/AccessPoint.h"
#include "core/AppState.h"
#include "core/CaptureCopy.h"
#include "core/Formatting.h"
#include "core/HistoryDatabaseManager.h"
#include "core/HistoryEncoding.h"
#include "core/SpinLockGuard.h"
#include "menus/HistoryMenu.h"
#include "platform/FileUtils.h"
#include "scene/BusyJob.h"
#include "scene/MainScene.h"
#include "scene/SceneHost.h"
#include "testing/TestHarness.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int64_t kStartMs = 1700000000000;
constexpr int64_t kDayMs = 24 * 3600 * 1000;
constexpr int64_t kSweepMs = 100;
constexpr int kIterations = 5;
constexpr int kMaxFrames = 600;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double processCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

long mainThreadMajorFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_majflt;
}

// One frame as the program's loop runs it: drawn and swapped, so that the frame is rasterized
// before the next one starts. Stepping the director without the swap lets a software
// rasterizer fall further and further behind while the frames look cheap, and the first call
// that must wait for it (a texture update, say) then pays for the whole backlog at once.
// With `lastStart` the frame starts an animation interval after the last one did, as in the
// program's loop; without it at once.
void programFrame(Clock::time_point* lastStart = nullptr) {
    cocos2d::Director* director = cocos2d::Director::getInstance();
    if (lastStart != nullptr) {
        const auto interval = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(director->getAnimationInterval()));
        std::this_thread::sleep_until(*lastStart + interval);
        *lastStart = Clock::now();
    }
    director->mainLoop();
}

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

class NoLinkHost : public SceneHost {
  public:
    void pauseLink() override {}
    void resumeLink() override {}
    void stopWorkerThread() override {}
    void stopSessionThread() override {}
    AccessoryCommunicationDelegate* deviceSession() override { return nullptr; }
};

// Records the day into a scratch live history and saves it as `capturePath`; false on a failure.
bool recordDay(const std::string& scratchPath, const std::string& capturePath) {
    AppState& state = *AppState::getInstance();
    std::atomic<int64_t> now{kStartMs};
    HistoryDatabaseManager recorder([&now] { return now.load(); });
    if (!recorder.openOrCreate(scratchPath, state.hardwareInfoRow(), state.appStateRow())) {
        return false;
    }
    recorder.logHardwareInfo(state.hardwareInfoRow());
    recorder.logAppState(state.appStateRow(), true);
    std::vector<float> sweep(512);
    std::vector<float> trace(240);
    std::vector<std::unique_ptr<AccessPoint>> points;
    for (int i = 0; i < 20; ++i) {
        auto point = std::make_unique<AccessPoint>();
        point->bssid = {0x02, 0, 0, 0, 0, static_cast<uint8_t>(i)};
        point->band = 1;
        point->ssidLength = 8;
        point->channel = static_cast<uint16_t>(36 + 4 * i);
        point->channelWidth = 20;
        point->rssi = -40.0f - static_cast<float>(i);
        points.push_back(std::move(point));
    }
    for (int64_t t = 0; t < kDayMs; t += kSweepMs) {
        now = kStartMs + t;
        for (std::size_t k = 0; k < sweep.size(); ++k) {
            sweep[k] = -100.0f + static_cast<float>((k * 7 + static_cast<std::size_t>(t / kSweepMs)) % 60);
        }
        recorder.logSpectrum(sweep.data(), 512, state.sweepCalibration(historyBandCode(1, 0)));
        if (t % 1000 == 0) {
            for (std::size_t k = 0; k < trace.size(); ++k) {
                trace[k] = -30.0f + static_cast<float>((k + static_cast<std::size_t>(t / 1000)) % 40) * 0.25f;
            }
            recorder.logPower(trace.data(), static_cast<unsigned>(trace.size()), 0, state.powerCalibration());
        }
        if (t % 4000 == 0) {
            recorder.logAccessPoints(points);
        }
        if (t % 60000 == 0) {
            recorder.commit();  // as the device session commits after its passes
        }
    }
    recorder.commit();
    const bool saved = recorder.exportRange(capturePath, kStartMs, now.load());
    recorder.close();
    std::remove(scratchPath.c_str());
    return saved;
}

void BM_OpenDayCaptureToFirstFrame(benchmark::State& bench) {
    char folder[] = "/tmp/tavik-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        bench.SkipWithError("no temporary folder");
        return;
    }
    setenv("HOME", folder, 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    setenv("XDG_CONFIG_HOME", (std::string(folder) + "/.config").c_str(), 1);

    NoLinkHost host;  // outlives the scene the harness holds
    cocos2d::TestHarness harness;
    if (!harness.ok()) {
        bench.SkipWithError("no display");
        return;
    }
    cocos2d::FileUtils::getInstance()->setSearchPaths({"res/desktop/sd", "res", ""});
    AppState& state = *AppState::getInstance();
    state.deviceClass = 3;
    {
        HardwareInfo info;
        info.product = productCodeOf(ModelCode::TavikJ4x);
        info.supports2p4GHz = 1;
        info.supports5GHz = 1;
        info.calib5GHz.multiplier = 0.5f;
        info.calib5GHz.offset = -120.0f;
        info.calibPower.multiplier = 0.25f;
        info.calibPower.offset = -60.0f;
        info.sweepPoints[HardwareInfo::Band5GHz] = 512;
        AppState::AllLocksGuard locks(state);
        state.hardwareInfo = info;
        state.resetSettingsToDefaults();
        state.resetMeasurements(false);
        state.spectrumSettings.band = 1;
    }
    const std::string capture = getAppDirectory() + "one day.db";
    const char* kept = getenv("TAVIK_BENCH_CAPTURE");
    if (kept == nullptr || link(kept, capture.c_str()) != 0) {
        const Clock::time_point recordStart = Clock::now();
        if (!recordDay(std::string(folder) + "/record.db", capture)) {
            bench.SkipWithError("the day could not be recorded and saved");
            return;
        }
        std::fprintf(stderr, "recorded and saved one day in %.1f s\n", msSince(recordStart) / 1000.0);
        if (kept != nullptr && link(capture.c_str(), kept) != 0) {
            std::fprintf(stderr, "the capture could not be kept as %s\n", kept);
        }
    }
    struct stat info {};
    stat(capture.c_str(), &info);
    bench.counters["capture_mb"] = static_cast<double>(info.st_size) / 1e6;

    state.liveHistory->openOrCreate(liveHistoryPath(), state.hardwareInfoRow(), state.appStateRow());
    MainScene* scene = MainScene::create(host);
    harness.runScene(scene);
    for (int i = 0; i < 10; ++i) {
        programFrame();
    }

    cocos2d::Director* director = cocos2d::Director::getInstance();
    std::vector<double> copyMs;
    for (int i = 0; i < kIterations; ++i) {
        CaptureCopy copy;
        const Clock::time_point start = Clock::now();
        if (copy.make(capture) == CaptureCopy::Result::Copied) {
            copyMs.push_back(msSince(start));
        }
    }
    std::vector<double> openMs;
    std::vector<double> openCpuMs;
    std::vector<double> loadMs;
    std::vector<double> frameMs;
    std::vector<double> totalMs;
    std::vector<double> checkMs;
    std::size_t sweepsShown = 0;
    bool failed = false;
    for (auto _ : bench) {
        for (int iteration = 0; iteration < kIterations && !failed; ++iteration) {
            HistoryMenu::goLive();
            scene->reloadHistory();
            programFrame();

            const Clock::time_point start = Clock::now();
            const double cpuStart = processCpuMs();
            if (!HistoryMenu::openCapture(capture)) {
                std::fprintf(stderr, "the open did not start\n");
                failed = true;
                break;
            }
            // The open's job hands the replay to the main thread, which takes it at its next frame.
            while (!state.replayActive && BusyJob::isRunning()) {
                programFrame();
            }
            if (!state.replayActive) {
                std::fprintf(stderr, "the capture was refused after %.0f ms\n", msSince(start));
                failed = true;
                break;
            }
            openMs.push_back(msSince(start));
            openCpuMs.push_back(processCpuMs() - cpuStart);
            const Clock::time_point loadStart = Clock::now();
            scene->reloadHistory();
            loadMs.push_back(msSince(loadStart));
            const Clock::time_point frameStart = Clock::now();
            bool shown = false;
            for (int frame = 0; frame < kMaxFrames && !shown; ++frame) {
                programFrame();
                SpinLockGuard lock(state.measurementDataLock);
                shown = director->lastFrameDrawn() && !state.spectrum5GHz.sweeps.empty();
                sweepsShown = state.spectrum5GHz.sweeps.size();
            }
            frameMs.push_back(msSince(frameStart));
            totalMs.push_back(msSince(start));
            while (BusyJob::isRunning()) {
                programFrame();
            }
            checkMs.push_back(msSince(start));
            failed = !shown || !state.replayActive;
        }
    }
    HistoryMenu::goLive();
    if (failed) {
        bench.SkipWithError("the capture did not open or was never drawn");
    }
    bench.counters["copy_median_ms"] = median(copyMs);
    bench.counters["open_median_ms"] = median(openMs);
    bench.counters["open_cpu_median_ms"] = median(openCpuMs);
    bench.counters["open_first_ms"] = openMs.empty() ? 0.0 : openMs.front();
    bench.counters["load_median_ms"] = median(loadMs);
    bench.counters["frame_median_ms"] = median(frameMs);
    bench.counters["total_median_ms"] = median(totalMs);
    bench.counters["total_first_ms"] = totalMs.empty() ? 0.0 : totalMs.front();
    bench.counters["sweeps_shown"] = static_cast<double>(sweepsShown);
    bench.counters["checked_median_ms"] = median(checkMs);

    // The save of the replayed day under a new name, timed beside the frames drawn meanwhile, and
    // as their reference the longest interval between frames drawn for as long without a save (on
    // a loaded machine a frame waits for a core either way).
    double idleLongest = 0.0;
    {
        Clock::time_point last = Clock::now();
        Clock::time_point frameStart = last;
        const Clock::time_point end = last + std::chrono::seconds(5);
        while (Clock::now() < end) {
            programFrame(&frameStart);
            const Clock::time_point now = Clock::now();
            idleLongest =
                std::max(idleLongest, std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
        }
    }
    bench.counters["idle_longest_frame_interval_ms"] = idleLongest;
    std::vector<double> saveMs;
    std::vector<double> longestFrameMs;
    for (int iteration = 0; iteration < 3 && !failed; ++iteration) {
        if (!state.replayActive && HistoryMenu::openCapture(capture)) {
            BusyJob::finish();
        }
        const std::string copy = getAppDirectory() + "saved day " + std::to_string(iteration) + ".db";
        const Clock::time_point start = Clock::now();
        if (!HistoryMenu::saveCapture(copy, true, -1, -1, false, false)) {
            failed = true;
            break;
        }
        double longest = 0.0;
        double longestAt = 0.0;
        long longestFaults = 0;  // the main thread's page faults that waited for the disk in that frame
        Clock::time_point last = Clock::now();
        Clock::time_point frameStart = last;
        while (BusyJob::isRunning()) {
            const long faultsBefore = mainThreadMajorFaults();
            programFrame(&frameStart);
            const Clock::time_point now = Clock::now();
            const double interval = std::chrono::duration<double, std::milli>(now - last).count();
            if (interval > longest) {
                longest = interval;
                longestAt = msSince(start);
                longestFaults = mainThreadMajorFaults() - faultsBefore;
            }
            last = now;
        }
        std::fprintf(
            stderr,
            "save %d: %.0f ms; longest frame interval %.0f ms, ending %.0f ms after the start, with %ld "
            "major page faults of the main thread\n",
            iteration, msSince(start), longest, longestAt, longestFaults);
        saveMs.push_back(msSince(start));
        longestFrameMs.push_back(longest);
        struct stat saved {};
        failed = stat(copy.c_str(), &saved) != 0 || saved.st_size < info.st_size / 2;
        std::remove(copy.c_str());
    }
    bench.counters["save_median_ms"] = median(saveMs);
    bench.counters["save_longest_frame_interval_ms"] =
        longestFrameMs.empty() ? 0.0 : *std::max_element(longestFrameMs.begin(), longestFrameMs.end());
    if (failed) {
        bench.SkipWithError("the day was not saved");
    }
    HistoryMenu::goLive();

    state.captureHistory.reset();
    nftw(
        folder, [](const char* p, const struct stat*, int, struct FTW*) { return std::remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

}  // namespace

BENCHMARK(BM_OpenDayCaptureToFirstFrame)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
