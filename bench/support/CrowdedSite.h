#pragma once

// A crowded Wi-Fi site for the frame benchmarks: so many access points of the 2.4 GHz band
// (20 and 40 MHz over all 13 channels, every tenth hidden), with levels spread over the plot
// that move by a few dB from scan to scan, as the demo's do. Every name is as long at every count
// (three digits up to 999), so that a site of 1000 does not fill more pixels per name than one of
// 300 and read as a cost growing faster than the count.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/AppState.h"
#include "core/SpinLockGuard.h"

namespace crowded_site {

// The level of access point i at scan s.
inline float levelOf(int i, int scan) {
    return -42.0f - static_cast<float>((i * 37) % 48) + 3.0f * std::sin(static_cast<float>(i * 7 + scan));
}

// The records of the site as a first scan gives them. BSSIDs start 0A:42, which no demo
// recording uses.
inline std::vector<std::unique_ptr<AccessPoint>> accessPoints(int count) {
    using P = AccessPoint::Protocol;
    std::vector<std::unique_ptr<AccessPoint>> list;
    for (int i = 0; i < count; ++i) {
        auto ap = std::make_unique<AccessPoint>();
        if (i % 10 != 9) {
            char name[33];
            const int length = std::snprintf(name, sizeof(name), "Bench-Network-%03d", i);
            ap->ssidLength = static_cast<uint8_t>(length);
            std::copy(name, name + length, ap->ssid.begin());
        }
        ap->bssid = {0x0A, 0x42, 0x00, 0x00, static_cast<uint8_t>(i / 256), static_cast<uint8_t>(i % 256)};
        ap->networkType = 1;
        ap->band = 0;
        ap->protocols = P::Protocol80211b | P::Protocol80211g | P::Protocol80211n;
        ap->channel = static_cast<uint16_t>(1 + i % 13);
        ap->channelWidth = i % 5 == 4 && ap->channel <= 9 ? 40 : 20;
        ap->secondaryChannel = ap->channelWidth == 40 ? 1 : 0;
        ap->rssi = levelOf(i, 0);
        ap->displayedLevel = ap->targetLevel = ap->animationStartLevel = NAN;
        ap->traceColor = {static_cast<uint8_t>(60 + i * 3), 160, static_cast<uint8_t>(250 - i * 3), 255};
        list.push_back(std::move(ap));
    }
    return list;
}

// Scan number s: every access point of the site that is in the list takes its new level.
inline void scan(AppState& state, int number) {
    SpinLockGuard lock(state.accessPointListLock);
    for (auto& ap : state.accessPoints) {
        if (ap->bssid[0] == 0x0A && ap->bssid[1] == 0x42) {
            ap->rssi = levelOf(ap->bssid[4] * 256 + ap->bssid[5], number);
        }
    }
}

}  // namespace crowded_site
