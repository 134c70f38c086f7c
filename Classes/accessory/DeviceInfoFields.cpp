/*
 * Turns what a device reports about itself into the shared HardwareInfo record, level scales and
 * description text. For the dual-band models the raw packet is first read into a plain struct, and
 * the fill and text functions then work from that struct; power-meter models hand in a struct they
 * have read themselves. A fill starts with the model's constant fields and identity, then writes
 * the device's bands, ranges and calibrations. Bands a device lacks are overwritten with zero or
 * NaN, so that values already in the record do not pass for its own.
 */
#include "accessory/DeviceInfoFields.h"

#include <algorithm>
#include <cmath>

#include "accessory/PacketFields.h"
#include "accessory/PowerTriggerSettings.h"

// A raw level byte stands for raw * multiplier + offset, so raw 0 gives the offset and raw 255
// gives top. Taking the smaller and larger of the two keeps the ends in order for a negative
// multiplier too. With multiplier 0.5, offset -130 and floor -100, top is -2.5 and the range
// becomes -100 to -2.5.
void setSpectrumRange(DbmRange& range, float multiplier, float offset, float floorDbm) {
    const float top = 255.0f * multiplier + offset;
    range.minimum = std::max(floorDbm, std::min(offset, top));
    range.maximum = std::max(offset, top);
}

// Uses the same raw 0 and raw 255 ends as the spectrum range, but without a noise floor.
// Multiplier 0.5 and offset -100 give -100 to 27.5, which is cut to -100 to 0; a range that lies
// wholly on one side of 0 stays as computed.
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

// NaN marks a range that does not exist, where 0 would pass for a real level. It compares unequal
// even to itself, so test for it with std::isnan.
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

// Floor -100, offset -130 and multiplier 0.5 put the floor at raw 60, which leaves 196 rows.
int32_t levelCount(float floorDbm, float offset, float multiplier) {
    const float rows = 256.0f - (floorDbm - offset) / multiplier;
    // A multiplier of 0 ends in infinity or NaN. This has to be caught before the clamp, which
    // would let NaN through to an integer conversion that is undefined for it.
    if (!std::isfinite(rows)) {
        return 256;
    }
    // A floor below the offset would give more rows than there are raw values: floor -140, offset
    // -130 and multiplier 0.5 make 276, held to 256.
    return static_cast<int32_t>(std::clamp(rows, 0.0f, 256.0f));
}

void clearAttenuation(HardwareInfo& info) {
    for (auto& step : info.calibAttenuation) {
        step = 0.0f;
    }
    info.calibAttenuationCount = 0;
}

void fillModelHardware(const ModelHardware& h, HardwareInfo& info) {
    info.supportsAttenuation = h.supportsAttenuation;
    info.scanAlongsideSpectrum = h.scanAlongsideSpectrum;
    info.keepsDiscoveryState = h.keepsDiscoveryState;
    info.hasSiliconId = h.hasSiliconId;
    info.requiresAuthentication = h.requiresAuthentication;
    info.supportsValueRequest = h.supportsValueRequest;
    info.supportsRssiZoom = h.supportsRssiZoom;
    for (std::size_t i = 0; i < h.segmentCounts.size(); ++i) {
        info.segmentCounts[i] = h.segmentCounts[i];
    }
    // One index runs over three parallel arrays, so waterfallBins and sweepSeconds need an entry
    // for each sweepPoints slot.
    for (std::size_t slot = 0; slot < h.sweepPoints.size(); ++slot) {
        // kKept is a marker and not a point count: the record's earlier value stays, while the
        // slot's bins and seconds are still replaced.
        if (h.sweepPoints[slot] != ModelHardware::kKept) {
            info.sweepPoints[slot] = h.sweepPoints[slot];
        }
        info.waterfallBins[slot] = h.waterfallBins[slot];
        info.sweepSeconds[slot] = h.sweepSeconds[slot];
    }
    info.powerTracePoints = h.powerTracePoints;
    info.powerTraceSeconds = h.powerTraceSeconds;
    info.ssidDelaySeconds = h.ssidDelaySeconds;
    info.ssidIntervalSeconds = h.ssidIntervalSeconds;
}

