#pragma once

#include <cstdint>
#include <vector>

class AccessoryCommunication;

// What a pass of the device session does once it has let go of the session mutex:
// the commands it built, to be queued in order, and the calls that take other
// locks or may wait (the history database, the AppState locks, the usage
// reporter, the main scene).
struct PassEffects {
    struct Write {
        uint8_t* data;  // from malloc; the transport frees it once queued
        int32_t length;
        int32_t tag;
        bool afterPause;  // queued one second after the write before it
    };

    PassEffects() = default;
    PassEffects(const PassEffects&) = delete;
    PassEffects& operator=(const PassEffects&) = delete;
    ~PassEffects();

    AccessoryCommunication* link = nullptr;
    int64_t now = 0;
    std::vector<Write> writes;
    // New settings took effect; the session tells the data log and the trigger,
    // still under its mutex.
    bool settingsApplied = false;
    bool logHardwareInfo = false;
    bool startUsageReporting = false;
    bool startHistorySession = false;
    bool logAppState = false;
    bool requestHistoryReload = false;
    bool resetPlaybackClock = false;
    bool resetMeasurements = false;
    bool keepAccessPoints = false;
    // The wait for the answer to a discovery ran out: the device does not answer (yet).
    bool discoveryUnanswered = false;
};
