#include "demo/Transmitters.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kMicro = 1e-6;

Burst makeBurst(double start, double duration, double centre, double level, SpectralShape shape) {
    Burst b;
    b.start = start;
    b.end = start + duration;
    b.centreMHz = centre;
    b.levelDbm = level;
    b.shape = shape;
    return b;
}

// The frequency-selective fading of one OFDM frame: a few dB of ripple across its band.
void addMultipathRipple(Burst& b, RandomStream& random, double widthMHz) {
    b.scintillationDb = 1.0;
    b.rippleDb = random.uniform(0.4, 2.2);
    b.ripplePeriodMHz = widthMHz * random.uniform(0.35, 0.9);
    b.ripplePhase = kTwoPi * random.uniform();
}

double clampLoad(double load) {
    return std::clamp(load, 0.002, 0.92);
}

}  // namespace

double ActivityWindows::weight(double t, double period) const {
    double w = 0;
    for (const Window& window : windows) {
        w = std::max(w, windowWeight(t, window.start, window.end, rampS, period));
    }
    return w;
}

BurstTimeline wifiTraffic(const WifiLink& link, double period) {
    BurstTimeline timeline(period);
    RandomStream random(link.seed * 1000003ULL + 11);
    PeriodicWander loadWander(link.seed * 31 + 1, period, 2, 30);
    PeriodicWander clientWander(link.seed * 31 + 2, period, 1, 5);

    const SpectralShape dataShape =
        link.dsssData ? SpectralShape::dsss(link.chipRateMHz) : SpectralShape::ofdm(link.channelWidthMHz);
    const SpectralShape beaconShape =
        link.dsssBeacons ? SpectralShape::dsss(link.chipRateMHz) : SpectralShape::ofdm(20.0);

    // Beacons every 102.4 ms (100 time units), a few hundred bytes each.
    const double beaconInterval = 0.1024;
    const double beaconLength = link.dsssBeacons ? 0.0023 : 0.00036;
    const int beacons = static_cast<int>(std::floor(period / beaconInterval));
    const double beaconPhase = random.uniform(0, beaconInterval);
    // Whole beacon intervals per loop keep their rhythm across the seam; the leftover
    // fraction of an interval is spread over them.
    const double beaconStep = period / beacons;
    for (int i = 0; i < beacons; ++i) {
        double start = beaconPhase + i * beaconStep + random.uniform(0, 0.0008);
        timeline.add(makeBurst(start, beaconLength, link.primaryCentreMHz,
                               link.accessPointDbm + 1.0 * random.gaussian(), beaconShape));
    }

    // Data: frames and their acknowledgements, as dense as the load allows.
    double t = random.uniform(0, 0.01);
    while (t < period) {
        double load = link.load * std::pow(10.0, link.loadSwingDb * loadWander.at(t) / 10.0);
        load = std::max(load, link.busyLoad * link.busy.weight(t, period));
        // The traffic dies away into a quiet stretch and comes back after it.
        load = clampLoad(load) * (1.0 - link.quiet.weight(t, period));
        if (load < 0.002) {
            t += 0.01;
            continue;
        }
        // Heavier traffic aggregates more into each frame.
        double median = (0.00015 + 0.0022 * load) * (link.dsssData ? 3.0 : 1.0);
        double duration =
            std::clamp(median * std::exp(0.7 * random.gaussian()), 0.00004, link.dsssData ? 0.012 : 0.0054);
        bool downlink = random.chance(0.62);
        double client = link.clientDbm + link.clientSwingDb * clientWander.at(t);
        double level = (downlink ? link.accessPointDbm : client) + 1.3 * random.gaussian();
        Burst frame = makeBurst(t, duration, link.channelCentreMHz, level, dataShape);
        if (!link.dsssData) {
            addMultipathRipple(frame, random, link.channelWidthMHz);
        } else {
            frame.scintillationDb = 0.8;
        }
        timeline.add(frame);
        // SIFS, then the acknowledgement or block acknowledgement from the other side.
        double sifs = link.dsssData ? 10 * kMicro : 16 * kMicro;
        double ackLength = link.dsssData ? 304 * kMicro : random.uniform(32, 68) * kMicro;
        double ackLevel = (downlink ? client : link.accessPointDbm) + 1.3 * random.gaussian();
        Burst ack = makeBurst(t + duration + sifs, ackLength, link.channelCentreMHz, ackLevel, dataShape);
        if (!link.dsssData) {
            addMultipathRipple(ack, random, link.channelWidthMHz);
        }
        timeline.add(ack);
        double busyTime = duration + sifs + ackLength;
        // DIFS and backoff, then whatever idle time the load leaves.
        double idle = 34 * kMicro + random.uniformInt(0, 15) * 9 * kMicro +
                      random.exponential(busyTime * (1.0 - load) / load);
        t += busyTime + idle;
    }
    return timeline;
}

