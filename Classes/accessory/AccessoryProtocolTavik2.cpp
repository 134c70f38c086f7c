#include "accessory/AccessoryProtocolTavik2.h"

#include <algorithm>
#include <cmath>

#include "accessory/DeviceInfoFields.h"
#include "accessory/PacketFields.h"
#include "accessory/PowerTriggerSettings.h"
#include "accessory/SsidRecord.h"
#include "core/AccessPoint.h"
#include "core/AppState.h"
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
        info.sweepPoints[Slot::Band2p4GHz] = static_cast<int32_t>(kSpectrumPointsPerPacket);
        info.sweepPoints[Slot::Band5GHz] = 0;
        info.powerTracePoints = static_cast<int32_t>(kPowerSamplesPerPacket);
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
        info.noiseFloor5GHz = 0;
        if (spectrumSupported) {
            setSpectrumRange(info.range2p4GHz, spectrumMultiplier, spectrumOffset, spectrumFloorDbm);
            setCalibration(info.calib2p4GHz, spectrumMultiplier, spectrumOffset);
            info.noiseFloor2p4GHz = static_cast<int8_t>(rawNoise);
        } else {
            setNaN(info.range2p4GHz);
            setNaN(info.calib2p4GHz);
            info.noiseFloor2p4GHz = 0;
        }
    }
};

AccessoryProtocolTavik2::AccessoryProtocolTavik2() : state_(std::make_unique<State>()) {}

AccessoryProtocolTavik2::~AccessoryProtocolTavik2() = default;

int32_t AccessoryProtocolTavik2::packetLength(const uint8_t* bytes, uint32_t available) const {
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
        case PacketType::StopReplyPacket:
            length = 4;
            break;
        case PacketType::SsidRecordsPacket:
            if (available < 3) {
                return PacketLengthResult::NeedMore;
            }
            length = kSsidPacketHeaderLength + kSsidRecordLength * bytes[2];
            break;
        default:
            return PacketLengthResult::SkipTwoBytes;
    }
    return available < length ? PacketLengthResult::NeedMore : static_cast<int32_t>(length);
}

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
    buffer[4] = ++s.settingsSequence;
    const int32_t f = clampedTimeScaleIndex(state->powerSettings.timeScaleIndex);
    const bool rolling = state->isRollingMode();
    // The device counts its time scales from the slowest end.
    const int32_t lastScale = static_cast<int32_t>(kPowerTimeTable.size()) - 1;
    buffer[5] = static_cast<uint8_t>(
        lastScale - (rolling ? clampedTimeScaleIndex(state->hardwareInfo.rollingBaseScaleIndex) : f));
    if (state->commonSettings.spectrumMode != 0) {
        return static_cast<int32_t>(kSettingsCommandLength);
    }
    if (rolling) {
        buffer[9] = 2;
        putU32BE(buffer + 12, 1);
        putU32BE(buffer + 16, 1);
        return static_cast<int32_t>(kSettingsCommandLength);
    }
    const PowerTriggerFields trigger = powerTriggerFields(*state, s.powerMultiplier, s.powerOffset, f);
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

int32_t AccessoryProtocolTavik2::parsePowerTrace(const uint8_t* packet, uint32_t length, float* samples,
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
        samples[i] = calibratedLevel(packet[4 + i], state_->powerMultiplier, state_->powerOffset);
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

int32_t AccessoryProtocolTavik2::buildPowerCommand(uint8_t* buffer, uint32_t capacity) const {
    return writeShortCommand(buffer, capacity, AccessoryCommand::CommandPower);
}

uint32_t AccessoryProtocolTavik2::powerCommandLength() const {
    return kShortCommandLength;
}

int32_t AccessoryProtocolTavik2::parseSpectrum(const uint8_t* packet, uint32_t length, float* points,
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
        points[i] = spectrumLevel(packet[4 + i], s.spectrumMultiplier, s.spectrumOffset, s.spectrumFloorDbm);
    }
    if (count != nullptr) {
        *count = static_cast<int32_t>(kSpectrumPointsPerPacket);
    }
    if (bandCode != nullptr) {
        *bandCode = SpectrumBandCode::Band2p4GHz;
    }
    if (segment != nullptr) {
        *segment = 0;  // one packet is a whole sweep
    }
    return ProtocolResult::Decoded;
}

int32_t AccessoryProtocolTavik2::parseSsidRecords(const uint8_t* packet, uint32_t length, bool* inProgress,
                                                  bool* complete, AccessPointList* list) {
    if (list != nullptr) {
        list->clear();
    }
    if (packet == nullptr) {
        return ProtocolResult::NoBuffer;
    }
    if (length < kSsidPacketHeaderLength) {
        return ProtocolResult::TooShort;
    }
    if (packet[0] != kPacketSync) {
        return ProtocolResult::BadSync;
    }
    const uint32_t records = packet[2];
    if (length < kSsidPacketHeaderLength + kSsidRecordLength * records) {
        return ProtocolResult::TooShort;
    }
    if (inProgress != nullptr) {
        *inProgress = packet[3] == 1;
    }
    if (complete != nullptr) {
        *complete = true;  // every packet of this model ends its scan's list
    }
    logSsidSeparator();
    if (list == nullptr) {
        return ProtocolResult::Decoded;
    }
    for (uint32_t i = 0; i < records; ++i) {
        const uint8_t* record = packet + kSsidPacketHeaderLength + kSsidRecordLength * i;
        std::unique_ptr<AccessPoint> ap = decodeSsidRecord(record, i, SsidRecordFlavour::Pro);
        if (ap) {
            list->push_back(std::move(ap));
        }
    }
    return ProtocolResult::Decoded;
}

int32_t AccessoryProtocolTavik2::buildSsidScanCommand(uint8_t* buffer, uint32_t capacity, int32_t,
                                                      const std::vector<uint8_t>&) const {
    return writeShortCommand(buffer, capacity, AccessoryCommand::CommandSsidScan);
}

uint32_t AccessoryProtocolTavik2::ssidScanCommandLength() const {
    return kShortCommandLength;
}

int32_t AccessoryProtocolTavik2::buildStopCommand(uint8_t* buffer, uint32_t capacity) const {
    return writeShortCommand(buffer, capacity, AccessoryCommand::CommandStop);
}

uint32_t AccessoryProtocolTavik2::stopCommandLength() const {
    return kShortCommandLength;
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
