/*
 * Simulates radio emitters on a loop of `period` seconds. A factory first fixes what must hold for
 * the whole loop, such as calls, a beacon phase or Wi-Fi demand, then gives piecewise a closure
 * that fills ten-second stretches from a generator keyed by seed and start time. Sparse or
 * periodic burst sources are laid out in one go instead, and MicrowaveOven computes power per
 * sweep point without bursts. What two pieces must agree on has to come from captured state or a
 * hashed index, since each piece has its own generator.
 */
#include "demo/Transmitters.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kMicro = 1e-6;
// The busy transmitters are made ten seconds at a time.
constexpr double kPieceS = 10.0;

// Takes a duration but stores an end time. Ripple and scintillation keep the defaults of Burst, so
// callers that want them set them afterwards.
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

// The random draws of one piece of an emitter: the same piece always draws the same.
RandomStream pieceRandom(uint64_t seed, double from) {
    // The start is keyed in sixteenths of a second, so 10 s becomes 160, and rounding hides tiny
    // floating-point differences in `from`. Two pieces of one emitter must start at least a
    // sixteenth apart to draw differently.
    return RandomStream(mixBits(seed * 0x2545F4914F6CDD1DULL) ^
                        static_cast<uint64_t>(std::llround(from * 16)));
}

// An emitter made a piece at a time by `make(timeline, from, to, random)`.
template <typename Make>
std::unique_ptr<Emitter> piecewise(double period, uint64_t seed, Make make) {
    // The closure holds copies of the seed and of `make`, so nothing it uses may refer to locals
    // of the factory. Because the generator is rebuilt from `from` on each call, a piece does not
    // depend on which pieces were made before it.
    return std::make_unique<PiecewiseEmitter>(period, kPieceS,
                                              [seed, make](BurstTimeline& piece, double from, double to) {
                                                  RandomStream random = pieceRandom(seed, from);
                                                  make(piece, from, to, random);
                                              });
}

// What a network's clients ask of the air, on a grid of a tenth of a second: each
// client's share of airtime in every cell, and the total.
struct WifiDemand {
    static constexpr double kCellS = 0.1;
    size_t clients = 0;
    size_t cells = 0;
    std::vector<float> share;  // client-major: share[c * cells + cell]
    std::vector<float> total;

    size_t cellOf(double t) const {
        // Times outside the grid read the nearest cell: 0.25 s is cell 2, a negative time is cell
        // 0, and a time at or past the end is the last cell. The grid must hold at least one cell,
        // or cells - 1 would wrap around.
        return std::min(cells - 1, static_cast<size_t>(std::max(0.0, t / kCellS)));
    }
};

