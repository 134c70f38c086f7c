/*
 * Builds the simulated radio bands of the demo: each scene function makes a noise floor and a
 * BandScene, adds the transmitters its signal or region calls for, and hands the scene to the
 * caller. A transmitter starts as a settings struct, gets its times of use from a seeded draw, and
 * is then turned into a source and added. Its seed must be set first, because the times are drawn
 * from it. The 2.4 and 5 GHz scenes move their seeds by site and keep a quiet stretch; the sub-GHz
 * scenes do neither, so a region and period give the same settings for every model.
 */
#include "demo/DemoScenes.h"

#include <cmath>

#include "demo/DemoNetworks.h"
#include "demo/Transmitters.h"

namespace {

using Windows = std::vector<ActivityWindows::Window>;

// Wraps a list of start and end times, in seconds of the loop, with one ramp for all of them.
ActivityWindows windows(Windows list, double ramp = 0.2) {
    ActivityWindows w;
    w.windows = std::move(list);
    w.rampS = ramp;
    return w;
}

// Each value is computed from the first rather than from its neighbour, so rounding errors do not
// add up along the grid. The last value is first + step * (count - 1): channelGrid(902.75, 0.5,
// 50) ends at 927.25. A count of zero gives an empty grid.
std::vector<double> channelGrid(double first, double step, int count) {
    std::vector<double> grid;
    for (int i = 0; i < count; ++i) {
        grid.push_back(first + step * i);
    }
    return grid;
}

// The stretch of the story in which nobody uses the networks or much else: each
// transmitter falls silent at its own moment of 50 s, all are silent for a minute, and
// each comes back at its own moment of the next 40 s. Beacons, background frames and
// the advertising of Bluetooth tags go on throughout.
ActivityWindows quietFor(uint64_t seed) {
    // The draw depends on the seed alone, so every call for one transmitter gives the same
    // stretch. The latest stop is 790 s and the earliest restart 850 s, which leaves the common
    // minute of silence whatever the seeds are. These are fixed seconds, not fractions of the
    // period, so a much shorter loop would not reach them.
    RandomStream random(seed * 7477 + 5);
    double stop = 740 + random.uniform(0, 50);
    double restart = 850 + random.uniform(0, 40);
    return windows({{stop, restart}}, 2.0);
}

// Uses of a thing at random over the story, none in its quiet stretch.
ActivityWindows usesOf(SessionPattern pattern, uint64_t seed, double period) {
    // The same seed draws the sessions and the quiet stretch they have to avoid, so a caller needs
    // to pass only one.
    return sessions(pattern, seed, period, quietFor(seed));
}

// Takes its own copy of the link and fills in the quiet stretch from link.seed, replacing any the
// caller set. The seed must therefore be final before the call.
void addWifi(BandScene& scene, WifiLink link, double period) {
    link.quiet = quietFor(link.seed);
    scene.add(wifiTraffic(link, period));
}

// Band 0 selects the 2.4 GHz networks and band 1 the 5 GHz ones, as the two scene functions below
// pass them.
void addNetworks(BandScene& scene, int band, const DemoSite& site, double period) {
    for (const DemoNetwork& network : demoNetworks()) {
        if (network.band == band) {
            addWifi(scene, demoTraffic(network, site), period);
        }
    }
}

// ---- 2.4 GHz ----------------------------------------------------------------

void addBluetoothAndFriends(BandScene& scene, const DemoSite& site, double period) {
    // A phone playing music to a headset, its hopping map steering clear of the busy
    // network on channel 1.
    BluetoothLink audio;
    audio.masterDbm = -70;
    audio.slaveDbm = -61;
    audio.slotUse = 0.22;
    // Bluetooth channel c lies at 2402 + c MHz, so channels 0 to 20 cover 2402 to 2422 MHz, the
    // width of Wi-Fi channel 1 around 2412 MHz.
    for (int c = 0; c <= 20; ++c) {
        audio.avoided.push_back(c);
    }
    // The site moves the seed, so this link behaves differently at each site that has its own
    // salt. Numbers such as 301 and 302 keep the sources of one site apart; a new source needs a
    // number of its own.
    audio.seed = site.seed(301);
    audio.active = usesOf({60, 420, 200, 0.1}, audio.seed, period);
    scene.add(bluetoothLink(audio, period));
    // A keyboard and mouse: light traffic over the whole band while someone works.
    BluetoothLink desk;
    desk.masterDbm = -74;
    desk.slaveDbm = -70;
    desk.slotUse = 0.015;
    desk.seed = site.seed(302);
    desk.active = usesOf({240, 900, 60, 0.1}, desk.seed, period);
    scene.add(bluetoothLink(desk, period));
    // Fitness band, tag and watch advertising: the Bluetooth beacons, quiet stretch or not.
    scene.add(bleAdvertiser(0.1525, -73, site.seed(311), period));
    scene.add(bleAdvertiser(0.2113, -81, site.seed(312), period));
    scene.add(bleAdvertiser(1.0225, -67, site.seed(313), period));

    MicrowaveOven::Settings oven;
    oven.mainsHz = site.mainsHz;
    oven.levelDbm = -40;
    oven.seed = site.seed(321);
    // Someone heats lunch early on, then the oven is used now and then.
    oven.cooking = usesOf({15, 150, 600, 0.05}, oven.seed, period);
    // The fixed lunch goes ahead of the drawn windows. It starts at 24 s and lasts 20 s plus 30 s
    // times the hash: a hash of 0.5 ends it at 59 s. Only the window list changes, so the ramp
    // drawn with the pattern applies to lunch as well.
    oven.cooking.windows.insert(oven.cooking.windows.begin(), {24, 24 + 20 + 30 * unitHash(oven.seed, 1)});
    scene.add(std::make_unique<MicrowaveOven>(oven, period));

    ZigbeeNetwork lights;  // channel 25, clear of the Wi-Fi channels
    // Zigbee channels are 5 MHz apart from channel 11 at 2405 MHz, so channel 25 is 2405 + 14 * 5
    // = 2475 MHz, and the neighbour's channel 15 below is 2425 MHz.
    lights.centreMHz = 2475;
    lights.coordinatorDbm = -63;
    lights.nodeDbm = {-71, -76, -80, -84};
    lights.reportIntervalS = 4;
    lights.seed = site.seed(331);
    // Bursts for switching the lights, on top of the regular reports, and kept out of the quiet
    // stretch. The neighbour's sensors get no bursts.
    lights.bursts = usesOf({2, 9, 70, 0.1}, lights.seed, period);
    scene.add(zigbeeNetwork(lights, period));
    ZigbeeNetwork sensors;  // a neighbour's, on channel 15
    sensors.centreMHz = 2425;
    sensors.coordinatorDbm = -81;
    sensors.nodeDbm = {-86, -88};
    sensors.reportIntervalS = 9;
    sensors.seed = site.seed(332);
    scene.add(zigbeeNetwork(sensors, period));
}

}  // namespace

