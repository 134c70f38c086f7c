#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "demo/BandScene.h"
#include "demo/BurstTimeline.h"
#include "demo/SignalMath.h"

// The kinds of transmitter a demo band holds, each turned into the emitter of its
// transmissions over one loop. Times are seconds, frequencies MHz, levels dBm as the
// accessory reads them at the transmission's peak.

// Stretches of a loop with more (or any) activity, e.g. a download, a phone call, an oven
// heating food. Weight 1 inside a window, 0 outside, with raised-cosine ramps.
struct ActivityWindows {
    struct Window {
        double start;
        double end;
    };
    std::vector<Window> windows;
    double rampS = 1.0;

    double weight(double t, double period) const;
    bool empty() const { return windows.empty(); }
};

// Random stretches of use over a loop, as people use a thing: each `minS` to `maxS`
// long, the gaps between them exponential with mean `meanGapS`. Whatever falls inside
// `avoid` (a stretch nobody uses anything) is cut away.
struct SessionPattern {
    double minS = 20;
    double maxS = 120;
    double meanGapS = 300;
    double rampS = 1.0;
};
ActivityWindows sessions(const SessionPattern& pattern, uint64_t seed, double period,
                         const ActivityWindows& avoid = {});

// A Wi-Fi network: its access point, its clients and their traffic. OFDM networks send
// data over the whole channel and beacons on the primary 20 MHz channel; an 802.11b
// network (or a 2.4 GHz one that keeps the 1 Mb/s basic rate for its beacons) sends
// DSSS. Each client has a level of its own (one beside the analyser, one across the
// floor) and a share of the traffic that drifts over minutes; heavy sessions (a video
// call, a download) come and go, and traffic comes in bursts, not at an even rate.
// Probe requests, ARP and mDNS keep a few short frames on the primary channel even when
// nobody uses the network.
struct WifiLink {
    double channelCentreMHz = 2437;  // centre of the 20, 40 or 80 MHz channel
    double channelWidthMHz = 20;
    double primaryCentreMHz = 2437;  // centre of the primary 20 MHz channel
    bool dsssData = false;           // DSSS frames (802.11b, or another DSSS link)
    double chipRateMHz = 11;         // of the DSSS frames and beacons
    bool dsssBeacons = false;        // beacons at 1 Mb/s
    double accessPointDbm = -60;
    std::vector<double> clientsDbm{-70};   // each client's level at the analyser
    double clientSwingDb = 0;              // the clients are carried about: their levels rise and fall
    double load = 0.1;                     // mean share of airtime outside heavy sessions, 0 to 1
    double loadSwingDb = 3;                // how far the load drifts over minutes (in dB of load)
    double busyLoad = 0.6;                 // share of airtime a heavy session takes
    double busyPerHour = 0;                // heavy sessions an hour
    SessionPattern busy{25, 150, 600, 3};  // their lengths (the gap follows busyPerHour)
    double firstBusyS = -1;                // when the first heavy session starts (-1 at random)
    double backgroundPerS = 1.0;           // probe requests, ARP, mDNS: frames a second
    ActivityWindows quiet;                 // stretches without data
    uint64_t seed = 1;
};
std::unique_ptr<Emitter> wifiTraffic(const WifiLink& link, double period);

// A Bluetooth BR/EDR link (audio to a headset): 1,600 hops a second over the 79 channels
// its adaptive map allows, multi-slot packets from the phone and short replies from the
// headset.
struct BluetoothLink {
    double masterDbm = -62;
    double slaveDbm = -58;
    double slotUse = 0.35;     // share of master slots that start a packet
    std::vector<int> avoided;  // channels (0 to 78) the adaptive hopping map leaves out
    ActivityWindows active;    // empty: always on
    uint64_t seed = 2;
};
std::unique_ptr<Emitter> bluetoothLink(const BluetoothLink& link, double period);

// A Bluetooth Low Energy advertiser: an advertising event on channels 37, 38 and 39 every
// interval plus a random delay of up to 10 ms.
std::unique_ptr<Emitter> bleAdvertiser(double intervalS, double levelDbm, uint64_t seed, double period);

