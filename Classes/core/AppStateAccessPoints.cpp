// The access-point list of AppState: merging a scan and sorting for the tables.

#include <algorithm>

#include "core/AccessPointSortKey.h"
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

void AppState::sortAccessPointsUsingCriteria(uint8_t criteria, uint8_t order) {
    const AccessPointSortKey* key = AccessPointSortKey::of(criteria);
    if (key == nullptr || accessPoints.empty())
        return;
    // std::sort needs non-null entries; the list never holds null ones, but a
    // comparator must not be the place that finds out.
    accessPoints.erase(std::remove(accessPoints.begin(), accessPoints.end(), nullptr), accessPoints.end());
    using Entry = std::unique_ptr<AccessPoint>;
    const auto less = key->ascending;
    if (order == SpectrumSettings::Ascending) {
        std::sort(accessPoints.begin(), accessPoints.end(),
                  [less](const Entry& a, const Entry& b) { return less(*a, *b); });
    } else {
        std::sort(accessPoints.begin(), accessPoints.end(),
                  [less](const Entry& a, const Entry& b) { return less(*b, *a); });
    }
}
