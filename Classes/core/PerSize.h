#pragma once

#include <cstdint>

// A metric of the interface (a width, a font size, a gap, or a record of them) with one value
// for each interface-metrics class, AppState::deviceClass 0 to 3, and one for any class outside
// that range. Every table of per-class metrics is one of these, so that what an unknown class
// gets is decided here once, and each table states its own choice as its `other` value.
template <typename T>
struct PerSize {
    T byClass[4];  // classes 0 to 3; the desktop application runs with 3
    T other;       // any other class

    constexpr const T& at(int32_t deviceClass) const {
        return deviceClass >= 0 && deviceClass < 4 ? byClass[deviceClass] : other;
    }
};
