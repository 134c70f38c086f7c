/*
 * Assembles 802.11 beacon frames in one growing byte vector. The constructor lays down the 36
 * fixed bytes, setters such as bssid() and capabilities() overwrite their places in them, and the
 * element methods append through element(), so call order is element order. encodeBeacon() drives
 * the builder from an AccessPoint, choosing elements by band, protocol bits, security and cipher.
 * The setters return the builder for chaining, and build() copies the frame.
 */
#include "encoders/BeaconFrameBuilder.h"

#include <algorithm>

#include "core/AccessPoint.h"
#include "core/ByteOrder.h"

namespace {
constexpr uint8_t kTkip = 2;
constexpr uint8_t kCcmp = 4;
constexpr uint8_t kWep40 = 1;  // a suite the parser does not count as TKIP or CCMP

// The function pointer supplies the OUI, so one cipher mapping serves both the RSN and the WPA
// element. Cipher 3 lists CCMP before TKIP, and a cipher without a case yields an empty list,
// which is still written with a count of 0.
std::vector<BeaconFrameBuilder::Suite> pairwiseSuites(int32_t cipher,
                                                      BeaconFrameBuilder::Suite (*suite)(uint8_t)) {
    switch (cipher) {
        case 1:
            return {suite(kTkip)};
        case 2:
            return {suite(kCcmp)};
        case 3:
            return {suite(kCcmp), suite(kTkip)};
        case -1:
            return {suite(kWep40)};
        default:
            return {};
    }
}

std::vector<uint8_t> cipherElement(uint16_t countAt, const std::vector<BeaconFrameBuilder::Suite>& pairwise,
                                   std::vector<uint8_t> head) {
    // Growing the head first makes room for the two count bytes. Appending the suites may
    // reallocate, so the count is written before that through a fresh data() pointer.
    head.resize(countAt + 2, 0);
    putU16LE(head.data() + countAt, static_cast<uint16_t>(pairwise.size()));
    for (const auto& suite : pairwise) {
        head.insert(head.end(), suite.begin(), suite.end());
    }
    return head;
}
}  // namespace

BeaconFrameBuilder::BeaconFrameBuilder() : frame_(36, 0) {
    frame_[0] = 0x80;                                          // beacon
    std::fill(frame_.begin() + 4, frame_.begin() + 10, 0xFF);  // broadcast
    putU16LE(frame_.data() + 32, 100);                         // beacon interval, TU
    putU16LE(frame_.data() + 34, kEss);
}

BeaconFrameBuilder& BeaconFrameBuilder::bssid(const std::array<uint8_t, 6>& bssid) {
    std::copy(bssid.begin(), bssid.end(), frame_.begin() + 10);  // transmitter
    std::copy(bssid.begin(), bssid.end(), frame_.begin() + 16);
    return *this;
}

// Replaces the whole field, including the ESS bit set by the constructor, so callers must pass
// every bit they want.
BeaconFrameBuilder& BeaconFrameBuilder::capabilities(uint16_t bits) {
    putU16LE(frame_.data() + 34, bits);
    return *this;
}

BeaconFrameBuilder& BeaconFrameBuilder::element(uint8_t id, const std::vector<uint8_t>& data) {
    frame_.push_back(id);
    frame_.push_back(static_cast<uint8_t>(data.size()));
    frame_.insert(frame_.end(), data.begin(),
                  data.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(data.size(), 255)));
    return *this;
}

BeaconFrameBuilder& BeaconFrameBuilder::ssid(const std::string& ssid) {
    return element(0, std::vector<uint8_t>(ssid.begin(), ssid.end()));
}

// With 12 rates, 8 go into element 1 and 4 into element 50; with 8 or fewer, element 50 is left
// out. An empty list would still write an empty element 1.
BeaconFrameBuilder& BeaconFrameBuilder::rates(const std::vector<uint8_t>& rates) {
    const auto split = rates.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(rates.size(), 8));
    element(1, std::vector<uint8_t>(rates.begin(), split));
    if (split != rates.end()) {
        element(50, std::vector<uint8_t>(split, rates.end()));
    }
    return *this;
}