void clearPowerMeter(HardwareInfo& info) {
    info.triggerCount = 0;
    info.sampleRateMsps = 0;
    info.fpgaProtocol = 0;
    info.fpgaVersion = 0;
    info.supportsPower = 0;
    info.deviceInfoWord = 0;
    clearAttenuation(info);
    info.timeScales.clear();
    info.amplitudeScales.clear();
    // -1 says there is no rolling scale; 0 would pass for the first entry of a list.
    info.rollingScaleIndex = -1;
    info.rollingBaseScaleIndex = -1;
    info.powerRangeLow = NAN;
    info.powerRangeHigh = NAN;
    setNaN(info.calibPower);
}

void fillModelIdentity(const ModelHardware& hardware, uint8_t product, uint8_t version, uint8_t candidate,
                       HardwareInfo& info) {
    fillModelHardware(hardware, info);
    info.product = product;
    info.version = version;
    info.candidate = candidate;
}

// std::to_string widens the byte to an int, so product 7 prints as "7" and not as a character.
// Each line ends with a newline, so callers can append more lines directly.
std::string identityLines(uint8_t product, uint8_t version, uint8_t candidate) {
    std::string text;
    text += "Product Id: " + std::to_string(product) + "\n";
    text += "Version No: " + std::to_string(version) + "\n";
    text += "Candidate: " + std::to_string(candidate) + "\n";
    return text;
}

DeviceCapabilities dualBandCapabilities(const DualBandDeviceInfo& d) {
    return DeviceCapabilities{d.ssidScanSupported, d.band2p4Supported || d.band5Supported, false};
}

void fillDualBandHardwareInfo(const DualBandDeviceInfo& d, const ModelHardware& hardware,
                              HardwareInfo& info) {
    using Slot = HardwareInfo::BandSlot;
    fillModelIdentity(hardware, d.product, d.version, d.candidate, info);
    info.supportsSubGHz = 0;
    info.supports900MHz = 0;
    info.supports433MHz = 0;
    info.supports315MHz = 0;
    info.supports2p4GHz = d.band2p4Supported;
    info.supports5GHz = d.band5Supported;
    info.supportsSsidScan[0] = 0;
    // The device sends a single scanning flag, which counts only for bands it also supports:
    // scanning with 5 GHz alone gives 0, 0, 1.
    info.supportsSsidScan[1] = d.ssidScanSupported && d.band2p4Supported;
    info.supportsSsidScan[2] = d.ssidScanSupported && d.band5Supported;
    info.siliconId = d.siliconId;
    clearPowerMeter(info);
    info.levelCounts[Slot::SubGHz] = 256;
    // Computed for an unsupported band as well; the checks in levelCount keep the result between 0
    // and 256 whatever its calibration holds.
    info.levelCounts[Slot::Band2p4GHz] =
        levelCount(d.calib2p4.floorDbm, d.calib2p4.offset, d.calib2p4.multiplier);
    info.levelCounts[Slot::Band5GHz] = levelCount(d.calib5.floorDbm, d.calib5.offset, d.calib5.multiplier);
    setNaN(info.subGHzRange);
    // The rows hold references into the record, so the loop below writes straight to info. The
    // array being const does not prevent that, since const does not reach through a reference
    // member.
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
    // Both bands use the same arrangement, the second 16 bytes after the first: two floats at 24
    // and 28, then 40 and 44, and a noise byte at 36, then 52. The four bytes before each noise
    // byte are not read here.
    device.calib2p4.set(getF32BE(packet + 24), getF32BE(packet + 28), packet[36]);
    device.calib5.set(getF32BE(packet + 40), getF32BE(packet + 44), packet[52]);
    return device;
}

// Both calibrations are passed on for printing whatever the support flags say, unlike in
// fillDualBandHardwareInfo, where an unsupported band turns to NaN.
std::string dualBandDescriptionLines(const DualBandDeviceInfo& device) {
    std::string text = identityLines(device.product, device.version, device.candidate);
    text += std::string("spectrum (2.4GHz): ") + enabledText(device.band2p4Supported) + "\n";
    text += std::string("spectrum (5GHz): ") + enabledText(device.band5Supported) + "\n";
    text += std::string("SSID: ") + enabledText(device.ssidScanSupported) + "\n";
    text += dualBandCalibrationLines(device.calib2p4, device.calib5);
    return text;
}

