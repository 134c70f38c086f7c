#pragma once

#include <memory>

#include "accessory/AccessoryProtocol.h"

// The Pro family (code 6): 2.4 GHz spectrum of 256 points in one packet, an optional
// power meter of 1,000 samples per trace in one packet, SSID scans in 64-byte records.
// Streamed: started once and stopped with the stop command.
class AccessoryProtocolTavik2 : public AccessoryProtocol {
  public:
    static constexpr uint8_t kModelCode = 6;
    static constexpr uint32_t kDeviceInfoLength = 60;
    static constexpr uint32_t kPowerPacketLength = 1254;
    static constexpr uint32_t kSpectrumPacketLength = 260;
    static constexpr uint32_t kPowerSamplesPerPacket = 1000;
    static constexpr uint32_t kSpectrumPointsPerPacket = 256;
    static constexpr uint32_t kSettingsCommandLength = 20;
    // The device reports its power offset 5 dB above what the readings need.
    static constexpr float kPowerOffsetCorrection = 5.0f;

    AccessoryProtocolTavik2();
    ~AccessoryProtocolTavik2() override;

    int32_t packetLength(const uint8_t* bytes, uint32_t available) const override;
    bool supportsSsidScan() const override;
    bool supportsSpectrum() const override;
    bool supportsPower() const override;
    int32_t parseDeviceInfo(const uint8_t* packet, uint32_t length, HardwareInfo* info) override;
    int32_t buildSettingsCommand(uint8_t* buffer, uint32_t capacity, const AppState* state) override;
    uint32_t settingsCommandLength() const override;
    int32_t parsePowerTrace(const uint8_t* packet, uint32_t length, float* samples, uint32_t capacity,
                            int32_t* count, uint8_t* segment, uint8_t* triggered) const override;
    int32_t buildPowerCommand(uint8_t* buffer, uint32_t capacity) const override;
    uint32_t powerCommandLength() const override;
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
