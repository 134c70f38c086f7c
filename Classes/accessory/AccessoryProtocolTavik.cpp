#include "accessory/AccessoryProtocolTavik.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "accessory/DeviceInfoFields.h"
#include "accessory/PacketFields.h"
#include "accessory/PowerTriggerSettings.h"
#include "core/AppState.h"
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
        info.timeScales.assign(kPowerTimeTable.begin(), kPowerTimeTable.begin() + kOfferedTimeScales);
        info.rollingScaleIndex = 4;
        info.rollingBaseScaleIndex = 4;
        info.amplitudeScales.assign(1, amplitudeScale);
        if (powerSupported) {
            setPowerRange(info, powerMultiplier, powerOffset);
            setCalibration(info.calibPower, powerMultiplier, powerOffset);
        } else {
            info.powerRangeLow = NAN;
            info.powerRangeHigh = NAN;
            setNaN(info.calibPower);
        }
        setNaN(info.subGHzRange);
        setNaN(info.range5GHz);
        setNaN(info.calib5GHz);
        if (spectrumSupported) {
            setSpectrumRange(info.range2p4GHz, spectrumMultiplier, spectrumOffset, spectrumFloorDbm);
            setCalibration(info.calib2p4GHz, spectrumMultiplier, spectrumOffset);
            info.noiseFloor2p4GHz = static_cast<int8_t>(rawNoise);
        } else {
            setNaN(info.range2p4GHz);
            setNaN(info.calib2p4GHz);
            info.noiseFloor2p4GHz = 0;
        }
        info.noiseFloor5GHz = 0;
    }
};

AccessoryProtocolTavik::AccessoryProtocolTavik() : state_(std::make_unique<State>()) {}

AccessoryProtocolTavik::~AccessoryProtocolTavik() = default;

int32_t AccessoryProtocolTavik::packetLength(const uint8_t* bytes, uint32_t available) const {
    if (bytes == nullptr || available < 2) {
        return PacketLengthResult::NeedMore;
    }
    if (bytes[0] != kPacketSync) {
        return PacketLengthResult::SkipOneByte;
    }
    uint32_t length;
    switch (packetTypeOf(bytes[1])) {
        case PacketType::PowerTracePacket:
            length = kPowerPacketLength;
            break;
        case PacketType::AckPacket:
            length = 3;
            break;
        case PacketType::DeviceInfoPacket:
            length = kDeviceInfoLength;
            break;
        case PacketType::SpectrumPacket:
            length = kSpectrumPacketLength;
            break;
        default:
            return PacketLengthResult::SkipTwoBytes;
    }
    return available < length ? PacketLengthResult::NeedMore : static_cast<int32_t>(length);
}

bool AccessoryProtocolTavik::requiresPolling() const {
    return true;
}

bool AccessoryProtocolTavik::supportsSsidScan() const {
    return false;
}

bool AccessoryProtocolTavik::supportsSpectrum() const {
    return state_->spectrumSupported;
}

bool AccessoryProtocolTavik::supportsPower() const {
    return state_->powerSupported;
}

int32_t AccessoryProtocolTavik::spectrumSegmentCount(int32_t) const {
    return 2;
}

int32_t AccessoryProtocolTavik::powerSegmentCount() const {
    return 6;
}

