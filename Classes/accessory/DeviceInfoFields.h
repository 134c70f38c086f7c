#pragma once

#include <cstdint>
#include <string>

#include "accessory/BandSpectrum.h"
#include "core/HardwareInfo.h"

// Helpers the models share when they fill HardwareInfo from a device information.

// A band's dBm range from its calibration: the low end never below the noise floor.
void setSpectrumRange(DbmRange& range, float multiplier, float offset, float floorDbm);
// The power view's range: when it spans 0 dBm its top is 0.
void setPowerRange(HardwareInfo& info, float multiplier, float offset);
void setNaN(DbmRange& range);
void setNaN(Calibration& calibration);
void setCalibration(Calibration& calibration, float multiplier, float offset);
// Density rows of a band: 256 less the noise floor in raw units, computed in single
// precision and truncated; a calibration that gives no finite value leaves 256.
int32_t levelCount(float floorDbm, float offset, float multiplier);
// 8 zeros and a count of 0: the model has no internal attenuator.
void clearAttenuation(HardwareInfo& info);

// What the first model and the Pro family report alike: a 2.4 GHz calibration and a power meter.
struct PowerMeterCalibration {
    bool spectrumSupported = false;
    bool powerSupported = false;
    float spectrumMultiplier = 1.0f;
    float spectrumOffset = 0.0f;
    float spectrumFloorDbm = -100.0f;
    uint8_t rawNoise = 0;
    float powerMultiplier = 1.0f;
    float powerOffset = 0.0f;
    float amplitudeScale = 1.0f;
};
// The time and amplitude scales, the ranges and the calibrations of those models; the bands they
// lack are NaN.
void fillPowerMeterCalibration(const PowerMeterCalibration& device, HardwareInfo& info);

// The fields the two dual-band models fill alike.
struct DualBandDeviceInfo {
    uint8_t product = 0;
    uint8_t version = 0;
    uint8_t candidate = 0;
    std::string siliconId;
    bool ssidScanSupported = false;
    bool band2p4Supported = false;
    bool band5Supported = false;
    BandCalibration calib2p4;
    BandCalibration calib5;
};
void fillDualBandHardwareInfo(const DualBandDeviceInfo& device, HardwareInfo& info);
// The fields at the places both dual-band device-information packets keep them (bytes 2 to 52;
// the caller has checked the packet's length). A capability is set only by the byte 0x53.
DualBandDeviceInfo readDualBandDeviceInfo(const uint8_t* packet);
// The description lines after the product name.
std::string dualBandDescriptionLines(const DualBandDeviceInfo& device);