BeaconFrameBuilder& BeaconFrameBuilder::dsChannel(uint8_t channel) {
    return element(3, {channel});
}

// The MCS set starts at byte 3, after the capability and A-MPDU fields. Its first 10 bytes are the
// rate bitmap, so the highest rate falls at 3 + 10 = 13, low byte first.
BeaconFrameBuilder& BeaconFrameBuilder::htCapabilities(uint16_t rxHighestMbps,
                                                       const std::array<uint8_t, 10>& rxMcs) {
    std::vector<uint8_t> data(26, 0);
    std::copy(rxMcs.begin(), rxMcs.end(), data.begin() + 3);
    putU16LE(data.data() + 13, rxHighestMbps);
    return element(45, data);
}

BeaconFrameBuilder& BeaconFrameBuilder::htOperation(uint8_t primaryChannel, uint8_t secondaryOffset,
                                                    bool fortyMHz) {
    std::vector<uint8_t> data(22, 0);
    data[0] = primaryChannel;
    // Bits 0 and 1 hold the offset and bit 2 the width flag: offset 3 with 40 MHz gives 0x07.
    data[1] = static_cast<uint8_t>((secondaryOffset & 0x03) | (fortyMHz ? 0x04 : 0));
    return element(61, data);
}

BeaconFrameBuilder& BeaconFrameBuilder::vhtCapabilities(uint32_t info, uint16_t rxMcsMap,
                                                        uint16_t rxHighestMbps, uint16_t txHighestMbps) {
    std::vector<uint8_t> data(12, 0);
    putU32LE(data.data(), info);
    putU16LE(data.data() + 4, rxMcsMap);
    putU16LE(data.data() + 6, rxHighestMbps);
    putU16LE(data.data() + 8, 0xFFFF);  // Tx VHT-MCS map: none
    putU16LE(data.data() + 10, txHighestMbps);
    return element(191, data);
}

BeaconFrameBuilder& BeaconFrameBuilder::vhtOperation(uint8_t channelWidth, uint8_t segment0,
                                                     uint8_t segment1) {
    return element(192, {channelWidth, segment0, segment1, 0xFC, 0xFF});
}

// Id 255 only says that an extended id follows; the first data byte, 36, is what names HE
// Operation.
BeaconFrameBuilder& BeaconFrameBuilder::heOperation() {
    return element(255, {36, 0, 0, 0, 0, 0, 0});
}

// Two pairwise suites give 6 + 2 + 8 + 6 = 22 bytes of data.
BeaconFrameBuilder& BeaconFrameBuilder::rsn(const std::vector<Suite>& pairwise) {
    // Version 1, group cipher CCMP, the pairwise list, one PSK key-management suite.
    std::vector<uint8_t> data = cipherElement(6, pairwise, {0x01, 0x00, 0x00, 0x0F, 0xAC, kCcmp});
    data.insert(data.end(), {0x01, 0x00, 0x00, 0x0F, 0xAC, 0x02});
    return element(48, data);
}

BeaconFrameBuilder& BeaconFrameBuilder::wpa(const std::vector<Suite>& pairwise) {
    std::vector<uint8_t> data =
        cipherElement(10, pairwise, {0x00, 0x50, 0xF2, 0x01, 0x01, 0x00, 0x00, 0x50, 0xF2, kTkip});
    data.insert(data.end(), {0x01, 0x00, 0x00, 0x50, 0xF2, 0x02});
    return element(221, data);
}

// Shares the vendor id 221 and OUI with wpa(); the fourth byte, 4 instead of 1, tells them apart.
BeaconFrameBuilder& BeaconFrameBuilder::wps() {
    return element(221, {0x00, 0x50, 0xF2, 0x04, 0x10, 0x4A, 0x00, 0x01, 0x10});
}