int32_t AccessoryProtocolTavik::parseDeviceInfo(const uint8_t* packet, uint32_t length, HardwareInfo* info) {
    int32_t head = checkPacketHead(packet, length, kDeviceInfoLength, PacketType::DeviceInfoPacket);
    if (head != ProtocolResult::Decoded) {
        return head;
    }
    if (packet[2] != kModelCode) {
        return ProtocolResult::NotSupported;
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
                                                     const AppState* state) {
    if (buffer == nullptr || state == nullptr || capacity < kSettingsCommandLength) {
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
    const bool spectrumMode = state->commonSettings.spectrumMode != 0;
    buffer[23] = spectrumMode ? 0 : 1;
    const uint8_t attenuatorStep = state->commonSettings.internalAttenIndex;
    buffer[11] = attenuatorStep >= 1 && attenuatorStep <= 6 ? attenuatorStep : 0;
    const int32_t f = clampedTimeScaleIndex(state->powerSettings.timeScaleIndex);
    const bool rolling = state->isRollingMode();
    buffer[6] = static_cast<uint8_t>(rolling && f == state->hardwareInfo.rollingScaleIndex - 1 ? 5 : f);
    if (spectrumMode) {
        return static_cast<int32_t>(kSettingsCommandLength);
    }
    if (rolling) {
        buffer[10] = 2;
        putU32BE(buffer + 24, 1);
        putU32BE(buffer + 28, 0);
        return static_cast<int32_t>(kSettingsCommandLength);
    }
    const PowerTriggerFields trigger = powerTriggerFields(*state, s.powerMultiplier, s.powerOffset, f);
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

int32_t AccessoryProtocolTavik::parsePowerTrace(const uint8_t* packet, uint32_t length, float* samples,
                                                uint32_t capacity, int32_t* count, uint8_t* segment,
                                                uint8_t* triggered) const {
    if (packet == nullptr) {
        return ProtocolResult::NoBuffer;
    }
    if (length < 2) {
        return ProtocolResult::TooShort;
    }
    if (packet[0] != kPacketSync) {
        return ProtocolResult::BadSync;
    }
    if (packetTypeOf(packet[1]) != PacketType::PowerTracePacket) {
        return ProtocolResult::WrongType;
    }
    if (count != nullptr) {
        *count = 0;
    }
    if (segment != nullptr) {
        *segment = kNoSegment;
    }
    if (samples == nullptr) {
        return ProtocolResult::NoBuffer;
    }
    if (length < kPowerPacketLength || capacity < kPowerSamplesPerPacket) {
        return ProtocolResult::TooShort;
    }
    for (uint32_t i = 0; i < kPowerSamplesPerPacket; ++i) {
        samples[i] = calibratedLevel(packet[2 + i], state_->powerMultiplier, state_->powerOffset);
    }
    if (count != nullptr) {
        *count = static_cast<int32_t>(kPowerSamplesPerPacket);
    }
    if (segment != nullptr) {
        *segment = packet[1] & 0x0F;
    }
    if (triggered != nullptr) {
        *triggered = (packet[1] >> 4) & 1;
    }
    return ProtocolResult::Decoded;
}

int32_t AccessoryProtocolTavik::buildPowerCommand(uint8_t* buffer, uint32_t capacity) const {
    return writeShortCommand(buffer, capacity, AccessoryCommand::CommandPower);
}

uint32_t AccessoryProtocolTavik::powerCommandLength() const {
    return kShortCommandLength;
}

int32_t AccessoryProtocolTavik::parseSpectrum(const uint8_t* packet, uint32_t length, float* points,
                                              uint32_t capacity, int32_t* count, int32_t* bandCode,
                                              uint8_t* segment) const {
    if (packet == nullptr) {
        return ProtocolResult::NoBuffer;
    }
    if (length < 2) {
        return ProtocolResult::TooShort;
    }
    if (packet[0] != kPacketSync) {
        return ProtocolResult::BadSync;
    }
    if (packetTypeOf(packet[1]) != PacketType::SpectrumPacket) {
        return ProtocolResult::WrongType;
    }
    if (count != nullptr) {
        *count = 0;
    }
    if (segment != nullptr) {
        *segment = kNoSegment;
    }
    if (points == nullptr) {
        return ProtocolResult::NoBuffer;
    }
    if (length < kSpectrumPacketLength || capacity < kSpectrumPointsPerPacket) {
        return ProtocolResult::TooShort;
    }
    const State& s = *state_;
    for (uint32_t i = 0; i < kSpectrumPointsPerPacket; ++i) {
        points[i] = spectrumLevel(packet[2 + i], s.spectrumMultiplier, s.spectrumOffset, s.spectrumFloorDbm);
    }
    if (count != nullptr) {
        *count = static_cast<int32_t>(kSpectrumPointsPerPacket);
    }
    if (bandCode != nullptr) {
        *bandCode = SpectrumBandCode::Band2p4GHz;
    }
    if (segment != nullptr) {
        *segment = packet[1] & 0x0F;
    }
    return ProtocolResult::Decoded;
}

int32_t AccessoryProtocolTavik::parseStopReply(const uint8_t*, uint32_t) const {
    return ProtocolResult::NotSupported;
}

bool AccessoryProtocolTavik::deinterleave(float* values, uint32_t count, const uint8_t* segments,
                                          uint8_t segmentCount) const {
    return deinterleaveSegments(values, count, segments, segmentCount, SegmentOrder::Interleaved);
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
