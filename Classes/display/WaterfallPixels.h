#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/PeakMarker.h"

// What the waterfall's image, its row maxima and its sweep blocks say alike of a level, a pixel
// and a group of peaks.
namespace waterfall_pixels {

// A bin that no sweep reached.
constexpr float kNoLevel = -std::numeric_limits<float>::infinity();

// Pixels are bytes R, G, B, A in memory order whatever the machine's byte order.
inline uint32_t packColour(const uint8_t* rgb) {
    const uint8_t bytes[4] = {rgb[0], rgb[1], rgb[2], 255};
    uint32_t pixel = 0;
    std::memcpy(&pixel, bytes, sizeof(pixel));
    return pixel;
}

// The mathematical remainder (never negative for a positive divisor).
inline int64_t floorMod(int64_t a, int64_t b) {
    const int64_t r = a % b;
    return r < 0 ? r + b : r;
}

// out[i] becomes levels[i] where that is higher, for i below n; a NaN level never wins. Eight
// levels at a time, so that the optimiser makes vector maxima of them (it does not vectorise
// a loop of unknown length at the build's level), the same results as one level at a time.
inline void raiseToMaxima(float* out, const float* levels, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        float in[8];
        float kept[8];
        std::memcpy(in, levels + i, sizeof in);
        std::memcpy(kept, out + i, sizeof kept);
        for (int k = 0; k < 8; ++k)
            kept[k] = in[k] > kept[k] ? in[k] : kept[k];
        std::memcpy(out + i, kept, sizeof kept);
    }
    for (; i < n; ++i)
        out[i] = levels[i] > out[i] ? levels[i] : out[i];
}

// A group of `size` peaks, strongest first, whose every place is taken.
inline bool peakGroupFull(const PeakMarker* group, std::size_t size) {
    return !group[size - 1].isEmpty();
}

}  // namespace waterfall_pixels
