#include "accessory/AccessoryProtocolTavik2.h"

#include <algorithm>
#include <cmath>

#include "accessory/DeviceInfoFields.h"
#include "accessory/PacketFields.h"
#include "accessory/PowerTriggerSettings.h"
#include "accessory/SettingsCommandValues.h"
#include "accessory/SsidRecord.h"
#include "core/AccessPoint.h"
#include "core/HardwareInfo.h"

struct AccessoryProtocolTavik2::State {
    uint8_t modelCode = 0;
    uint8_t version = 0;
    uint8_t candidate = 0;
    uint8_t rfCount = 0;
    uint8_t triggerCount = 0;
    uint8_t sampleRateMsps = 0;
    uint8_t fpgaProtocol = 0;
    uint8_t fpgaVersion = 0;
    std::string siliconId;
    bool ssidScanSupported = true;
    bool spectrumSupported = false;
    bool powerSupported = false;
    bool band2p4Supported = false;
    float spectrumMultiplier = 1.0f;
    float spectrumOffset = 0.0f;
    float powerMultiplier = 1.0f;
    float powerOffset = 0.0f;
    float spectrumFloorDbm = -100.0f;
    uint8_t rawNoise = 0;
    uint8_t settingsSequence = 0;
    float amplitudeScale = 1.0f;

