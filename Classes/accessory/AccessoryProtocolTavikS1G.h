#pragma once

#include <memory>

#include "accessory/AccessoryProtocol.h"

// The sub-GHz models: the M6x covers 779 to 928 MHz, the M3x 300 to 460 MHz;
// one band of 256 points per sweep, a region code in the settings command.
class AccessoryProtocolTavikS1G : public AccessoryProtocol {
  public:
    static constexpr ModelCode kModel = ModelCode::TavikS1G;
    static constexpr uint32_t kSettingsCommandLength = 72;
    static constexpr uint32_t kPointsPerSweep = 256;

    AccessoryProtocolTavikS1G();
    ~AccessoryProtocolTavikS1G() override;

    bool supportsSsidScan() const override;
    bool supportsSpectrum() const override;
    bool supportsPower() const override;
    int32_t parseDeviceInfo(const uint8_t* packet, uint32_t length, HardwareInfo* info) override;
    int32_t buildSettingsCommand(uint8_t* buffer, uint32_t capacity,
                                 const SettingsCommandValues& settings) override;
    uint32_t settingsCommandLength() const override;
    int32_t parseSpectrum(const uint8_t* packet, uint32_t length, float* points, uint32_t capacity,
                          int32_t* count, int32_t* bandCode, uint8_t* segment) const override;
    std::string description() const override;

    // The region code byte of the settings command for SpectrumSettings::subGHzRegion.
    static uint8_t regionCode(int32_t subGHzRegion);

  private:
    struct State;
    std::unique_ptr<State> state_;
};
