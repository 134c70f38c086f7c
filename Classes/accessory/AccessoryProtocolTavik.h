#pragma once

#include <memory>

#include "accessory/AccessoryProtocol.h"

// The first model (code 2): 2.4 GHz spectrum in 2 interleaved segments of 50 points,
// a power meter in 6 interleaved segments of 40 samples, an internal attenuator. The
// only polled model, and the only one whose spectrum calibration is fixed here.
class AccessoryProtocolTavik : public AccessoryProtocol {
  public:
    static constexpr uint8_t kModelCode = 2;
    static constexpr uint32_t kDeviceInfoLength = 68;
    static constexpr uint32_t kPowerPacketLength = 62;
    static constexpr uint32_t kSpectrumPacketLength = 52;
    static constexpr uint32_t kPowerSamplesPerPacket = 40;
    static constexpr uint32_t kSpectrumPointsPerPacket = 50;
    static constexpr uint32_t kSettingsCommandLength = 32;
    // The fixed spectrum pair: raw 255 gives -7.46 dBm.
    static constexpr float kSpectrumMultiplier = 0.36290324f;
    static constexpr float kSpectrumOffset = -100.0f;

    AccessoryProtocolTavik();
    ~AccessoryProtocolTavik() override;

    int32_t packetLength(const uint8_t* bytes, uint32_t available) const override;
    bool requiresPolling() const override;
    bool supportsSsidScan() const override;
    bool supportsSpectrum() const override;
    bool supportsPower() const override;
    int32_t spectrumSegmentCount(int32_t bandCode) const override;
    int32_t powerSegmentCount() const override;
    int32_t parseDeviceInfo(const uint8_t* packet, uint32_t length, HardwareInfo* info) override;
    int32_t buildSettingsCommand(uint8_t* buffer, uint32_t capacity, const AppState* state) override;
    uint32_t settingsCommandLength() const override;
    int32_t parsePowerTrace(const uint8_t* packet, uint32_t length, float* samples, uint32_t capacity,
                            int32_t* count, uint8_t* segment, uint8_t* triggered) const override;
    int32_t buildPowerCommand(uint8_t* buffer, uint32_t capacity) const override;
    uint32_t powerCommandLength() const override;
    int32_t parseSpectrum(const uint8_t* packet, uint32_t length, float* points, uint32_t capacity,
                          int32_t* count, int32_t* bandCode, uint8_t* segment) const override;
    // The model has no stop command, so it never sends a stop reply.
    int32_t parseStopReply(const uint8_t* packet, uint32_t length) const override;
    bool deinterleave(float* values, uint32_t count, const uint8_t* segments,
                      uint8_t segmentCount) const override;
    std::string description() const override;

  private:
    struct State;
    std::unique_ptr<State> state_;
};
