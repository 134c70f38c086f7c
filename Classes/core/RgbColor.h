#pragma once

#include <cstdint>

#include "core/RelaxedAtomic.h"

// A colour of three 8-bit components as the settings images store it.
struct RgbColor {
    RelaxedAtomic<uint8_t> r;
    RelaxedAtomic<uint8_t> g;
    RelaxedAtomic<uint8_t> b;

    constexpr RgbColor() = default;
    constexpr RgbColor(uint8_t red, uint8_t green, uint8_t blue) : r(red), g(green), b(blue) {}
    bool operator==(const RgbColor& o) const { return r == o.r && g == o.g && b == o.b; }
};
