/*
 * Runs computePulseStatistics over short hand-made traces and compares what it leaves in a
 * PowerMeasurements array with known values. Each row of cases() pairs samples with the ids to
 * check; the table test fills the array with a marker, runs the function and looks up each listed
 * id. The marker separates three outcomes: a number, NaN for a value the trace can't give, and a
 * slot left alone. A second test feeds unusable input and expects the marker in every slot.
 */
#include "accessory/PowerPulseStatistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

using M = PowerMeasurement;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kDt = 0.002f;  // seconds per sample
// Finite, so an untouched slot fails the NaN check, and unlike any expected value in the table, so
// it fails the number check too.
constexpr float kUntouched = 123.0f;

// A square wave between -40 and -10 dBm, `periods` periods of 10 samples,
// each starting with 5 low samples.
std::vector<float> squareWave(int periods) {
    std::vector<float> samples;
    for (int p = 0; p < periods; ++p) {
        // Low comes first, so the first crossing of the middle level, -25 dBm, goes upward. Two
        // periods cross at samples 5, 10 and 15; one period crosses at 5 alone, which closes no
        // period.
        samples.insert(samples.end(), 5, -40.0f);
        samples.insert(samples.end(), 5, -10.0f);
    }
    return samples;
}

PowerMeasurements freshMeasurements() {
    PowerMeasurements m;
    for (auto& v : m) {
        v = kUntouched;
    }
    return m;
}

struct Case {
    std::string name;
    std::vector<float> samples;
    std::map<M, float> expected;  // every id written here; NaN where not available
};

// Ids the statistics never write.
const M kNeverWritten[] = {M::Delay,        M::BurstWidth, M::Phase, M::PosOvershoot,
                           M::NegOvershoot, M::Amplitude,  M::High,  M::Low};

// The ten ids that need a level crossing, set to NaN. A flat trace or a single sample has none, so
// those rows start from this map and add the five level values.
std::map<M, float> allUnavailable() {
    std::map<M, float> e;
    for (M id : {M::Period, M::Frequency, M::RiseTime, M::FallTime, M::PosDutyCycle, M::NegDutyCycle,
                 M::PosPulseWidth, M::NegPulseWidth, M::CycleMean, M::CycleRms}) {
        e[id] = kNaN;
    }
    return e;
}

std::map<M, float> with(std::map<M, float> base, const std::map<M, float>& changes) {
    for (const auto& [id, value] : changes) {
        base[id] = value;
    }
    return base;
}

