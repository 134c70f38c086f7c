#pragma once

#include <cstdint>
#include <vector>

// One stored sweep: a level in dBm per point, then the time the sweep was taken.
struct SweepRecord {
    std::vector<float> points;  // SpectrumRecord::pointCount() entries
    int64_t timeMs = 0;         // milliseconds since the epoch
};