// Decides the load of every client for the whole loop before any frame exists, so that
// neighbouring pieces agree on who is busy. One stream serves all the clients in turn; a draw
// added for one client therefore changes the clients after it.
WifiDemand wifiDemand(const WifiLink& link, double period) {
    WifiDemand d;
    // A network without listed clients still gets one, matching the stand-alone client level that
    // wifiTraffic adds in that case.
    d.clients = std::max<size_t>(1, link.clientsDbm.size());
    d.cells = static_cast<size_t>(std::ceil(period / WifiDemand::kCellS));
    d.share.assign(d.clients * d.cells, 0.0f);
    d.total.assign(d.cells, 0.0f);
    RandomStream random(link.seed * 1000003ULL + 13);
    // One client usually takes most of the traffic, and which one changes over minutes.
    std::vector<double> weight(d.clients);
    double sum = 0;
    for (double& w : weight) {
        // The small constant keeps each client from vanishing and the sum above zero for the
        // division further down.
        w = random.exponential(1.0) + 0.05;
        sum += w;
    }
    // The heavy sessions of the network, each of one client.
    const double meanGap = link.busyPerHour > 0 ? 3600.0 / link.busyPerHour : 0;
    struct Heavy {
        double start;
        double end;
        double riseS;
        double fallS;
        double load;
        size_t client;
    };
    std::vector<Heavy> heavy;
    if (meanGap > 0) {
        // A firstBusyS of zero or more pins the first session and takes no draw. Later gaps run
        // from the end of one session to the start of the next, so 6 per hour means gaps of 600 s
        // on average, with the sessions' own length on top.
        for (double t = link.firstBusyS >= 0 ? link.firstBusyS : random.exponential(meanGap); t < period;) {
            Heavy h;
            h.start = t;
            h.end = t + random.uniform(link.busy.minS, link.busy.maxS);
            h.riseS = random.uniform(0.3, 2.0) * link.busy.rampS;
            h.fallS = random.uniform(0.3, 3.0) * link.busy.rampS;
            h.load = link.busyLoad * random.uniform(0.55, 1.15);
            h.client = static_cast<size_t>(random.uniformInt(0, static_cast<int>(d.clients) - 1));
            heavy.push_back(h);
            t = h.end + random.exponential(meanGap);
        }
    }
    for (size_t c = 0; c < d.clients; ++c) {
        // Each client has its own drift seed, so their loads rise and fall independently. The
        // harmonics start at the second, which makes the slowest change half the loop long.
        const SampledWander drift(PeriodicWander(link.seed * 31 + 40 + c, period, 2, 40), period);
        // A client is in use for minutes at a time, then left idle for minutes (a laptop
        // closed, a phone in a pocket), when it sends next to nothing.
        const ActivityWindows inUse = sessions({50, 480, 200, 4.0}, link.seed * 97 + c, period);
        // The clients' bases add up to 1.8 times the link's load before the burst factors. With a
        // load of 0.2 and weights 1 and 3, they are 0.09 and 0.27.
        const double base = link.load * weight[c] / sum * 1.8;
        // Traffic comes in bursts: a client is busy for half a second or so, then idle
        // for a second or two; in a heavy session it is rarely idle.
        bool active = random.chance(0.4);
        double until = 0;
        for (size_t cell = 0; cell < d.cells; ++cell) {
            const double t = (static_cast<double>(cell) + 0.5) * WifiDemand::kCellS;
            double heavyLoad = 0;
            for (const Heavy& h : heavy) {
                // A session still counts during its fall, after its nominal end. With an end at
                // 100 s and a fall of 4 s, the load at 101 s is three quarters of the full value.
                if (h.client != c || t < h.start || t >= h.end + h.fallS) {
                    continue;
                }
                double rise = std::min(1.0, (t - h.start) / h.riseS);
                double fall = t <= h.end ? 1.0 : 1.0 - (t - h.end) / h.fallS;
                // The larger load wins instead of the sum, because the tail of one session can
                // reach into the next one of the same client.
                heavyLoad = std::max(heavyLoad, h.load * std::min(rise, fall));
            }
            if (t >= until) {
                active = !active;
                double mean = active ? 0.5 : (heavyLoad > 0 ? 0.25 : 1.4);
                // The extra cell makes a phase last at least one cell, since the state is only
                // examined once per cell. Idle phases are drawn shorter during a heavy session,
                // but a phase already running is not cut short when a session begins.
                until = t + random.exponential(mean) + WifiDemand::kCellS;
            }
            double burst = active ? 2.3 : 0.35;
            double use = 0.04 + 0.96 * inUse.weight(t, period);
            // The swing is in dB, so it multiplies the load: a loadSwingDb of 3 with the drift at
            // 1 about doubles it, and at -1 about halves it.
            double load = base * use * std::pow(10.0, link.loadSwingDb * drift.at(t) / 10.0) * burst;
            if (heavyLoad > 0) {
                load += heavyLoad * (active ? 1.1 : 0.55) * random.uniform(0.8, 1.2);
            }
            // Applied last, so that a quiet window silences heavy sessions as well as the ordinary
            // traffic; its ramps fade both out together.
            load *= 1.0 - link.quiet.weight(t, period);
            d.share[c * d.cells + cell] = static_cast<float>(load);
            d.total[cell] += static_cast<float>(load);
        }
    }
    for (float& total : d.total) {
        // Kept below 1 because wifiTraffic derives the idle time from (1 - load) / load. At 0.92
        // the mean idle time is still about 0.087 of the busy time.
        total = std::min(total, 0.92f);
    }
    return d;
}

}  // namespace

// Takes the largest weight, so overlapping windows do not exceed 1. No windows at all gives 0,
// which is why emitters that treat an empty list as permanently on test empty() first.
double ActivityWindows::weight(double t, double period) const {
    double w = 0;
    for (const Window& window : windows) {
        w = std::max(w, windowWeight(t, window.start, window.end, rampS, period));
    }
    return w;
}

ActivityWindows sessions(const SessionPattern& pattern, uint64_t seed, double period,
                         const ActivityWindows& avoid) {
    // Sessions are cut at the end of the loop instead of wrapping. The windows to avoid must be in
    // order of start time, because `from` only moves forward while they are scanned.
    ActivityWindows result;
    result.rampS = pattern.rampS;
    RandomStream random(seed * 1000003ULL + 7);
    double t = random.uniform(0, pattern.meanGapS);
    while (t < period) {
        double end = std::min(t + random.uniform(pattern.minS, pattern.maxS), period);
        // Cut at the stretches to avoid: what lies inside them is dropped.
        double from = t;
        for (const ActivityWindows::Window& a : avoid.windows) {
            if (a.end <= from || a.start >= end) {
                continue;
            }
            // A remainder is kept only if it is longer than both ramps together. With ramps of 4
            // s, a session from 100 to 200 and a stretch to avoid from 130 to 150 leave 100 to 130
            // and 150 to 200; a remainder of 8 s or less is dropped.
            if (a.start > from + 2 * pattern.rampS) {
                result.windows.push_back({from, a.start});
            }
            from = a.end;
        }
        // If the last avoided stretch reaches past the session, `from` now lies beyond `end` and
        // this test drops the rest.
        if (end > from + 2 * pattern.rampS) {
            result.windows.push_back({from, end});
        }
        // The added ramp keeps consecutive sessions at least that far apart, even when the drawn
        // gap is close to zero.
        t = end + pattern.rampS + random.exponential(pattern.meanGapS);
    }
    return result;
}

