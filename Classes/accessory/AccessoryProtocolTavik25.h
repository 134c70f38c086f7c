#pragma once

#include <memory>

#include "accessory/AccessoryProtocol.h"

// The dual-band J4x model: 2.4 GHz sweeps of 256 points and 5 GHz sweeps of
// 512, one packet per sweep with a band byte; SSID scans of at most 20 64-byte records
// per packet. No power meter; its settings name only the band.
class AccessoryProtocolTavik25 : public AccessoryProtocol {
  public:
    static constexpr ModelCode kModel = ModelCode::TavikJ4x;

    AccessoryProtocolTavik25();
    ~AccessoryProtocolTavik25() override;

    int32_t buildSettingsCommand(uint8_t* buffer, uint32_t capacity,
                                 const SettingsCommandValues& settings) override;
    int32_t parseSpectrum(const uint8_t* packet, uint32_t length, float* points, uint32_t capacity,
                          int32_t* count, int32_t* bandCode, uint8_t* segment) const override;
    std::string description() const override;

  protected:
    void decodeDeviceInfo(const uint8_t* packet, HardwareInfo* info) override;

  private:
    struct State;
    std::unique_ptr<State> state_;
};
