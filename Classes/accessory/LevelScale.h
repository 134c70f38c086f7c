#pragma once

#include <cstdint>
#include <limits>

// How the raw level bytes of the accessory's packets become dBm.

// How one level packet's raw bytes become values: raw x multiplier + offset, never below floorDbm.
struct LevelScale {
    float multiplier = 1.0f;
    float offset = 0.0f;
    float floorDbm = -std::numeric_limits<float>::infinity();  // power traces have no floor
};

// One calibrated reading: raw x multiplier + offset, in single precision.
inline float calibratedLevel(uint8_t raw, float multiplier, float offset) {
    return static_cast<float>(raw) * multiplier + offset;
}

// A spectrum point: the calibrated level, never below the band's noise floor.
inline float spectrumLevel(uint8_t raw, float multiplier, float offset, float floorDbm) {
    float level = calibratedLevel(raw, multiplier, offset);
    return level < floorDbm ? floorDbm : level;
}
