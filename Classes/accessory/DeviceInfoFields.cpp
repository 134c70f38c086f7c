#include "accessory/DeviceInfoFields.h"

#include <algorithm>
#include <cmath>

#include "accessory/PacketFields.h"
#include "accessory/PowerTriggerSettings.h"

void setSpectrumRange(DbmRange& range, float multiplier, float offset, float floorDbm) {
    const float top = 255.0f * multiplier + offset;
    range.minimum = std::max(floorDbm, std::min(offset, top));
    range.maximum = std::max(offset, top);
}

void setPowerRange(HardwareInfo& info, float multiplier, float offset) {
    const float top = 255.0f * multiplier + offset;
    const float low = std::min(offset, top);
    float high = std::max(offset, top);
    if (low < 0.0f && high > 0.0f) {
        high = 0.0f;  // the power view's top is 0 dBm when its range spans it
    }
    info.powerRangeLow = low;
    info.powerRangeHigh = high;
}

void setNaN(DbmRange& range) {
    range.minimum = NAN;
    range.maximum = NAN;
}

void setNaN(Calibration& calibration) {
    calibration.multiplier = NAN;
    calibration.offset = NAN;
}

void setCalibration(Calibration& calibration, float multiplier, float offset) {
    calibration.multiplier = multiplier;
    calibration.offset = offset;
}

int32_t levelCount(float floorDbm, float offset, float multiplier) {
    const float rows = 256.0f - (floorDbm - offset) / multiplier;
    if (!std::isfinite(rows)) {
        return 256;
    }
    return static_cast<int32_t>(std::clamp(rows, 0.0f, 256.0f));
}

void clearAttenuation(HardwareInfo& info) {
    for (auto& step : info.calibAttenuation) {
        step = 0.0f;
    }
    info.calibAttenuationCount = 0;
}

void fillDualBandHardwareInfo(const DualBandDeviceInfo& d, HardwareInfo& info) {
    using Slot = HardwareInfo::BandSlot;
    info.product = d.product;
    info.version = d.version;
    info.candidate = d.candidate;
    info.triggerCount = 0;
    info.sampleRateMsps = 0;
    info.fpgaProtocol = 0;
    info.fpgaVersion = 0;
    info.supportsSubGHz = 0;
    info.supports900MHz = 0;
    info.supports433MHz = 0;
    info.supports315MHz = 0;
    info.supportsPower = 0;
    info.supportsAttenuation = 0;
    info.scanAlongsideSpectrum = 0;  // a scan interrupts the spectrum stream
    info.keepsDiscoveryState = 0;
    info.deviceInfoWord = 0;
    info.supports2p4GHz = d.band2p4Supported;
    info.supports5GHz = d.band5Supported;
    info.supportsSsidScan[0] = 0;
    info.supportsSsidScan[1] = d.ssidScanSupported && d.band2p4Supported;
    info.supportsSsidScan[2] = d.ssidScanSupported && d.band5Supported;
    info.siliconId = d.siliconId;
    info.hasSiliconId = 1;
    clearAttenuation(info);
    info.segmentCounts[0] = 1;
    info.segmentCounts[1] = 0;
    info.segmentCounts[2] = 1;
    info.segmentCounts[3] = 1;
    info.sweepPoints[Slot::Band2p4GHz] = static_cast<int32_t>(kPoints2p4GHz);
    info.sweepPoints[Slot::Band5GHz] = static_cast<int32_t>(kPoints5GHz);
    info.powerTracePoints = 0;
    info.waterfallBins[Slot::SubGHz] = 0;
    info.waterfallBins[Slot::Band2p4GHz] = 245;
    info.waterfallBins[Slot::Band5GHz] = 512;
    info.levelCounts[Slot::SubGHz] = 256;
    info.levelCounts[Slot::Band2p4GHz] =
        levelCount(d.calib2p4.floorDbm, d.calib2p4.offset, d.calib2p4.multiplier);
    info.levelCounts[Slot::Band5GHz] = levelCount(d.calib5.floorDbm, d.calib5.offset, d.calib5.multiplier);
    info.sweepSeconds[Slot::SubGHz] = 0.25f;
    info.sweepSeconds[Slot::Band2p4GHz] = 0.25f;
    info.sweepSeconds[Slot::Band5GHz] = 1.25f;
    info.powerTraceSeconds = 0.1f;
    info.ssidDelaySeconds = 0.0f;
    info.ssidIntervalSeconds = 4.0f;
    info.timeScales.clear();
    info.amplitudeScales.clear();
    info.rollingScaleIndex = -1;
    info.rollingBaseScaleIndex = -1;
    info.powerRangeLow = NAN;
    info.powerRangeHigh = NAN;
    setNaN(info.subGHzRange);
    setNaN(info.calibPower);
    const struct {
        bool supported;
        const BandCalibration& calibration;
        DbmRange& range;
        Calibration& pair;
        RelaxedAtomic<int8_t>& noise;
    } bands[] = {
        {d.band2p4Supported, d.calib2p4, info.range2p4GHz, info.calib2p4GHz, info.noiseFloor2p4GHz},
        {d.band5Supported, d.calib5, info.range5GHz, info.calib5GHz, info.noiseFloor5GHz},
    };
    for (const auto& band : bands) {
        const BandCalibration& c = band.calibration;
        if (band.supported) {
            setSpectrumRange(band.range, c.multiplier, c.offset, c.floorDbm);
            setCalibration(band.pair, c.multiplier, c.offset);
            band.noise = static_cast<int8_t>(static_cast<uint8_t>(c.rawNoise));  // the raw byte as it came
        } else {
            setNaN(band.range);
            setNaN(band.pair);
            band.noise = 0;
        }
    }
}