// The noise has a seed for each signal as well as each site, so two recordings do not share one
// noise pattern. Signal 0, or a number without a case, gives a scene of noise alone. The site's
// storyStartS is handed to the scene, while all the windows here are written in loop time.
std::unique_ptr<BandScene> scene2p4GHz(int signal, const DemoSite& site, double period) {
    NoiseFloor noise;
    noise.levelDbm = -97;
    noise.seed = site.seed(2400 + static_cast<uint64_t>(signal));
    auto scene = std::make_unique<BandScene>(period, noise, site.storyStartS);
    switch (signal) {
        case 1:
            addNetworks(*scene, 0, site, period);
            addBluetoothAndFriends(*scene, site, period);
            break;
        case 2: {
            HoppingPhone phone;  // in a call for most of the loop
            phone.firstChannelMHz = 2402;
            phone.channelSpacingMHz = 0.864;
            // Ninety channels 0.864 MHz apart reach from 2402 to 2402 + 89 * 0.864 = 2478.9 MHz,
            // which stays inside the 2.4 GHz band. Raise the count or the spacing only with that
            // sum in mind.
            phone.channels = 90;
            phone.baseDbm = -39;
            phone.handsetDbm = -51;
            phone.handsetSwingDb = 6;
            phone.seed = site.seed(401);
            phone.calls = usesOf({60, 480, 90, 0.01}, phone.seed, period);
            // One call is certain from 10 s to 150 s, whatever the draw gives. That is loop time:
            // a site whose recording starts at 200 s opens after this call and depends on the
            // drawn ones.
            phone.calls.windows.insert(phone.calls.windows.begin(), {10, 150});
            scene->add(hoppingPhone(phone, period));
            HoppingPhone neighbour;  // idle, next door
            neighbour.firstChannelMHz = 2403.2;
            neighbour.channelSpacingMHz = 0.864;
            neighbour.channels = 88;
            neighbour.baseDbm = -72;
            neighbour.handsetDbm = -80;
            neighbour.seed = site.seed(402);
            neighbour.calls = usesOf({20, 200, 300, 0.01}, neighbour.seed, period);
            scene->add(hoppingPhone(neighbour, period));
            break;
        }
        case 3: {
            WifiLink camera;  // an 802.11b link on channel 3, busy while it streams
            // Channel n is centred on 2407 + 5n MHz, so channel 3 is 2422 and channel 9 below is
            // 2452. The primary channel has the same centre because these links use a single
            // channel.
            camera.channelCentreMHz = camera.primaryCentreMHz = 2422;
            camera.dsssData = camera.dsssBeacons = true;
            camera.accessPointDbm = -44;
            camera.clientsDbm = {-53};
            camera.load = 0.08;
            // Forty an hour comes to about twenty in a half-hour loop. In these spells busyLoad,
            // 0.45, stands against the usual load of 0.08.
            camera.busyPerHour = 40;  // streaming when it sees movement
            camera.busy = {30, 60, 0, 2.0};
            camera.busyLoad = 0.45;
            camera.seed = site.seed(501);
            addWifi(*scene, camera, period);
            WifiLink old;  // an old 802.11b network further away on channel 9
            old.channelCentreMHz = old.primaryCentreMHz = 2452;
            old.dsssData = old.dsssBeacons = true;
            old.accessPointDbm = -67;
            old.clientsDbm = {-73, -76};
            old.load = 0.06;
            old.loadSwingDb = 6;
            old.seed = site.seed(502);
            addWifi(*scene, old, period);
            break;
        }
        default:
            break;
    }
    return scene;
}

