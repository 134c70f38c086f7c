#include "demo/PowerTraces.h"

#include <algorithm>
#include <cmath>

#include "demo/SignalMath.h"

namespace {

constexpr double kMicro = 1e-6;
constexpr double kTwoPi = 6.283185307179586;

// One transmission in a trace: it ramps up from `start` to `level`, holds with its own
// envelope and ramps down at `end` (seconds from the first sample).
enum class Envelope {
    Ofdm,      // short training (low crest factor), long training, then Rayleigh-like symbols
    Constant,  // GFSK: flat
    Dsss,      // Barker-spread DBPSK: a small ripple at the chip rate
};

struct Pulse {
    double start;
    double end;
    double level;
    Envelope envelope;
};

double pulseDbAt(const Pulse& p, double t, RandomStream& random, double& smoothed) {
    const double rise = 0.35 * kMicro;
    if (t < p.start - rise || t > p.end + rise) {
        return -200;
    }
    double ramp = 1.0;
    if (t < p.start + rise) {
        ramp = std::clamp((t - (p.start - rise)) / (2 * rise), 0.0, 1.0);
    } else if (t > p.end - rise) {
        ramp = std::clamp(((p.end + rise) - t) / (2 * rise), 0.0, 1.0);
    }
    double envelopeDb = 0;
    double since = t - p.start;
    switch (p.envelope) {
        case Envelope::Ofdm:
            if (since < 8 * kMicro) {
                // Ten repeats of a 0.8 us short symbol: a steady, gently periodic envelope.
                envelopeDb = -1.0 + 1.2 * std::sin(kTwoPi * since / (0.8 * kMicro));
            } else {
                // Exponentially distributed instantaneous power, smoothed by the detector.
                double e = -std::log(1.0 - random.uniform());
                smoothed = 0.6 * smoothed + 0.4 * e;
                envelopeDb = 10.0 * std::log10(std::max(smoothed, 0.05));
            }
            break;
        case Envelope::Constant:
            envelopeDb = 0.15 * random.gaussian() - 0.3 * (since / (100 * kMicro));
            break;
        case Envelope::Dsss:
            envelopeDb = 0.9 * std::sin(kTwoPi * since / (1.0 * kMicro) + 3 * random.uniform()) * 0.5 +
                         0.4 * random.gaussian();
            break;
    }
    return p.level + envelopeDb + 10.0 * std::log10(std::max(ramp, 1e-4));
}

std::vector<double> render(const std::vector<Pulse>& pulses, const PowerTraceGeometry& g,
                           RandomStream& random) {
    std::vector<double> dbm(static_cast<size_t>(g.samples));
    std::vector<double> smoothed(pulses.size(), 1.0);
    for (int i = 0; i < g.samples; ++i) {
        double t = i * g.samplePeriodS;
        double mw = dbmToMilliwatts(kPowerMeterFloorDbm + 0.6 * random.gaussian());
        for (size_t k = 0; k < pulses.size(); ++k) {
            double db = pulseDbAt(pulses[k], t, random, smoothed[k]);
            if (db > -190) {
                mw += dbmToMilliwatts(db);
            }
        }
        dbm[static_cast<size_t>(i)] = milliwattsToDbm(mw);
    }
    return dbm;
}

}  // namespace

