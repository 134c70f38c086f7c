/*
 * Holds a fixed table of simulated Wi-Fi networks and derives two views of it: the link settings
 * that drive a simulated spectrum, and the access point list of one scan. Both take a network's
 * level at a site from the same function, so the spectrum and the scan list agree about how strong
 * it is. Chance is drawn from keys made of site, network and scan number, with no generator state
 * kept here. The table is built on first use and shared afterwards.
 */
#include "demo/DemoNetworks.h"

#include <algorithm>
#include <cmath>

namespace {

// Holds for channels 1 to 13, 2412 to 2472 MHz; channel 14 lies off this 5 MHz raster.
double centre2p4(double channel) {
    return 2407.0 + 5.0 * channel;
}
// Takes block centres as well as primary channels: 36 gives 5180 MHz, and 42, the middle of
// channels 36 to 48, gives 5210 MHz.
double centre5(double channel) {
    return 5000.0 + 5.0 * channel;
}

using P = AccessPoint::Protocol;

// Locally administered addresses: no real maker's prefix.
std::array<uint8_t, 6> address(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint8_t e, uint8_t f) {
    // Nothing here checks the first byte: the caller must pass one with bit 0x02 set and bit 0x01
    // clear, as in 0x0A or 0x1E.
    return {a, b, c, d, e, f};
}

// The order of the entries matters: demoScan keys its draws by position in this list, counted over
// both bands. A network inserted in the middle changes the scans of those after it; one appended
// at the end leaves the others as they were.
std::vector<DemoNetwork> makeNetworks() {
    std::vector<DemoNetwork> n;
    // Takes its argument by value, so add(home) stores a copy; changing the local after the call
    // has no effect on the list.
    auto add = [&](DemoNetwork network) { n.push_back(std::move(network)); };

    // ---- 2.4 GHz ----
    DemoNetwork home;
    home.ssid = "Kestrel-Home";
    home.bssid = address(0x0A, 0x3C, 0x51, 0x10, 0x22, 0x01);
    home.channel = 1;
    home.protocols = P::Protocol80211b | P::Protocol80211g | P::Protocol80211n;
    home.maxDataRateKbps = 144400;
    home.rssiDbm = -47;
    // One level per client, on the same scale as rssiDbm: the client at -35 reads 12 dB stronger
    // than the access point itself.
    home.traffic.clientsDbm = {-35, -52, -61, -70};
    home.traffic.clientSwingDb = 6;  // a laptop carried from room to room
    home.traffic.load = 0.12;
    home.traffic.busyPerHour = 18;  // video calls, downloads
    home.traffic.firstBusyS = 6;    // the demo opens on one
    home.traffic.busyLoad = 0.55;
    home.traffic.backgroundPerS = 2.5;
    // Different for each network, because demoTraffic derives the link's seed from this number and
    // the site alone.
    home.traffic.seed = 101;
    add(home);

    DemoNetwork cafe;
    cafe.ssid = "CornerCafe-Guest";
    cafe.bssid = address(0x06, 0x18, 0xD6, 0x4A, 0x90, 0x10);
    cafe.channel = 6;
    cafe.protocols = P::Protocol80211b | P::Protocol80211g | P::Protocol80211n;
    cafe.security = 0;
    cafe.cipher = 0;
    cafe.maxDataRateKbps = 72200;
    cafe.rssiDbm = -62;
    cafe.traffic.dsssBeacons = true;  // still announces itself at 1 Mb/s
    cafe.traffic.clientsDbm = {-58, -69, -75};
    cafe.traffic.load = 0.18;
    cafe.traffic.loadSwingDb = 5;
    cafe.traffic.busyPerHour = 8;  // customers watching videos
    cafe.traffic.busyLoad = 0.35;
    cafe.traffic.backgroundPerS = 3.0;  // phones passing by, probing
    cafe.traffic.seed = 102;
    add(cafe);

    DemoNetwork office;
    office.ssid = "Harbour-Office";
    office.bssid = address(0x02, 0x1F, 0x9A, 0x33, 0x70, 0x4C);
    office.channel = 11;
    office.protocols = P::Protocol80211g | P::Protocol80211n;
    office.security = 3;  // WPA and WPA2 mixed
    office.cipher = 3;    // TKIP and CCMP
    office.maxDataRateKbps = 144400;
    office.rssiDbm = -55;
    office.traffic.clientsDbm = {-50, -64, -71};
    office.traffic.load = 0.10;
    office.traffic.busyPerHour = 12;
    office.traffic.busyLoad = 0.4;
    office.traffic.backgroundPerS = 2.0;
    office.traffic.seed = 103;
    add(office);

    DemoNetwork hidden;
    // No ssid is assigned, as a hidden network announces no name. The address must still be
    // unique, since it keys the level shift in rssiAt.
    hidden.bssid = address(0x0E, 0x44, 0x21, 0x7B, 0x05, 0xA8);
    hidden.channel = 6;
    hidden.protocols = P::Protocol80211g | P::Protocol80211n;
    hidden.maxDataRateKbps = 144400;
    hidden.rssiDbm = -71;
    // A scan whose draw reaches this value leaves the network out, so a lower value makes it come
    // and go more.
    hidden.sightingChance = 0.8;
    hidden.traffic.clientsDbm = {-77};
    hidden.traffic.load = 0.04;
    hidden.traffic.seed = 104;
    add(hidden);

    DemoNetwork neighbour;
    neighbour.ssid = "Fernwood_2G";
    neighbour.bssid = address(0x12, 0x60, 0x05, 0xC1, 0x8E, 0x37);
    neighbour.channel = 11;
    neighbour.widthMHz = 40;
    neighbour.secondary = 2;  // 40 MHz below the primary: channels 7 to 11
    neighbour.protocols = P::Protocol80211b | P::Protocol80211g | P::Protocol80211n;
    neighbour.maxDataRateKbps = 300000;
    neighbour.rssiDbm = -77;
    neighbour.sightingChance = 0.75;
    neighbour.traffic.clientsDbm = {-84, -80};
    neighbour.traffic.load = 0.04;
    neighbour.traffic.seed = 105;
    add(neighbour);

    DemoNetwork printer;
    printer.ssid = "DIRECT-4F-Printer";
    printer.bssid = address(0x16, 0xB2, 0x7E, 0x09, 0x4F, 0x60);
    printer.channel = 6;
    printer.protocols = P::Protocol80211b | P::Protocol80211g;
    printer.security = 1;  // WPS
    printer.cipher = 2;
    printer.maxDataRateKbps = 54000;
    printer.rssiDbm = -66;
    printer.traffic.clientsDbm = {-72};
    printer.traffic.load = 0.01;
    printer.traffic.seed = 106;
    add(printer);

    DemoNetwork upstairs;  // a neighbour's new router, named in kana and kanji: "みどり荘_2F"
    // Takes 15 bytes in UTF-8: four characters of three bytes each and three of ASCII. The limit
    // on names counts these bytes, not characters.
    upstairs.ssid = "\u307F\u3069\u308A\u8358_2F";
    upstairs.bssid = address(0x1E, 0x7A, 0x02, 0x5D, 0xC3, 0x14);
    upstairs.channel = 13;
    upstairs.protocols = P::Protocol80211b | P::Protocol80211g | P::Protocol80211n | P::Protocol80211ax;
    upstairs.maxDataRateKbps = 286800;
    upstairs.rssiDbm = -79;
    upstairs.sightingChance = 0.85;
    upstairs.traffic.clientsDbm = {-85, -82};
    upstairs.traffic.load = 0.05;
    upstairs.traffic.seed = 107;
    add(upstairs);

    DemoNetwork larkspur;
    larkspur.ssid = "Larkspur_2G";
    larkspur.bssid = address(0x22, 0x91, 0x4B, 0x07, 0xE6, 0x30);
    larkspur.channel = 9;
    larkspur.protocols = P::Protocol80211b | P::Protocol80211g | P::Protocol80211n;
    larkspur.maxDataRateKbps = 144400;
    larkspur.rssiDbm = -82;
    larkspur.sightingChance = 0.7;
    larkspur.traffic.clientsDbm = {-87};
    larkspur.traffic.load = 0.03;
    larkspur.traffic.seed = 108;
    add(larkspur);

    DemoNetwork library;  // the longest name a beacon carries: 32 bytes
    library.ssid = "Pinecrest Community Library WiFi";
    library.bssid = address(0x26, 0x05, 0xAE, 0x3C, 0x18, 0x9B);
    library.channel = 11;
    library.protocols = P::Protocol80211b | P::Protocol80211g | P::Protocol80211n;
    library.security = 0;
    library.cipher = 0;
    library.maxDataRateKbps = 72200;
    library.rssiDbm = -85;
    library.sightingChance = 0.55;
    library.traffic.clientsDbm = {-88, -86};
    library.traffic.load = 0.06;
    library.traffic.seed = 109;
    add(library);

    // ---- 5 GHz ----
    DemoNetwork home5;
    home5.ssid = "Kestrel-Home-5G";
    home5.bssid = address(0x0A, 0x3C, 0x51, 0x10, 0x22, 0x02);
    // Needed in each 5 GHz entry: it selects the channel formula in primaryCentreMHz and the list
    // that demoScan puts the network in.
    home5.band = 1;
    home5.channel = 36;
    home5.widthMHz = 80;
    // Centre of the 80 MHz block, 5210 MHz, while the primary channel stays at 5180 MHz.
    home5.segment1 = 42;
    home5.protocols = P::Protocol80211a | P::Protocol80211n | P::Protocol80211ac;
    home5.maxDataRateKbps = 866700;
    home5.rssiDbm = -53;
    home5.traffic.clientsDbm = {-45, -61, -68};
    home5.traffic.clientSwingDb = 5;
    home5.traffic.load = 0.15;
    home5.traffic.busyPerHour = 12;  // streaming films
    home5.traffic.firstBusyS = 20;
    home5.traffic.busyLoad = 0.5;
    home5.traffic.seed = 201;
    add(home5);

    DemoNetwork office5;
    office5.ssid = "Harbour-Office-5G";
    office5.bssid = address(0x02, 0x1F, 0x9A, 0x33, 0x70, 0x4D);
    office5.band = 1;
    office5.channel = 100;
    office5.widthMHz = 40;
    office5.secondary = 1;  // channels 100 and 104
    office5.protocols = P::Protocol80211a | P::Protocol80211n;
    office5.security = 3;
    office5.cipher = 3;
    office5.maxDataRateKbps = 300000;
    office5.rssiDbm = -61;
    office5.traffic.clientsDbm = {-60, -68, -74};
    office5.traffic.load = 0.12;
    office5.traffic.loadSwingDb = 4;
    office5.traffic.seed = 202;
    add(office5);

    DemoNetwork cafe5;
    cafe5.ssid = "CornerCafe-Guest-5G";
    cafe5.bssid = address(0x06, 0x18, 0xD6, 0x4A, 0x90, 0x11);
    cafe5.band = 1;
    cafe5.channel = 149;
    cafe5.protocols = P::Protocol80211a | P::Protocol80211n;
    cafe5.security = 0;
    cafe5.cipher = 0;
    cafe5.maxDataRateKbps = 144400;
    cafe5.rssiDbm = -69;
    cafe5.traffic.clientsDbm = {-75, -71};
    cafe5.traffic.load = 0.14;
    cafe5.traffic.seed = 203;
    add(cafe5);

    DemoNetwork hidden5;
    hidden5.bssid = address(0x0E, 0x44, 0x21, 0x7B, 0x05, 0xA9);
    hidden5.band = 1;
    // The primary need not be the lowest channel of its block: this one is at 5785 MHz, 10 MHz
    // above the block's centre.
    hidden5.channel = 157;
    hidden5.widthMHz = 80;
    hidden5.segment1 = 155;  // channels 149 to 161
    hidden5.protocols = P::Protocol80211a | P::Protocol80211n | P::Protocol80211ac;
    hidden5.maxDataRateKbps = 433300;
    hidden5.rssiDbm = -74;
    hidden5.sightingChance = 0.8;
    hidden5.traffic.clientsDbm = {-79};
    hidden5.traffic.load = 0.06;
    hidden5.traffic.seed = 204;
    add(hidden5);

    DemoNetwork neighbour5;
    neighbour5.ssid = "Fernwood_5G";
    neighbour5.bssid = address(0x12, 0x60, 0x05, 0xC1, 0x8E, 0x38);
    neighbour5.band = 1;
    // At 5220 MHz this lies inside the 5170 to 5250 MHz block of Kestrel-Home-5G, so the two
    // overlap in the spectrum.
    neighbour5.channel = 44;
    neighbour5.protocols = P::Protocol80211a | P::Protocol80211n | P::Protocol80211ac;
    neighbour5.maxDataRateKbps = 173300;
    neighbour5.rssiDbm = -78;
    neighbour5.sightingChance = 0.7;
    neighbour5.traffic.clientsDbm = {-83};
    neighbour5.traffic.load = 0.05;
    neighbour5.traffic.seed = 205;
    add(neighbour5);

    DemoNetwork guest5;
    guest5.ssid = "Atlas-Guest";
    guest5.bssid = address(0x1A, 0x0D, 0x3F, 0xE2, 0x61, 0x90);
    guest5.band = 1;
    guest5.channel = 132;
    guest5.widthMHz = 40;
    guest5.secondary = 1;  // channels 132 and 136
    guest5.protocols = P::Protocol80211a | P::Protocol80211n | P::Protocol80211ac | P::Protocol80211ax;
    guest5.maxDataRateKbps = 573500;
    guest5.rssiDbm = -66;
    guest5.traffic.clientsDbm = {-72, -60};
    guest5.traffic.load = 0.08;
    guest5.traffic.busyPerHour = 6;
    guest5.traffic.busyLoad = 0.35;
    guest5.traffic.seed = 206;
    add(guest5);

    DemoNetwork larkspur5;  // on a radar-checked channel
    larkspur5.ssid = "Larkspur_5G";
    larkspur5.bssid = address(0x22, 0x91, 0x4B, 0x07, 0xE6, 0x31);
    larkspur5.band = 1;
    larkspur5.channel = 52;
    larkspur5.protocols = P::Protocol80211a | P::Protocol80211n | P::Protocol80211ac;
    larkspur5.maxDataRateKbps = 173300;
    larkspur5.rssiDbm = -82;
    larkspur5.sightingChance = 0.6;
    larkspur5.traffic.clientsDbm = {-86};
    larkspur5.traffic.load = 0.04;
    larkspur5.traffic.seed = 207;
    add(larkspur5);

    DemoNetwork lab5;
    lab5.ssid = "Nordvik-Lab";
    lab5.bssid = address(0x2A, 0x6E, 0x13, 0x90, 0x4D, 0x02);
    lab5.band = 1;
    lab5.channel = 116;
    lab5.widthMHz = 80;
    lab5.segment1 = 122;  // channels 116 to 128
    lab5.protocols = P::Protocol80211a | P::Protocol80211n | P::Protocol80211ac | P::Protocol80211ax;
    lab5.maxDataRateKbps = 1201000;
    lab5.rssiDbm = -76;
    lab5.traffic.clientsDbm = {-81, -78};
    lab5.traffic.load = 0.1;
    lab5.traffic.loadSwingDb = 5;
    lab5.traffic.seed = 208;
    add(lab5);

    DemoNetwork office5b;  // a second access point of the office network, down the corridor
    office5b.ssid = "Harbour-Office-5G";
    // The ssid is shared with office5, so the address tells the two apart and gives each its own
    // level shift at a site.
    office5b.bssid = address(0x02, 0x1F, 0x9A, 0x33, 0x71, 0x2D);
    office5b.band = 1;
    office5b.channel = 165;
    office5b.protocols = P::Protocol80211a | P::Protocol80211n;
    office5b.security = 3;
    office5b.cipher = 3;
    office5b.maxDataRateKbps = 150000;
    office5b.rssiDbm = -80;
    office5b.sightingChance = 0.75;
    office5b.traffic.clientsDbm = {-84};
    office5b.traffic.load = 0.05;
    office5b.traffic.seed = 209;
    add(office5b);
    return n;
}

}  // namespace