// Built like the 2.4 GHz scene, with noise seeds counted from 5000 so that they differ from those
// counted from 2400 there. An unlisted signal again leaves only noise.
std::unique_ptr<BandScene> scene5GHz(int signal, const DemoSite& site, double period) {
    NoiseFloor noise;
    noise.levelDbm = -95;
    noise.rippleDb = 1.5;
    noise.seed = site.seed(5000 + static_cast<uint64_t>(signal));
    auto scene = std::make_unique<BandScene>(period, noise, site.storyStartS);
    switch (signal) {
        case 1:
            addNetworks(*scene, 1, site, period);
            break;
        case 2: {
            HoppingPhone phone;  // a 5.8 GHz cordless phone
            phone.firstChannelMHz = 5727.0;
            phone.channelSpacingMHz = 1.2;
            // The hundred channels end at 5727 + 99 * 1.2 = 5845.8 MHz, inside the band that runs
            // from 5725 to 5850 MHz.
            phone.channels = 100;
            phone.baseDbm = -46;
            phone.handsetDbm = -57;
            phone.handsetSwingDb = 5;
            phone.emissionWidthMHz = 0.9;
            phone.seed = site.seed(601);
            phone.calls = usesOf({60, 420, 120, 0.01}, phone.seed, period);
            phone.calls.windows.insert(phone.calls.windows.begin(), {20, 140});
            scene->add(hoppingPhone(phone, period));
            break;
        }
        case 3: {
            // The first link is the near one, 16 dB stronger at its access point and with busy
            // spells; the second is fainter, lightly loaded and has none. Seeds 701 and 702 give
            // each its own traffic and its own moments of falling silent.
            for (int i = 0; i < 2; ++i) {
                WifiLink link;  // DSSS links in the 5.8 GHz band
                link.channelCentreMHz = link.primaryCentreMHz = i == 0 ? 5760 : 5805;
                link.dsssData = link.dsssBeacons = true;
                link.chipRateMHz = 10;
                link.accessPointDbm = i == 0 ? -52 : -68;
                // The values are written as doubles because an int chosen at run time would be a
                // narrowing conversion inside the braces and would not compile.
                link.clientsDbm = {i == 0 ? -60.0 : -74.0};
                link.load = i == 0 ? 0.15 : 0.07;
                link.loadSwingDb = 5;
                if (i == 0) {
                    link.busyPerHour = 14;
                    link.busy = {40, 80, 0, 2.0};
                    link.busyLoad = 0.45;
                }
                link.seed = site.seed(701 + static_cast<uint64_t>(i));
                addWifi(*scene, link, period);
            }
            break;
        }
        default:
            break;
    }
    return scene;
}