PowerTrace powerTrace(int signal, const PowerTraceGeometry& g, int64_t index) {
    RandomStream random(0x90E4ULL * 131 + static_cast<uint64_t>(signal) * 7919 +
                        static_cast<uint64_t>(index) * 104729 + static_cast<uint64_t>(g.samples));
    const double span = g.samples * g.samplePeriodS;
    const double trigger = g.triggerIndex * g.samplePeriodS;
    // The slow drift of the traffic at this trace's moment, each value -1 to 1.
    const double moment = static_cast<double>(index) * g.traceSeconds;
    const uint64_t driftSeed = 0x9D1F7ULL + static_cast<uint64_t>(signal) * 31;
    const double share = PeriodicWander(driftSeed, g.loopS, 1, 12).at(moment);
    const double nearDrift = PeriodicWander(driftSeed + 1, g.loopS, 1, 12).at(moment);
    const double farDrift = PeriodicWander(driftSeed + 2, g.loopS, 1, 12).at(moment);
    std::vector<Pulse> pulses;
    PowerTrace trace;

    // The strongest transmitter triggers the meter; a weaker one is caught only by the
    // automatic trigger, at whatever moment it fires.
    auto place = [&](double level, double length, Envelope envelope) {
        if (level > g.triggerDbm + 1.0) {
            trace.triggered = true;
            pulses.push_back({trigger, trigger + length, level, envelope});
        } else {
            double start = random.uniform(-0.3, 0.9) * span;
            pulses.push_back({start, start + length, level, envelope});
        }
        return pulses.back();
    };

    switch (signal) {
        case 1: {  // Wi-Fi: a frame, and after a short inter-frame space its acknowledgement
            double pick = random.uniform();
            bool near = random.chance(0.8 + 0.08 * share);
            // The near sender drifts, but stays where the demo presets trigger on it.
            double level = near ? -25.5 + 2.0 * nearDrift + 3.0 * random.gaussian()
                                : -47.0 + 3.0 * farDrift + 3.0 * random.gaussian();
            double length = pick < 0.25  ? random.uniform(24, 44) * kMicro
                            : pick < 0.6 ? random.uniform(40, 0.55 * span / kMicro) * kMicro
                                         : random.uniform(0.9, 20.0) * span;
            Pulse frame = place(level, length, Envelope::Ofdm);
            double ackStart = frame.end + 16 * kMicro;
            if (ackStart < span) {
                double ackLevel = random.chance(0.5) ? -33.0 + 2.0 * nearDrift + 3 * random.gaussian()
                                                     : -44.0 + 2.0 * farDrift + 3 * random.gaussian();
                pulses.push_back(
                    {ackStart, ackStart + random.uniform(28, 44) * kMicro, ackLevel, Envelope::Ofdm});
            }
            break;
        }
        case 2: {  // the base station of a cordless phone (strong) or its handset
            bool base = random.chance(0.72 + 0.06 * share);
            double level = base ? -24.0 + 1.0 * nearDrift + 0.8 * random.gaussian()
                                : -35.0 + 2.5 * farDrift + 1.5 * random.gaussian();
            double length = random.uniform(1.0, 1.2) * 4200 * kMicro;
            Pulse burst = place(level, length, Envelope::Constant);
            if (!trace.triggered && burst.start > 0) {
                // The free-running trace may also hold the end of the previous slot.
                double previousEnd = burst.start - 800 * kMicro;
                pulses.push_back({previousEnd - 4200 * kMicro, previousEnd, level, Envelope::Constant});
            }
            break;
        }
        case 3: {  // 802.11b: long-preamble frames, then an acknowledgement
            double level = random.chance(0.78 + 0.08 * share)
                               ? -25.5 + 2.0 * nearDrift + 2.5 * random.gaussian()
                               : -44.0 + 3.0 * farDrift + 2.5 * random.gaussian();
            double length =
                random.chance(0.3) ? random.uniform(0.5, 0.85) * span : random.uniform(1.0, 30.0) * span;
            Pulse frame = place(level, length, Envelope::Dsss);
            double ackStart = frame.end + 10 * kMicro;
            if (ackStart < span) {
                pulses.push_back(
                    {ackStart, ackStart + 304 * kMicro, level - 6 + 2 * random.gaussian(), Envelope::Dsss});
            }
            break;
        }
        default:
            break;
    }
    trace.dbm = render(pulses, g, random);
    // Had anything crossed the level, the meter would have triggered on it: a free-running
    // trace holds only what stays below (its transmitters were further away).
    for (int attempt = 0; attempt < 8 && !trace.triggered; ++attempt) {
        double peak = *std::max_element(trace.dbm.begin(), trace.dbm.end());
        if (peak < g.triggerDbm - 0.5) {
            break;
        }
        for (Pulse& p : pulses) {
            p.level -= peak - (g.triggerDbm - 2.0);
        }
        trace.dbm = render(pulses, g, random);
    }
    return trace;
}
