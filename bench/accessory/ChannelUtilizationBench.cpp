// One grading pass as the worker thread runs it every 100 ms: utilisation over
// the newest 100 sweeps of 512 points (5 GHz) or 256 points (2.4 GHz) and 60
// access points, with none or all 20 optimisation slots in use (each
// optimisation network also searches every candidate channel). One sweep more is
// stored than the pass sums, since the candidate searches need it.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "accessory/ChannelUtilization.h"
#include "core/AccessPoint.h"
#include "core/AppState.h"

namespace {

constexpr int kSweeps = 101;
constexpr int kAccessPoints = 60;

// A small fixed generator, so that every run grades the same scene.
uint32_t nextRandom(uint32_t& seed) {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
}

void buildScene(AppState& state, int32_t band, int optimizationCount) {
    const bool fiveGHz = band == 1;
    const int points = fiveGHz ? 512 : 256;
    SpectrumRecord& record = fiveGHz ? state.spectrum5GHz : state.spectrum2p4GHz;
    state.accessPoints.clear();
    state.spectrum2p4GHz.clear();
    state.spectrum5GHz.clear();
    state.hardwareInfo = HardwareInfo();
    state.hardwareInfo.sweepPoints[fiveGHz ? HardwareInfo::Band5GHz : HardwareInfo::Band2p4GHz] = points;
    for (auto& bssid : state.optimizationBssids)
        bssid.fill(0);
    state.spectrumSettings.band = band;

    uint32_t seed = 12345;
    for (int s = 0; s < kSweeps; ++s) {
        SweepRecord sweep;
        sweep.points.resize(static_cast<std::size_t>(points));
        for (float& v : sweep.points)
            v = -90.0f + static_cast<float>(nextRandom(seed) % 400) / 10.0f;
        sweep.timeMs = s * 100;
        record.sweeps.push_back(std::move(sweep));
    }
    record.binCount = points;

    static const uint16_t k5GHzPrimaries[] = {36, 40, 44, 48, 52, 100, 116, 149, 157, 165};
    for (int i = 0; i < kAccessPoints; ++i) {
        auto ap = std::make_unique<AccessPoint>();
        ap->band = band;
        ap->bssid = {0x02, 0, 0, 0, 0, static_cast<uint8_t>(i + 1)};
        ap->rssi = -85.0f + static_cast<float>(nextRandom(seed) % 60);
        if (fiveGHz) {
            const int kind = i % 3;
            ap->channel = k5GHzPrimaries[i % 10];
            ap->channelWidth = kind == 0 ? 20 : (kind == 1 ? 40 : 80);
            ap->secondaryChannel = kind == 1 ? 1 : 0;
            if (kind == 2)
                ap->channelSegment1 = ap->channel < 100 ? 42 : 106;
        } else {
            ap->channel = static_cast<uint16_t>(1 + i % 11);
            ap->channelWidth = i % 4 == 0 ? 40 : 20;
            ap->secondaryChannel = i % 4 == 0 ? (ap->channel <= 7 ? 1 : 2) : 0;
        }
        if (i < optimizationCount)
            state.optimizationBssids[static_cast<std::size_t>(i)] = ap->bssid;
        state.accessPoints.push_back(std::move(ap));
    }
}

void BM_GradingPass(benchmark::State& bench) {
    AppState& state = *AppState::getInstance();
    const auto band = static_cast<int32_t>(bench.range(0));
    buildScene(state, band, static_cast<int>(bench.range(1)));
    for (auto _ : bench) {
        ChannelUtilization::computeChannelUtilization(state, true);
        benchmark::DoNotOptimize(state.accessPoints.front()->grade);
    }
    state.accessPoints.clear();
}

}  // namespace

// Arguments: band (0 2.4 GHz, 1 5 GHz), optimisation networks.
BENCHMARK(BM_GradingPass)
    ->ArgNames({"band", "optimized"})
    ->Args({1, 0})
    ->Args({1, 20})
    ->Args({0, 0})
    ->Args({0, 20})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