double DemoNetwork::primaryCentreMHz() const {
    return band == 0 ? centre2p4(channel) : centre5(channel);
}

// Finds the middle of the whole occupied block, which differs from the primary channel's centre
// once channels are bonded. An 80 MHz network without segment1 falls through to the primary's
// centre.
double DemoNetwork::channelCentreMHz() const {
    if (widthMHz == 80 && segment1 != 0) {
        // The segment is read as a 5 GHz channel whatever the band says, so 80 MHz entries belong
        // in that band.
        return centre5(segment1);
    }
    if (widthMHz == 40) {
        // Bonded 20 MHz channels lie 20 MHz apart, so their common middle is 10 MHz from the
        // primary: channel 11 with secondary 2 gives 2462 - 10 = 2452 MHz.
        double offset = secondary == 1 ? 10.0 : secondary == 2 ? -10.0 : 0.0;
        return primaryCentreMHz() + offset;
    }
    return primaryCentreMHz();
}

namespace {

// Packs the six bytes into the low 48 bits, first byte highest, so different addresses give
// different keys: 0A 3C 51 10 22 01 becomes 0x0A3C51102201.
uint64_t addressKey(const std::array<uint8_t, 6>& bssid) {
    uint64_t key = 0;
    for (uint8_t byte : bssid) {
        key = key << 8 | byte;
    }
    return key;
}

}  // namespace