std::unique_ptr<Emitter> wifiTraffic(const WifiLink& link, double period) {
    // Computed once and shared as constant data: copies of the closure hold the same tables
    // instead of duplicating them, and making a piece cannot change what another one sees.
    auto demand = std::make_shared<const WifiDemand>(wifiDemand(link, period));
    auto clientWander =
        std::make_shared<const SampledWander>(PeriodicWander(link.seed * 31 + 2, period, 2, 12), period);
    RandomStream random(link.seed * 1000003ULL + 11);
    const SpectralShape dataShape =
        link.dsssData ? SpectralShape::dsss(link.chipRateMHz) : SpectralShape::ofdm(link.channelWidthMHz);
    const SpectralShape primaryShape =
        link.dsssBeacons ? SpectralShape::dsss(link.chipRateMHz) : SpectralShape::ofdm(20.0);
    // Beacons every 102.4 ms (100 time units), a few hundred bytes each. Whole beacon
    // intervals per loop keep their rhythm across the seam; the leftover fraction of an
    // interval is spread over them.
    const double beaconLength = link.dsssBeacons ? 0.0023 : 0.00036;
    const double beacons = std::floor(period / 0.1024);
    // For a loop of 180 s, 1757 whole intervals fit and the step becomes about 102.447 ms. The
    // period must be at least one interval long, or the count would be zero.
    const double beaconStep = period / beacons;
    const double beaconPhase = random.uniform(0, beaconStep);
    std::vector<double> clients = link.clientsDbm;
    if (clients.empty()) {
        clients.push_back(link.accessPointDbm - 8);
    }

    return piecewise(period, link.seed, [=](BurstTimeline& out, double from, double to, RandomStream& r) {
        // Starts at the first nominal beacon at or after `from` and stops before `to`, so that
        // neighbouring pieces neither repeat nor skip one. The jitter is added after this test and
        // may carry a beacon slightly past `to`.
        for (double i = std::ceil((from - beaconPhase) / beaconStep); beaconPhase + i * beaconStep < to;
             ++i) {
            double start = beaconPhase + i * beaconStep + r.uniform(0, 0.0008);
            out.add(makeBurst(start, beaconLength, link.primaryCentreMHz,
                              link.accessPointDbm + 1.0 * r.gaussian(), primaryShape));
        }
        auto clientLevel = [&](size_t c, double t) {
            // One wander serves all clients, so they swing together by up to clientSwingDb; the
            // differences between them come from their own base levels and the fading per frame.
            return clients[c] + link.clientSwingDb * clientWander->at(t);
        };
        // A frame's level varies from frame to frame: the people in the room, the
        // sender's antenna turned another way, now and then a deeper fade.
        auto fade = [&] { return 1.6 * r.gaussian() - (r.chance(0.08) ? r.uniform(3, 9) : 0.0); };

        // Probe requests and their responses, ARP, mDNS: short frames at the basic rate on
        // the primary channel, from the access point or any client, busy or not.
        for (double t = from + r.exponential(1.0 / link.backgroundPerS); t < to;
             t += r.exponential(1.0 / link.backgroundPerS)) {
            size_t c = static_cast<size_t>(r.uniformInt(0, static_cast<int>(clients.size()) - 1));
            bool fromAccessPoint = r.chance(0.45);
            // The fading is drawn where the burst is made, so the response below fades
            // independently of the request that caused it.
            double level = fromAccessPoint ? link.accessPointDbm : clientLevel(c, t);
            double length = (link.dsssBeacons ? r.uniform(0.4, 1.6) : r.uniform(0.05, 0.2)) * 1e-3;
            out.add(makeBurst(t, length, link.primaryCentreMHz, level + fade(), primaryShape));
            if (!fromAccessPoint && r.chance(0.5)) {
                // The probe response.
                double at = t + length + r.uniform(0.2, 2.0) * 1e-3;
                out.add(makeBurst(at, length * 1.6, link.primaryCentreMHz, link.accessPointDbm + fade(),
                                  primaryShape));
            }
        }

        // Data: frames and their acknowledgements, as dense as the clients' demand allows.
        double t = from + r.uniform(0, 0.002);
        while (t < to) {
            const size_t cell = demand->cellOf(t);
            const double load = demand->total[cell];
            if (load < 0.002) {
                // Jumps straight to the next cell instead of creeping through silence: at 3.42 s,
                // in cell 34, it resumes within 3 ms after 3.5 s. This also keeps a load near zero
                // out of the division that gives the idle time.
                t = (static_cast<double>(cell) + 1) * WifiDemand::kCellS + r.uniform(0, 0.003);
                continue;
            }
            // The client of this frame, by its share of the moment's traffic.
            double pick = r.uniform() * load;
            size_t c = 0;
            // Walks along the shares until the pick is used up: with shares of 0.3 and 0.1 and a
            // pick of 0.35, the first client leaves 0.05 and the second is chosen. Stopping at the
            // last client gives it any rounding remainder, so c stays a valid index.
            for (; c + 1 < demand->clients; ++c) {
                pick -= demand->share[c * demand->cells + cell];
                if (pick < 0) {
                    break;
                }
            }
            // Heavier traffic aggregates more into each frame.
            double median = (0.00015 + 0.0022 * load) * (link.dsssData ? 3.0 : 1.0);
            double duration =
                std::clamp(median * std::exp(0.7 * r.gaussian()), 0.00004, link.dsssData ? 0.012 : 0.0054);
            bool downlink = r.chance(0.62);
            double client = clientLevel(std::min(c, clients.size() - 1), t);
            double level = (downlink ? link.accessPointDbm : client) + fade();
            Burst frame = makeBurst(t, duration, link.channelCentreMHz, level, dataShape);
            if (!link.dsssData) {
                addMultipathRipple(frame, r, link.channelWidthMHz);
            } else {
                frame.scintillationDb = 0.8;
            }
            out.add(frame);
            // SIFS, then the acknowledgement or block acknowledgement from the other side.
            double sifs = link.dsssData ? 10 * kMicro : 16 * kMicro;
            double ackLength = link.dsssData ? 304 * kMicro : r.uniform(32, 68) * kMicro;
            // The level swaps sides relative to the frame: a downlink frame is answered at the
            // client's level and an uplink frame at the access point's, with a fade of its own.
            double ackLevel = (downlink ? client : link.accessPointDbm) + fade();
            Burst ack = makeBurst(t + duration + sifs, ackLength, link.channelCentreMHz, ackLevel, dataShape);
            if (!link.dsssData) {
                addMultipathRipple(ack, r, link.channelWidthMHz);
            }
            out.add(ack);
            // The idle time is scaled by the whole exchange. An exchange of 1 ms at a load of 0.25
            // draws 3 ms of idle time on average, before the fixed gap and backoff, so about a
            // quarter of the time is occupied.
            double busyTime = duration + sifs + ackLength;
            // DIFS and backoff, then whatever idle time the load leaves.
            double idle = 34 * kMicro + r.uniformInt(0, 15) * 9 * kMicro +
                          r.exponential(busyTime * (1.0 - load) / load);
            t += busyTime + idle;
        }
    });
}

