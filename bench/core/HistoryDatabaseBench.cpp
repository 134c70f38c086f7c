// The live history over a whole day at the fastest accessory rate: a 5 GHz sweep of 512 points every
// 100 ms (864,000 sweeps), a power trace every second and an access-point list of 20 networks every
// 4 s. Measures what the running program does to it: the packet handler's insert while the history
// loader reads, one loader pass, a full 300 s window, the once-a-minute trim and capture exports.
//
// The day is recorded once through HistoryDatabaseManager, with a clock the benchmark moves, into
// "history.db" of the temporary folder of a throw-away home.
#include <benchmark/benchmark.h>
#include <ftw.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/AccessPoint.h"
#include "core/AppState.h"
#include "core/HistoryDatabase.h"
#include "core/HistoryDatabaseManager.h"
#include "core/HistoryEncoding.h"

namespace {

constexpr int64_t kSweepMs = 100;
constexpr int64_t kDayMs = 24 * 3600 * 1000;
constexpr int64_t kHourMs = 3600 * 1000;
constexpr int64_t kMinuteMs = 60 * 1000;
constexpr int64_t kWindowMs = 300 * 1000;
constexpr int64_t kStartMs = 1700000000000;

using Clock = std::chrono::steady_clock;

double microseconds(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

class LiveDay {
  public:
    LiveDay() {
        char pattern[] = "/tmp/tavik-bench-XXXXXX";
        folder_ = mkdtemp(pattern);
        setenv("HOME", folder_.c_str(), 1);
        unsetenv("XDG_DOCUMENTS_DIR");

        AppState& state = *AppState::getInstance();
        state.hardwareInfo.calib5GHz.multiplier = 0.5f;
        state.hardwareInfo.calib5GHz.offset = -120.0f;
        state.hardwareInfo.calibPower.multiplier = 0.25f;
        state.hardwareInfo.calibPower.offset = -60.0f;
        state.spectrumSettings.band = 1;
        manager = std::make_unique<HistoryDatabaseManager>([this] { return now.load(); });
        now = kStartMs;
        if (!manager->openOrCreate(liveHistoryPath(), state.hardwareInfoRow(), state.appStateRow())) {
            std::fprintf(stderr, "cannot open %s\n", liveHistoryPath().c_str());
            std::exit(1);
        }
        manager->logHardwareInfo(state.hardwareInfoRow());
        manager->logAppState(state.appStateRow(), true);

        sweep.resize(512);
        std::vector<float> trace(240);
        std::vector<std::unique_ptr<AccessPoint>> points;
        for (int i = 0; i < 20; ++i) {
            auto point = std::make_unique<AccessPoint>();
            point->bssid = {0x02, 0, 0, 0, 0, static_cast<uint8_t>(i)};
            point->ssidLength = 8;
            point->channel = static_cast<uint16_t>(36 + 4 * i);
            point->rssi = -40.0f - i;
            points.push_back(std::move(point));
        }

        const LevelCalibration sweepCalibration = state.sweepCalibration(historyBandCode(1, 0));
        const LevelCalibration powerCalibration = state.powerCalibration();
        Clock::time_point begin = Clock::now();
        for (int64_t t = 0; t < kDayMs; t += kSweepMs) {
            now = kStartMs + t;
            fillSweep(t);
            manager->logSpectrum(sweep.data(), 512, sweepCalibration);
            if (t % 1000 == 0) {
                for (size_t k = 0; k < trace.size(); ++k) {
                    trace[k] = -30.0f + static_cast<float>((k + t / 1000) % 40) * 0.25f;
                }
                manager->logPower(trace.data(), static_cast<unsigned>(trace.size()), 0, powerCalibration);
            }
            if (t % 4000 == 0) {
                manager->logAccessPoints(points);
            }
        }
        fillSeconds = std::chrono::duration<double>(Clock::now() - begin).count();
        std::fprintf(stderr, "recorded one day (%zu events) in %.1f s\n", manager->allEvents(false).size(),
                     fillSeconds);
    }

    ~LiveDay() {
        manager.reset();
        nftw(
            folder_.c_str(),
            [](const char* p, const struct stat*, int, struct FTW*) { return std::remove(p); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }

    void fillSweep(int64_t t) {
        for (size_t k = 0; k < sweep.size(); ++k) {
            sweep[k] = -100.0f + static_cast<float>((k * 7 + static_cast<size_t>(t / kSweepMs)) % 60);
        }
    }

    int64_t end() const { return now.load(); }
    std::string capturePath(const char* name) const { return folder_ + "/" + name; }

    std::atomic<int64_t> now{0};
    std::unique_ptr<HistoryDatabaseManager> manager;
    std::vector<float> sweep;
    double fillSeconds = 0;

  private:
    std::string folder_;
};

LiveDay& liveDay() {
    static LiveDay day;
    return day;
}

void setMedian(benchmark::State& state, std::vector<double>& samples) {
    if (samples.empty()) {
        return;
    }
    std::sort(samples.begin(), samples.end());
    state.counters["median_us"] = samples[samples.size() / 2];
    state.counters["p99_us"] = samples[samples.size() * 99 / 100];
}

// One history-loader pass: the events of the newest 100 ms, with data.
void BM_LoaderPass(benchmark::State& state) {
    LiveDay& day = liveDay();
    int64_t end = day.end();
    for (auto _ : state) {
        benchmark::DoNotOptimize(day.manager->eventsInRange(end - kSweepMs, end, true));
    }
}
BENCHMARK(BM_LoaderPass)->Unit(benchmark::kMicrosecond);

// A restarted loader pass: the whole 300 s visible window, with data.
void BM_ReadWindow300s(benchmark::State& state) {
    LiveDay& day = liveDay();
    int64_t end = day.end();
    size_t events = 0;
    for (auto _ : state) {
        std::vector<EventRow> rows = day.manager->eventsInRange(end - kWindowMs, end, true);
        events = rows.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["events"] = static_cast<double>(events);
}
BENCHMARK(BM_ReadWindow300s)->Unit(benchmark::kMillisecond);

// Saving the newest hour, or the whole day, as a new capture.
void BM_Export(benchmark::State& state) {
    LiveDay& day = liveDay();
    int64_t end = day.end();
    int64_t span = state.range(0) * kHourMs;
    std::string path = day.capturePath("capture.db");
    bool ok = true;
    for (auto _ : state) {
        ok = day.manager->exportRange(path, end - span, end) && ok;
        state.PauseTiming();
        std::remove(path.c_str());
        state.ResumeTiming();
    }
    if (!ok) {
        state.SkipWithError("export failed");
    }
}
BENCHMARK(BM_Export)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export)->Arg(24)->Iterations(1)->Unit(benchmark::kMillisecond);

// The packet handler's insert of one 5 GHz sweep while another thread reads: arg 0 the loader's
// passes (the newest 100 ms) back to back, arg 1 whole 300 s windows back to back (a reload).
void BM_InsertWhileReading(benchmark::State& state) {
    LiveDay& day = liveDay();
    std::atomic<bool> running{true};
    const bool wholeWindow = state.range(0) == 1;
    std::thread reader([&] {
        while (running) {
            int64_t end = day.end();
            benchmark::DoNotOptimize(
                day.manager->eventsInRange(end - (wholeWindow ? kWindowMs : kSweepMs), end, true));
        }
    });
    const LevelCalibration calibration = AppState::getInstance()->sweepCalibration(1);
    std::vector<double> samples;
    for (auto _ : state) {
        day.now += kSweepMs;
        day.fillSweep(day.now);
        Clock::time_point begin = Clock::now();
        day.manager->logSpectrum(day.sweep.data(), 512, calibration);
        Clock::duration elapsed = Clock::now() - begin;
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
        samples.push_back(microseconds(elapsed));
    }
    running = false;
    reader.join();
    setMedian(state, samples);
}
BENCHMARK(BM_InsertWhileReading)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(3000)
    ->Unit(benchmark::kMicrosecond);

// A new, empty file for the insert comparison, removed with its folder afterwards.
class ScratchFile {
  public:
    ScratchFile() {
        char pattern[] = "/tmp/tavik-insert-XXXXXX";
        folder_ = mkdtemp(pattern);
        path = folder_ + "/history.db";
    }
    ~ScratchFile() {
        std::remove((path + "-journal").c_str());
        std::remove(path.c_str());
        rmdir(folder_.c_str());
    }
    std::string path;

  private:
    std::string folder_;
};

// The live history's insert of a 512-point sweep (the packet handler's call), its pass committed
// every range(0) events as the device session does after each of its passes. The iteration time is
// the insert alone; commit_us is the mean commit, which waits for the disk and runs on the session
// thread.
void BM_LiveInsert(benchmark::State& state) {
    ScratchFile file;
    AppState& app = *AppState::getInstance();
    app.hardwareInfo.calib5GHz.multiplier = 0.5f;
    app.hardwareInfo.calib5GHz.offset = -120.0f;
    int64_t now = kStartMs;
    HistoryDatabaseManager manager([&now] { return now; });
    if (!manager.openOrCreate(file.path, app.hardwareInfoRow(), app.appStateRow())) {
        state.SkipWithError("cannot open the file");
        return;
    }
    std::vector<float> sweep(512);
    for (size_t k = 0; k < sweep.size(); ++k) {
        sweep[k] = -100.0f + static_cast<float>(k % 60);
    }
    const int64_t passEvents = state.range(0);
    const LevelCalibration calibration = app.sweepCalibration(historyBandCode(1, 0));
    std::vector<double> samples;
    Clock::duration commits{};
    for (auto _ : state) {
        now += kSweepMs;
        Clock::time_point begin = Clock::now();
        manager.logSpectrum(sweep.data(), 512, calibration);
        Clock::duration elapsed = Clock::now() - begin;
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
        samples.push_back(microseconds(elapsed));
        if (static_cast<int64_t>(samples.size()) % passEvents == 0) {
            begin = Clock::now();
            manager.commit();
            commits += Clock::now() - begin;
        }
    }
    setMedian(state, samples);
    state.counters["commit_us"] = microseconds(commits) / static_cast<double>(samples.size() / passEvents);
}

// The same rows written with plain SQLite: one prepared statement, one transaction per batch of
// range(0) rows, the levels encoded beforehand. Timed as BM_LiveInsert.
void BM_RawSqliteBatch(benchmark::State& state) {
    ScratchFile file;
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_exec(db, HistoryDatabase::schemaScript(true).c_str(), nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO EVENTS(timestamp, event_type, appstate_index, data ) VALUES(?, ?, ?, ?)",
                       -1, &insert, nullptr);
    std::vector<uint8_t> levels(512);
    for (size_t k = 0; k < levels.size(); ++k) {
        levels[k] = static_cast<uint8_t>(40 + k % 60 * 2);
    }
    const int64_t batch = state.range(0);
    int64_t now = kStartMs;
    std::vector<double> samples;
    Clock::duration commits{};
    sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
    for (auto _ : state) {
        now += kSweepMs;
        Clock::time_point begin = Clock::now();
        sqlite3_bind_int64(insert, 1, now);
        sqlite3_bind_int(insert, 2, 2);
        sqlite3_bind_int64(insert, 3, 1);
        sqlite3_bind_blob(insert, 4, levels.data(), static_cast<int>(levels.size()), SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
        Clock::duration elapsed = Clock::now() - begin;
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
        samples.push_back(microseconds(elapsed));
        if (static_cast<int64_t>(samples.size()) % batch == 0) {
            begin = Clock::now();
            sqlite3_exec(db, "COMMIT;BEGIN;", nullptr, nullptr, nullptr);
            commits += Clock::now() - begin;
        }
    }
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    setMedian(state, samples);
    state.counters["commit_us"] = microseconds(commits) / static_cast<double>(samples.size() / batch);
    sqlite3_finalize(insert);
    sqlite3_close(db);
}
BENCHMARK(BM_LiveInsert)
    ->Arg(1)
    ->Arg(16)
    ->Arg(256)
    ->UseManualTime()
    ->Iterations(2048)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawSqliteBatch)
    ->Arg(1)
    ->Arg(16)
    ->Arg(256)
    ->UseManualTime()
    ->Iterations(2048)
    ->Unit(benchmark::kMicrosecond);

// The once-a-minute trim: each pass deletes the oldest minute of the day.
void BM_TrimOneMinute(benchmark::State& state) {
    LiveDay& day = liveDay();
    int64_t cutoff = kStartMs;
    for (auto _ : state) {
        cutoff += kMinuteMs;
        day.manager->deleteRange(0, cutoff);
    }
}
BENCHMARK(BM_TrimOneMinute)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
