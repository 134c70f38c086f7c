// The waterfall's CPU work on the main thread: one repaint of a window of 5 GHz sweeps
// (512 bins, 10 sweeps a second) on the desktop's 563-pixel plot, for a 300 s and a
// 3-hour span, and the per-frame peak search along two frequency and two time cursors
// over the same stores. The upload itself is GL work and is left out here (the frame
// benchmarks include it). Live, a repaint runs about ten times a second.
//   build/bench/display/bench_WaterfallRepaintBench
#include <benchmark/benchmark.h>

#include <deque>
#include <vector>

#include "display/ColorRamp.h"
#include "display/WaterfallImage.h"

namespace {

constexpr int64_t kPlayMs = 1700000000000;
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

}  // namespace

BENCHMARK_MAIN();
