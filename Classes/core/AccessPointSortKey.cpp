#include "core/AccessPointSortKey.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/AccessPoint.h"

namespace {

using S = SpectrumSettings;

// Float keys: NaN orders below every number, and NaNs are equal among
// themselves, so the order stays strict and weak whatever the levels hold.
bool floatLess(float a, float b) {
    if (std::isnan(b))
        return false;
    if (std::isnan(a))
        return true;
    return a < b;
}

// SSIDs compare byte by byte with ASCII capitals folded to lower case, each byte
// taken as signed (so bytes of 128 and above come first); a prefix is lower.
bool ssidLess(const AccessPoint& a, const AccessPoint& b) {
    const std::size_t lengthA = std::min<std::size_t>(a.ssidLength, AccessPoint::kMaxSsidLength);
    const std::size_t lengthB = std::min<std::size_t>(b.ssidLength, AccessPoint::kMaxSsidLength);
    const std::size_t common = std::min(lengthA, lengthB);
    for (std::size_t i = 0; i < common; ++i) {
        auto fold = [](uint8_t byte) {
            if (byte >= 'A' && byte <= 'Z')
                byte = static_cast<uint8_t>(byte - 'A' + 'a');
            return static_cast<int8_t>(byte);
        };
        const int8_t x = fold(a.ssid[i]);
        const int8_t y = fold(b.ssid[i]);
        if (x != y)
            return x < y;
    }
    return lengthA < lengthB;
}

std::string modeText(const AccessPoint& ap) {
    std::string text;
    if (ap.protocols & AccessPoint::Protocol80211a)
        text += "a/";
    if (ap.protocols & AccessPoint::Protocol80211b)
        text += "b/";
    if (ap.protocols & AccessPoint::Protocol80211g)
        text += "g/";
    if (ap.protocols & AccessPoint::Protocol80211n)
        text += "n/";
    if (ap.protocols & AccessPoint::Protocol80211ac)
        text += "ac/";
    if (ap.protocols & AccessPoint::Protocol80211ax)
        text += "ax/";
    return text;
}

// Unknown security sorts after every known kind (ascending).
int securityRank(int32_t security) {
    switch (security) {
        case 0:
            return 0;  // open
        case 2:
            return 1;  // WEP
        case 3:
            return 2;  // WPA
        case 4:
            return 3;  // WPA2
        case 1:
            return 4;  // WPS
        default:
            return 10;
    }
}

bool bssidAscending(const AccessPoint& a, const AccessPoint& b) {
    return a.bssid < b.bssid;
}
bool ssidAscending(const AccessPoint& a, const AccessPoint& b) {
    return ssidLess(a, b);
}
bool rssiAscending(const AccessPoint& a, const AccessPoint& b) {
    return floatLess(a.rssi, b.rssi);
}
bool channelAscending(const AccessPoint& a, const AccessPoint& b) {
    return a.channel < b.channel;
}
bool modeAscending(const AccessPoint& a, const AccessPoint& b) {
    return modeText(a) < modeText(b);
}
bool countAscending(const AccessPoint& a, const AccessPoint& b) {
    return static_cast<uint32_t>(a.timesSeen) < static_cast<uint32_t>(b.timesSeen);
}
bool securityAscending(const AccessPoint& a, const AccessPoint& b) {
    return securityRank(a.security) < securityRank(b.security);
}
bool utilizationAscending(const AccessPoint& a, const AccessPoint& b) {
    return floatLess(a.utilization, b.utilization);
}
bool gradeAscending(const AccessPoint& a, const AccessPoint& b) {
    return floatLess(a.grade, b.grade);
}

// Frequency shares Channel's rule, and both grade keys the grade's. The RSSI starts
// strongest first.
constexpr AccessPointSortKey kSortKeys[] = {
    {S::Bssid, S::Ascending, bssidAscending},
    {S::Ssid, S::Ascending, ssidAscending},
    {S::Rssi, S::Descending, rssiAscending},
    {S::Channel, S::Ascending, channelAscending},
    {S::Mode, S::Ascending, modeAscending},
    {S::Frequency, S::Ascending, channelAscending},
    {S::Count, S::Ascending, countAscending},
    {S::Security, S::Ascending, securityAscending},
    {S::Utilization, S::Ascending, utilizationAscending},
    {S::GradePercent, S::Ascending, gradeAscending},
    {S::Grade, S::Ascending, gradeAscending},
};

}  // namespace

const AccessPointSortKey* AccessPointSortKey::of(uint8_t criterion) {
    for (const AccessPointSortKey& key : kSortKeys)
        if (key.criterion == criterion)
            return &key;
    return nullptr;
}
