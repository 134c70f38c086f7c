/*
 * Turns one raw 64-byte record from the accessory into an AccessPoint, or refuses it. The checksum
 * is tested first, then the empty slots of the dual-band flavour are dropped, and only then are
 * the fields translated into the codes that AccessPoint's texts use. Later steps lean on earlier
 * ones: the VHT width needs the protocols, the basic width and the segments, and the diagnostic
 * line comes last so that it shows the final name and width. The caller owns the result, and
 * nothing is kept between records.
 */
#include "accessory/SsidRecord.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "core/AccessPoint.h"
#include "core/AppState.h"
#include "core/ByteOrder.h"

namespace {

constexpr uint32_t kAllSecurityBits = 0xFFFFFFFF;

// The demo recordings carry two networks of our own whose names are shown as this.
constexpr uint8_t kDemoBssidPrefix[5] = {0xE0, 0x91, 0xF5, 0x76, 0x83};
constexpr char kDemoSsid[] = "Free WiFi";

bool contains(std::initializer_list<uint32_t> values, uint32_t value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

// The explicit length means no terminating zero is needed after the name.
std::string ssidText(const AccessPoint& ap) {
    return std::string(reinterpret_cast<const char*>(ap.ssid.data()), ap.ssidLength);
}

// The format check needs a declaration of its own because GCC does not accept the attribute on a
// function definition.
std::string formatLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatLine(const char* format, ...) {
    // Longer lines are cut to 255 characters and the terminating zero.
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    return line;
}

// A VHT network reports 40 MHz in its record; its centre segments tell 80 and 160 MHz.
int32_t vhtChannelWidth(uint32_t segment1, uint32_t segment2) {
    // 0 or 255 means there is no second segment, so the first alone decides: 42 gives 80, 50 gives
    // 160, and a centre in neither list, such as 38, stays at 40.
    if (segment2 == 0 || segment2 == 255) {
        if (contains({42, 58, 106, 122, 138, 155}, segment1)) {
            return 80;
        }
        if (contains({50, 114}, segment1)) {
            return 160;
        }
        return 40;
    }
    // With a second segment that is a known centre the result is 160 whatever the first one says,
    // for example 42 with 106.
    return contains({42, 50, 58, 106, 114, 122, 138, 155}, segment2) ? 160 : 40;
}

// Every mode leaves its slash behind, so b with g reads "b/g/" and no mode gives an empty string.
std::string modeText(uint8_t protocols) {
    std::string text;
    if (protocols & AccessPoint::Protocol80211a)
        text += "a/";
    if (protocols & AccessPoint::Protocol80211b)
        text += "b/";
    if (protocols & AccessPoint::Protocol80211g)
        text += "g/";
    if (protocols & AccessPoint::Protocol80211n)
        text += "n/";
    if (protocols & AccessPoint::Protocol80211ac)
        text += "ac/";
    return text;
}

}  // namespace

void decodeSecurityWord(uint32_t w, int32_t& security, int32_t& cipher) {
    // All bits set would otherwise match the WPS test below; it has to be caught first to come out
    // as unknown.
    if (w == kAllSecurityBits) {
        security = -1;
        cipher = -1;
        return;
    }
    if (w == 0) {
        security = 0;
        cipher = 0;
        return;
    }
    const auto bit = [w](int n) { return (w >> n) & 1u; };
    // The order of the tests decides when several bits are set: with bits 21 and 22 both present
    // the result is 3 (WPA), not 4.
    if (bit(20)) {
        security = 1;  // WPS
    } else if (bit(21)) {
        security = 3;  // WPA
    } else if (bit(22)) {
        security = 4;  // WPA2
    } else if (bit(0)) {
        security = 2;  // WEP
    } else {
        security = -1;
    }
    // The cipher is read independently of the security kind. 0x00400004 has bits 22 and 2, giving
    // security 4 and cipher 2.
    if (bit(1) && bit(2)) {
        cipher = 3;
    } else if (bit(1)) {
        cipher = 1;
    } else if (bit(2)) {
        // WPS without a cipher bit reports no cipher (0), while every other kind reports an
        // unknown one (-1).
        cipher = 2;
    } else if (security == 1) {
        cipher = 0;
    } else {
        cipher = -1;
    }
}

std::unique_ptr<AccessPoint> decodeSsidRecord(const uint8_t* r, uint32_t index, SsidRecordFlavour flavour) {
    uint8_t sum = 0;
    // All 64 bytes, the checksum byte included, must add up to 0 modulo 256: if the others sum to
    // 0x1F0, the remaining one has to be 0x10.
    for (uint32_t i = 0; i < kSsidRecordLength; ++i) {
        sum = static_cast<uint8_t>(sum + r[i]);
    }
    if (sum != 0) {
        std::printf("!!!!!SSID: %u Checksum failed.\n", index);
        return nullptr;
    }
    const bool dualBand = flavour == SsidRecordFlavour::DualBand;
    // A slot of zeros passes the checksum, since its sum is 0, so it needs this test of its own
    // and is dropped without a message.
    if (dualBand) {
        const bool noBssid = std::all_of(r + 4, r + 10, [](uint8_t b) { return b == 0; });
        if (noBssid || r[1] == 0 || r[1] == 255) {
            return nullptr;  // an empty slot of the device's table
        }
    }
    auto ap = std::make_unique<AccessPoint>();
    ap->lastSeen = 0;
    const uint8_t ssidLength = r[12];
    if (ssidLength != 0 && r[13] == 0) {
        ap->ssidLength = 0;  // a hidden network
        ap->ssid.fill(0);
    } else {
        // Only the length follows the record; the copy takes the full kMaxSsidLength bytes, so
        // ssid may hold bytes past the name and readers must go by ssidLength.
        ap->ssidLength = static_cast<uint8_t>(std::min<size_t>(ssidLength, AccessPoint::kMaxSsidLength));
        std::copy(r + 13, r + 13 + AccessPoint::kMaxSsidLength, ap->ssid.begin());
    }
    std::copy(r + 4, r + 10, ap->bssid.begin());
    // The level is a signed big-endian 16-bit number: 0xFFC4 becomes -60. Without the cast to
    // int16_t it would read 65476.
    ap->rssi = static_cast<float>(static_cast<int16_t>(getU16BE(r + 2)));
    switch (r[47]) {
        case 0:
            ap->networkType = 1;  // infrastructure
            break;
        case 1:
            ap->networkType = 0;  // ad-hoc
            break;
        case 2:
            ap->networkType = 2;  // any
            break;
        default:
            ap->networkType = 3;
    }
    // The record's sense is reversed: its 0 becomes band 1 (5 GHz), anything else band 0 (2.4
    // GHz).
    ap->band = r[46] == 0 ? 1 : 0;
    if (dualBand) {
        ap->protocols = r[45] & 0x1F;
    } else {
        switch (r[45]) {
            case 1:
                ap->protocols = AccessPoint::Protocol80211b;
                break;
            case 2:
                ap->protocols = AccessPoint::Protocol80211g;
                break;
            case 4:
                ap->protocols = AccessPoint::Protocol80211n;
                break;
            default:
                ap->protocols = 0;
        }
    }
    // Bits 10-11 hold the width code and bits 8-9 the secondary channel. 0x0D00 gives width code
    // 3, so 40 MHz, and secondary 1.
    const uint16_t channelInfo = getU16BE(r + 10);
    static const int32_t kWidths[4] = {-1, 10, 20, 40};
    ap->channelWidth = kWidths[(channelInfo >> 10) & 3];
    const uint32_t secondary = (channelInfo >> 8) & 3;
    // The fourth code, 3, is treated like 0: no secondary channel.
    ap->secondaryChannel = secondary == 1 ? 1 : secondary == 2 ? 2 : 0;
    ap->channel = r[1];
    ap->channelSegment1 = dualBand ? r[50] : 0;
    ap->channelSegment2 = dualBand ? r[51] : 0;
    decodeSecurityWord(getU32BE(r + 52), ap->security, ap->cipher);
    ap->maxDataRate = getU32BE(r + 56);
    if (dualBand) {
        const uint32_t s1 = ap->channelSegment1;
        // The segments may only refine an 802.11ac record on 5 GHz that already says 40 MHz; a 20
        // MHz network keeps its width even if its segments are filled in.
        if ((ap->protocols & AccessPoint::Protocol80211ac) && r[46] == 0 && s1 != 0 && s1 != 255 &&
            ap->channelWidth == 40) {
            ap->channelWidth = vhtChannelWidth(s1, ap->channelSegment2);
        }
        const bool demoNetwork =
            std::equal(std::begin(kDemoBssidPrefix), std::end(kDemoBssidPrefix), ap->bssid.begin()) &&
            (ap->bssid[5] == 0x22 || ap->bssid[5] == 0x23);
        // With an accessory connected, a network with such an address keeps the name it sent.
        if (demoNetwork && !AppState::getInstance()->accessoryConnected) {
            ap->ssid.fill(0);
            std::copy(kDemoSsid, kDemoSsid + sizeof kDemoSsid - 1, ap->ssid.begin());
            ap->ssidLength = sizeof kDemoSsid - 1;
        }
        if (ap->band == 1) {
            logScanDiagnostic(formatLine(
                "%u) %s CH: %d BW:%d SB:%d Alt: %u %u Sec %d Enc: %d %s  %.4x", index, ssidText(*ap).c_str(),
                ap->channel, ap->channelWidth, ap->secondaryChannel, ap->channelSegment1, ap->channelSegment2,
                ap->security, ap->cipher, modeText(ap->protocols).c_str(), channelInfo));
        }
    } else {
        logScanDiagnostic(formatLine("%u) %s CH: %d BW:%d SB:%d Alt: %u %u Sec %d Enc: %d", index,
                                     ssidText(*ap).c_str(), ap->channel, ap->channelWidth,
                                     ap->secondaryChannel, ap->channelSegment1, ap->channelSegment2,
                                     ap->security, ap->cipher));
    }
    return ap;
}

void logSsidSeparator() {
    logScanDiagnostic("--------------");
}

void logScanDiagnostic(const std::string&) {
    // The on-screen log (AppState::screenLog, level 8) takes these lines once it
    // exists; it is never drawn, so until then they are dropped.
}