BurstTimeline bluetoothLink(const BluetoothLink& link, double period) {
    BurstTimeline timeline(period);
    RandomStream random(link.seed * 1000003ULL + 17);
    std::vector<int> allowed;
    for (int c = 0; c < 79; ++c) {
        if (std::find(link.avoided.begin(), link.avoided.end(), c) == link.avoided.end()) {
            allowed.push_back(c);
        }
    }
    const double slot = 625 * kMicro;
    const int64_t slots = static_cast<int64_t>(std::llround(period / slot));
    PeriodicWander slaveWander(link.seed * 31 + 3, period, 1, 6);
    auto hop = [&](int64_t k) {
        uint64_t h = mixBits(link.seed * 0x100000001B3ULL + static_cast<uint64_t>(k));
        return 2402.0 + allowed[h % allowed.size()];
    };
    const SpectralShape gfsk = SpectralShape::bell(0.9);
    int64_t k = 0;
    while (k < slots) {
        double t = k * slot;
        bool on = link.active.empty() || link.active.weight(t, period) > 0.5;
        if (on && random.chance(link.slotUse)) {
            double pick = random.uniform();
            int length = pick < 0.6 ? 5 : pick < 0.8 ? 3 : 1;
            double duration = length == 5 ? 2871 * kMicro : length == 3 ? 1622 * kMicro : 366 * kMicro;
            timeline.add(makeBurst(t, duration, hop(k), link.masterDbm + random.gaussian(), gfsk));
            int64_t reply = k + length;
            double slave = link.slaveDbm + 4 * slaveWander.at(t) + random.gaussian();
            timeline.add(makeBurst(reply * slot, 126 * kMicro, hop(reply), slave, gfsk));
            k = reply + 1;
        } else {
            if (on && k % 48 == 0) {
                // Poll and null packets keep an idle link alive.
                timeline.add(makeBurst(t, 126 * kMicro, hop(k), link.masterDbm + random.gaussian(), gfsk));
                timeline.add(
                    makeBurst(t + slot, 126 * kMicro, hop(k + 1), link.slaveDbm + random.gaussian(), gfsk));
            }
            k += 2;
        }
        if (k % 2 == 1) {
            ++k;  // the master transmits in even slots only
        }
    }
    return timeline;
}

BurstTimeline bleAdvertiser(double intervalS, double levelDbm, uint64_t seed, double period) {
    BurstTimeline timeline(period);
    RandomStream random(seed * 1000003ULL + 19);
    const double channels[] = {2402.0, 2426.0, 2480.0};
    const SpectralShape gfsk = SpectralShape::bell(1.0);
    const int events = std::max(1, static_cast<int>(std::floor(period / (intervalS + 0.005))));
    const double step = period / events;
    double phase = random.uniform(0, step);
    for (int e = 0; e < events; ++e) {
        double t = phase + e * step + random.uniform(0, 0.010);
        double length = random.uniform(128, 376) * kMicro;
        for (double channel : channels) {
            timeline.add(makeBurst(t, length, channel, levelDbm + 1.5 * random.gaussian(), gfsk));
            t += length + random.uniform(150, 600) * kMicro;
        }
    }
    return timeline;
}

MicrowaveOven::MicrowaveOven(Settings settings, double period)
    : s_(std::move(settings)),
      period_(period),
      warmUp_(s_.seed * 31 + 5, period, 1, 4),
      mainsPhase_(s_.seed * 31 + 6, period, 1, 8) {}

