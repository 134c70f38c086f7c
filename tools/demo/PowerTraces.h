#pragma once

#include <cstdint>
#include <vector>

// What the accessory's RF power meter records: traces of `samples` samples, `samplePeriodS`
// apart. A trace the meter captured on a trigger has the level cross `triggerDbm` upwards
// at sample `triggerIndex`; the others are free-running (automatic trigger).
struct PowerTraceGeometry {
    int samples = 1000;
    double samplePeriodS = 1e-7;
    int triggerIndex = 148;
    double triggerDbm = -36.31;
    double traceSeconds = 0.1;  // from one trace of the recording to the next, as played
    double loopS = 180;         // the recording's length: the traffic's drift repeats with it
};

struct PowerTrace {
    std::vector<double> dbm;
    bool triggered = false;
};

// Trace number `index` of the demo signal (0 none, 1 Wi-Fi, 2 DECT-style cordless phone,
// 3 DSSS). Each trace draws its transmissions afresh, while what the meter mostly sees
// drifts over minutes (a client nearer or further away, the phone's handset carried
// about); the drift repeats with the recording, so it loops without a seam.
PowerTrace powerTrace(int signal, const PowerTraceGeometry& geometry, int64_t index);

// The meter's floor (its detector's noise) in dBm.
constexpr double kPowerMeterFloorDbm = -56.0;
