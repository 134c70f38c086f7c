// The per-frame data work of the spectrum plot, for the largest band: deriving the
// five traces from a new sweep, repainting the density textures, and building the
// graticule's lines.
#include <benchmark/benchmark.h>

#include <vector>

#include "display/DensityMap.h"
#include "display/Graticule.h"
#include "display/SpectrumTraces.h"

namespace {

constexpr int kPoints = 512;  // the 5 GHz band

void fillSweeps(SpectrumRecord& record, int count) {
    for (int k = 0; k < count; ++k) {
        std::vector<float> points(kPoints);
        for (int i = 0; i < kPoints; ++i)
            points[i] = -90.0f + static_cast<float>((i * 7 + k * 13) % 50);
        record.sweeps.push_back({std::move(points), k * 100});
    }
    record.binCount = kPoints;
}

// One new sweep per frame with the default windows (ten sweeps each).
void BM_ProcessNewSweep(benchmark::State& state) {
    SpectrumRecord record(kPoints);
    fillSweeps(record, 60);
    record.newSweep = true;
    SpectrumTraces::processNewSweep(record, {});
    for (auto _ : state) {
        record.newSweep = true;
        SpectrumTraces::processNewSweep(record, {});
        benchmark::DoNotOptimize(record.peaks.data());
    }
}
BENCHMARK(BM_ProcessNewSweep);

// 512 columns of 256 levels, the most the textures hold.
void BM_DensityRebuild(benchmark::State& state) {
    SpectrumRecord record(kPoints);
    std::vector<uint16_t> counts(256 * kPoints, 0);
    for (int c = 0; c < kPoints; ++c)
        for (int k = 0; k < 50; ++k)
            ++counts[((c * 3 + k * 5) % 200) * kPoints + c];
    std::vector<uint8_t> fill(512 * 256 * 4), persistence(512 * 256 * 4);
    DensityMap::Buffers buffers;
    buffers.fill = fill.data();
    buffers.persistence = persistence.data();
    buffers.bytes = fill.size();
    buffers.textureWidth = 512;
    buffers.textureHeight = 256;
    for (auto _ : state) {
        record.densityCounts = counts;  // the loader's fresh counts
        record.densityRows = 256;
        record.densityColumns = kPoints;
        record.densityNeedsRebuild = true;
        benchmark::DoNotOptimize(DensityMap::rebuild(record, 0, buffers));
    }
}
BENCHMARK(BM_DensityRebuild);

void BM_GraticuleLines(benchmark::State& state) {
    Graticule::Settings settings;
    for (auto _ : state)
        benchmark::DoNotOptimize(Graticule::lines(settings, 880.0f, 560.0f));
}
BENCHMARK(BM_GraticuleLines);

}  // namespace

BENCHMARK_MAIN();