// A microwave oven: the magnetron fires on every other half cycle of the mains (10 ms on
// and 10 ms off at 50 Hz, 8.3 ms at 60 Hz), its frequency swinging up and back during each
// firing, with broadband spray as it starts and stops. No two uses are alike: the load in
// it sets where the swing sits and how wide it is, the magnetron drifts as it warms, a
// lower power setting switches it on and off every few seconds, and each firing follows
// the mains voltage a little differently.
class MicrowaveOven : public Emitter {
  public:
    struct Settings {
        double mainsHz = 60;
        double baseMHz = 2442;
        double swingMHz = 22;
        double levelDbm = -42;
        ActivityWindows cooking;
        double lowPowerChance = 0.4;  // of a use at a power setting below full
        uint64_t seed = 3;
    };
    MicrowaveOven(Settings settings, double period);
    void addTo(const SweepPlan& sweep, std::vector<double>& milliwatts) const override;

  private:
    // One use of the oven.
    struct Use {
        double start;
        double end;
        double baseMHz;
        double swingMHz;
        double levelDbm;
        double driftMHz;   // over the use, as the magnetron warms
        double dutyCycle;  // of the power setting: 1 at full power
        double cycleS;     // of the power setting's switching
        double cyclePhase;
    };
    const Use* useAt(double t) const;

    Settings s_;
    double period_;
    std::vector<Use> uses_;
    SampledWander mainsPhase_;
};

// An IEEE 802.15.4 (ZigBee) network on one channel: sensors that report now and then,
// routers keeping their links, a coordinator acknowledging, and bursts of traffic when
// someone works the lights.
struct ZigbeeNetwork {
    double centreMHz = 2475;
    double coordinatorDbm = -66;
    std::vector<double> nodeDbm{-74, -79, -83};
    double reportIntervalS = 6;
    ActivityWindows bursts;
    uint64_t seed = 4;
};
std::unique_ptr<Emitter> zigbeeNetwork(const ZigbeeNetwork& network, double period);

// A frequency-hopping cordless phone (2.4 or 5.8 GHz): 10 ms frames, one hop a frame; the
// base transmits a short beacon when idle and both base and handset transmit during a
// call.
struct HoppingPhone {
    double firstChannelMHz = 2402;
    double channelSpacingMHz = 0.864;
    int channels = 90;
    double baseDbm = -40;
    double handsetDbm = -52;
    double handsetSwingDb = 4;
    double emissionWidthMHz = 0.7;
    ActivityWindows calls;
    uint64_t seed = 5;
};
std::unique_ptr<Emitter> hoppingPhone(const HoppingPhone& phone, double period);

// Narrow-band bursts on a set of channels: remote controls, sensors, meters, LoRa.
// Each transmission picks a channel, may be repeated a few times in a row (as key fobs
// and weather sensors do), and comes at random (exponential) or periodic intervals.
struct BurstSource {
    std::vector<double> channelsMHz;
    SpectralShape shape = SpectralShape::bell(0.05);
    double minDurationS = 0.01;
    double maxDurationS = 0.05;
    double meanIntervalS = 5;
    bool periodic = false;  // intervals of meanIntervalS +-10 %
    int repeats = 1;        // transmissions per event
    double repeatGapS = 0.02;
    double minDbm = -80;
    double maxDbm = -60;
    ActivityWindows active;  // empty: always
    uint64_t seed = 6;
};
std::unique_ptr<Emitter> burstSource(const BurstSource& source, double period);

// A transmitter that stays on its channel: broadcast and cellular carriers, trunked radio,
// an RFID reader on a fixed channel, a voice transmission. Its level fades slowly.
// Hopping over `channelsMHz` every `hopDwellS` when there is more than one channel (an
// RFID reader in the US band).
struct SteadyCarrier {
    std::vector<double> channelsMHz;
    SpectralShape shape = SpectralShape::bell(0.02);
    double levelDbm = -70;
    double fadeDb = 1.5;
    double hopDwellS = 0.4;
    double rippleDb = 0;     // an OFDM block's ragged top
    ActivityWindows active;  // empty: always on
    uint64_t seed = 7;
};
std::unique_ptr<Emitter> steadyCarrier(const SteadyCarrier& carrier, double period);

// GSM handsets: 577 us bursts once every 4.615 ms frame on their channel while a call
// lasts.
struct TdmaHandsets {
    std::vector<double> channelsMHz;
    double minDbm = -85;
    double maxDbm = -60;
    double meanCallS = 25;
    double meanGapS = 20;
    uint64_t seed = 8;
};
std::unique_ptr<Emitter> tdmaHandsets(const TdmaHandsets& handsets, double period);
