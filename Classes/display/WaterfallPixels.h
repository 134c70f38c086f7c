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

// A group of `size` peaks, strongest first, whose every place is taken.
inline bool peakGroupFull(const PeakMarker* group, std::size_t size) {
    return !group[size - 1].isEmpty();
}

}  // namespace waterfall_pixels