// The silicon id, the attenuation steps with their count, and deviceInfoWord are not written here.
// They keep what the record held until the caller sets them, so a caller that reuses a record must
// fill or clear them itself.
void fillPowerMeterHardwareInfo(const PowerMeterDeviceInfo& d, const ModelHardware& hardware,
                                HardwareInfo& info) {
    using Slot = HardwareInfo::BandSlot;
    fillModelIdentity(hardware, d.product, d.version, d.candidate, info);
    info.triggerCount = d.triggerCount;
    info.sampleRateMsps = d.sampleRateMsps;
    // The record's protocol field, too, holds the FPGA version byte; the protocol byte is only
    // described.
    info.fpgaProtocol = d.fpgaVersion;
    info.fpgaVersion = d.fpgaVersion;
    info.supportsSubGHz = 0;
    info.supports900MHz = 0;
    info.supports433MHz = 0;
    info.supports315MHz = 0;
    info.supports5GHz = 0;
    info.supports2p4GHz = d.spectrumSupported;
    info.supportsPower = d.powerSupported;
    for (auto& flag : info.supportsSsidScan) {
        flag = 0;
    }
    info.levelCounts[Slot::SubGHz] = 256;
    // Also computed without spectrum support: the struct's defaults, floor -100, offset 0 and
    // multiplier 1, make 356, which is held to 256, the same as for the bands the device lacks.
    info.levelCounts[Slot::Band2p4GHz] =
        levelCount(d.spectrumFloorDbm, d.spectrumOffset, d.spectrumMultiplier);
    info.levelCounts[Slot::Band5GHz] = 256;
    // Replaces the whole list with the first kOfferedTimeScales entries of the table, which must
    // have at least that many.
    info.timeScales.assign(kPowerTimeTable.begin(), kPowerTimeTable.begin() + kOfferedTimeScales);
    info.rollingScaleIndex = hardware.rollingScaleIndex;
    info.rollingBaseScaleIndex = hardware.rollingScaleIndex;
    // The arguments are a count and a value: the list becomes one entry holding the device's own
    // scale.
    info.amplitudeScales.assign(1, d.amplitudeScale);
    // The flag decides, not the numbers: the struct's default pair, multiplier 1 and offset 0,
    // would otherwise show as a plausible range of 0 to 255.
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
        // Keeps the byte's bits and reads them as signed, so 156 is stored as -100.
        info.noiseFloor2p4GHz = static_cast<int8_t>(d.rawNoise);
    } else {
        setNaN(info.range2p4GHz);
        setNaN(info.calib2p4GHz);
        info.noiseFloor2p4GHz = 0;
    }
}

// The braces fill LevelScale by position, and all three values are floats, so a swapped pair would
// still compile.
LevelScale powerMeterSpectrumScale(const PowerMeterDeviceInfo& d) {
    return LevelScale{d.spectrumMultiplier, d.spectrumOffset, d.spectrumFloorDbm};
}

// Assigned by name so that the remaining members keep LevelScale's own defaults.
LevelScale powerMeterPowerScale(const PowerMeterDeviceInfo& d) {
    LevelScale scale;
    scale.multiplier = d.powerMultiplier;
    scale.offset = d.powerOffset;
    return scale;
}

std::string powerMeterCapabilityLines(const PowerMeterDeviceInfo& d) {
    std::string text;
    text += "Num of Trigger: " + std::to_string(d.triggerCount) + "\n";
    text += "msps: " + std::to_string(d.sampleRateMsps) + "\n";
    text += std::string("spectrum: ") + enabledText(d.spectrumSupported) + "\n";
    text += std::string("power: ") + enabledText(d.powerSupported) + "\n";
    text += "FPGA Protocol: " + std::to_string(d.fpgaProtocol) + "\n";
    text += "FPGA Protocol: " + std::to_string(d.fpgaVersion) + "\n";
    return text;
}

// The label must not be null, because a std::string is built from it. Both pairs are printed
// whatever the support flags say, and the noise appears twice: as the dBm floor, then as the raw
// byte in brackets.
std::string powerMeterCalibrationLines(const PowerMeterDeviceInfo& d, const char* spectrumPairName) {
    std::string text;
    text += std::string(spectrumPairName) + " (M,b): (" + fixed5(d.spectrumMultiplier) + "," +
            fixed5(d.spectrumOffset) + ")\n";
    text += "RSSI Noise: " + fixed5(d.spectrumFloorDbm) + "dBm (" + std::to_string(d.rawNoise) + ")\n";
    text += "Power (M,b): (" + fixed5(d.powerMultiplier) + "," + fixed5(d.powerOffset) + ")\n";
    return text;
}
