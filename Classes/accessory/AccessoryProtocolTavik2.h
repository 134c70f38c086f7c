#pragma once

#include <memory>

#include "accessory/AccessoryProtocol.h"

// The Pro family: 2.4 GHz spectrum of 256 points in one packet, an optional
// power meter of 1,000 samples per trace in one packet, SSID scans in 64-byte records.
// Streamed: started once and stopped with the stop command.
class AccessoryProtocolTavik2 : public AccessoryProtocol {
  public:
    static constexpr ModelCode kModel = ModelCode::TavikPro;
    // The device reports its power offset 5 dB above what the readings need.
    static constexpr float kPowerOffsetCorrection = 5.0f;

    AccessoryProtocolTavik2();
    ~AccessoryProtocolTavik2() override;

    int32_t buildSettingsCommand(uint8_t* buffer, uint32_t capacity,
                                 const SettingsCommandValues& settings) override;
    std::string description() const override;

  protected:
    void decodeDeviceInfo(const uint8_t* packet, HardwareInfo* info) override;

  private:
    struct State;
    std::unique_ptr<State> state_;
};
