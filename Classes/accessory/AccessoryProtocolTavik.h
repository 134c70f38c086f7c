#pragma once

#include <memory>

#include "accessory/AccessoryProtocol.h"

// The first model: 2.4 GHz spectrum in 2 interleaved segments of 50 points,
// a power meter in 6 interleaved segments of 40 samples, an internal attenuator. The
// only polled model, and the only one whose spectrum calibration is fixed here.
class AccessoryProtocolTavik : public AccessoryProtocol {
  public:
    static constexpr ModelCode kModel = ModelCode::Tavik;
    static constexpr uint32_t kSettingsCommandLength = 32;
    // The fixed spectrum pair: raw 255 gives -7.46 dBm.
    static constexpr float kSpectrumMultiplier = 0.36290324f;
    static constexpr float kSpectrumOffset = -100.0f;

    AccessoryProtocolTavik();
    ~AccessoryProtocolTavik() override;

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
