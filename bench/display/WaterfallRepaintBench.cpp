// The waterfall's CPU work on the main thread: one repaint of a window of 5 GHz sweeps
// (512 bins, 10 sweeps a second) on the desktop's 563-pixel plot, for a 300 s and a
// 3-hour span, and the per-frame peak search along two frequency and two time cursors
// over the same stores. The upload itself is GL work and is left out here (the frame
// benchmarks include it). Live, a repaint runs about ten times a second.
//
// BM_WaterfallRepaint and BM_WaterfallPeakSearch read every stored sweep, as a first
// repaint after a clear or a new row period does. The Kept variants are what the layer
// does live with its row maxima: each repaint follows one new sweep (the oldest one
// dropped, the window a sweep later); a recolour follows a colour-scale change alone.
//
// BM_WaterfallSpanStep and BM_WaterfallClear are what a span step to 1, 3 or 6 hours and a
// clear with the reload of every sweep cost the main thread over a band holding six hours of
// sweeps (the record's length): the layer repaints once a frame, each repaint reading the
// rows still waiting for their sweeps, newest first, until the picture is complete, and
// searches the peaks, the two sharing 1 ms of reading a frame. Reported: the longest frame's repaint, in wall
// time and in the thread's processor time, which leaves out the waits of a loaded machine, and the median
// (the texture upload is GL work beside it, a fraction of a millisecond for the window's rows), the frames
// the repaint took, the time of one repaint that reads every sweep of the window at once, for comparison, and
// the longest peak search of those frames, in processor time, along two frequency and two time cursors (with
// the cursors on it runs every frame; along a frequency cursor it reads every stored sweep outside the kept
// blocks, over several frames when they are many, then only the sweeps added since), the frames a repaint
// took whose search alone took over 4 ms, and the longest frame's repaint and search together. The frames go
// on until the search too has read all it must.
//   build/bench/display/bench_WaterfallRepaintBench
#include <benchmark/benchmark.h>

#include <time.h>
#include <algorithm>
#include <chrono>
#include <deque>
#include <vector>

#include "core/SpectrumRecord.h"
#include "display/ColorRamp.h"
#include "display/WaterfallImage.h"
#include "display/WaterfallRowMaxima.h"

namespace {

constexpr int64_t kPlayMs = 1700000000000;

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}
constexpr double kPlotPixels = 563.0;

std::deque<SweepRecord> sweepsOf(int64_t spanMs) {
    std::deque<SweepRecord> sweeps;
    std::vector<float> levels(512);
    int k = 0;
    for (int64_t t = kPlayMs - spanMs; t < kPlayMs; t += 100, ++k) {
        for (int i = 0; i < 512; ++i)
            levels[i] = -95.0f + static_cast<float>((i * 7 + k * 13) % 60);
        sweeps.push_back({levels, t});
    }
    return sweeps;
}

void BM_WaterfallRepaint(benchmark::State& state) {
    const int64_t span = state.range(0) * 1000;
    const std::deque<SweepRecord> sweeps = sweepsOf(span);
    const ColorRamp ramp = ColorRamp::forWaterfall(0, 256);
    WaterfallImage::RepaintInput in;
    in.sweeps = &sweeps;
    in.count = 512;
    in.lastPaintedBin = 1000;
    in.sweepSeconds = 0.1f;
    in.low = -85.0f;
    in.high = -37.0f;
    in.rowPeriodMs = WaterfallImage::rowPeriodFor(span, kPlotPixels);
    in.window = WaterfallImage::windowFor(kPlayMs - span, kPlayMs, span, in.rowPeriodMs);
    in.textures = WaterfallImage::chooseTextureSet(16384);
    in.ramp = &ramp;
    std::vector<uint32_t> pixels(static_cast<std::size_t>(in.textures.rows) * WaterfallImage::kTextureWidth);
    uint32_t uploadedRows = 0;
    for (auto _ : state) {
        const auto uses =
            WaterfallImage::repaint(in, pixels, [&](uint32_t, const uint32_t* p, int32_t, uint32_t rows) {
                uploadedRows = rows;
                benchmark::DoNotOptimize(p);
            });
        benchmark::DoNotOptimize(uses);
    }
    state.counters["sweeps"] = static_cast<double>(sweeps.size());
    state.counters["rows"] = uploadedRows;
}
BENCHMARK(BM_WaterfallRepaint)->Arg(300)->Arg(10800)->Unit(benchmark::kMillisecond);

