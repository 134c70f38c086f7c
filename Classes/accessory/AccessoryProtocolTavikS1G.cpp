#include "accessory/AccessoryProtocolTavikS1G.h"

#include <algorithm>
#include <cmath>

#include "accessory/BandSpectrum.h"
#include "accessory/DeviceInfoFields.h"
#include "accessory/PacketFields.h"
#include "accessory/SettingsCommandValues.h"
#include "core/HardwareInfo.h"

namespace {
constexpr uint8_t kFlagSet = 0x53;  // "S": only this exact byte marks a variant
}

struct AccessoryProtocolTavikS1G::State {
    uint8_t modelCode = 0;
    uint8_t version = 0;
    uint8_t candidate = 0;
    std::string siliconId;
    bool ssidScanSupported = true;
    bool spectrumSupported = false;
    bool powerSupported = false;
    bool m6xVariant = false;  // 779 to 928 MHz
    bool m3xVariant = false;  // 300 to 460 MHz
    BandCalibration calibration;
    uint8_t settingsSequence = 0;

    void fill(HardwareInfo& info) const {
        using Slot = HardwareInfo::BandSlot;
        const bool subGHz = m6xVariant || m3xVariant;
        info.product = productCodeOf(kModel);
        info.version = version;
        info.candidate = candidate;
        info.triggerCount = 0;
        info.sampleRateMsps = 0;
        info.fpgaProtocol = 0;
        info.fpgaVersion = 0;
        info.requiresAuthentication = 0;
        info.supportsValueRequest = 0;
        info.supportsSubGHz = subGHz;
        info.supports900MHz = m6xVariant;
        info.supports433MHz = m3xVariant;
        info.supports315MHz = m3xVariant;
        info.supports2p4GHz = 0;
        info.supports5GHz = 0;
        for (auto& flag : info.supportsSsidScan) {
            flag = 0;
        }
        info.supportsPower = 0;
        info.supportsAttenuation = 0;
        info.supportsRssiZoom = 0;
        info.scanAlongsideSpectrum = 0;
        info.keepsDiscoveryState = 0;
        info.deviceInfoWord = 0;
        info.siliconId = siliconId;
        info.hasSiliconId = 1;
        clearAttenuation(info);
        info.segmentCounts[0] = 1;
        info.segmentCounts[1] = 1;
        info.segmentCounts[2] = 0;
        info.segmentCounts[3] = 0;
        info.sweepPoints[Slot::SubGHz] = static_cast<int32_t>(kPointsPerSweep);
        info.sweepPoints[Slot::Band2p4GHz] = 0;
        info.sweepPoints[Slot::Band5GHz] = 0;
        info.powerTracePoints = 0;
        info.waterfallBins[Slot::SubGHz] = static_cast<int32_t>(kPointsPerSweep);
        info.waterfallBins[Slot::Band2p4GHz] = 0;
        info.waterfallBins[Slot::Band5GHz] = 0;
        info.levelCounts[Slot::SubGHz] =
            levelCount(calibration.floorDbm, calibration.offset, calibration.multiplier);
        info.levelCounts[Slot::Band2p4GHz] = 256;
        info.levelCounts[Slot::Band5GHz] = 256;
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
        setNaN(info.range2p4GHz);
        setNaN(info.range5GHz);
        setNaN(info.calibPower);
        setNaN(info.calib2p4GHz);
        setNaN(info.calib5GHz);
        info.noiseFloor2p4GHz = 0;
        info.noiseFloor5GHz = 0;
        if (subGHz) {
            setSpectrumRange(info.subGHzRange, calibration.multiplier, calibration.offset,
                             calibration.floorDbm);
            setCalibration(info.calibSubGHz, calibration.multiplier, calibration.offset);
            info.noiseFloorSubGHz = static_cast<int8_t>(static_cast<uint8_t>(calibration.rawNoise));
        } else {
            setNaN(info.subGHzRange);
            setNaN(info.calibSubGHz);
            info.noiseFloorSubGHz = 0;
        }
    }
};

AccessoryProtocolTavikS1G::AccessoryProtocolTavikS1G()
    : AccessoryProtocol(kModel), state_(std::make_unique<State>()) {}

AccessoryProtocolTavikS1G::~AccessoryProtocolTavikS1G() = default;

bool AccessoryProtocolTavikS1G::supportsSsidScan() const {
    return state_->ssidScanSupported;
}

bool AccessoryProtocolTavikS1G::supportsSpectrum() const {
    return state_->spectrumSupported;
}

bool AccessoryProtocolTavikS1G::supportsPower() const {
    return state_->powerSupported;
}

