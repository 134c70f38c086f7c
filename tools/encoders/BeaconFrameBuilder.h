#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class AccessPoint;

// An 802.11 beacon frame, built element by element: the 36 bytes of header and fixed
// fields, then the elements in the order they are added. Elements are written as
// given, so a test can also build short or overlong ones with `element`.
class BeaconFrameBuilder {
  public:
    using Suite = std::array<uint8_t, 4>;  // OUI and suite type
    static constexpr uint16_t kEss = 0x0001;
    static constexpr uint16_t kIbss = 0x0002;
    static constexpr uint16_t kPrivacy = 0x0010;

    BeaconFrameBuilder();

    BeaconFrameBuilder& bssid(const std::array<uint8_t, 6>& bssid);
    BeaconFrameBuilder& capabilities(uint16_t bits);
    BeaconFrameBuilder& element(uint8_t id, const std::vector<uint8_t>& data);
    BeaconFrameBuilder& ssid(const std::string& ssid);
    // Rates in units of 500 kb/s, basic-rate flag in bit 7: the first 8 go into Supported
    // Rates, the rest into Extended Supported Rates.
    BeaconFrameBuilder& rates(const std::vector<uint8_t>& rates);
    BeaconFrameBuilder& dsChannel(uint8_t channel);
    BeaconFrameBuilder& htCapabilities(uint16_t rxHighestMbps, const std::array<uint8_t, 10>& rxMcs = {});
    // secondaryOffset: 1 secondary above, 3 below, 0 none.
    BeaconFrameBuilder& htOperation(uint8_t primaryChannel, uint8_t secondaryOffset, bool fortyMHz);
    BeaconFrameBuilder& vhtCapabilities(uint32_t info, uint16_t rxMcsMap, uint16_t rxHighestMbps,
                                        uint16_t txHighestMbps);
    BeaconFrameBuilder& vhtOperation(uint8_t channelWidth, uint8_t segment0, uint8_t segment1);
    BeaconFrameBuilder& heOperation();
    BeaconFrameBuilder& rsn(const std::vector<Suite>& pairwise);
    BeaconFrameBuilder& wpa(const std::vector<Suite>& pairwise);
    BeaconFrameBuilder& wps();

    std::vector<uint8_t> build() const { return frame_; }

    static Suite rsnSuite(uint8_t type) { return {0x00, 0x0F, 0xAC, type}; }
    static Suite wpaSuite(uint8_t type) { return {0x00, 0x50, 0xF2, type}; }

  private:
    std::vector<uint8_t> frame_;
};

// A beacon that the beacon parser reads back as this access point: identity, network
// type, band, channel and width, modes, security and cipher, and the data rate where the
// elements can carry it (n networks carry it as their highest HT rate). The capture's
// channel must be the access point's channel for networks the frame gives none.
std::vector<uint8_t> encodeBeacon(const AccessPoint& ap);