void BM_WaterfallPeakSearch(benchmark::State& state) {
    const int64_t span = state.range(0) * 1000;
    const std::deque<SweepRecord> sweeps = sweepsOf(span);
    WaterfallImage::PeakInput in;
    in.sweeps = &sweeps;
    in.count = 512;
    in.displayPoints = 1000;
    in.low = -85.0f;
    in.high = -37.0f;
    in.width = 958.0f;
    in.height = 563.0f;
    in.frequencyCursors = {0.25f, 0.75f};
    in.timeCursors = {0.25f, 0.75f};
    in.playPositionMs = kPlayMs;
    in.shownSpanMs = span;
    in.rowPeriodMs = WaterfallImage::rowPeriodFor(span, kPlotPixels);
    in.windowStartMs = WaterfallImage::windowFor(kPlayMs - span, kPlayMs, span, in.rowPeriodMs).start;
    WaterfallImage::PeakTable table;
    for (auto _ : state) {
        WaterfallImage::findPeaks(in, table);
        benchmark::DoNotOptimize(table);
    }
}
BENCHMARK(BM_WaterfallPeakSearch)->Arg(300)->Arg(10800)->Unit(benchmark::kMillisecond);

// A record holding `spanMs` of sweeps up to the play position, as the live history keeps it.
struct LiveBand {
    explicit LiveBand(int64_t span) : spanMs(span) {
        record.maxSweeps = 0;
        for (SweepRecord& sweep : sweepsOf(span))
            record.appendSweep(std::move(sweep.points), sweep.timeMs);
        record.binCount = 512;
        ramp = ColorRamp::forWaterfall(0, 256);
        repaint.sweeps = &record.sweeps;
        repaint.count = 512;
        repaint.lastPaintedBin = 1000;
        repaint.sweepSeconds = 0.1f;
        repaint.low = -85.0f;
        repaint.high = -37.0f;
        repaint.rowPeriodMs = WaterfallImage::rowPeriodFor(span, kPlotPixels);
        repaint.textures = WaterfallImage::chooseTextureSet(16384);
        repaint.ramp = &ramp;
        pixels.assign(static_cast<std::size_t>(repaint.textures.rows) * WaterfallImage::kTextureWidth, 0u);
        peaks.sweeps = &record.sweeps;
        peaks.count = 512;
        peaks.displayPoints = 1000;
        peaks.low = -85.0f;
        peaks.high = -37.0f;
        peaks.width = 958.0f;
        peaks.height = 563.0f;
        peaks.frequencyCursors = {0.25f, 0.75f};
        peaks.timeCursors = {0.25f, 0.75f};
        peaks.shownSpanMs = span;
        peaks.rowPeriodMs = repaint.rowPeriodMs;
        at(kPlayMs);
    }
    void at(int64_t play) {
        playMs = play;
        repaint.window = WaterfallImage::windowFor(kPlayMs - spanMs, play, spanMs, repaint.rowPeriodMs);
        peaks.playPositionMs = play;
        peaks.windowStartMs = repaint.window.start;
    }
    // One more sweep at the play position, the oldest dropped, the window moved on.
    void nextSweep() {
        std::vector<float> levels = record.dropOldestSweep();
        for (int i = 0; i < 512; ++i)
            levels[static_cast<std::size_t>(i)] =
                -95.0f + static_cast<float>((i * 7 + playMs / 100 * 13) % 60);
        record.appendSweep(std::move(levels), playMs);
        at(playMs + 100);
    }
    uint32_t paint(
        WaterfallRowMaxima::Clock::time_point fillUntil = WaterfallRowMaxima::Clock::time_point::max()) {
        uint32_t rows = 0;
        const auto uses = kept.repaint(
            record, repaint, pixels,
            [&](uint32_t, const uint32_t* p, int32_t, uint32_t n) {
                rows = n;
                benchmark::DoNotOptimize(p);
            },
            fillUntil);
        benchmark::DoNotOptimize(uses);
        return rows;
    }
    // The view's span as a span step sets it.
    void showSpan(int64_t span) {
        spanMs = span;
        repaint.rowPeriodMs = WaterfallImage::rowPeriodFor(span, kPlotPixels);
        peaks.shownSpanMs = WaterfallImage::shownSpanFor(span);
        peaks.rowPeriodMs = repaint.rowPeriodMs;
        at(playMs);
    }
    // Frames of the layer until the picture is complete: one repaint each with the layer's
    // reading time, and the peak search; added to what earlier runs gave.
    struct Frames {
        std::vector<double> repaintMs;
        std::vector<double> repaintCpuMs;  // the main thread's processor time, without preemption
        double longestSearchCpuMs = 0.0;
        double longestFrameWithSearchCpuMs = 0.0;  // the repaint and the search of one frame
        int searchesOverBudget = 0;                // frames whose peak search alone took over 4 ms
        int count = 0;
    };
    void repaintOverFrames(Frames& frames) {
        using Clock = WaterfallRowMaxima::Clock;
        WaterfallImage::PeakTable table;
        do {
            // As the layer shares a frame's time between the repaint and the search.
            const auto start = Clock::now();
            const auto frameEnd = start + WaterfallRowMaxima::kWorkPerFrame;
            const double cpuStart = threadCpuMs();
            if (kept.filling())
                paint(kept.repaintUntil(start, frameEnd));
            else
                kept.fillSearch(record, kept.repaintUntil(start, frameEnd));
            const double cpuSearch = threadCpuMs();
            frames.repaintCpuMs.push_back(cpuSearch - cpuStart);
            frames.repaintMs.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            kept.findPeaks(record, peaks, table, frameEnd);
            benchmark::DoNotOptimize(table);
            const double searchCpuMs = threadCpuMs() - cpuSearch;
            frames.longestSearchCpuMs = std::max(frames.longestSearchCpuMs, searchCpuMs);
            frames.longestFrameWithSearchCpuMs =
                std::max(frames.longestFrameWithSearchCpuMs, frames.repaintCpuMs.back() + searchCpuMs);
            if (searchCpuMs > 4.0)
                ++frames.searchesOverBudget;
            ++frames.count;
        } while (kept.filling() || kept.searchFilling() || kept.peaksPending());
    }