DualBandDeviceInfo readDualBandDeviceInfo(const uint8_t* packet) {
    constexpr uint8_t kFlagSet = 0x53;  // "S"
    DualBandDeviceInfo device;
    device.product = packet[2];
    device.version = packet[3];
    device.candidate = packet[4];
    device.siliconId = hexDigits(packet + 12, 12);
    device.ssidScanSupported = packet[8] == kFlagSet;
    device.band2p4Supported = packet[9] == kFlagSet;
    device.band5Supported = packet[10] == kFlagSet;
    device.calib2p4.set(getF32BE(packet + 24), getF32BE(packet + 28), packet[36]);
    device.calib5.set(getF32BE(packet + 40), getF32BE(packet + 44), packet[52]);
    return device;
}

std::string dualBandDescriptionLines(const DualBandDeviceInfo& device) {
    std::string text;
    text += "Product Id: " + std::to_string(device.product) + "\n";
    text += "Version No: " + std::to_string(device.version) + "\n";
    text += "Candidate: " + std::to_string(device.candidate) + "\n";
    text += std::string("spectrum (2.4GHz): ") + enabledText(device.band2p4Supported) + "\n";
    text += std::string("spectrum (5GHz): ") + enabledText(device.band5Supported) + "\n";
    text += std::string("SSID: ") + enabledText(device.ssidScanSupported) + "\n";
    text += dualBandCalibrationLines(device.calib2p4, device.calib5);
    return text;
}

void fillPowerMeterCalibration(const PowerMeterCalibration& d, HardwareInfo& info) {
    info.timeScales.assign(kPowerTimeTable.begin(), kPowerTimeTable.begin() + kOfferedTimeScales);
    info.rollingScaleIndex = 4;
    info.rollingBaseScaleIndex = 4;
    info.amplitudeScales.assign(1, d.amplitudeScale);
    if (d.powerSupported) {
        setPowerRange(info, d.powerMultiplier, d.powerOffset);
        setCalibration(info.calibPower, d.powerMultiplier, d.powerOffset);
    } else {
        info.powerRangeLow = NAN;
        info.powerRangeHigh = NAN;
        setNaN(info.calibPower);
    }
    setNaN(info.subGHzRange);
    setNaN(info.range5GHz);
    setNaN(info.calib5GHz);
    info.noiseFloor5GHz = 0;
    if (d.spectrumSupported) {
        setSpectrumRange(info.range2p4GHz, d.spectrumMultiplier, d.spectrumOffset, d.spectrumFloorDbm);
        setCalibration(info.calib2p4GHz, d.spectrumMultiplier, d.spectrumOffset);
        info.noiseFloor2p4GHz = static_cast<int8_t>(d.rawNoise);
    } else {
        setNaN(info.range2p4GHz);
        setNaN(info.calib2p4GHz);
        info.noiseFloor2p4GHz = 0;
    }
}
