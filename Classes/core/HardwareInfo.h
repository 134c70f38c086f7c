#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/RelaxedAtomic.h"

// A band's amplitude range in dBm.
struct DbmRange {
    RelaxedAtomic<float> minimum;
    RelaxedAtomic<float> maximum;
};

// reading = raw * multiplier + offset; NaN until the device has reported it.
struct Calibration {
    RelaxedAtomic<float> multiplier;
    RelaxedAtomic<float> offset;
};

// What the connected accessory reported about itself: identity, capabilities,
// calibration and the power view's scale tables. A value record, copied whole
// when a device-information packet arrives (under all three AppState locks) and
// when a HARDWARE_INFO row is restored.
//
// The scalar parts are atomic because views and the session read them without a
// lock while a new device replaces the record; a reader may see old and new fields
// mixed for one frame. The string and the two vectors are replaced only under
// AppState::measurementDataLock, and every reader of them holds that lock.
//
// The per-band arrays are indexed sub-GHz 0, 2.4 GHz 1, 5 GHz 2 (not the order of
// SpectrumSettings::band). Counts and indexes come from the device: users check
// them against the array they index.
struct HardwareInfo {
    static constexpr std::size_t kCalibAttenuationSlots = 8;
    enum BandSlot : std::size_t { SubGHz = 0, Band2p4GHz = 1, Band5GHz = 2 };

    RelaxedAtomic<uint8_t> product;  // the model's product code (ModelCode)
    RelaxedAtomic<uint8_t> version;
    RelaxedAtomic<uint8_t> candidate;
    RelaxedAtomic<uint8_t> triggerCount;
    RelaxedAtomic<uint8_t> sampleRateMsps;
    RelaxedAtomic<uint8_t> fpgaProtocol;
    RelaxedAtomic<uint8_t> fpgaVersion;
    RelaxedAtomic<uint8_t> requiresAuthentication;
    RelaxedAtomic<uint8_t> supportsValueRequest;
    RelaxedAtomic<uint8_t> supportsSubGHz;
    RelaxedAtomic<uint8_t> supports900MHz;
    RelaxedAtomic<uint8_t> supports433MHz;
    RelaxedAtomic<uint8_t> supports315MHz;
    RelaxedAtomic<uint8_t> supports2p4GHz;
    RelaxedAtomic<uint8_t> supports5GHz;
    std::array<RelaxedAtomic<uint8_t>, 3> supportsSsidScan;  // all zero: no scanning
    RelaxedAtomic<uint8_t> supportsPower;
    RelaxedAtomic<uint8_t> supportsAttenuation;
    RelaxedAtomic<uint8_t> supportsRssiZoom;
    RelaxedAtomic<uint8_t> scanAlongsideSpectrum;  // 0: a scan interrupts the spectrum stream
    std::string siliconId;                         // under measurementDataLock
    RelaxedAtomic<uint8_t> hasSiliconId;
    std::array<RelaxedAtomic<float>, kCalibAttenuationSlots> calibAttenuation;  // dB per step
    RelaxedAtomic<uint32_t> calibAttenuationCount;  // valid entries; may claim more than 8
    RelaxedAtomic<uint32_t> deviceInfoWord;
    // Packets per power trace, per sub-GHz, 2.4 GHz and 5 GHz sweep.
    std::array<RelaxedAtomic<uint8_t>, 4> segmentCounts;
    RelaxedAtomic<uint8_t> keepsDiscoveryState;
    std::array<RelaxedAtomic<int32_t>, 3> sweepPoints;  // by BandSlot
    RelaxedAtomic<int32_t> powerTracePoints;
    std::array<RelaxedAtomic<int32_t>, 3> waterfallBins;  // by BandSlot
    std::array<RelaxedAtomic<int32_t>, 3> levelCounts;    // density rows, by BandSlot
    std::array<RelaxedAtomic<float>, 3> sweepSeconds;     // by BandSlot
    RelaxedAtomic<float> powerTraceSeconds;               // per power-trace packet
    RelaxedAtomic<float> ssidDelaySeconds;
    RelaxedAtomic<float> ssidIntervalSeconds;
    std::vector<float> timeScales;                 // seconds per division; under measurementDataLock
    RelaxedAtomic<int32_t> rollingScaleIndex;      // time-scale indexes below it roll; -1 none
    RelaxedAtomic<int32_t> rollingBaseScaleIndex;  // -1 none
    std::vector<float> amplitudeScales;            // per division; under measurementDataLock
    RelaxedAtomic<float> powerRangeLow;            // dBm
    RelaxedAtomic<float> powerRangeHigh;           // dBm
    DbmRange subGHzRange;
    DbmRange range2p4GHz;
    DbmRange range5GHz;
    Calibration calibPower;
    Calibration calibSubGHz;
    Calibration calib2p4GHz;
    Calibration calib5GHz;
    // The device's raw noise bytes (not dBm): the floor is byte * multiplier + offset.
    RelaxedAtomic<int8_t> noiseFloorSubGHz;
    RelaxedAtomic<int8_t> noiseFloor2p4GHz;
    RelaxedAtomic<int8_t> noiseFloor5GHz;

    HardwareInfo();  // the defaults; also how a record is reset before it is filled
};
