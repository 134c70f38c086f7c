#include "accessory/AccessoryProtocolTavik25.h"

#include <algorithm>

#include "accessory/BandSpectrum.h"
#include "accessory/DeviceInfoFields.h"
#include "accessory/PacketFields.h"
#include "accessory/SettingsCommandValues.h"
#include "accessory/SsidRecord.h"
#include "core/AccessPoint.h"
#include "core/HardwareInfo.h"

struct AccessoryProtocolTavik25::State {
    State() { device.ssidScanSupported = true; }  // until the device says otherwise

    DualBandDeviceInfo device;
    bool spectrumSupported = false;
    uint8_t settingsSequence = 0;
};

AccessoryProtocolTavik25::AccessoryProtocolTavik25()
    : AccessoryProtocol(kModel), state_(std::make_unique<State>()) {}

AccessoryProtocolTavik25::~AccessoryProtocolTavik25() = default;

bool AccessoryProtocolTavik25::supportsSsidScan() const {
    return state_->device.ssidScanSupported;
}

bool AccessoryProtocolTavik25::supportsSpectrum() const {
    return state_->spectrumSupported;
}

bool AccessoryProtocolTavik25::supportsPower() const {
    return false;
}

int32_t AccessoryProtocolTavik25::parseDeviceInfo(const uint8_t* packet, uint32_t length,
                                                  HardwareInfo* info) {
    const int32_t head = checkDeviceInfoHead(packet, length);
    if (head != ProtocolResult::Decoded) {
        return head;
    }
    State& s = *state_;
    s.device = readDualBandDeviceInfo(packet);
    s.spectrumSupported = s.device.band2p4Supported || s.device.band5Supported;
    if (info != nullptr) {
        fillDualBandHardwareInfo(s.device, *info);
        info->requiresAuthentication = 0;
        info->supportsValueRequest = 0;
        info->supportsRssiZoom = 0;
        info->sweepPoints[HardwareInfo::SubGHz] = 0;
    }
    return ProtocolResult::Decoded;
}

int32_t AccessoryProtocolTavik25::buildSettingsCommand(uint8_t* buffer, uint32_t capacity,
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
    buffer[5] = settings.band == 1 ? 1 : 0;
    return static_cast<int32_t>(kSettingsCommandLength);
}

uint32_t AccessoryProtocolTavik25::settingsCommandLength() const {
    return kSettingsCommandLength;
}

int32_t AccessoryProtocolTavik25::parseSpectrum(const uint8_t* packet, uint32_t length, float* points,
                                                uint32_t capacity, int32_t* count, int32_t* bandCode,
                                                uint8_t* segment) const {
    return parseDualBandSpectrum(packet, length, points, capacity, count, bandCode, segment,
                                 state_->device.calib2p4, state_->device.calib5);
}

std::string AccessoryProtocolTavik25::description() const {
    const State& s = *state_;
    std::string text;
    text += "Product Name: Tavik J4x\n";
    text += dualBandDescriptionLines(s.device);
    return text;
}
