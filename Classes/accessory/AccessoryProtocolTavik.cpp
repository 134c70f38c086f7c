#include "accessory/AccessoryProtocolTavik.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "accessory/DeviceInfoFields.h"
#include "accessory/PacketFields.h"
#include "accessory/PowerTriggerSettings.h"
#include "accessory/SettingsCommandValues.h"
#include "core/HardwareInfo.h"

struct AccessoryProtocolTavik::State {
    uint8_t modelCode = 0;
    uint8_t version = 0;
    uint8_t candidate = 0;
    uint8_t triggerCount = 0;
    uint8_t sampleRateMsps = 0;
    uint8_t fpgaProtocol = 0;
    uint8_t fpgaVersion = 0;
    bool ssidScanSupported = false;
    bool spectrumSupported = false;
    bool powerSupported = false;
    bool band2p4Supported = false;
    float spectrumMultiplier = 1.0f;
    float spectrumOffset = 1.0f;
    float spectrumFloorDbm = -100.0f;
    uint8_t rawNoise = 0;
    float powerMultiplier = 1.0f;
    float powerOffset = 0.0f;
    uint8_t settingsSequence = 0;
    float amplitudeScale = 1.0f;
    std::vector<float> attenuation;

    void fill(const uint8_t* packet, HardwareInfo& info) const {
        using Slot = HardwareInfo::BandSlot;
        info.product = packet[2];
        info.version = packet[3];
        info.candidate = packet[4];
        info.triggerCount = packet[6];
        info.sampleRateMsps = packet[7];
        info.fpgaProtocol = packet[11];  // byte 10 stays in the private record
        info.fpgaVersion = packet[11];
        info.requiresAuthentication = 0;
        info.supportsValueRequest = 0;
        info.supportsSubGHz = 0;
        info.supports900MHz = 0;
        info.supports433MHz = 0;
        info.supports315MHz = 0;
        info.supports5GHz = 0;
        for (auto& flag : info.supportsSsidScan) {
            flag = 0;
        }
        info.supportsRssiZoom = 0;
        info.hasSiliconId = 0;
        info.supports2p4GHz = spectrumSupported;
        info.supportsPower = powerSupported;
        info.supportsAttenuation = 1;
        info.scanAlongsideSpectrum = 1;
        info.keepsDiscoveryState = 1;
        info.siliconId = "0";
        for (size_t i = 0; i < info.calibAttenuation.size(); ++i) {
            info.calibAttenuation[i] = attenuation[i];
        }
        info.calibAttenuationCount = static_cast<uint32_t>(attenuation.size());
        info.deviceInfoWord = getU32BE(packet + 60);
        info.segmentCounts[0] = 6;
        info.segmentCounts[1] = 0;
        info.segmentCounts[2] = 2;
        info.segmentCounts[3] = 0;
        info.sweepPoints[Slot::SubGHz] = 0;
        info.sweepPoints[Slot::Band2p4GHz] = 100;
        info.sweepPoints[Slot::Band5GHz] = 0;
        info.powerTracePoints = 240;
        info.waterfallBins[Slot::SubGHz] = 0;
        info.waterfallBins[Slot::Band2p4GHz] = 96;
        info.waterfallBins[Slot::Band5GHz] = 0;
        info.levelCounts[Slot::SubGHz] = 256;
        info.levelCounts[Slot::Band2p4GHz] = levelCount(spectrumFloorDbm, spectrumOffset, spectrumMultiplier);
        info.levelCounts[Slot::Band5GHz] = 256;
        info.sweepSeconds[Slot::SubGHz] = 0.25f;
        info.sweepSeconds[Slot::Band2p4GHz] = 0.1f;
        info.sweepSeconds[Slot::Band5GHz] = 0.1f;
        info.powerTraceSeconds = 0.1f;
        info.ssidDelaySeconds = 0.0f;
        info.ssidIntervalSeconds = 20.0f;
        PowerMeterCalibration calibration;
        calibration.spectrumSupported = spectrumSupported;
        calibration.powerSupported = powerSupported;
        calibration.spectrumMultiplier = spectrumMultiplier;
        calibration.spectrumOffset = spectrumOffset;
        calibration.spectrumFloorDbm = spectrumFloorDbm;
        calibration.rawNoise = rawNoise;
        calibration.powerMultiplier = powerMultiplier;
        calibration.powerOffset = powerOffset;
        calibration.amplitudeScale = amplitudeScale;
        fillPowerMeterCalibration(calibration, info);
    }
};

AccessoryProtocolTavik::AccessoryProtocolTavik()
    : AccessoryProtocol(kModel), state_(std::make_unique<State>()) {}

AccessoryProtocolTavik::~AccessoryProtocolTavik() = default;

bool AccessoryProtocolTavik::supportsSsidScan() const {
    return false;
}

bool AccessoryProtocolTavik::supportsSpectrum() const {
    return state_->spectrumSupported;
}

bool AccessoryProtocolTavik::supportsPower() const {
    return state_->powerSupported;
}