void MicrowaveOven::addTo(const SweepPlan& sweep, std::vector<double>& milliwatts) const {
    const double cycle = 1.0 / s_.mainsHz;
    const SpectralShape core = SpectralShape::bell(4.5);
    const int samples = 8;
    for (size_t i = 0; i < sweep.frequencyMHz.size(); ++i) {
        const double t0 = sweep.timeS[i];
        const double cooking = s_.cooking.weight(t0, period_);
        if (cooking < 0.5) {
            continue;
        }
        const double f = sweep.frequencyMHz[i];
        double strongest = -200;
        for (int k = 0; k < samples; ++k) {
            double t = t0 + sweep.dwellS * (k + 0.5) / samples;
            // Within a sweep the firings keep the mains' rhythm; from sweep to sweep the
            // pattern moves, since the accessory's sweeps are not paced by the mains.
            double cycles = t / cycle + 4.0 * mainsPhase_.at(t);
            int64_t index = static_cast<int64_t>(std::floor(cycles));
            double phase = cycles - std::floor(cycles);
            if (phase >= 0.5) {
                continue;  // the magnetron conducts on one half cycle only
            }
            double p = phase / 0.5;
            double arch = std::sin(3.141592653589793 * p);
            // Each firing swings a little differently; the oven drifts up as it warms.
            double jitter = 1.8 * gaussianHash(s_.seed, static_cast<uint64_t>(index));
            double centre = s_.baseMHz + 3.0 * warmUp_.at(t) + s_.swingMHz * arch + jitter;
            double level = s_.levelDbm - 9.0 * (1.0 - std::sqrt(arch));
            double db = level + core.relativeDb(f - centre, sweep.rbwMHz);
            if (p < 0.08 || p > 0.92) {
                // Starting and stopping, the magnetron sprays across the whole band.
                double spray = s_.levelDbm - 30.0 - 0.25 * std::fabs(f - s_.baseMHz) +
                               3.0 * gaussianHash(s_.seed + 1, static_cast<uint64_t>(index), i);
                db = std::max(db, spray);
            }
            strongest = std::max(strongest, db);
        }
        if (strongest > -190) {
            milliwatts[i] += dbmToMilliwatts(strongest);
        }
    }
}

BurstTimeline zigbeeNetwork(const ZigbeeNetwork& network, double period) {
    BurstTimeline timeline(period);
    RandomStream random(network.seed * 1000003ULL + 23);
    const SpectralShape oqpsk = SpectralShape::bell(1.6);
    auto frame = [&](double t, double level) {
        double length = random.uniform(0.0006, 0.0042);
        timeline.add(makeBurst(t, length, network.centreMHz, level + random.gaussian(), oqpsk));
        // The acknowledgement after the 192 us turnaround.
        timeline.add(makeBurst(t + length + 192 * kMicro, 352 * kMicro, network.centreMHz,
                               network.coordinatorDbm + random.gaussian(), oqpsk));
    };
    for (size_t n = 0; n < network.nodeDbm.size(); ++n) {
        double t = random.uniform(0, network.reportIntervalS);
        while (t < period) {
            frame(t, network.nodeDbm[n]);
            t += network.reportIntervalS * random.uniform(0.7, 1.3);
        }
    }
    // Link status from the coordinator every 15 s.
    for (double t = random.uniform(0, 15); t < period; t += 15.0) {
        timeline.add(
            makeBurst(t, 0.0016, network.centreMHz, network.coordinatorDbm + random.gaussian(), oqpsk));
    }
    // Dimming a light: a stream of commands and their route through the mesh.
    double t = 0;
    while (t < period) {
        if (network.bursts.weight(t, period) > 0.5) {
            frame(t, network.coordinatorDbm);
            t += random.uniform(0.02, 0.08);
        } else {
            t += 0.05;
        }
    }
    return timeline;
}

BurstTimeline hoppingPhone(const HoppingPhone& phone, double period) {
    BurstTimeline timeline(period);
    RandomStream random(phone.seed * 1000003ULL + 29);
    PeriodicWander handsetWander(phone.seed * 31 + 7, period, 1, 8);
    const SpectralShape gfsk = SpectralShape::bell(phone.emissionWidthMHz);
    const double frame = 0.010;
    const int64_t frames = static_cast<int64_t>(std::llround(period / frame));
    for (int64_t k = 0; k < frames; ++k) {
        double t = k * frame;
        uint64_t h = mixBits(phone.seed * 0x9E3779B1ULL + static_cast<uint64_t>(k));
        double channel =
            phone.firstChannelMHz + phone.channelSpacingMHz * static_cast<double>(h % phone.channels);
        if (phone.calls.weight(t, period) > 0.5) {
            timeline.add(makeBurst(t, 0.0042, channel, phone.baseDbm + 0.6 * random.gaussian(), gfsk));
            double handset = phone.handsetDbm + phone.handsetSwingDb * handsetWander.at(t);
            timeline.add(makeBurst(t + 0.005, 0.0042, channel, handset + 0.6 * random.gaussian(), gfsk));
        } else if (k % 4 == 0) {
            // Idle: the base keeps its handsets in step with a short beacon.
            timeline.add(makeBurst(t, 0.0004, channel, phone.baseDbm + 0.6 * random.gaussian(), gfsk));
        }
    }
    return timeline;
}

