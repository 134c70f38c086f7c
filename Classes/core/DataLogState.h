#pragma once

#include <cstdint>

// The CSV data log: the settings menu requests a start or a stop, the packet
// handler advances the state at the next sweep or trace, a disconnect ends it.
enum class DataLogState : int32_t {
    Idle = 0,
    StartRequested = 1,
    Logging = 2,
    StopRequested = 3,
};
