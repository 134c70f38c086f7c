// The power meter's pulse measurements of one trace: levels, 10 %-90 % edge
// times, the duty cycle and period of one pulse period and per-cycle levels.
#pragma once

#include <cstddef>

#include "core/AppState.h"
#include "core/PowerMeasurement.h"

using PowerMeasurements = decltype(AppState::powerMeasurements);

inline RelaxedAtomic<float>& powerMeasurement(PowerMeasurements& m, PowerMeasurement id) {
    return m[static_cast<std::size_t>(id)];
}

// Writes Period, Frequency, RiseTime, FallTime, both duty cycles and pulse
// widths, PeakToPeak, Max, Min, Mean, CycleMean, Rms and CycleRms from `count`
// samples in dBm, oldest first, taken every `samplePeriod` seconds; the other
// entries keep their values. Nothing changes without measurements, without
// samples or with a sample period that is not positive. NaN marks a measurement
// the trace cannot give.
//
// Levels, thresholds and crossings are taken on the dBm values, except Rms and
// CycleRms: those are the level of the mean power, averaged in mW and given back
// in dBm (a root of squared dBm values would turn -40 dBm into +40).
void computePulseStatistics(PowerMeasurements* measurements, const float* samples, std::size_t count,
                            float samplePeriod);