double DemoNetwork::rssiAt(const DemoSite& site) const {
    // Without a spread the table's level is returned as written, bypassing the limits below too.
    if (site.levelSpreadDb == 0) {
        return rssiDbm;
    }
    // Walls and distance: another room hears every network differently, though never
    // beyond about twice the spread.
    double shift = site.levelSpreadDb * std::clamp(gaussianHash(site.salt, addressKey(bssid)), -2.0, 2.0);
    // A spread of 6 and a draw of -2 shift a network by -12 dB; one at -85 would land at -97 and
    // is held at -88.
    return std::clamp(rssiDbm + shift, -88.0, -38.0);
}

// The reference stays valid until the program ends, and the initialisation of a local static is
// thread-safe.
const std::vector<DemoNetwork>& demoNetworks() {
    static const std::vector<DemoNetwork> networks = makeNetworks();
    return networks;
}

// Starts from a copy of the table's traffic settings and overwrites what follows from the channel
// or the site. Channel fields set in the table's traffic would therefore be lost.
WifiLink demoTraffic(const DemoNetwork& network, const DemoSite& site) {
    WifiLink link = network.traffic;
    link.channelCentreMHz = network.channelCentreMHz();
    link.channelWidthMHz = network.widthMHz;
    link.primaryCentreMHz = network.primaryCentreMHz();
    // The scan reports a beacon's level; data frames reach the spectrum at about the same,
    // and the clients are as much nearer or further as the access point.
    const double shift = network.rssiAt(site) - network.rssiDbm;
    // The shift above is measured after rssiAt has applied its limits: a network held at -88
    // instead of -97 moves its clients by 3 dB, not by 12.
    link.accessPointDbm = network.rssiAt(site);
    for (double& client : link.clientsDbm) {
        // Clients have wider limits than access points. The table's own values, -88 to -35 dBm,
        // pass unchanged when the shift is zero.
        client = std::clamp(client + shift, -92.0, -32.0);
    }
    link.seed = site.seed(link.seed);
    return link;
}