std::unique_ptr<Emitter> bluetoothLink(const BluetoothLink& link, double period) {
    // At least one channel must remain, since hop() takes a remainder by the size of this list.
    std::vector<int> allowed;
    for (int c = 0; c < 79; ++c) {
        if (std::find(link.avoided.begin(), link.avoided.end(), c) == link.avoided.end()) {
            allowed.push_back(c);
        }
    }
    auto slaveWander =
        std::make_shared<const SampledWander>(PeriodicWander(link.seed * 31 + 3, period, 1, 30), period);
    return piecewise(period, link.seed, [=](BurstTimeline& out, double from, double to, RandomStream& r) {
        const double slot = 625 * kMicro;
        auto hop = [&](int64_t k) {
            // The channel depends only on the seed and the slot number, not on the piece's
            // generator, so changes to traffic or levels leave the hopping sequence as it was.
            uint64_t h = mixBits(link.seed * 0x100000001B3ULL + static_cast<uint64_t>(k));
            return 2402.0 + allowed[h % allowed.size()];
        };
        const SpectralShape gfsk = SpectralShape::bell(0.9);
        int64_t k = static_cast<int64_t>(std::ceil(from / slot));
        k += k % 2;  // the master transmits in even slots only
        const int64_t last = static_cast<int64_t>(std::ceil(to / slot));
        while (k < last) {
            double t = k * slot;
            bool on = link.active.empty() || link.active.weight(t, period) > 0.5;
            double slave = link.slaveDbm + 4 * slaveWander->at(t) + r.gaussian();
            if (on && r.chance(link.slotUse)) {
                double pick = r.uniform();
                // Packets take an odd number of slots, which puts the reply in an odd slot and the
                // next transmission in an even one. From slot 16000, a packet of 5 slots is
                // answered in 16005 and the master continues at 16006.
                int length = pick < 0.6 ? 5 : pick < 0.8 ? 3 : 1;
                double duration = length == 5 ? 2871 * kMicro : length == 3 ? 1622 * kMicro : 366 * kMicro;
                out.add(makeBurst(t, duration, hop(k), link.masterDbm + r.gaussian(), gfsk));
                int64_t reply = k + length;
                out.add(makeBurst(reply * slot, 126 * kMicro, hop(reply), slave, gfsk));
                k = reply + 1;
            } else {
                // Slots divisible by 48 are 30 ms apart. One that falls inside a data exchange is
                // passed over, as the exchange itself shows that the link is alive.
                if (on && k % 48 == 0) {
                    // Poll and null packets keep an idle link alive.
                    out.add(makeBurst(t, 126 * kMicro, hop(k), link.masterDbm + r.gaussian(), gfsk));
                    out.add(makeBurst(t + slot, 126 * kMicro, hop(k + 1), slave, gfsk));
                }
                k += 2;
            }
            k += k % 2;
        }
    });
}

