#pragma once

#include <memory>

#include "accessory/AccessoryProtocol.h"

// The Pro family: 2.4 GHz spectrum of 256 points in one packet, an optional
// power meter of 1,000 samples per trace in one packet, SSID scans in 64-byte records.
// Streamed: started once and stopped with the stop command.
class AccessoryProtocolTavik2 : public AccessoryProtocol {
  public:
    static constexpr ModelCode kModel = ModelCode::TavikPro;
    static constexpr uint32_t kSettingsCommandLength = 20;
    // The device reports its power offset 5 dB above what the readings need.
    static constexpr float kPowerOffsetCorrection = 5.0f;

    AccessoryProtocolTavik2();
    ~AccessoryProtocolTavik2() override;

    bool supportsSsidScan() const override;
    bool supportsSpectrum() const override;
    bool supportsPower() const override;
    int32_t parseDeviceInfo(const uint8_t* packet, uint32_t length, HardwareInfo* info) override;
    int32_t buildSettingsCommand(uint8_t* buffer, uint32_t capacity,
                                 const SettingsCommandValues& settings) override;
    uint32_t settingsCommandLength() const override;
    std::string description() const override;

  protected:
    LevelScale spectrumScale() const override;
    LevelScale powerScale() const override;

  private:
    struct State;
    std::unique_ptr<State> state_;
};