// Returns the networks of one band seen in one scan, in table order and owned by the caller. The
// scan number enters the keys unreduced, so a caller wanting an exact repeat of the loop must pass
// the same numbers again.
std::vector<std::unique_ptr<AccessPoint>> demoScan(int band, int scan, int scansPerLoop,
                                                   const DemoSite& site) {
    std::vector<std::unique_ptr<AccessPoint>> list;
    uint64_t index = 0;
    for (const DemoNetwork& n : demoNetworks()) {
        // Counted before either filter, so a network keeps its number whichever band is asked for
        // and whichever others are missing.
        ++index;
        if (n.band != band) {
            continue;
        }
        // Sighting and scatter use the same index and scan number; their different salts keep them
        // from sharing one draw.
        if (unitHash(site.seed(0xA5CA), index, static_cast<uint64_t>(scan)) >= n.sightingChance) {
            continue;
        }
        auto ap = std::make_unique<AccessPoint>();
        // Limited before the cast to a single byte. A longer name would be cut by bytes, even
        // inside a UTF-8 character.
        ap->ssidLength = static_cast<uint8_t>(std::min<size_t>(n.ssid.size(), AccessPoint::kMaxSsidLength));
        // Writes no terminator, so the length set above marks where the name ends.
        std::copy_n(n.ssid.begin(), ap->ssidLength, ap->ssid.begin());
        ap->bssid = n.bssid;
        ap->networkType = 1;
        ap->band = n.band;
        ap->protocols = n.protocols;
        // This is the primary channel; a reader needs the width, segment and secondary fields
        // below to place the whole block.
        ap->channel = n.channel;
        ap->channelSegment1 = n.segment1;
        // A second segment serves 160 and 80+80 MHz channels, and the widest block in the table is
        // 80 MHz.
        ap->channelSegment2 = 0;
        ap->channelWidth = n.widthMHz;
        ap->secondaryChannel = n.secondary;
        ap->security = n.security;
        ap->cipher = n.cipher;
        ap->maxDataRate = n.maxDataRateKbps;
        // Fading over minutes (people walking by, doors), and a scan's own scatter.
        PeriodicWander fading(site.seed(0xFADE) + index, scansPerLoop, 1, 30);
        // A level of -62 with fading at 0.5 and a scatter draw of -1 gives -62 + 1.5 - 1.2 =
        // -61.7, reported as -62. The sum is not limited again, so a reading can fall below the
        // -88 floor of rssiAt.
        double level = n.rssiAt(site) + 3.0 * fading.at(scan) +
                       1.2 * gaussianHash(site.seed(0x55CA), index, static_cast<uint64_t>(scan));
        ap->rssi = static_cast<float>(std::round(level));
        list.push_back(std::move(ap));
    }
    return list;
}
