#pragma once

#include <memory>

#include "accessory/AccessoryProtocol.h"

// The dual-band J4x model (code 7): 2.4 GHz sweeps of 256 points and 5 GHz sweeps of
// 512, one packet per sweep with a band byte; SSID scans of at most 20 64-byte records
// per packet. No power meter; its settings name only the band.
class AccessoryProtocolTavik25 : public AccessoryProtocol {
  public:
    static constexpr uint8_t kModelCode = 7;
    static constexpr uint32_t kDeviceInfoLength = 56;
    static constexpr uint32_t kSettingsCommandLength = 8;
    static constexpr uint32_t kMaxRecordsPerPacket = 20;

    AccessoryProtocolTavik25();
    ~AccessoryProtocolTavik25() override;

    int32_t packetLength(const uint8_t* bytes, uint32_t available) const override;
    bool supportsSsidScan() const override;
    bool supportsSpectrum() const override;
    bool supportsPower() const override;
    int32_t parseDeviceInfo(const uint8_t* packet, uint32_t length, HardwareInfo* info) override;
    int32_t buildSettingsCommand(uint8_t* buffer, uint32_t capacity, const AppState* state) override;
    uint32_t settingsCommandLength() const override;
    int32_t parseSpectrum(const uint8_t* packet, uint32_t length, float* points, uint32_t capacity,
                          int32_t* count, int32_t* bandCode, uint8_t* segment) const override;
    int32_t parseSsidRecords(const uint8_t* packet, uint32_t length, bool* inProgress, bool* complete,
                             AccessPointList* list) override;
    int32_t buildSsidScanCommand(uint8_t* buffer, uint32_t capacity, int32_t scanMode,
                                 const std::vector<uint8_t>& channels) const override;
    uint32_t ssidScanCommandLength() const override;
    int32_t buildStopCommand(uint8_t* buffer, uint32_t capacity) const override;
    uint32_t stopCommandLength() const override;
    std::string description() const override;

  private:
    struct State;
    std::unique_ptr<State> state_;
};
