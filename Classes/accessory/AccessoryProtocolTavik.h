#pragma once

#include <memory>

#include "accessory/AccessoryProtocol.h"

// The first model: 2.4 GHz spectrum in 2 interleaved segments of 50 points,
// a power meter in 6 interleaved segments of 40 samples, an internal attenuator. The
// only polled model, and the only one whose spectrum calibration is fixed here.
class AccessoryProtocolTavik : public AccessoryProtocol {
  public:
    static constexpr ModelCode kModel = ModelCode::Tavik;
    // The fixed spectrum pair: raw 255 gives -7.46 dBm.
    static constexpr float kSpectrumMultiplier = 0.36290324f;
    static constexpr float kSpectrumOffset = -100.0f;

    AccessoryProtocolTavik();
    ~AccessoryProtocolTavik() override;

    int32_t buildSettingsCommand(uint8_t* buffer, uint32_t capacity,
                                 const SettingsCommandValues& settings) override;
    std::string description() const override;

  protected:
    void decodeDeviceInfo(const uint8_t* packet, HardwareInfo* info) override;

  private:
    struct State;
    std::unique_ptr<State> state_;
};
