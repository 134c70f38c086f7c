// AccessPoint::fromBeacon: one IEEE 802.11 beacon frame to an access-point record.
// The frame comes from the accessory unchecked: every field is read only when it lies
// inside the frame and inside its own element.

#include <algorithm>
#include <array>
#include <initializer_list>

#include "core/AccessPoint.h"
#include "core/ByteOrder.h"

namespace {

constexpr uint32_t kFixedFieldsLength = 36;  // header, timestamp, interval, capabilities
constexpr uint8_t kCapabilityEss = 0x01;
constexpr uint8_t kCapabilityIbss = 0x02;
constexpr uint8_t kCapabilityPrivacy = 0x10;

enum ElementId : uint8_t {
    kSsid = 0,
    kSupportedRates = 1,
    kDsParameterSet = 3,
    kHtCapabilities = 45,
    kRsn = 48,
    kExtendedSupportedRates = 50,
    kHtOperation = 61,
    kVhtCapabilities = 191,
    kVhtOperation = 192,
    kVendorSpecific = 221,
    kElementIdExtension = 255,
};
constexpr uint8_t kHeOperationExtension = 36;

constexpr std::array<uint8_t, 3> kRsnOui = {0x00, 0x0F, 0xAC};
constexpr std::array<uint8_t, 3> kMicrosoftOui = {0x00, 0x50, 0xF2};
constexpr uint8_t kWpaOuiType = 1;
constexpr uint8_t kWpsOuiType = 4;
constexpr uint8_t kSuiteTkip = 2;
constexpr uint8_t kSuiteCcmp = 4;

template <std::size_t N>
bool inTable(const std::array<uint16_t, N>& table, uint32_t value) {
    return std::find(table.begin(), table.end(), value) != table.end();
}

// HT rates in kb/s at 20 MHz and 800 ns guard interval: MCS 0-7 for one stream, each
// further group of eight one stream more. MCS 32 has no 20 MHz rate.
uint32_t htRateKbps(uint32_t mcs) {
    static constexpr uint32_t kOneStream[8] = {6500, 13000, 19500, 26000, 39000, 52000, 58500, 65000};
    return mcs < 32 ? kOneStream[mcs % 8] * (mcs / 8 + 1) : 0;
}

// VHT rates for VHT-MCS 7 to 9, 1 to 8 streams, 20/40/80/160 MHz, 800/400 ns guard
// interval, rounded to 0.1 Mb/s: data subcarriers x bits per subcarrier x coding rate x
// streams / symbol time. Combinations the standard does not allow are 0.
constexpr uint32_t vhtRateKbps(uint32_t streams, uint32_t mcs, uint32_t widthIndex, bool shortGuard) {
    constexpr uint32_t kDataSubcarriers[4] = {52, 108, 234, 468};
    constexpr uint32_t kBits[3] = {6, 8, 8};     // 64-QAM, 256-QAM, 256-QAM
    constexpr uint32_t kRateNum[3] = {5, 3, 5};  // 5/6, 3/4, 5/6
    constexpr uint32_t kRateDen[3] = {6, 4, 6};
    const uint32_t m = mcs - 7;
    const bool allowed = !(mcs == 9 && widthIndex == 0 && streams != 3 && streams != 6) &&
                         !(mcs == 9 && widthIndex == 2 && streams == 6) &&
                         !(mcs == 9 && widthIndex == 3 && streams == 3);
    if (!allowed) {
        return 0;
    }
    const uint32_t symbolTenthsUs = shortGuard ? 36 : 40;
    const uint64_t numerator =
        uint64_t{kDataSubcarriers[widthIndex]} * kBits[m] * kRateNum[m] * streams * 100;
    const uint64_t denominator = uint64_t{kRateDen[m]} * symbolTenthsUs;
    const uint64_t tenthsMbps = (2 * numerator + denominator) / (2 * denominator);
    return static_cast<uint32_t>(tenthsMbps * 100);
}

// One information element: its data bytes, known to lie inside the frame.
struct Element {
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    bool present = false;

