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
};

AccessoryProtocolTavik25::AccessoryProtocolTavik25()
    : AccessoryProtocol(kModel, kAssumedBeforeDeviceInfo), state_(std::make_unique<State>()) {}

AccessoryProtocolTavik25::~AccessoryProtocolTavik25() = default;

void AccessoryProtocolTavik25::decodeDeviceInfo(const uint8_t* packet, HardwareInfo* info) {
    State& s = *state_;
    s.device = readDualBandDeviceInfo(packet);
    setCapabilities(dualBandCapabilities(s.device));
    if (info != nullptr) {
        fillDualBandHardwareInfo(s.device, layout().hardware, *info);
    }
}

int32_t AccessoryProtocolTavik25::buildSettingsCommand(uint8_t* buffer, uint32_t capacity,
                                                       const SettingsCommandValues& settings) {
    if (!startSettingsCommand(buffer, capacity)) {
        return -1;
    }
    buffer[4] = nextSettingsSequence();
    buffer[5] = settings.band == 1 ? 1 : 0;
    return static_cast<int32_t>(settingsCommandLength());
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