    int64_t spanMs;
    int64_t playMs = kPlayMs;
    SpectrumRecord record{512};
    ColorRamp ramp;
    WaterfallImage::RepaintInput repaint;
    WaterfallImage::PeakInput peaks;
    std::vector<uint32_t> pixels;
    WaterfallRowMaxima kept;
};

// Six hours of sweeps, shared by the span-step and clear benchmarks (about 450 MB).
LiveBand& sixHours() {
    static LiveBand* band = new LiveBand(6 * 3600 * 1000);
    return *band;
}

double msOfFullRepaint(LiveBand& band) {
    WaterfallRowMaxima fresh;
    const auto start = std::chrono::steady_clock::now();
    fresh.repaint(band.record, band.repaint, band.pixels, nullptr);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The figures of every run's frames.
void report(benchmark::State& state, LiveBand::Frames& frames) {
    std::sort(frames.repaintMs.begin(), frames.repaintMs.end());
    std::sort(frames.repaintCpuMs.begin(), frames.repaintCpuMs.end());
    state.counters["median_frame_ms"] =
        frames.repaintMs.empty() ? 0.0 : frames.repaintMs[frames.repaintMs.size() / 2];
    state.counters["longest_frame_ms"] = frames.repaintMs.empty() ? 0.0 : frames.repaintMs.back();
    state.counters["longest_frame_cpu_ms"] = frames.repaintCpuMs.empty() ? 0.0 : frames.repaintCpuMs.back();
    state.counters["longest_search_cpu_ms"] = frames.longestSearchCpuMs;
    state.counters["longest_frame_with_search_cpu_ms"] = frames.longestFrameWithSearchCpuMs;
    state.counters["searches_over_4ms"] =
        static_cast<double>(frames.searchesOverBudget) / static_cast<double>(state.iterations());
    state.counters["frames"] = static_cast<double>(frames.count) / static_cast<double>(state.iterations());
}

void BM_WaterfallSpanStep(benchmark::State& state) {
    LiveBand& band = sixHours();
    const int64_t span = state.range(0) * 1000;
    LiveBand::Frames frames;
    for (auto _ : state) {
        band.showSpan(span / 2);  // the span before the step
        band.paint();
        band.showSpan(span);
        band.repaintOverFrames(frames);
    }
    report(state, frames);
    state.counters["all_at_once_ms"] = msOfFullRepaint(band);
    state.counters["sweeps"] = static_cast<double>(band.record.sweeps.size());
}
BENCHMARK(BM_WaterfallSpanStep)
    ->Arg(3600)
    ->Arg(10800)
    ->Arg(21600)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_WaterfallClear(benchmark::State& state) {
    LiveBand& band = sixHours();
    band.showSpan(state.range(0) * 1000);
    LiveBand::Frames frames;
    for (auto _ : state) {
        state.PauseTiming();
        band.paint();
        // A clear, then the loader's reload of every sweep in one pass.
        std::deque<SweepRecord> stored;
        stored.swap(band.record.sweeps);
        band.record.clear();
        for (SweepRecord& sweep : stored)
            band.record.appendSweep(std::move(sweep.points), sweep.timeMs);
        state.ResumeTiming();
        band.repaintOverFrames(frames);
    }
    report(state, frames);
}
BENCHMARK(BM_WaterfallClear)->Arg(3600)->Arg(10800)->Arg(21600)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_WaterfallRepaintKept(benchmark::State& state) {
    LiveBand band(state.range(0) * 1000);
    band.paint();  // the first repaint reads every sweep
    uint32_t rows = 0;
    for (auto _ : state) {
        band.nextSweep();
        rows = band.paint();
    }
    state.counters["sweeps"] = static_cast<double>(band.record.sweeps.size());
    state.counters["rows"] = rows;
}
BENCHMARK(BM_WaterfallRepaintKept)->Arg(300)->Arg(10800)->Unit(benchmark::kMillisecond);

void BM_WaterfallRecolourKept(benchmark::State& state) {
    LiveBand band(state.range(0) * 1000);
    band.paint();
    int k = 0;
    for (auto _ : state) {
        band.repaint.low = -85.0f + static_cast<float>(++k % 10);  // a colour-scale handle dragged
        band.paint();
    }
}
BENCHMARK(BM_WaterfallRecolourKept)->Arg(300)->Arg(10800)->Unit(benchmark::kMillisecond);

void BM_WaterfallPeakSearchKept(benchmark::State& state) {
    LiveBand band(state.range(0) * 1000);
    band.paint();
    WaterfallImage::PeakTable table;
    for (auto _ : state) {
        band.kept.findPeaks(band.record, band.peaks, table);
        benchmark::DoNotOptimize(table);
    }
}
BENCHMARK(BM_WaterfallPeakSearchKept)->Arg(300)->Arg(10800)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