std::unique_ptr<Emitter> bleAdvertiser(double intervalS, double levelDbm, uint64_t seed, double period) {
    // The 5 ms is the mean of the random delay of up to 10 ms added to each event. An interval of
    // 1 s on a loop of 180 s gives 179 events about 1.0056 s apart, a whole number that keeps the
    // spacing across the seam.
    const int events = std::max(1, static_cast<int>(std::floor(period / (intervalS + 0.005))));
    const double step = period / events;
    // Drawn from a separate stream, once for the loop; a phase drawn inside the closure would
    // differ from piece to piece.
    const double phase = RandomStream(seed * 1000003ULL + 19).uniform(0, step);
    return piecewise(period, seed, [=](BurstTimeline& out, double from, double to, RandomStream& r) {
        const double channels[] = {2402.0, 2426.0, 2480.0};
        const SpectralShape gfsk = SpectralShape::bell(1.0);
        for (double e = std::ceil((from - phase) / step); phase + e * step < to; ++e) {
            double t = phase + e * step + r.uniform(0, 0.010);
            double length = r.uniform(128, 376) * kMicro;
            for (double channel : channels) {
                // One event repeats the same length on the three channels in turn; `t` moves on
                // after each, so the bursts do not overlap.
                out.add(makeBurst(t, length, channel, levelDbm + 1.5 * r.gaussian(), gfsk));
                t += length + r.uniform(150, 600) * kMicro;
            }
        }
    });
}

// mainsPhase_ takes its seed from s_, because `settings` has already been moved from. Members are
// initialised in the order of their declaration, so s_ must stay declared ahead of it.
MicrowaveOven::MicrowaveOven(Settings settings, double period)
    : s_(std::move(settings)),
      period_(period),
      mainsPhase_(PeriodicWander(s_.seed * 31 + 6, period, 1, 60), period) {
    RandomStream random(s_.seed * 1000003ULL + 43);
    for (const ActivityWindows::Window& w : s_.cooking.windows) {
        // All draws for a use happen here, one use per cooking window. Sweeps can then be computed
        // in any order, and repeated, with the same result.
        Use use;
        use.start = w.start;
        use.end = w.end;
        // What is in the oven sets where the magnetron sits and how far it swings.
        use.baseMHz = s_.baseMHz + random.uniform(-4.0, 4.0);
        use.swingMHz = s_.swingMHz * random.uniform(0.75, 1.2);
        use.levelDbm = s_.levelDbm + random.uniform(-3.0, 2.0);
        use.driftMHz = random.uniform(-5.0, -1.5);
        bool low = random.chance(s_.lowPowerChance);
        use.dutyCycle = low ? random.uniform(0.45, 0.8) : 1.0;
        use.cycleS = random.uniform(12, 24);
        use.cyclePhase = random.uniform(0, use.cycleS);
        uses_.push_back(use);
    }
}

// Returns the first use that covers `t`, as a pointer into uses_, or null when the oven is off or
// in the off part of its power cycle. With a duty of 0.5, a cycle of 20 s and a phase of 5 s, it
// is on 3 s into the use (8 is below 10) and off at 6 s (11).
const MicrowaveOven::Use* MicrowaveOven::useAt(double t) const {
    for (const Use& use : uses_) {
        double into = wrapTime(t - use.start, period_);
        if (into < wrapTime(use.end - use.start, period_)) {
            if (use.dutyCycle < 1) {
                // A lower power setting: the magnetron is switched on and off.
                double cycle = std::fmod(into + use.cyclePhase, use.cycleS);
                if (cycle >= use.dutyCycle * use.cycleS) {
                    return nullptr;
                }
            }
            return &use;
        }
    }
    return nullptr;
}