// Mean averages the dBm values, while Rms averages power in mW and turns the result back to dBm.
// The cycle values do this for each closed segment and then across segments: with two periods,
// 0..5 gives (5 * -40 - 10) / 6 = -35 and 6..15 gives -25, so CycleMean is -30. For CycleRms the
// segments hold 0.01675 and 0.05005 mW, whose mean, 0.0334 mW, is -14.76 dBm. Samples after the
// last crossing are left out, so the step row averages 0..4: -170 / 5 = -34.
std::vector<Case> cases() {
    return {
        {"constant", std::vector<float>(10, -20.0f),
         with(allUnavailable(),
              {{M::Min, -20}, {M::Max, -20}, {M::Mean, -20}, {M::Rms, -20}, {M::PeakToPeak, 0}})},
        {"square wave, two periods",
         squareWave(2),
         {{M::Min, -40},
          {M::Max, -10},
          {M::Mean, -25},
          {M::PeakToPeak, 30},
          // Mean power of half the time at 0.1 mW and half at 0.0001 mW.
          {M::Rms, -13.005959f},
          {M::Period, 10 * kDt},
          {M::Frequency, 1.0f / (10 * kDt)},
          {M::PosDutyCycle, 50},
          {M::NegDutyCycle, 50},
          {M::PosPulseWidth, 5 * kDt},
          {M::NegPulseWidth, 5 * kDt},
          {M::RiseTime, kDt},
          {M::FallTime, kDt},
          // Segments 0..5 and 6..15, closed by the first and third mid crossings.
          {M::CycleMean, -30},
          {M::CycleRms, -14.762535f}}},
        {"square wave without a second upward crossing",
         squareWave(1),
         {{M::Min, -40},
          {M::Max, -10},
          {M::Mean, -25},
          {M::PeakToPeak, 30},
          {M::Rms, -13.005959f},
          {M::Period, kNaN},
          {M::Frequency, kNaN},
          // The count runs to the last sample: five high samples only.
          {M::PosDutyCycle, 100},
          {M::NegDutyCycle, 0},
          {M::PosPulseWidth, 5 * kDt},
          {M::NegPulseWidth, 0},
          {M::RiseTime, kDt},
          {M::FallTime, kNaN},
          {M::CycleMean, -35},
          {M::CycleRms, -17.759852f}}},
        {"step staying high",
         {-40, -40, -40, -40, -10, -10, -10, -10, -10, -10},
         {{M::Min, -40},
          {M::Max, -10},
          {M::Mean, -22},
          {M::PeakToPeak, 30},
          {M::Rms, -12.215593f},
          {M::Period, kNaN},
          {M::Frequency, kNaN},
          {M::PosDutyCycle, 100},
          {M::NegDutyCycle, 0},
          {M::PosPulseWidth, 6 * kDt},
          {M::NegPulseWidth, 0},
          {M::RiseTime, kDt},  // starts at the step sample, ends at the next
          {M::FallTime, kNaN},
          {M::CycleMean, -34},
          {M::CycleRms, -16.972363f}}},
        {"trace ending with the step sample",
         {-40, -40, -40, -40, -10},
         {{M::RiseTime, kNaN}, {M::FallTime, kNaN}, {M::Period, kNaN}}},
        {"ramp through lo at 3 and hi at 7",
         {-40, -40, -40, -38, -36, -34, -32, -30, -30, -30},
         {{M::Min, -40},
          {M::Max, -30},
          {M::Mean, -35},
          {M::Rms, -33.243369f},
          {M::RiseTime, 4 * kDt},
          {M::FallTime, kNaN},
          {M::Period, kNaN},
          {M::PosDutyCycle, 100},
          {M::PosPulseWidth, 5 * kDt},
          {M::CycleMean, -38},
          {M::CycleRms, -37.336957f}}},
        {"one sample",
         {-17},
         with(allUnavailable(),
              {{M::Min, -17}, {M::Max, -17}, {M::Mean, -17}, {M::Rms, -17}, {M::PeakToPeak, 0}})},
        {"a NaN sample is no extreme but leaves the mean unknown",
         {-30, kNaN, -10},
         {{M::Min, -30}, {M::Max, -10}, {M::PeakToPeak, 20}, {M::Mean, kNaN}, {M::Rms, kNaN}}},
        {"only NaN samples",
         {kNaN, kNaN},
         {{M::Min, kNaN}, {M::Max, kNaN}, {M::Mean, kNaN}, {M::Period, kNaN}, {M::RiseTime, kNaN}}},
    };
}

TEST(PowerPulseStatistics, TableOfTraces) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        PowerMeasurements m = freshMeasurements();
        computePulseStatistics(&m, c.samples.data(), c.samples.size(), kDt);
        for (const auto& [id, expected] : c.expected) {
            const float actual = powerMeasurement(m, id);
            SCOPED_TRACE("id " + std::to_string(static_cast<int>(id)));
            // NaN equals nothing, itself included, so it needs its own check.
            if (std::isnan(expected)) {
                EXPECT_TRUE(std::isnan(actual)) << actual;
            } else {
                // The tolerance is relative above 1 and absolute below it. For a period of 0.02 s
                // it is 0.0001, well under the 0.002 s that one sample too many would add.
                EXPECT_NEAR(actual, expected, 1e-4f * std::max(1.0f, std::fabs(expected)));
            }
        }
        for (M id : kNeverWritten) {
            EXPECT_EQ(powerMeasurement(m, id), kUntouched) << static_cast<int>(id);
        }
    }
}

TEST(PowerPulseStatistics, NothingChangesWithoutInputOrSamplePeriod) {
    const std::vector<float> samples = squareWave(2);
    struct Input {
        const char* name;
        const float* samples;
        std::size_t count;
        float dt;
    };
    // Each row spoils one argument and keeps the rest usable, so one guard can't hide the lack of
    // another. NaN needs its own row because dt <= 0 is false for it.
    const Input inputs[] = {
        {"no samples", samples.data(), 0, kDt},
        {"null samples", nullptr, samples.size(), kDt},
        {"zero period", samples.data(), samples.size(), 0.0f},
        {"negative period", samples.data(), samples.size(), -kDt},
        {"NaN period", samples.data(), samples.size(), kNaN},
    };
    for (const Input& in : inputs) {
        PowerMeasurements m = freshMeasurements();
        computePulseStatistics(&m, in.samples, in.count, in.dt);
        for (const auto& v : m) {
            EXPECT_EQ(v, kUntouched) << in.name;
        }
    }
    computePulseStatistics(nullptr, samples.data(), samples.size(), kDt);  // must not crash
}

}  // namespace
