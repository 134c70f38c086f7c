#pragma once

#include <cstdint>

// The pulse measurements of the power meter: the index into
// AppState::powerMeasurements and the id a read-out slot shows (-1 for none).
// Times are seconds, the frequency Hz, duty cycles percent and levels dBm
// without the attenuation offset.
enum class PowerMeasurement : int32_t {
    Period = 0,
    Frequency = 1,
    Delay = 2,
    RiseTime = 3,
    FallTime = 4,
    PosDutyCycle = 5,
    NegDutyCycle = 6,
    PosPulseWidth = 7,
    NegPulseWidth = 8,
    BurstWidth = 9,
    Phase = 10,
    PosOvershoot = 11,
    NegOvershoot = 12,
    PeakToPeak = 13,
    Amplitude = 14,
    High = 15,
    Low = 16,
    Max = 17,
    Min = 18,
    Mean = 19,
    CycleMean = 20,
    Rms = 21,
    CycleRms = 22,
};