// Adds the oven's power to what is already in `milliwatts`, which needs an entry for each sweep
// point. A point reads the strongest of eight instants within its dwell, as a peak detector would.
// Random values are hashed from the number of the mains cycle, so points that fall in the same
// firing see the same swing, length and jitter.
void MicrowaveOven::addTo(const SweepPlan& sweep, std::vector<double>& milliwatts) const {
    const double cycle = 1.0 / s_.mainsHz;
    const SpectralShape core = SpectralShape::bell(4.5);
    const int samples = 8;
    for (size_t i = 0; i < sweep.frequencyMHz.size(); ++i) {
        const double t0 = sweep.timeS[i];
        const Use* use = useAt(t0);
        if (use == nullptr) {
            continue;
        }
        const double f = sweep.frequencyMHz[i];
        const double length = wrapTime(use->end - use->start, period_);
        const double into = wrapTime(t0 - use->start, period_);
        // Warming up, the magnetron drifts; the first seconds after it starts are unsteady.
        const double warm = 1.0 - std::exp(-into / 40.0);
        const double unsteady = std::exp(-into / 1.5) + std::exp(-(length - into) / 0.8);
        double strongest = -200;
        for (int k = 0; k < samples; ++k) {
            double t = t0 + sweep.dwellS * (k + 0.5) / samples;
            // Within a sweep the firings keep the mains' rhythm; from sweep to sweep the
            // pattern moves, since the accessory's sweeps are not paced by the mains.
            double cycles = t / cycle + 6.0 * mainsPhase_.at(t);
            // The wander can make `cycles` negative near the start of the loop. Rounding down
            // still leaves a phase from 0 to 1, as -0.3 gives index -1 and phase 0.7, and the
            // wrapped unsigned key remains usable.
            int64_t index = static_cast<int64_t>(std::floor(cycles));
            double phase = cycles - std::floor(cycles);
            // Each firing conducts a little longer or shorter, as the mains voltage goes.
            const uint64_t key = static_cast<uint64_t>(index);
            double conducts = 0.5 + 0.04 * gaussianHash(s_.seed + 2, key);
            if (phase >= conducts) {
                continue;  // the magnetron conducts on one half cycle only
            }
            double p = phase / conducts;
            // The arch runs from 0 to 1 and back within one firing, carrying the frequency up by
            // the swing and down again. Its square root softens the level: an arch of 0.25 costs
            // 4.5 dB, and the very ends cost 9 dB.
            double arch = std::sin(3.141592653589793 * p);
            double swing = use->swingMHz * (1.0 + 0.07 * gaussianHash(s_.seed + 3, key));
            double jitter = (1.8 + 5.0 * unsteady) * gaussianHash(s_.seed, key);
            double centre = use->baseMHz + use->driftMHz * warm + swing * arch + jitter;
            double level =
                use->levelDbm - 9.0 * (1.0 - std::sqrt(arch)) + 0.8 * gaussianHash(s_.seed + 4, key);
            double db = level + core.relativeDb(f - centre, sweep.rbwMHz);
            // In steady running, the spray takes 6 to 10 percent of a firing at either end; an
            // unsteadiness of 1 adds another 20 percent to each.
            double sprayEdge = 0.06 + 0.04 * unitHash(s_.seed + 5, key) + 0.2 * unsteady;
            if (p < sprayEdge || p > 1.0 - sprayEdge) {
                // Starting and stopping, the magnetron sprays across the whole band.
                double spray = use->levelDbm - 30.0 + 5.0 * unsteady - 0.25 * std::fabs(f - use->baseMHz) +
                               3.0 * gaussianHash(s_.seed + 1, key, i);
                // The point index is part of the spray's key, so its noise differs across
                // frequency. It falls by 0.25 dB per MHz, or 10 dB at 40 MHz from the base
                // frequency.
                db = std::max(db, spray);
            }
            strongest = std::max(strongest, db);
        }
        // If no instant fell within a conducting part, `strongest` is still -200 and the point
        // receives nothing.
        if (strongest > -190) {
            milliwatts[i] += dbmToMilliwatts(strongest);
        }
    }
}

