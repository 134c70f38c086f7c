#pragma once

#include <cstdint>
#include <string>

#include "accessory/AccessoryModel.h"
#include "core/DemoSettings.h"

// The demo recordings: resource files under "packets/", one folder per demo model (the
// sub-GHz model has one per variant), that stand in for an accessory when none is
// attached. A file holds packets of the model's own format back to back.
enum class DemoRecording {
    DeviceInfo,      // "discover.bin", played whole
    Settings,        // "settings.bin" (an acknowledgement), played whole
    AccessPoints,    // "ssid.bin", cut with the protocol's packet length
    Spectrum2p4GHz,  // "spectrum" + signal, fixed-size packets
    Spectrum5GHz,    // "spectrum5GHz" + signal
    SpectrumSubGHz,  // "spectrum" + region
    Power,           // "power" + signal
};

// The accessory model a demo model's recordings were made with.
ModelCode recordedModel(DemoHardware hardware);
// Whether a demo model's device reports a power meter and has power recordings.
bool demoHasPowerMeter(DemoHardware hardware);

// The folder and name prefix of a demo model (`DemoSettings::model`), such as
// "packets/Tavik2/Tavik2_"; empty for a model byte that has no recordings.
std::string demoRecordingPrefix(uint8_t model);

// The resource path of a recording: the prefix and the file name. The 2.4 GHz, 5 GHz and
// power names follow the demo signal (0 to 3; any other adds nothing, naming no file); the
// sub-GHz name follows `SpectrumSettings::subGHzRegion` (0 to 7). Empty when the model has
// no prefix or the region has no name.
std::string demoRecordingPath(uint8_t model, DemoRecording recording, uint8_t signal, int32_t region);

// The size of the packets a fixed-size recording is played in, the recorded model's: 52 or 260
// bytes for 2.4 GHz, 516 for 5 GHz, 260 for sub-GHz, 1,254 or 62 for power. 0 for the
// recordings played whole or cut by the protocol, and for a model byte that has no recordings.
uint32_t demoPacketSize(uint8_t model, DemoRecording recording);
