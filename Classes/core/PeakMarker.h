#pragma once

#include <cmath>
#include <cstdint>

// One marked peak of a trace: the bin index and its level in dBm.
struct PeakMarker {
    int32_t index = -1;  // -1 when empty
    float value = NAN;   // NaN when empty

    bool isEmpty() const { return index < 0; }
    void clear() {
        index = -1;
        value = NAN;
    }
};