std::unique_ptr<Emitter> zigbeeNetwork(const ZigbeeNetwork& network, double period) {
    return piecewise(period, network.seed, [=](BurstTimeline& out, double from, double to, RandomStream& r) {
        const SpectralShape oqpsk = SpectralShape::bell(1.6);
        auto frame = [&](double t, double level) {
            double length = r.uniform(0.0006, 0.0042);
            out.add(makeBurst(t, length, network.centreMHz, level + r.gaussian(), oqpsk));
            // The acknowledgement after the 192 us turnaround.
            out.add(makeBurst(t + length + 192 * kMicro, 352 * kMicro, network.centreMHz,
                              network.coordinatorDbm + r.gaussian(), oqpsk));
        };
        for (double level : network.nodeDbm) {
            // Each piece starts the reports at a new random offset. With an interval of 30 s,
            // about one piece in three contains a report, which preserves the average rate when
            // the interval is longer than a piece.
            for (double t = from + r.uniform(0, network.reportIntervalS); t < to;
                 t += network.reportIntervalS * r.uniform(0.7, 1.3)) {
                frame(t, level);
            }
        }
        // Link status from the coordinator every 15 s.
        for (double t = 15.0 * std::ceil(from / 15.0); t < to; t += 15.0) {
            out.add(makeBurst(t + 0.4 * r.uniform(), 0.0016, network.centreMHz,
                              network.coordinatorDbm + r.gaussian(), oqpsk));
        }
        // Dimming a light: a stream of commands and their route through the mesh.
        for (double t = from; t < to;) {
            // Both branches advance `t`, outside a burst in steps of 50 ms, which limits how late
            // a burst window is noticed. Without any windows the weight is 0, so no commands are
            // sent.
            if (network.bursts.weight(t, period) > 0.5) {
                frame(t, network.coordinatorDbm);
                t += r.uniform(0.02, 0.08);
            } else {
                t += 0.05;
            }
        }
    });
}

std::unique_ptr<Emitter> hoppingPhone(const HoppingPhone& phone, double period) {
    auto handsetWander =
        std::make_shared<const SampledWander>(PeriodicWander(phone.seed * 31 + 7, period, 1, 40), period);
    return piecewise(period, phone.seed, [=](BurstTimeline& out, double from, double to, RandomStream& r) {
        const SpectralShape gfsk = SpectralShape::bell(phone.emissionWidthMHz);
        const double frame = 0.010;
        for (int64_t k = static_cast<int64_t>(std::ceil(from / frame)); k * frame < to; ++k) {
            double t = k * frame;
            // The hashed frame number selects the channel, and base and handset share it within a
            // frame. phone.channels must not be zero.
            uint64_t h = mixBits(phone.seed * 0x9E3779B1ULL + static_cast<uint64_t>(k));
            double channel =
                phone.firstChannelMHz + phone.channelSpacingMHz * static_cast<double>(h % phone.channels);
            if (phone.calls.weight(t, period) > 0.5) {
                out.add(makeBurst(t, 0.0042, channel, phone.baseDbm + 0.6 * r.gaussian(), gfsk));
                double handset = phone.handsetDbm + phone.handsetSwingDb * handsetWander->at(t);
                // Half a frame after the base: the two bursts fill 0 to 4.2 ms and 5 to 9.2 ms of
                // the 10 ms frame and leave a gap between them.
                out.add(makeBurst(t + 0.005, 0.0042, channel, handset + 0.6 * r.gaussian(), gfsk));
            } else if (k % 4 == 0) {
                // Idle: the base keeps its handsets in step with a short beacon.
                out.add(makeBurst(t, 0.0004, channel, phone.baseDbm + 0.6 * r.gaussian(), gfsk));
            }
        }
    });
}

std::unique_ptr<Emitter> burstSource(const BurstSource& source, double period) {
    // Shared by both ways of building below, so it works on whatever stretch it is given. The
    // source is copied in because the closure can outlive the caller's object.
    auto events = [source, period](BurstTimeline& out, double from, double to, RandomStream& r) {
        double t = from + (source.periodic ? r.uniform(0, source.meanIntervalS)
                                           : r.exponential(source.meanIntervalS));
        while (t < to) {
            if (source.active.empty() || source.active.weight(t, period) > 0.5) {
                double centre = source.channelsMHz[static_cast<size_t>(
                    r.uniformInt(0, static_cast<int>(source.channelsMHz.size()) - 1))];
                double duration = r.uniform(source.minDurationS, source.maxDurationS);
                double level = r.uniform(source.minDbm, source.maxDbm);
                // The repeats share channel, duration and base level. Bursts of 0.1 s with a gap
                // of 0.05 s start at 0, 0.15 and 0.30 s after `t`.
                for (int rep = 0; rep < source.repeats; ++rep) {
                    double start = t + rep * (duration + source.repeatGapS);
                    out.add(makeBurst(start, duration, centre, level + 0.5 * r.gaussian(), source.shape));
                }
            }
            // Time advances whether or not the source was active, so a periodic source keeps its
            // beat through its inactive windows.
            t += source.periodic ? source.meanIntervalS * r.uniform(0.9, 1.1)
                                 : r.exponential(source.meanIntervalS);
        }
    };
    if (source.periodic || source.meanIntervalS > 2.0) {
        // Few bursts, and a periodic sensor keeps its rhythm: all of the loop at once.
        BurstTimeline timeline(period);
        RandomStream random(source.seed * 1000003ULL + 31);
        events(timeline, 0, period, random);
        return std::make_unique<BurstEmitter>(std::move(timeline));
    }
    return piecewise(period, source.seed, events);
}