BurstTimeline burstSource(const BurstSource& source, double period) {
    BurstTimeline timeline(period);
    RandomStream random(source.seed * 1000003ULL + 31);
    double t = random.uniform(0, source.meanIntervalS);
    while (t < period) {
        if (source.active.empty() || source.active.weight(t, period) > 0.5) {
            double centre = source.channelsMHz[static_cast<size_t>(
                random.uniformInt(0, static_cast<int>(source.channelsMHz.size()) - 1))];
            double duration = random.uniform(source.minDurationS, source.maxDurationS);
            double level = random.uniform(source.minDbm, source.maxDbm);
            for (int r = 0; r < source.repeats; ++r) {
                double start = t + r * (duration + source.repeatGapS);
                timeline.add(
                    makeBurst(start, duration, centre, level + 0.5 * random.gaussian(), source.shape));
            }
        }
        t += source.periodic ? source.meanIntervalS * random.uniform(0.9, 1.1)
                             : random.exponential(source.meanIntervalS);
    }
    return timeline;
}

BurstTimeline steadyCarrier(const SteadyCarrier& carrier, double period) {
    BurstTimeline timeline(period);
    RandomStream random(carrier.seed * 1000003ULL + 37);
    PeriodicWander fade(carrier.seed * 31 + 11, period, 3, 40);
    const bool hopping = carrier.channelsMHz.size() > 1;
    const double piece = hopping ? carrier.hopDwellS : 0.05;
    const int64_t pieces = std::max<int64_t>(1, static_cast<int64_t>(std::llround(period / piece)));
    const double step = period / static_cast<double>(pieces);
    size_t channel = 0;
    for (int64_t k = 0; k < pieces; ++k) {
        double t = k * step;
        if (!carrier.active.empty() && carrier.active.weight(t + step / 2, period) < 0.5) {
            continue;
        }
        if (hopping) {
            channel =
                static_cast<size_t>(random.uniformInt(0, static_cast<int>(carrier.channelsMHz.size()) - 1));
        }
        double level = carrier.levelDbm + carrier.fadeDb * fade.at(t);
        // A hopping reader pauses a few milliseconds between channels.
        double length = hopping ? step - 0.004 : step;
        Burst b = makeBurst(t, length, carrier.channelsMHz[channel], level, carrier.shape);
        if (carrier.rippleDb > 0) {
            b.rippleDb = carrier.rippleDb * random.uniform(0.5, 1.0);
            b.ripplePeriodMHz = carrier.shape.widthMHz * random.uniform(0.1, 0.3);
            b.ripplePhase = kTwoPi * random.uniform();
            b.scintillationDb = 1.2;
        }
        timeline.add(b);
    }
    return timeline;
}

BurstTimeline tdmaHandsets(const TdmaHandsets& handsets, double period) {
    BurstTimeline timeline(period);
    RandomStream random(handsets.seed * 1000003ULL + 41);
    const SpectralShape gmsk = SpectralShape::bell(0.2);
    const double frame = 0.004615;
    double t = random.exponential(handsets.meanGapS);
    while (t < period) {
        double length = random.exponential(handsets.meanCallS) + 3.0;
        double centre = handsets.channelsMHz[static_cast<size_t>(
            random.uniformInt(0, static_cast<int>(handsets.channelsMHz.size()) - 1))];
        double level = random.uniform(handsets.minDbm, handsets.maxDbm);
        double slot = random.uniformInt(0, 7) * 0.000577;
        for (double s = t; s < t + length && s < t + period; s += frame) {
            timeline.add(makeBurst(s + slot, 0.000577, centre, level + 0.8 * random.gaussian(), gmsk));
        }
        t += length + random.exponential(handsets.meanGapS);
    }
    return timeline;
}