int32_t AccessoryProtocolTavikS1G::parseDeviceInfo(const uint8_t* packet, uint32_t length,
                                                   HardwareInfo* info) {
    const int32_t head = checkDeviceInfoHead(packet, length);
    if (head != ProtocolResult::Decoded) {
        return head;
    }
    State& s = *state_;
    s.modelCode = productCodeOf(kModel);
    s.version = packet[3];
    s.candidate = packet[4];
    s.siliconId = hexDigits(packet + 12, 12);
    s.ssidScanSupported = false;
    s.powerSupported = false;
    s.m6xVariant = packet[8] == kFlagSet;
    s.m3xVariant = packet[9] == kFlagSet;
    s.spectrumSupported = s.m6xVariant || s.m3xVariant;
    s.calibration.set(getF32BE(packet + 24), getF32BE(packet + 28), packet[36]);
    if (info != nullptr) {
        s.fill(*info);
    }
    return ProtocolResult::Decoded;
}

int32_t AccessoryProtocolTavikS1G::buildSettingsCommand(uint8_t* buffer, uint32_t capacity,
                                                        const SettingsCommandValues& settings) {
    if (buffer == nullptr || capacity < kSettingsCommandLength) {
        return -1;
    }
    std::fill(buffer, buffer + kSettingsCommandLength, 0);
    buffer[0] = kPacketSync;
    buffer[1] = static_cast<uint8_t>(kSettingsCommandLength);
    buffer[2] = static_cast<uint8_t>(AccessoryCommand::CommandSettings);
    buffer[3] = kSettingsMarker;
    buffer[4] = ++state_->settingsSequence;
    buffer[5] = regionCode(settings.subGHzRegion);
    return static_cast<int32_t>(kSettingsCommandLength);
}

uint32_t AccessoryProtocolTavikS1G::settingsCommandLength() const {
    return kSettingsCommandLength;
}

int32_t AccessoryProtocolTavikS1G::parseSpectrum(const uint8_t* packet, uint32_t length, float* points,
                                                 uint32_t capacity, int32_t* count, int32_t* bandCode,
                                                 uint8_t* segment) const {
    int32_t head = checkSpectrumHead(packet, length, count);
    if (head != ProtocolResult::Decoded) {
        return head;
    }
    if (isSpectrumStatusPacket(packet, length)) {
        return ProtocolResult::Decoded;
    }
    if (length < packetRule(PacketType::SpectrumPacket).length || capacity < kPointsPerSweep) {
        return ProtocolResult::TooShort;
    }
    if (points == nullptr) {
        return ProtocolResult::NoBuffer;
    }
    convertSpectrumPoints(packet, kPointsPerSweep, state_->calibration, points);
    if (count != nullptr) {
        *count = static_cast<int32_t>(kPointsPerSweep);
    }
    if (bandCode != nullptr) {
        *bandCode = SpectrumBandCode::BandSubGHz;
    }
    if (segment != nullptr) {
        *segment = packet[1] & 0x0F;
    }
    return ProtocolResult::Decoded;
}

uint8_t AccessoryProtocolTavikS1G::regionCode(int32_t subGHzRegion) {
    if (subGHzRegion >= 0 && subGHzRegion <= 5) {
        return static_cast<uint8_t>(subGHzRegion);  // US 900, China, Europe, Japan, Korea, Singapore
    }
    if (subGHzRegion == 7) {
        return 1;  // 433 MHz shares the China code
    }
    return 0;  // 315 MHz shares the US 900 code, as does anything unknown
}

std::string AccessoryProtocolTavikS1G::description() const {
    const State& s = *state_;
    std::string text;
    if (s.m6xVariant) {
        text += "Product Name: Tavik M6x\n";
    } else if (s.m3xVariant) {
        text += "Product Name: Tavik M3x\n";
    }
    text += "Product Id: " + std::to_string(s.modelCode) + "\n";
    text += "Version No: " + std::to_string(s.version) + "\n";
    text += "Candidate: " + std::to_string(s.candidate) + "\n";
    text += "Supported Band: ";
    if (s.m6xVariant) {
        text += "779 - 928 MHz";
    } else if (s.m3xVariant) {
        text += "300 ~ 460 MHz";
    }
    text += "\n";
    const BandCalibration& c = s.calibration;
    text += "Conversion MHz (M,b): (" + fixed5(c.multiplier) + "," + fixed5(c.offset) + ")\n";
    text += "Noise:" + fixed5(c.floorDbm) + "dBm (" + std::to_string(static_cast<int>(c.rawNoise)) + ")\n";
    return text;
}
