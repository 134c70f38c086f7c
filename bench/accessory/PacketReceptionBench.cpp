// What one USB read costs the I/O thread: framing and dispatch of a full read of
// spectrum and power packets (the live history closed, so no database time), and
// the pulse statistics of a 1,000-sample trace.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "accessory/AccessoryCommunicationDelegate.h"
#include "accessory/PowerPulseStatistics.h"
#include "core/AppState.h"
#include "encoders/PacketEncoders.h"

namespace {

std::vector<uint8_t> ramp(std::size_t count) {
    std::vector<uint8_t> values(count);
    for (std::size_t i = 0; i < count; ++i) {
        values[i] = static_cast<uint8_t>(i * 7);
    }
    return values;
}

void BM_ReceiveFullRead(benchmark::State& state) {
    AppState& app = *AppState::getInstance();
    app.powerSettings.triggerAuto = 1;
    AccessoryCommunicationDelegate session([] { return false; });
    session.setState(SessionState::AwaitDeviceInfo);
    const Packet info = encodeTavik2DeviceInfo(Tavik2DeviceInfoFields());
    session.didReceiveData(nullptr, nullptr, info.data(), static_cast<uint32_t>(info.size()));

    // A read of the transport's size: sweeps and traces back to back, the last one cut.
    const Packet sweep = encodeTavik2Spectrum(ramp(256));
    const Packet trace = encodeTavik2PowerTrace(0, true, ramp(1000));
    std::vector<uint8_t> read;
    while (read.size() < 20000) {
        const Packet& next = (read.size() / sweep.size()) % 4 == 3 ? trace : sweep;
        read.insert(read.end(), next.begin(), next.end());
    }
    read.resize(20000);
    for (auto _ : state) {
        session.didReceiveData(nullptr, nullptr, read.data(), static_cast<uint32_t>(read.size()));
        app.powerTrace.history.clear();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(read.size()));
}
BENCHMARK(BM_ReceiveFullRead)->Unit(benchmark::kMicrosecond);

void BM_PulseStatistics1000(benchmark::State& state) {
    std::vector<float> samples(1000);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = (i / 50) % 2 == 0 ? -40.0f + 0.01f * static_cast<float>(i % 7) : -10.0f;
    }
    PowerMeasurements measurements;
    for (auto _ : state) {
        computePulseStatistics(&measurements, samples.data(), samples.size(), 1e-5f);
        benchmark::DoNotOptimize(measurements);
    }
}
BENCHMARK(BM_PulseStatistics1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