    // A field lies inside the element; one beyond its length counts as absent.
    bool has(uint32_t offset, uint32_t size) const { return present && offset + size <= length; }
};

class ElementArea {
  public:
    ElementArea(const uint8_t* frame, uint32_t frameLength)
        : begin_(frame + kFixedFieldsLength), size_(frameLength - kFixedFieldsLength) {}

    // The first element with this id; absent when it runs past the end of the frame.
    Element find(uint8_t id) const {
        Element found;
        walk([&](uint8_t elementId, const Element& element) {
            if (elementId != id) {
                return true;
            }
            found = element;
            return false;
        });
        return found;
    }

    // Every element with this id, in order, up to the first that runs past the end.
    template <typename Visit>
    void forEach(uint8_t id, Visit visit) const {
        walk([&](uint8_t elementId, const Element& element) {
            if (elementId == id) {
                visit(element);
            }
            return true;
        });
    }

  private:
    // Calls step(id, element) while it returns true; the walk ends where fewer than 2
    // bytes remain or an element runs past the end.
    template <typename Step>
    void walk(Step step) const {
        uint32_t at = 0;
        while (size_ - at >= 2) {
            const uint8_t id = begin_[at];
            const uint32_t length = begin_[at + 1];
            if (length > size_ - at - 2) {
                return;
            }
            if (!step(id, Element{begin_ + at + 2, length, true})) {
                return;
            }
            at += 2 + length;
        }
    }

    const uint8_t* begin_;
    uint32_t size_;
};

// The pairwise cipher of an RSN or WPA element: -1 when a suite is unknown, 3 for TKIP
// and CCMP, 2 CCMP, 1 TKIP, 0 when no suite is listed. The list is bounded by its count
// and by the element's length, whichever ends first.
int32_t pairwiseCipher(const Element& element, uint32_t countOffset, const std::array<uint8_t, 3>& oui) {
    if (!element.has(countOffset, 2)) {
        return 0;
    }
    const uint32_t listed = getU16LE(element.data + countOffset);
    const uint32_t suitesOffset = countOffset + 2;
    const uint32_t room = (element.length - suitesOffset) / 4;
    bool tkip = false;
    bool ccmp = false;
    bool unknown = false;
    for (uint32_t i = 0; i < std::min(listed, room); ++i) {
        const uint8_t* suite = element.data + suitesOffset + 4 * i;
        const bool ours = std::equal(oui.begin(), oui.end(), suite);
        if (ours && suite[3] == kSuiteTkip) {
            tkip = true;
        } else if (ours && suite[3] == kSuiteCcmp) {
            ccmp = true;
        } else {
            unknown = true;
        }
    }
    if (unknown)
        return -1;
    if (tkip && ccmp)
        return 3;
    if (ccmp)
        return 2;
    if (tkip)
        return 1;
    return 0;
}

}  // namespace

