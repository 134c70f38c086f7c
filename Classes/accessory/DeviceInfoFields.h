#pragma once

#include <cstdint>
#include <string>

#include "accessory/AccessoryModel.h"
#include "accessory/AccessoryProtocol.h"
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

// The fields of a model without a power meter, an attenuator or an FPGA: zero, empty or NaN.
void clearPowerMeter(HardwareInfo& info);

// The fields every device of the model reports alike (ModelHardware).
void fillModelHardware(const ModelHardware& hardware, HardwareInfo& info);
// Where every model's fill begins: its constant fields and the identity bytes.
void fillModelIdentity(const ModelHardware& hardware, uint8_t product, uint8_t version, uint8_t candidate,
                       HardwareInfo& info);

// The description lines "Product Id", "Version No" and "Candidate".
std::string identityLines(uint8_t product, uint8_t version, uint8_t candidate);

// What the first model and the Pro family report alike: an identity, a 2.4 GHz calibration and a
// power meter. Each model reads it from bytes of its own.
struct PowerMeterDeviceInfo {
    uint8_t product = 0;
    uint8_t version = 0;
    uint8_t candidate = 0;
    uint8_t triggerCount = 0;
    uint8_t sampleRateMsps = 0;
    uint8_t fpgaProtocol = 0;
    uint8_t fpgaVersion = 0;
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
// Everything of HardwareInfo such a device gives but the silicon id, the attenuator and the
// device-information word: the identity, the bands (no scanning), the model's constant fields, the
// time and amplitude scales, the ranges and the calibrations; the bands it lacks are NaN.
void fillPowerMeterHardwareInfo(const PowerMeterDeviceInfo& device, const ModelHardware& hardware,
                                HardwareInfo& info);
// How the device's level packets are scaled: the spectrum pair above the noise floor, the power
// pair without a floor.
LevelScale powerMeterSpectrumScale(const PowerMeterDeviceInfo& device);
LevelScale powerMeterPowerScale(const PowerMeterDeviceInfo& device);
// The description lines from "Num of Trigger" to the FPGA lines.
std::string powerMeterCapabilityLines(const PowerMeterDeviceInfo& device);
// The calibration lines: the spectrum pair under `spectrumPairName`, the noise floor, the power pair.
std::string powerMeterCalibrationLines(const PowerMeterDeviceInfo& device, const char* spectrumPairName);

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
// Scanning as the device says, a spectrum with either band, no power meter.
DeviceCapabilities dualBandCapabilities(const DualBandDeviceInfo& device);
void fillDualBandHardwareInfo(const DualBandDeviceInfo& device, const ModelHardware& hardware,
                              HardwareInfo& info);
// The fields at the places both dual-band device-information packets keep them (bytes 2 to 52;
// the caller has checked the packet's length). A capability is set only by the byte 0x53.
DualBandDeviceInfo readDualBandDeviceInfo(const uint8_t* packet);
// The description lines after the product name.
std::string dualBandDescriptionLines(const DualBandDeviceInfo& device);
