#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "accessory/DemoRecordings.h"

// Every demo recording the player can ask for, for every demo model and every signal,
// region and band the model offers, and the bytes of each.
struct DemoRecordingFile {
    uint8_t model = 0;  // DemoHardware
    DemoRecording recording = DemoRecording::DeviceInfo;
    uint8_t signal = 0;  // 2.4 GHz, 5 GHz and power recordings
    int32_t region = 0;  // sub-GHz recordings
    std::string path;    // resource path, such as "packets/Tavik2/Tavik2_spectrumWifi.bin"
};

// The recordings, in a fixed order. A model's 2.4 GHz, 5 GHz and power recordings exist
// only where its device reports the band or the power meter (no file: the player plays
// nothing, as it does for any missing recording).
std::vector<DemoRecordingFile> demoRecordingFiles();

// The bytes of a recording.
std::vector<uint8_t> demoRecordingBytes(const DemoRecordingFile& file);

// The calibration each demo device reports, shared by the device-information packet and
// the conversion of simulated levels into raw bytes.
struct DemoCalibration {
    float multiplier;
    float offset;
    uint8_t rawNoise;
};
DemoCalibration demoSpectrumCalibration(uint8_t model, DemoRecording band);
DemoCalibration demoPowerCalibration(uint8_t model);  // the offset as the samples use it

// One loop of a spectrum recording, in seconds: half an hour, the longest span a demo left
// running is usually watched at, with a story that never repeats within it. The
// access-point scans of a model cover one such loop at the model's scan interval.
constexpr double kDemoSpectrumLoopS = 1800.0;
