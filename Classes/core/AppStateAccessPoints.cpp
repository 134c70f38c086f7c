// The access-point list of AppState: merging a scan and sorting for the tables.

#include <algorithm>
#include <cmath>
#include <string>

#include "core/AppState.h"

namespace {

// A count that would pass this stays here: the tables show at most four digits.
constexpr int32_t kMaxTimesSeen = 9999;

// A network's band (0 2.4 GHz, 1 5 GHz) matches SpectrumSettings::band 0 and 1 alike;
// no access point lives on the sub-GHz band.
bool onBand(const AccessPoint& ap, int32_t spectrumBand) {
    return (spectrumBand == 0 || spectrumBand == 1) && ap.band == spectrumBand;
}

}  // namespace

std::array<uint8_t, 4> AppState::drawTraceColor() {
    // Redraw until the colour is bright enough to read on the dark plot.
    for (;;) {
        const unsigned red = traceColorRandom_() & 0xFF;
        const unsigned green = traceColorRandom_() & 0xFF;
        const unsigned blue = traceColorRandom_() & 0xFF;
        if (red + green + blue >= 240) {
            return {static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue), 255};
        }
    }
}

void AppState::mergeAccessPoints(std::vector<std::unique_ptr<AccessPoint>> scanned, bool keepTimes) {
    if (scanned.empty())
        return;
    const int32_t band = spectrumSettings.band;
    // A first scan is taken whole: a BSSID it names twice gives two entries.
    const bool firstScan = accessPoints.empty();

    for (auto& record : scanned) {
        if (!record)
            continue;
        AccessPoint* known = nullptr;
        if (!firstScan) {
            for (auto& entry : accessPoints) {
                if (entry->bssid == record->bssid) {
                    known = entry.get();
                    break;
                }
            }
        }

        if (!keepTimes)
            record->lastSeen = currentTimeMs();
        if (known == nullptr) {
            record->timesSeen = 1;
            record->animationStartLevel =
                record->band == 1 ? hardwareInfo.range5GHz.minimum : hardwareInfo.range2p4GHz.minimum;
            record->displayedLevel = record->rssi;
            record->targetLevel = record->rssi;
            record->appearProgress = 0;
            if (onBand(*record, band) && record->rssi > displayRangeHigh)
                displayRangeHigh = record->rssi + 2.0f;
            record->traceColor = drawTraceColor();
            accessPoints.push_back(std::move(record));
        } else {
            record->timesSeen = known->timesSeen >= kMaxTimesSeen ? kMaxTimesSeen : known->timesSeen + 1;
            record->animationStartLevel = known->displayedLevel;
            record->displayedLevel = known->displayedLevel;
            record->targetLevel = record->rssi;
            record->appearProgress = known->appearProgress;
            record->traceColor = known->traceColor;
            if (onBand(*record, band) && record->rssi + 2.0f > displayRangeHigh) {
                displayRangeHigh = record->rssi + 2.0f;
            }
            for (uint8_t channel : known->channelHistory)
                record->pushChannelHistory(channel);
            // The entry keeps its place in the list and takes everything else from the scan.
            *known = std::move(*record);
        }

        const float top = bandAmplitudeMax();
        if (displayRangeHigh > top)
            displayRangeHigh = top;
    }
}

namespace {

using Entry = std::unique_ptr<AccessPoint>;
using Less = bool (*)(const Entry&, const Entry&);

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

// Each criterion's "a before b" when ascending; descending swaps the arguments.
bool bssidAscending(const Entry& a, const Entry& b) {
    return a->bssid < b->bssid;
}
bool ssidAscending(const Entry& a, const Entry& b) {
    return ssidLess(*a, *b);
}
bool rssiAscending(const Entry& a, const Entry& b) {
    return floatLess(a->rssi, b->rssi);
}
bool channelAscending(const Entry& a, const Entry& b) {
    return a->channel < b->channel;
}
bool modeAscending(const Entry& a, const Entry& b) {
    return modeText(*a) < modeText(*b);
}
bool countAscending(const Entry& a, const Entry& b) {
    return static_cast<uint32_t>(a->timesSeen) < static_cast<uint32_t>(b->timesSeen);
}
bool securityAscending(const Entry& a, const Entry& b) {
    return securityRank(a->security) < securityRank(b->security);
}
bool utilizationAscending(const Entry& a, const Entry& b) {
    return floatLess(a->utilization, b->utilization);
}
bool gradeAscending(const Entry& a, const Entry& b) {
    return floatLess(a->grade, b->grade);
}

// Indexed by SSIDSortCriteria 1 to 11; Frequency shares Channel's key, and both
// grade criteria share the grade.
constexpr Less kAscending[] = {
    nullptr,           bssidAscending,       ssidAscending,    rssiAscending,
    channelAscending,  modeAscending,        channelAscending, countAscending,
    securityAscending, utilizationAscending, gradeAscending,   gradeAscending,
};

}  // namespace

void AppState::sortAccessPointsUsingCriteria(uint8_t criteria, uint8_t order) {
    if (criteria == 0 || criteria > SpectrumSettings::Grade || accessPoints.empty())
        return;
    // std::sort needs non-null entries; the list never holds null ones, but a
    // comparator must not be the place that finds out.
    accessPoints.erase(std::remove(accessPoints.begin(), accessPoints.end(), nullptr), accessPoints.end());
    const Less less = kAscending[criteria];
    if (order == SpectrumSettings::Ascending) {
        std::sort(accessPoints.begin(), accessPoints.end(), less);
    } else {
        std::sort(accessPoints.begin(), accessPoints.end(),
                  [less](const Entry& a, const Entry& b) { return less(b, a); });
    }
}