std::unique_ptr<AccessPoint> AccessPoint::fromBeacon(const uint8_t* frame, uint32_t length,
                                                     uint8_t fallbackChannel) {
    // Protocol version 0, management type, subtype 8; the two type bits are ignored.
    if (frame == nullptr || length < kFixedFieldsLength || (frame[0] & 0xF3) != 0x80) {
        return nullptr;
    }
    auto ap = std::make_unique<AccessPoint>();
    std::copy(frame + 16, frame + 22, ap->bssid.begin());
    const uint8_t capabilities = frame[34];
    const bool ess = capabilities & kCapabilityEss;
    const bool ibss = capabilities & kCapabilityIbss;
    ap->networkType = ess && !ibss ? 1 : ibss && !ess ? 0 : 3;

    const ElementArea area(frame, length);

    const Element ssid = area.find(kSsid);
    if (ssid.present && ssid.length != 0 && ssid.data[0] != 0) {
        ap->ssidLength = static_cast<uint8_t>(std::min<uint32_t>(ssid.length, kMaxSsidLength));
        std::copy(ssid.data, ssid.data + ap->ssidLength, ap->ssid.begin());
    } else {
        ap->ssidLength = 0;  // a hidden network
        ap->ssid.fill(0);
    }

    uint32_t maxRate = 0;  // kb/s
    bool dsss = false;
    bool ofdm = false;
    const auto noteRate = [&](uint32_t kbps) { maxRate = std::max(maxRate, kbps); };
    for (uint8_t id : {kSupportedRates, kExtendedSupportedRates}) {
        const Element rates = area.find(id);
        for (uint32_t i = 0; i < rates.length; ++i) {
            const uint32_t kbps = (rates.data[i] & 0x7Fu) * 500;  // bit 7 marks a basic rate
            noteRate(kbps);
            dsss = dsss || kbps == 1000 || kbps == 2000 || kbps == 5500 || kbps == 11000;
            for (uint32_t r : {6000, 9000, 12000, 18000, 24000, 36000, 48000, 54000}) {
                ofdm = ofdm || kbps == r;
            }
        }
    }

    ap->band = 0;
    ap->protocols = 0;
    ap->channelWidth = 20;
    ap->secondaryChannel = 0;
    ap->channel = 0;
    ap->reserved = 0;
    ap->channelSegment1 = 0;
    ap->channelSegment2 = 0;
    bool channelKnown = false;

    const Element ds = area.find(kDsParameterSet);
    if (ds.has(0, 1) && ds.data[0] >= 1 && ds.data[0] <= 14) {
        ap->band = 0;
        ap->channel = ds.data[0];
        channelKnown = true;
    }

    const Element htCapabilities = area.find(kHtCapabilities);
    const uint32_t htHighest = htCapabilities.has(13, 2) ? getU16LE(htCapabilities.data + 13) & 0x3FFFu : 0;
    if (htHighest != 0) {
        noteRate(htHighest * 1000);
    } else if (htCapabilities.has(3, 10)) {
        for (uint32_t byteIndex = 0; byteIndex < 10; ++byteIndex) {
            uint8_t bits = htCapabilities.data[3 + byteIndex];
            if (byteIndex == 9) {
                bits &= 0x1F;  // MCS 72-76 are the last defined
            }
            for (uint32_t bit = 0; bit < 8; ++bit) {
                if (!(bits & (1u << bit))) {
                    continue;
                }
                const uint32_t mcs = 8 * byteIndex + bit;
                if (mcs > 32) {
                    break;
                }
                noteRate(htRateKbps(mcs));
            }
        }
    }

    bool htOperationIn5GHz = false;
    const Element htOperation = area.find(kHtOperation);
    if (htOperation.has(0, 1)) {
        const uint8_t primary = htOperation.data[0];
        ap->protocols |= Protocol80211n;
        ap->channel = primary;
        ap->band = primary >= 1 && primary <= 14 ? 0 : 1;
        htOperationIn5GHz = ap->band == 1;
        const bool wide = htOperation.has(1, 1) && (htOperation.data[1] & 0x04);
        if (wide) {
            const uint8_t offset = htOperation.data[1] & 0x03;
            ap->channelWidth = 40;
            ap->secondaryChannel = offset == 1 ? 1 : offset == 3 ? 2 : 0;
        } else {
            ap->channelWidth = 20;
            ap->secondaryChannel = 0;
        }
        channelKnown = true;
    }

    if (htOperationIn5GHz) {
        const Element vhtCapabilities = area.find(kVhtCapabilities);
        uint16_t mcsMap = 0xFFFF;  // no stream supported
        bool shortGuard80 = false;
        bool shortGuard160 = false;
        if (vhtCapabilities.has(0, 4)) {
            const uint32_t info = getU32LE(vhtCapabilities.data);
            shortGuard80 = info & (1u << 5);
            shortGuard160 = info & (1u << 6);
        }
        if (vhtCapabilities.has(4, 2)) {
            mcsMap = getU16LE(vhtCapabilities.data + 4);
        }
        for (uint32_t offset : {6u, 10u}) {  // Rx and Tx highest long-GI data rates, Mb/s
            if (vhtCapabilities.has(offset, 2)) {
                const uint32_t highest = getU16LE(vhtCapabilities.data + offset) & 0x1FFFu;
                if (highest != 0) {
                    noteRate(highest * 1000);
                }
            }
        }

        const Element vhtOperation = area.find(kVhtOperation);
        if (vhtOperation.has(0, 1)) {
            const uint8_t width = vhtOperation.data[0];
            const bool hasSegment0 = vhtOperation.has(1, 1);
            const bool hasSegment1 = vhtOperation.has(2, 1);
            const uint8_t segment0 = hasSegment0 ? vhtOperation.data[1] : 0;
            const uint8_t segment1 = hasSegment1 ? vhtOperation.data[2] : 0;
            ap->protocols |= Protocol80211ac;
            ap->channelSegment1 = segment0;
            ap->channelSegment2 = segment1;
            channelKnown = true;
            if (width == 0 && hasSegment0) {
                if (inTable(AccessPoint::k5GHz20MHzChannels, segment0)) {
                    ap->channel = segment0;
                    ap->channelWidth = 20;
                } else if (inTable(AccessPoint::k5GHz40MHzCentres, segment0)) {
                    ap->channel = segment0;  // the 40 MHz centre stands for the channel
                    ap->channelWidth = 40;
                }
            } else if (width == 1 && hasSegment1) {
                if (segment1 == 0) {
                    ap->channelWidth = 80;
                } else if (inTable(AccessPoint::k5GHz80MHzCentres, segment1) ||
                           inTable(AccessPoint::k5GHz160MHzCentres, segment1)) {
                    ap->channelWidth = 160;
                }
            } else if (width == 2) {
                ap->channelWidth = 160;
            } else if (width == 3) {
                ap->channelWidth = 80;
            }
        }

        int32_t widthIndex = -1;
        bool shortGuard = false;
        switch (ap->channelWidth) {
            case 20:
                widthIndex = 0;
                break;
            case 40:
                widthIndex = 1;
                break;
            case 80:
                widthIndex = 2;
                shortGuard = shortGuard80;
                break;
            case 160:
                widthIndex = 3;
                shortGuard = shortGuard160;
                break;
        }
        for (uint32_t streams = 1; streams <= 8 && widthIndex >= 0; ++streams) {
            const uint32_t code = (mcsMap >> (2 * (streams - 1))) & 3u;
            if (code != 3) {
                noteRate(vhtRateKbps(streams, 7 + code, static_cast<uint32_t>(widthIndex), shortGuard));
            }
        }
    }

    area.forEach(kElementIdExtension, [&](const Element& extension) {
        if (extension.has(0, 1) && extension.data[0] == kHeOperationExtension) {
            ap->protocols |= Protocol80211ax;
        }
    });

    if (!channelKnown) {
        ap->band = fallbackChannel > 14 ? 1 : 0;
        ap->protocols = 0;
        ap->channelWidth = 20;
        ap->secondaryChannel = 0;
        ap->channel = fallbackChannel;
        ap->reserved = 0;
        ap->channelSegment1 = 0;
        ap->channelSegment2 = 0;
    }
    if (ap->band == 1) {
        if (ofdm)
            ap->protocols |= Protocol80211a;
    } else {
        if (dsss)
            ap->protocols |= Protocol80211b;
        if (ofdm)
            ap->protocols |= Protocol80211g;
    }
    ap->maxDataRate = maxRate;

    ap->security = 0;
    ap->cipher = 0;
    const Element rsn = area.find(kRsn);
    if (rsn.present) {
        ap->security = 4;  // WPA2
        ap->cipher = pairwiseCipher(rsn, 6, kRsnOui);
    }
    bool wps = false;
    bool wpa = false;
    int32_t wpaCipher = 0;
    area.forEach(kVendorSpecific, [&](const Element& vendor) {
        if (!vendor.has(0, 4) || !std::equal(kMicrosoftOui.begin(), kMicrosoftOui.end(), vendor.data)) {
            return;
        }
        if (vendor.data[3] == kWpsOuiType) {
            wps = true;
        } else if (vendor.data[3] == kWpaOuiType && vendor.has(4, 2) && getU16LE(vendor.data + 4) == 1) {
            ap->security = 3;  // WPA, also over WPA2
            if (!wpa) {
                wpaCipher = pairwiseCipher(vendor, 10, kMicrosoftOui);
            }
            wpa = true;
        }
    });
    if (wpa && !rsn.present) {
        ap->cipher = wpaCipher;  // a WPA-only network names its cipher in the WPA element
    }
    if (wps) {
        ap->security = 1;
    }
    if ((capabilities & kCapabilityPrivacy) && ap->security == 0) {
        ap->security = 2;  // WEP
    }
    return ap;
}
