#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "accessory/AccessoryProtocol.h"
#include "accessory/ChallengeCipher.h"

// CRC-16/ARC (reflected polynomial 0x8005, initial value 0, no final XOR) of the scan
// fragments and scan configurations; 0 for an empty range.
uint16_t crc16(const uint8_t* bytes, size_t length);

// The dual-band Q7x model and its partner variant: 2.4 GHz sweeps of 256
// points and 5 GHz sweeps of 512, a battery value on request, SSID scans as raw 802.11
// beacon frames in CRC-checked fragments, and a challenge the host must answer before
// the device takes settings.
class AccessoryProtocolTavik25_v2 : public AccessoryProtocol {
  public:
    static constexpr ModelCode kModel = ModelCode::TavikQ7x;
    static constexpr uint32_t kScanConfigurationLength = 244;
    static constexpr uint32_t kStopCommandLength = 4;
    static constexpr uint32_t kAuthResponseLength = 20;
    static constexpr uint32_t kChallengeLength = 16;
    static constexpr uint32_t kFragmentHeaderLength = 8;
    static constexpr uint32_t kMaxFragmentPayload = 10000;
    // A set holds at most 255 fragments (the count is one byte) of at most 10,000 bytes.
    static constexpr uint32_t kMaxScanBlockLength = 255 * kMaxFragmentPayload;
    static constexpr uint32_t kScanBlockHeaderLength = 28;
    static constexpr uint32_t kCaptureHeaderLength = 84;

    struct State;

    AccessoryProtocolTavik25_v2();
    ~AccessoryProtocolTavik25_v2() override;

    int32_t buildSettingsCommand(uint8_t* buffer, uint32_t capacity,
                                 const SettingsCommandValues& settings) override;
    int32_t parseSpectrum(const uint8_t* packet, uint32_t length, float* points, uint32_t capacity,
                          int32_t* count, int32_t* bandCode, uint8_t* segment) const override;
    // One fragment of a scan set. Fragments are joined in arrival order; one out of
    // sequence restarts the set, so a lost, doubled or corrupted fragment yields no list
    // when the set's last fragment comes, and the set never grows beyond
    // kMaxScanBlockLength.
    int32_t parseSsidRecords(const uint8_t* packet, uint32_t length, bool* inProgress, bool* complete,
                             AccessPointList* list) override;
    int32_t buildSsidScanCommand(uint8_t* buffer, uint32_t capacity, int32_t scanMode,
                                 const std::vector<uint8_t>& channels) const override;
    uint32_t ssidScanCommandLength() const override;
    int32_t buildStopCommand(uint8_t* buffer, uint32_t capacity) const override;
    uint32_t stopCommandLength() const override;
    int32_t parseAuthReply(const uint8_t* packet, uint32_t length, bool* accepted) const override;
    // The enciphered answer to the last challenge; -1 as well when no key material is
    // set or no challenge has come, so the session falls back to discovery.
    int32_t buildAuthResponse(uint8_t* buffer, uint32_t capacity) const override;
    uint32_t authResponseLength() const override;
    int32_t parseValueReply(const uint8_t* packet, uint32_t length, float* value) const override;
    int32_t buildValueRequest(uint8_t* buffer, uint32_t capacity) const override;
    uint32_t valueRequestLength() const override;
    std::string description() const override;

    // Only the product line of the description differs for the partner's device.
    void setPartnerVariant(bool partner);
    void setAuthenticationSecrets(const AuthenticationSecrets& secrets);
    bool hasAuthenticationSecrets() const;

    // Copies source to destination (when they differ) and deciphers length / 8 blocks in
    // place. False, with nothing written, without key material.
    bool decipherChallenge(const uint8_t* source, uint8_t* destination, size_t length) const;
    // The 244-byte scan configuration with sub-code sequence + 1. Modes: 1 the 2.4 GHz
    // band, 2 the 5 GHz band, 3 the listed channels, anything else every channel.
    int32_t buildScanConfiguration(uint8_t* buffer, uint32_t capacity, uint8_t sequence, int32_t scanMode,
                                   const std::vector<uint8_t>& channels) const;
    // Commands the device knows but the session does not send.
    int32_t buildStopCommand1(uint8_t* buffer, uint32_t capacity) const;
    int32_t buildStopCommand2(uint8_t* buffer, uint32_t capacity) const;
    int32_t buildScanAllCommand1(uint8_t* buffer, uint32_t capacity) const;
    int32_t buildScanAllCommand2(uint8_t* buffer, uint32_t capacity) const;
    int32_t buildScanClearCommand(uint8_t* buffer, uint32_t capacity) const;

  protected:
    void decodeDeviceInfo(const uint8_t* packet, HardwareInfo* info) override;

  private:
    std::unique_ptr<State> state_;
};