std::vector<uint8_t> encodeBeacon(const AccessPoint& ap) {
    BeaconFrameBuilder b;
    b.bssid(ap.bssid);
    uint16_t capabilities = ap.networkType == 1   ? BeaconFrameBuilder::kEss
                            : ap.networkType == 0 ? BeaconFrameBuilder::kIbss
                                                  : 0;
    // Security 2 is expressed by this bit alone, since the switch at the end adds no element for
    // it.
    if (ap.security >= 2) {
        capabilities |= BeaconFrameBuilder::kPrivacy;
    }
    b.capabilities(capabilities);
    // The length is capped so that the copy cannot run past the name array, and it is given
    // explicitly because the name need not end in a zero byte.
    b.ssid(std::string(reinterpret_cast<const char*>(ap.ssid.data()),
                       std::min<size_t>(ap.ssidLength, AccessPoint::kMaxSsidLength)));
    std::vector<uint8_t> rates;
    // A band 0 network with both b and g collects 12 rates, which makes rates() write the extended
    // element too.
    if (ap.band == 0 && (ap.protocols & AccessPoint::Protocol80211b)) {
        rates.insert(rates.end(), {0x82, 0x84, 0x8B, 0x96});  // 1, 2, 5.5, 11 Mb/s
    }
    const bool ofdm = ap.band == 0 ? (ap.protocols & AccessPoint::Protocol80211g)
                                   : (ap.protocols & AccessPoint::Protocol80211a);
    if (ofdm) {
        rates.insert(rates.end(), {0x0C, 0x12, 0x18, 0x24, 0x30, 0x48, 0x60, 0x6C});  // 6 to 54 Mb/s
    }
    if (!rates.empty()) {
        b.rates(rates);
    }
    if (ap.band == 0) {
        b.dsChannel(static_cast<uint8_t>(ap.channel));
    }
    // An ac network gets the HT elements even without the n bit, because they carry its primary
    // channel and highest rate.
    const bool ht = ap.protocols & (AccessPoint::Protocol80211n | AccessPoint::Protocol80211ac);
    if (ht) {
        // The rate field has 14 bits, hence the cap. A maxDataRate of 144400 becomes 144.
        b.htCapabilities(static_cast<uint16_t>(std::min<uint32_t>(ap.maxDataRate / 1000, 0x3FFF)));
        // The access point uses 2 for a secondary channel below, while the element uses 3.
        const uint8_t offset = ap.secondaryChannel == 1 ? 1 : ap.secondaryChannel == 2 ? 3 : 0;
        b.htOperation(static_cast<uint8_t>(ap.channel), offset, ap.channelWidth >= 40);
    }
    if (ap.band == 1 && ht && (ap.protocols & AccessPoint::Protocol80211ac)) {
        b.vhtCapabilities(0, 0xFFFF, 0, 0);  // no stream rates: the HT figure stays the maximum
        const uint8_t width = ap.channelWidth == 160 ? 2 : ap.channelWidth == 80 ? 3 : 0;
        b.vhtOperation(width, static_cast<uint8_t>(ap.channelSegment1),
                       static_cast<uint8_t>(ap.channelSegment2));
    }
    if (ap.protocols & AccessPoint::Protocol80211ax) {
        b.heOperation();
    }
    // Security 4 with cipher 3 ends the frame with an RSN element listing CCMP and TKIP.
    switch (ap.security) {
        case 1:
            b.rsn(pairwiseSuites(ap.cipher, BeaconFrameBuilder::rsnSuite)).wps();
            break;
        case 3:
            b.wpa(pairwiseSuites(ap.cipher, BeaconFrameBuilder::wpaSuite));
            break;
        case 4:
            b.rsn(pairwiseSuites(ap.cipher, BeaconFrameBuilder::rsnSuite));
            break;
        default:
            break;
    }
    return b.build();
}
