// The one AppState reset of the tests' set-ups: the model as the program starts it, with no
// accessory attached. A fixture then sets only what its case is about.
#pragma once

#include <string>

#include "core/AppState.h"
#include "core/HardwareInfo.h"

namespace tavik_test {

// Every setting at its default, `hardware` as the device description, no measurements and no
// access points; no accessory, connection, replay or data log; the run going, no touch down and
// no power trace being re-scaled. Left to the fixture: the interface metrics it draws at (deviceClass),
// the usage counters it reads, the play-back clock and the history databases.
//
// The whole-state part holds the three AppState locks, as the program's own resets do, so the
// reset is safe beside a session or worker thread that a test leaves running.
inline AppState& resetAppState(AppState& state, const HardwareInfo& hardware = HardwareInfo()) {
    {
        AppState::AllLocksGuard locks(state);
        state.hardwareInfo = hardware;
        state.resetSettingsToDefaults();
        state.resetMeasurements(false);
    }
    state.accessoryConnected = false;
    state.connectionPending = false;
    state.accessoryStatus.clear();
    state.accessoryStatus.setConnectingDevice(std::string());
    state.replayActive = false;
    state.dataLogState = DataLogState::Idle;
    state.runState = 0;
    state.touchActive = false;
    state.powerTriggered = false;
    return state;
}
inline AppState& resetAppState(const HardwareInfo& hardware = HardwareInfo()) {
    return resetAppState(*AppState::getInstance(), hardware);
}

// The default device description with every band supported: a scene then keeps the band a
// test chooses.
inline HardwareInfo everyBandHardware() {
    HardwareInfo hardware;
    hardware.supports2p4GHz = 1;
    hardware.supports5GHz = 1;
    hardware.supportsSubGHz = 1;
    hardware.supports900MHz = 1;
    return hardware;
}

}  // namespace tavik_test