// Region 0 and any unknown number get the US span. The noise level of sceneSubGHz is worked out
// from this span too, so a change here also moves the noise floor.
RegionSpan subGHzRegionSpan(int region) {
    switch (region) {
        case 1:
            return {755, 787};
        case 2:
            return {862, 869};
        case 3:
            return {916, 928};
        case 4:
            return {917, 924};
        case 5:
            return {866, 927};
        case 6:
            return {299, 345};
        case 7:
            return {387, 464};
        default:
            return {902, 928};
    }
}

std::unique_ptr<BandScene> sceneSubGHz(int region, double period) {
    NoiseFloor noise;
    RegionSpan span = subGHzRegionSpan(region);
    // Narrower points see less noise.
    double binMHz = (span.highMHz - span.lowMHz) / 255.0;
    // Noise power grows with bandwidth, by 10 dB for each factor of ten, from -103 dBm at 0.3 MHz.
    // The US span of 26 MHz gives points 0.102 MHz apart and about -107.7 dBm; the 7 MHz of Europe
    // gives 0.027 MHz and about -113.4 dBm. A span of zero width would have no finite level.
    noise.levelDbm = -103.0 + 10.0 * std::log10(binMHz / 0.3);
    noise.spreadDb = 0.9;
    noise.seed = 900 + static_cast<uint64_t>(region);
    auto scene = std::make_unique<BandScene>(period, noise);
    BandScene& s = *scene;

    // The helpers below capture by reference and add straight to the scene, so they may be used
    // only within this function. LoRa bursts have a flat spectrum as wide as the channel and last
    // 0.05 to 0.9 s for every caller.
    auto lora = [&](std::vector<double> channels, double widthMHz, double meanInterval, double minDbm,
                    double maxDbm, uint64_t seed) {
        BurstSource src;
        src.channelsMHz = std::move(channels);
        src.shape = SpectralShape::flatTop(widthMHz);
        src.minDurationS = 0.05;
        src.maxDurationS = 0.9;
        src.meanIntervalS = meanInterval;
        src.minDbm = minDbm;
        src.maxDbm = maxDbm;
        src.seed = seed;
        s.add(burstSource(src, period));
    };
    // Like lora, but bell-shaped and with the durations left to the caller, since they run from 2
    // ms for meters to 2 s for garage doors.
    auto fsk = [&](std::vector<double> channels, double widthMHz, double minDuration, double maxDuration,
                   double meanInterval, double minDbm, double maxDbm, uint64_t seed) {
        BurstSource src;
        src.channelsMHz = std::move(channels);
        src.shape = SpectralShape::bell(widthMHz);
        src.minDurationS = minDuration;
        src.maxDurationS = maxDuration;
        src.meanIntervalS = meanInterval;
        src.minDbm = minDbm;
        src.maxDbm = maxDbm;
        src.seed = seed;
        s.add(burstSource(src, period));
    };
    // Sub-GHz transmitters have no quiet stretch: meters, sensors and readers keep going.
    auto usedAt = [&](SessionPattern pattern, uint64_t seed) { return sessions(pattern, seed, period); };
    auto reader = [&](std::vector<double> channels, double dwell, double level, SessionPattern uses,
                      uint64_t seed) {
        SteadyCarrier rfid;  // an RFID reader: a carrier with its modulation sidebands
        rfid.channelsMHz = std::move(channels);
        rfid.shape = SpectralShape::bell(0.15);
        rfid.levelDbm = level;
        rfid.fadeDb = 1.0;
        rfid.hopDwellS = dwell;
        // Set before the sessions are drawn, as the ramp travels in the pattern. It replaces
        // whatever the caller gave, which is why callers list three values only.
        uses.rampS = 0.01;
        rfid.active = usedAt(uses, seed);
        rfid.seed = seed;
        s.add(steadyCarrier(rfid, period));
    };
    // A carrier on the air while `uses` says (none: always).
    auto carrier = [&](std::vector<double> channels, SpectralShape shape, double level, double fade,
                       SessionPattern uses, uint64_t seed) {
        SteadyCarrier c;
        c.channelsMHz = std::move(channels);
        c.shape = shape;
        c.levelDbm = level;
        c.fadeDb = fade;
        // A pattern of {0, 0, 0} has no gap, so no sessions are drawn and the activity keeps its
        // default. With {3, 15, 35} the carrier comes and goes.
        if (uses.meanGapS > 0) {
            uses.rampS = 0.05;
            c.active = usedAt(uses, seed);
        }
        c.seed = seed;
        s.add(steadyCarrier(c, period));
    };

    // Seeds are 1000 + 100 * region + a running number, so 1204 is the fourth source of region 2.
    // Keep them distinct when adding a source, or two sources may draw from the same numbers.
    switch (region) {
        case 0:  // US 902-928: RFID, LoRaWAN, meter mesh, Z-Wave
            // Fifty channels 0.5 MHz apart, from 902.75 to 927.25 MHz. The two LoRa lines follow
            // the LoRaWAN plan: eight 125 kHz channels from 903.9 MHz and eight 500 kHz channels
            // from 923.3 MHz.
            reader(channelGrid(902.75, 0.5, 50), 0.4, -41, {10, 45, 70}, 1001);
            lora(channelGrid(903.9, 0.2, 8), 0.125, 3.5, -96, -70, 1002);
            lora(channelGrid(923.3, 0.6, 8), 0.5, 18, -86, -74, 1003);
            fsk(channelGrid(902.2, 0.4, 64), 0.15, 0.004, 0.03, 0.09, -101, -74, 1004);
            fsk({908.42, 916.0}, 0.1, 0.005, 0.04, 2.5, -84, -66, 1005);
            break;
        case 1: {  // China: a 700 MHz downlink below the 779-787 MHz short-range band
            // Filled in by hand because the carrier helper has no ripple setting. A width of 19.1
            // MHz around 768 covers 758.45 to 777.55 MHz, which leaves the band from 779 MHz free.
            SteadyCarrier nr;
            nr.channelsMHz = {768.0};
            nr.shape = SpectralShape::flatTop(19.1);
            nr.levelDbm = -84;
            nr.fadeDb = 2.0;
            nr.rippleDb = 2.5;
            nr.seed = 1101;
            s.add(steadyCarrier(nr, period));
            lora({779.5, 779.7, 779.9, 780.5, 780.7, 780.9}, 0.125, 3.0, -97, -72, 1102);
            fsk(channelGrid(784.1, 0.2, 14), 0.1, 0.005, 0.05, 0.6, -100, -78, 1103);
            break;
        }
        case 2:  // Europe 862-869: RFID, LoRaWAN, wireless M-Bus, alarms, a wireless headset
            reader({865.7, 866.3, 866.9, 867.5}, 2.0, -44, {15, 35, 80}, 1201);
            lora({868.1, 868.3, 868.5, 867.1, 867.3, 867.5, 867.7, 867.9}, 0.125, 2.5, -100, -74, 1202);
            fsk({868.95}, 0.12, 0.003, 0.012, 1.5, -98, -80, 1203);
            {
                // Filled in by hand because the fsk helper cannot repeat a burst, and an alarm
                // sends its message several times.
                BurstSource alarm;
                alarm.channelsMHz = {868.3, 868.65};
                alarm.shape = SpectralShape::bell(0.05);
                alarm.minDurationS = 0.01;
                alarm.maxDurationS = 0.02;
                alarm.meanIntervalS = 20;
                alarm.repeats = 3;
                alarm.repeatGapS = 0.02;
                alarm.minDbm = -84;
                alarm.maxDbm = -64;
                alarm.seed = 1204;
                s.add(burstSource(alarm, period));
            }
            carrier({864.2}, SpectralShape::bell(0.2), -77, 3.0, {0, 0, 0}, 1205);
            break;
        case 3:  // Japan 916-928: RFID, Wi-SUN meters, LoRa
            reader({916.8, 918.0, 919.2, 920.4}, 4.0, -47, {10, 40, 100}, 1301);
            fsk(channelGrid(922.4, 0.4, 14), 0.2, 0.002, 0.02, 0.25, -99, -75, 1302);
            lora({923.2, 923.4, 922.2, 922.4, 922.6}, 0.125, 5.0, -96, -72, 1303);
            break;
        case 4:  // Korea 917-924: RFID, LoRa, sensors
            reader(channelGrid(917.3, 0.6, 6), 0.4, -46, {20, 50, 110}, 1401);
            lora(channelGrid(922.1, 0.2, 7), 0.125, 3.0, -98, -74, 1402);
            fsk(channelGrid(921.1, 0.2, 5), 0.15, 0.005, 0.03, 1.2, -95, -78, 1403);
            break;
        case 5: {  // Singapore 866-927: RFID, GSM 900 handsets and cells, LTE uplink, LoRa
            reader({866.3, 866.9, 867.5}, 2.0, -50, {15, 25, 150}, 1501);
            TdmaHandsets gsm;
            // The GSM 900 handset channels, 0.2 MHz apart from 890.2 to 890.2 + 123 * 0.2 = 914.8
            // MHz. The cells are the separate carriers above 925 MHz.
            gsm.channelsMHz = channelGrid(890.2, 0.2, 124);
            gsm.minDbm = -88;
            gsm.maxDbm = -62;
            gsm.seed = 1502;
            s.add(tdmaHandsets(gsm, period));
            BurstSource lte;
            lte.channelsMHz = {897.5, 902.5, 907.5};
            // A 5 MHz LTE carrier fills 4.5 MHz, so neighbours 5 MHz apart keep a gap of 0.5 MHz.
            lte.shape = SpectralShape::flatTop(4.5);
            lte.minDurationS = 0.001;
            lte.maxDurationS = 0.008;
            lte.meanIntervalS = 0.02;
            lte.minDbm = -93;
            lte.maxDbm = -78;
            lte.seed = 1503;
            // Two time scales work together: bursts of 1 to 8 ms about every 20 ms, and only
            // within the sessions drawn here. The seed is read on this line, so it has to be set
            // above it.
            lte.active = usedAt({25, 40, 50, 0.5}, lte.seed);
            s.add(burstSource(lte, period));
            carrier({925.2, 925.8}, SpectralShape::bell(0.2), -61, 2.0, {0, 0, 0}, 1504);
            carrier({926.4}, SpectralShape::bell(0.2), -68, 2.0, {0, 0, 0}, 1505);
            lora({920.2, 920.4, 920.6, 923.2, 923.4}, 0.125, 4.0, -97, -75, 1506);
            reader(channelGrid(920.625, 0.5, 8), 0.4, -45, {12, 20, 160}, 1507);
            break;
        }
        case 6: {  // 315 MHz: key fobs, tyre sensors, garage doors
            BurstSource fob;
            fob.channelsMHz = {315.0};
            fob.shape = SpectralShape::bell(0.06);
            fob.minDurationS = 0.04;
            fob.maxDurationS = 0.06;
            fob.meanIntervalS = 22;
            fob.repeats = 3;
            fob.repeatGapS = 0.03;
            fob.minDbm = -58;
            fob.maxDbm = -40;
            fob.seed = 1601;
            s.add(burstSource(fob, period));
            BurstSource tyres;
            tyres.channelsMHz = {314.98, 315.02};
            tyres.shape = SpectralShape::bell(0.05);
            tyres.minDurationS = 0.008;
            tyres.maxDurationS = 0.014;
            tyres.meanIntervalS = 15;
            tyres.repeats = 8;
            tyres.repeatGapS = 0.1;
            tyres.minDbm = -86;
            tyres.maxDbm = -70;
            tyres.seed = 1602;
            s.add(burstSource(tyres, period));
            // Long transmissions of 0.8 to 2 s, about 40 s apart, as when someone holds a button
            // down; the fob bursts above last 0.06 s at most.
            fsk({310.0, 318.0, 300.0}, 0.05, 0.8, 2.0, 40, -72, -55, 1603);
            BurstSource fan;
            fan.channelsMHz = {303.875};
            fan.shape = SpectralShape::bell(0.05);
            fan.minDurationS = 0.025;
            fan.maxDurationS = 0.035;
            fan.meanIntervalS = 60;
            fan.repeats = 10;
            fan.repeatGapS = 0.01;
            fan.minDbm = -66;
            fan.maxDbm = -56;
            fan.seed = 1604;
            s.add(burstSource(fan, period));
            break;
        }
        case 7: {  // 433 MHz: TETRA cells, ISM sensors and remotes, LoRa, PMR446, a repeater
            // One call for each cell, because a call gives a single level to all its channels and
            // these cells are heard at levels from -70 down to -89 dBm.
            carrier({390.4125}, SpectralShape::bell(0.025), -70, 1.0, {0, 0, 0}, 1701);
            carrier({391.2875}, SpectralShape::bell(0.025), -77, 1.0, {0, 0, 0}, 1702);
            carrier({392.6375}, SpectralShape::bell(0.025), -84, 1.5, {0, 0, 0}, 1703);
            carrier({393.1125}, SpectralShape::bell(0.025), -89, 1.5, {0, 0, 0}, 1704);
            BurstSource weather;
            weather.channelsMHz = {433.92};
            weather.shape = SpectralShape::bell(0.08);
            weather.minDurationS = 0.006;
            weather.maxDurationS = 0.009;
            weather.meanIntervalS = 47;
            // The sensor reports on a regular beat of 47 s, unlike the other bursts here, whose
            // interval is a mean.
            weather.periodic = true;
            weather.repeats = 6;
            weather.repeatGapS = 0.01;
            weather.minDbm = -74;
            weather.maxDbm = -66;
            weather.seed = 1705;
            s.add(burstSource(weather, period));
            BurstSource remote;
            remote.channelsMHz = {433.92, 433.87};
            remote.shape = SpectralShape::bell(0.08);
            remote.minDurationS = 0.018;
            remote.maxDurationS = 0.022;
            remote.meanIntervalS = 28;
            remote.repeats = 10;
            remote.repeatGapS = 0.008;
            remote.minDbm = -62;
            remote.maxDbm = -48;
            remote.seed = 1706;
            s.add(burstSource(remote, period));
            lora({433.175, 433.375, 433.575}, 0.125, 8.0, -96, -80, 1707);
            // PMR446 channels are 12.5 kHz apart from 446.00625 MHz, so these two are channels 3
            // and 8. The width of 0.012 MHz keeps each within its own channel.
            carrier({446.03125}, SpectralShape::bell(0.012), -52, 2.0, {3, 15, 35}, 1708);
            carrier({446.09375}, SpectralShape::bell(0.012), -70, 2.0, {8, 16, 150}, 1709);
            carrier({439.2}, SpectralShape::bell(0.012), -62, 1.5, {4, 20, 60}, 1710);
            break;
        }
        // An unknown region still returns a scene: noise alone, at the level worked out for the US
        // span.
        default:
            break;
    }
    return scene;
}
