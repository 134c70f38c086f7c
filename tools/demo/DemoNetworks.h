#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/AccessPoint.h"
#include "demo/DemoSite.h"
#include "demo/Transmitters.h"

// The Wi-Fi networks of the demo, in both bands: what the access-point scans report and
// what puts energy on their channels in the Wi-Fi spectrum recordings. The spectrum of a
// band and the scans of the same band are made from this one list, so every network a
// scan names shows on its channel, at about the level the scan reports.
struct DemoNetwork {
    std::string ssid;  // empty: a hidden network
    std::array<uint8_t, 6> bssid{};
    int band = 0;          // 0 2.4 GHz, 1 5 GHz
    uint16_t channel = 1;  // primary channel
    int widthMHz = 20;
    int secondary = 0;      // 0 none, 1 above the primary, 2 below it
    uint16_t segment1 = 0;  // VHT centre segment of an 80 MHz channel
    uint8_t protocols = 0;  // AccessPoint::Protocol bits
    int security = 4;       // AccessPoint::security
    int cipher = 2;         // AccessPoint::cipher
    uint32_t maxDataRateKbps = 0;
    double rssiDbm = -60;       // mean level at the accessory
    double sightingChance = 1;  // share of scans that hear it
    WifiLink traffic;           // its traffic; the centre, width and levels follow the fields above

    // Centre of the whole channel and of the primary 20 MHz channel.
    double channelCentreMHz() const;
    double primaryCentreMHz() const;
    // Its mean level where `site` hears it.
    double rssiAt(const DemoSite& site) const;
};

const std::vector<DemoNetwork>& demoNetworks();

// The networks of a band as the access-point record of a scan at `site`: scan number
// `scan` of a loop of `scansPerLoop`, each level fading slowly over the loop and varied
// as a scan varies, a weak network now and then missed.
std::vector<std::unique_ptr<AccessPoint>> demoScan(int band, int scan, int scansPerLoop,
                                                   const DemoSite& site);

// The traffic of a network at `site`, ready for its band's scene.
WifiLink demoTraffic(const DemoNetwork& network, const DemoSite& site);
