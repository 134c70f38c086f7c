#include "accessory/AccessoryProtocolTavik25.h"

#include <algorithm>

#include "accessory/BandSpectrum.h"
#include "accessory/DeviceInfoFields.h"
#include "accessory/PacketFields.h"
#include "accessory/SsidRecord.h"
#include "core/AccessPoint.h"
#include "core/AppState.h"
#include "core/HardwareInfo.h"

namespace {
constexpr uint8_t kFlagSet = 0x53;  // "S": only this exact byte marks a capability
}

struct AccessoryProtocolTavik25::State {
    uint8_t modelCode = 0;
    uint8_t version = 0;
    uint8_t candidate = 0;
    std::string siliconId;
    bool ssidScanSupported = true;
    bool spectrumSupported = false;
    bool band2p4Supported = false;
    bool band5Supported = false;
    BandCalibration calib2p4;
    BandCalibration calib5;
    uint8_t settingsSequence = 0;
};

AccessoryProtocolTavik25::AccessoryProtocolTavik25() : state_(std::make_unique<State>()) {}

AccessoryProtocolTavik25::~AccessoryProtocolTavik25() = default;

int32_t AccessoryProtocolTavik25::packetLength(const uint8_t* bytes, uint32_t available) const {
    if (bytes == nullptr || available < 2) {
        return PacketLengthResult::NeedMore;
    }
    if (bytes[0] != kPacketSync) {
        return PacketLengthResult::SkipOneByte;
    }
    uint32_t length;
    switch (packetTypeOf(bytes[1])) {
        case PacketType::AckPacket:
            length = 3;
            break;
        case PacketType::DeviceInfoPacket:
            length = kDeviceInfoLength;
            break;
        case PacketType::SpectrumPacket:
            return dualBandSpectrumLength(bytes, available);
        case PacketType::StopReplyPacket:
            length = 4;
            break;
        case PacketType::SsidRecordsPacket:
            if (available >= kSsidPacketHeaderLength && bytes[2] > kMaxRecordsPerPacket) {
                return PacketLengthResult::DropBuffer;
            }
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

bool AccessoryProtocolTavik25::supportsSsidScan() const {
    return state_->ssidScanSupported;
}

bool AccessoryProtocolTavik25::supportsSpectrum() const {
    return state_->spectrumSupported;
}

bool AccessoryProtocolTavik25::supportsPower() const {
    return false;
}

int32_t AccessoryProtocolTavik25::parseDeviceInfo(const uint8_t* packet, uint32_t length,
                                                  HardwareInfo* info) {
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
    s.siliconId = hexDigits(packet + 12, 12);
    s.ssidScanSupported = packet[8] == kFlagSet;
    s.band2p4Supported = packet[9] == kFlagSet;
    s.band5Supported = packet[10] == kFlagSet;
    s.spectrumSupported = s.band2p4Supported || s.band5Supported;
    s.calib2p4.set(getF32BE(packet + 24), getF32BE(packet + 28), packet[36]);
    s.calib5.set(getF32BE(packet + 40), getF32BE(packet + 44), packet[52]);
    if (info != nullptr) {
        DualBandDeviceInfo device;
        device.product = s.modelCode;
        device.version = s.version;
        device.candidate = s.candidate;
        device.siliconId = s.siliconId;
        device.ssidScanSupported = s.ssidScanSupported;
        device.band2p4Supported = s.band2p4Supported;
        device.band5Supported = s.band5Supported;
        device.calib2p4 = s.calib2p4;
        device.calib5 = s.calib5;
        fillDualBandHardwareInfo(device, *info);
        info->requiresAuthentication = 0;
        info->supportsValueRequest = 0;
        info->supportsRssiZoom = 0;
        info->sweepPoints[HardwareInfo::SubGHz] = 0;
    }
    return ProtocolResult::Decoded;
}

int32_t AccessoryProtocolTavik25::buildSettingsCommand(uint8_t* buffer, uint32_t capacity,
                                                       const AppState* state) {
    if (buffer == nullptr || state == nullptr || capacity < kSettingsCommandLength) {
        return -1;
    }
    std::fill(buffer, buffer + kSettingsCommandLength, 0);
    buffer[0] = kPacketSync;
    buffer[1] = static_cast<uint8_t>(kSettingsCommandLength);
    buffer[2] = static_cast<uint8_t>(AccessoryCommand::CommandSettings);
    buffer[3] = kSettingsMarker;
    buffer[4] = ++state_->settingsSequence;
    buffer[5] = state->spectrumSettings.band == 1 ? 1 : 0;
    return static_cast<int32_t>(kSettingsCommandLength);
}

uint32_t AccessoryProtocolTavik25::settingsCommandLength() const {
    return kSettingsCommandLength;
}

int32_t AccessoryProtocolTavik25::parseSpectrum(const uint8_t* packet, uint32_t length, float* points,
                                                uint32_t capacity, int32_t* count, int32_t* bandCode,
                                                uint8_t* segment) const {
    return parseDualBandSpectrum(packet, length, points, capacity, count, bandCode, segment, state_->calib2p4,
                                 state_->calib5);
}

int32_t AccessoryProtocolTavik25::parseSsidRecords(const uint8_t* packet, uint32_t length, bool* inProgress,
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
        *inProgress = (packet[1] & 0x01) != 0;
    }
    if (complete != nullptr) {
        *complete = records < kMaxRecordsPerPacket;  // a full packet means more follow
    }
    logSsidSeparator();
    if (list == nullptr) {
        return ProtocolResult::Decoded;
    }
    for (uint32_t i = 0; i < records; ++i) {
        const uint8_t* record = packet + kSsidPacketHeaderLength + kSsidRecordLength * i;
        std::unique_ptr<AccessPoint> ap = decodeSsidRecord(record, i, SsidRecordFlavour::DualBand);
        if (ap) {
            list->push_back(std::move(ap));
        }
    }
    return ProtocolResult::Decoded;
}

int32_t AccessoryProtocolTavik25::buildSsidScanCommand(uint8_t* buffer, uint32_t capacity, int32_t,
                                                       const std::vector<uint8_t>&) const {
    return writeShortCommand(buffer, capacity, AccessoryCommand::CommandSsidScan);
}

uint32_t AccessoryProtocolTavik25::ssidScanCommandLength() const {
    return kShortCommandLength;
}

int32_t AccessoryProtocolTavik25::buildStopCommand(uint8_t* buffer, uint32_t capacity) const {
    return writeShortCommand(buffer, capacity, AccessoryCommand::CommandStop);
}

uint32_t AccessoryProtocolTavik25::stopCommandLength() const {
    return kShortCommandLength;
}

std::string AccessoryProtocolTavik25::description() const {
    const State& s = *state_;
    std::string text;
    text += "Product Name: Tavik J4x\n";
    text += "Product Id: " + std::to_string(s.modelCode) + "\n";
    text += "Version No: " + std::to_string(s.version) + "\n";
    text += "Candidate: " + std::to_string(s.candidate) + "\n";
    text += std::string("spectrum (2.4GHz): ") + enabledText(s.band2p4Supported) + "\n";
    text += std::string("spectrum (5GHz): ") + enabledText(s.band5Supported) + "\n";
    text += std::string("SSID: ") + enabledText(s.ssidScanSupported) + "\n";
    text += dualBandCalibrationLines(s.calib2p4, s.calib5);
    return text;
}