std::unique_ptr<Emitter> steadyCarrier(const SteadyCarrier& carrier, double period) {
    auto fade =
        std::make_shared<const SampledWander>(PeriodicWander(carrier.seed * 31 + 11, period, 3, 40), period);
    const bool hopping = carrier.channelsMHz.size() > 1;
    // A fixed carrier is cut into chunks of about 50 ms, because each burst has one level and the
    // fading can only show from chunk to chunk.
    const double piece = hopping ? carrier.hopDwellS : 0.05;
    // Rounding to a whole number of pieces closes the loop: a dwell of 0.35 s on 180 s gives 514
    // pieces of about 0.3502 s.
    const int64_t pieces = std::max<int64_t>(1, static_cast<int64_t>(std::llround(period / piece)));
    const double step = period / static_cast<double>(pieces);
    return piecewise(period, carrier.seed, [=](BurstTimeline& out, double from, double to, RandomStream& r) {
        // The bound on k stops rounding in k * step from adding a piece at the end of the loop,
        // where piece 0 already begins again.
        for (int64_t k = static_cast<int64_t>(std::ceil(from / step)); k < pieces && k * step < to; ++k) {
            double t = k * step;
            // Judged at the middle of the piece, which is then sent whole or left out whole.
            if (!carrier.active.empty() && carrier.active.weight(t + step / 2, period) < 0.5) {
                continue;
            }
            size_t channel = 0;
            if (hopping) {
                channel = mixBits(carrier.seed * 0x51ED27ULL + static_cast<uint64_t>(k)) %
                          carrier.channelsMHz.size();
            }
            double level = carrier.levelDbm + carrier.fadeDb * fade->at(t);
            // A hopping reader pauses a few milliseconds between channels.
            double length = hopping ? step - 0.004 : step;
            Burst b = makeBurst(t, length, carrier.channelsMHz[channel], level, carrier.shape);
            if (carrier.rippleDb > 0) {
                b.rippleDb = carrier.rippleDb * r.uniform(0.5, 1.0);
                b.ripplePeriodMHz = carrier.shape.widthMHz * r.uniform(0.1, 0.3);
                b.ripplePhase = kTwoPi * r.uniform();
                b.scintillationDb = 1.2;
            }
            out.add(b);
        }
    });
}

std::unique_ptr<Emitter> tdmaHandsets(const TdmaHandsets& handsets, double period) {
    struct Call {
        double start;
        double end;
        double centre;
        double level;
        double slot;
    };
    // The calls are drawn for the whole loop in advance, so that one crossing a piece boundary
    // keeps its channel, level and slot. The next gap starts at the end of a call, so calls do not
    // overlap.
    std::vector<Call> calls;
    RandomStream random(handsets.seed * 1000003ULL + 41);
    for (double t = random.exponential(handsets.meanGapS); t < period;) {
        Call call;
        call.start = t;
        // A call lasts at least 3 s unless the end of the loop cuts it.
        call.end = std::min(t + random.exponential(handsets.meanCallS) + 3.0, period);
        call.centre = handsets.channelsMHz[static_cast<size_t>(
            random.uniformInt(0, static_cast<int>(handsets.channelsMHz.size()) - 1))];
        call.level = random.uniform(handsets.minDbm, handsets.maxDbm);
        // One of eight slots, 0 to about 4.04 ms into the frame, held for the whole call.
        call.slot = random.uniformInt(0, 7) * 0.000577;
        calls.push_back(call);
        t = call.end + random.exponential(handsets.meanGapS);
    }
    return piecewise(period, handsets.seed, [=](BurstTimeline& out, double from, double to, RandomStream& r) {
        const SpectralShape gmsk = SpectralShape::bell(0.2);
        const double frame = 0.004615;
        for (const Call& call : calls) {
            if (call.end <= from || call.start >= to) {
                continue;
            }
            // Continues the call's own frame rhythm in this piece: a call from 7.001 s seen by a
            // piece from 10 s skips 650 frames and resumes at 10.00075 s. A call that starts
            // inside the piece skips none.
            double first = call.start + frame * std::ceil(std::max(0.0, from - call.start) / frame);
            for (double s = first; s < call.end && s < to; s += frame) {
                out.add(
                    makeBurst(s + call.slot, 0.000577, call.centre, call.level + 0.8 * r.gaussian(), gmsk));
            }
        }
    });
}