int32_t AccessoryProtocolTavik::parseDeviceInfo(const uint8_t* packet, uint32_t length, HardwareInfo* info) {
    const int32_t head = checkDeviceInfoHead(packet, length);
    if (head != ProtocolResult::Decoded) {
        return head;
    }
    State& s = *state_;
    s.modelCode = packet[2];
    s.version = packet[3];
    s.candidate = packet[4];
    s.triggerCount = packet[6];
    s.sampleRateMsps = packet[7];
    s.fpgaProtocol = packet[10];
    s.fpgaVersion = packet[11];
    s.ssidScanSupported = false;
    s.spectrumSupported = packet[8] != 0;
    s.band2p4Supported = packet[8] != 0;
    s.powerSupported = packet[9] != 0;
    s.spectrumMultiplier = kSpectrumMultiplier;
    s.spectrumOffset = kSpectrumOffset;
    s.rawNoise = packet[64];
    s.spectrumFloorDbm = calibratedLevel(s.rawNoise, s.spectrumMultiplier, s.spectrumOffset);
    s.powerMultiplier = getF32BE(packet + 44);
    s.powerOffset = getF32BE(packet + 48);
    s.attenuation.clear();
    for (int i = 0; i < 8; ++i) {
        s.attenuation.push_back(getF32BE(packet + 12 + 4 * i));
    }
    if (info != nullptr) {
        s.fill(packet, *info);
    }
    return ProtocolResult::Decoded;
}

int32_t AccessoryProtocolTavik::buildSettingsCommand(uint8_t* buffer, uint32_t capacity,
                                                     const SettingsCommandValues& settings) {
    if (buffer == nullptr || capacity < kSettingsCommandLength) {
        return -1;
    }
    State& s = *state_;
    std::fill(buffer, buffer + kSettingsCommandLength, 0);
    buffer[0] = kPacketSync;
    buffer[1] = static_cast<uint8_t>(kSettingsCommandLength);
    buffer[2] = static_cast<uint8_t>(AccessoryCommand::CommandSettings);
    buffer[3] = kSettingsMarker;
    buffer[14] = 0xFF;
    buffer[22] = ++s.settingsSequence;
    const bool spectrumMode = settings.spectrumMode;
    buffer[23] = spectrumMode ? 0 : 1;
    const uint8_t attenuatorStep = settings.internalAttenIndex;
    buffer[11] = attenuatorStep >= 1 && attenuatorStep <= 6 ? attenuatorStep : 0;
    const int32_t f = clampedTimeScaleIndex(settings.timeScaleIndex);
    const bool rolling = settings.rolling;
    buffer[6] = static_cast<uint8_t>(rolling && f == settings.rollingScaleIndex - 1 ? 5 : f);
    if (spectrumMode) {
        return static_cast<int32_t>(kSettingsCommandLength);
    }
    if (rolling) {
        buffer[10] = 2;
        putU32BE(buffer + 24, 1);
        putU32BE(buffer + 28, 0);
        return static_cast<int32_t>(kSettingsCommandLength);
    }
    const PowerTriggerFields trigger = powerTriggerFields(settings, s.powerMultiplier, s.powerOffset, f);
    putU16BE(buffer + 4, trigger.levelCode);
    buffer[9] = trigger.slope;
    buffer[10] = trigger.autoTrigger;
    buffer[20] = trigger.digitalType;
    buffer[21] = trigger.digitalSources;
    putU32BE(buffer + 24, trigger.holdoffCount);
    putU32BE(buffer + 28, trigger.positionCount);
    return static_cast<int32_t>(kSettingsCommandLength);
}

uint32_t AccessoryProtocolTavik::settingsCommandLength() const {
    return kSettingsCommandLength;
}

LevelScale AccessoryProtocolTavik::spectrumScale() const {
    return LevelScale{state_->spectrumMultiplier, state_->spectrumOffset, state_->spectrumFloorDbm};
}

LevelScale AccessoryProtocolTavik::powerScale() const {
    LevelScale scale;
    scale.multiplier = state_->powerMultiplier;
    scale.offset = state_->powerOffset;
    return scale;
}

std::string AccessoryProtocolTavik::description() const {
    const State& s = *state_;
    std::string text;
    text += "Product Name: Tavik\n";
    text += "Product Id: " + std::to_string(s.modelCode) + "\n";
    text += "Version No: " + std::to_string(s.version) + "\n";
    text += "Candidate: " + std::to_string(s.candidate) + "\n";
    text += "Num of Trigger: " + std::to_string(s.triggerCount) + "\n";
    text += "msps: " + std::to_string(s.sampleRateMsps) + "\n";
    text += std::string("spectrum: ") + enabledText(s.spectrumSupported) + "\n";
    text += std::string("power: ") + enabledText(s.powerSupported) + "\n";
    text += "FPGA Protocol: " + std::to_string(s.fpgaProtocol) + "\n";
    text += "FPGA Protocol: " + std::to_string(s.fpgaVersion) + "\n";
    text += "RSSI (M,b): (" + fixed5(s.spectrumMultiplier) + "," + fixed5(s.spectrumOffset) + ")\n";
    text += "RSSI Noise: " + fixed5(s.spectrumFloorDbm) + "dBm (" + std::to_string(s.rawNoise) + ")\n";
    text += "Power (M,b): (" + fixed5(s.powerMultiplier) + "," + fixed5(s.powerOffset) + ")\n";
    text += "Attenuation:\n";
    for (float value : s.attenuation) {
        text += " " + fixed5(value) + "\n";
    }
    return text;
}
