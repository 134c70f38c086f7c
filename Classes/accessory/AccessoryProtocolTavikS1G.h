#pragma once

#include <memory>

#include "accessory/AccessoryProtocol.h"

// The sub-GHz models: the M6x covers 779 to 928 MHz, the M3x 300 to 460 MHz;
// one band of 256 points per sweep, a region code in the settings command.
class AccessoryProtocolTavikS1G : public AccessoryProtocol {
  public:
    static constexpr ModelCode kModel = ModelCode::TavikS1G;
    static constexpr uint32_t kPointsPerSweep = 256;

    AccessoryProtocolTavikS1G();
    ~AccessoryProtocolTavikS1G() override;

    int32_t buildSettingsCommand(uint8_t* buffer, uint32_t capacity,
                                 const SettingsCommandValues& settings) override;
    int32_t parseSpectrum(const uint8_t* packet, uint32_t length, float* points, uint32_t capacity,
                          int32_t* count, int32_t* bandCode, uint8_t* segment) const override;
    std::string description() const override;

    // The region code byte of the settings command for SpectrumSettings::subGHzRegion.
    static uint8_t regionCode(int32_t subGHzRegion);

  protected:
    void decodeDeviceInfo(const uint8_t* packet, HardwareInfo* info) override;

  private:
    struct State;
    std::unique_ptr<State> state_;
};