    void fill(const uint8_t* packet, HardwareInfo& info) const {
        using Slot = HardwareInfo::BandSlot;
        info.product = packet[2];
        info.version = packet[3];
        info.candidate = packet[4];
        info.triggerCount = packet[6];  // the RF count of byte 5 stays in the private record
        info.sampleRateMsps = packet[7];
        info.fpgaProtocol = packet[15];  // byte 14 stays in the private record
        info.fpgaVersion = packet[15];
        info.requiresAuthentication = 0;
        info.supportsValueRequest = 0;
        info.supportsSubGHz = 0;
        info.supports900MHz = 0;
        info.supports433MHz = 0;
        info.supports315MHz = 0;
        info.supports5GHz = 0;
        info.supportsSsidScan[0] = 0;
        info.supportsSsidScan[1] = spectrumSupported;
        info.supportsSsidScan[2] = 0;
        info.supportsAttenuation = 0;
        info.supportsRssiZoom = 0;
        info.keepsDiscoveryState = 0;
        info.deviceInfoWord = 0;
        info.supports2p4GHz = spectrumSupported;
        info.supportsPower = powerSupported;
        info.scanAlongsideSpectrum = 1;
        info.hasSiliconId = 1;
        info.siliconId = siliconId;
        clearAttenuation(info);
        info.segmentCounts[0] = 1;
        info.segmentCounts[1] = 0;
        info.segmentCounts[2] = 1;
        info.segmentCounts[3] = 1;
        info.sweepPoints[Slot::SubGHz] = 0;
        info.sweepPoints[Slot::Band2p4GHz] = static_cast<int32_t>(modelLayout(kModel).spectrum.values);
        info.sweepPoints[Slot::Band5GHz] = 0;
        info.powerTracePoints = static_cast<int32_t>(modelLayout(kModel).power.values);
        info.waterfallBins[Slot::SubGHz] = 0;
        info.waterfallBins[Slot::Band2p4GHz] = 245;
        info.waterfallBins[Slot::Band5GHz] = 0;
        info.levelCounts[Slot::SubGHz] = 256;
        info.levelCounts[Slot::Band2p4GHz] = levelCount(spectrumFloorDbm, spectrumOffset, spectrumMultiplier);
        info.levelCounts[Slot::Band5GHz] = 256;
        info.sweepSeconds[Slot::SubGHz] = 0.25f;
        info.sweepSeconds[Slot::Band2p4GHz] = 0.2f;
        info.sweepSeconds[Slot::Band5GHz] = 0.2f;
        info.powerTraceSeconds = 0.1f;
        info.ssidDelaySeconds = 110.0f;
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

AccessoryProtocolTavik2::AccessoryProtocolTavik2()
    : AccessoryProtocol(kModel), state_(std::make_unique<State>()) {}

AccessoryProtocolTavik2::~AccessoryProtocolTavik2() = default;

bool AccessoryProtocolTavik2::supportsSsidScan() const {
    return true;
}

bool AccessoryProtocolTavik2::supportsSpectrum() const {
    return state_->spectrumSupported;
}

bool AccessoryProtocolTavik2::supportsPower() const {
    return state_->powerSupported;
}

int32_t AccessoryProtocolTavik2::parseDeviceInfo(const uint8_t* packet, uint32_t length, HardwareInfo* info) {
    const int32_t head = checkDeviceInfoHead(packet, length);
    if (head != ProtocolResult::Decoded) {
        return head;
    }
    State& s = *state_;
    s.modelCode = packet[2];
    s.version = packet[3];
    s.candidate = packet[4];
    s.rfCount = packet[5];
    s.triggerCount = packet[6];
    s.sampleRateMsps = packet[7];
    s.fpgaProtocol = packet[14];
    s.fpgaVersion = packet[15];
    s.siliconId = hexDigits(packet + 16, 17);
    s.ssidScanSupported = true;
    s.spectrumSupported = packet[8] != 0;
    s.band2p4Supported = packet[8] != 0;
    s.powerSupported = packet[9] != 0;
    s.spectrumMultiplier = getF32BE(packet + 44);
    s.spectrumOffset = getF32BE(packet + 48);
    s.rawNoise = packet[56];
    s.spectrumFloorDbm = calibratedLevel(s.rawNoise, s.spectrumMultiplier, s.spectrumOffset);
    s.powerMultiplier = getF32BE(packet + 36);
    s.powerOffset = getF32BE(packet + 40) - kPowerOffsetCorrection;
    if (info != nullptr) {
        s.fill(packet, *info);
    }
    return ProtocolResult::Decoded;
}

int32_t AccessoryProtocolTavik2::buildSettingsCommand(uint8_t* buffer, uint32_t capacity,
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
    buffer[4] = ++s.settingsSequence;
    const int32_t f = clampedTimeScaleIndex(settings.timeScaleIndex);
    const bool rolling = settings.rolling;
    // The device counts its time scales from the slowest end.
    const int32_t lastScale = static_cast<int32_t>(kPowerTimeTable.size()) - 1;
    buffer[5] = static_cast<uint8_t>(lastScale -
                                     (rolling ? clampedTimeScaleIndex(settings.rollingBaseScaleIndex) : f));
    if (settings.spectrumMode) {
        return static_cast<int32_t>(kSettingsCommandLength);
    }
    if (rolling) {
        buffer[9] = 2;
        putU32BE(buffer + 12, 1);
        putU32BE(buffer + 16, 1);
        return static_cast<int32_t>(kSettingsCommandLength);
    }
    const PowerTriggerFields trigger = powerTriggerFields(settings, s.powerMultiplier, s.powerOffset, f);
    putU16BE(buffer + 6, trigger.levelCode);
    buffer[8] = trigger.slope;
    buffer[9] = trigger.autoTrigger;
    buffer[10] = trigger.digitalType;
    buffer[11] = trigger.digitalSources;
    putU32BE(buffer + 12, trigger.holdoffCount);
    putU32BE(buffer + 16, trigger.positionCount);
    return static_cast<int32_t>(kSettingsCommandLength);
}

uint32_t AccessoryProtocolTavik2::settingsCommandLength() const {
    return kSettingsCommandLength;
}

LevelScale AccessoryProtocolTavik2::spectrumScale() const {
    return LevelScale{state_->spectrumMultiplier, state_->spectrumOffset, state_->spectrumFloorDbm};
}

LevelScale AccessoryProtocolTavik2::powerScale() const {
    LevelScale scale;
    scale.multiplier = state_->powerMultiplier;
    scale.offset = state_->powerOffset;
    return scale;
}

std::string AccessoryProtocolTavik2::description() const {
    const State& s = *state_;
    std::string text;
    text += s.powerSupported ? "Product Name: Tavik-Pro Combo\n" : "Product Name: Tavik-Pro\n";
    text += "Product Id: " + std::to_string(s.modelCode) + "\n";
    text += "Version No: " + std::to_string(s.version) + "\n";
    text += "Candidate: " + std::to_string(s.candidate) + "\n";
    text += "NumRF: " + std::to_string(s.rfCount) + "\n";
    text += "Num of Trigger: " + std::to_string(s.triggerCount) + "\n";
    text += "msps: " + std::to_string(s.sampleRateMsps) + "\n";
    text += std::string("spectrum: ") + enabledText(s.spectrumSupported) + "\n";
    text += std::string("power: ") + enabledText(s.powerSupported) + "\n";
    text += "FPGA Protocol: " + std::to_string(s.fpgaProtocol) + "\n";
    text += "FPGA Protocol: " + std::to_string(s.fpgaVersion) + "\n";
    text += "Silicon ID: " + s.siliconId + "\n";
    text += "Spectrum (M,b): (" + fixed5(s.spectrumMultiplier) + "," + fixed5(s.spectrumOffset) + ")\n";
    text += "RSSI Noise: " + fixed5(s.spectrumFloorDbm) + "dBm (" + std::to_string(s.rawNoise) + ")\n";
    text += "Power (M,b): (" + fixed5(s.powerMultiplier) + "," + fixed5(s.powerOffset) + ")\n";
    return text;
}
