#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "demo/BurstTimeline.h"
#include "demo/SignalMath.h"

// Where and when one sweep measures: the centre frequency and the start time of every
// point, how long the receiver dwells on a point and its resolution bandwidth.
struct SweepPlan {
    std::vector<double> frequencyMHz;
    std::vector<double> timeS;
    double dwellS = 0.001;
    double rbwMHz = 0.4;
};

// How an accessory sweeps a band: `points` points from `startMHz` in steps of `stepMHz`,
// one sweep every `sweepSeconds`, measured in `segments` passes. Interleaved segments
// measure every n-th point in turn (segment s takes the points s, s + n, ...); otherwise
// the band is swept from its low end up.
struct SweepGeometry {
    double startMHz = 2400;
    double stepMHz = 100.0 / 255.0;
    int points = 256;
    double sweepSeconds = 0.25;
    int segments = 1;
    bool interleaved = false;

    double frequencyOf(int point) const { return startMHz + stepMHz * point; }
    SweepPlan plan(double sweepStart) const;
};

// One source of RF energy in a band.
class Emitter {
  public:
    virtual ~Emitter() = default;
    // Adds what the receiver reads of this emitter at each point of the sweep, in
    // milliwatts, to `milliwatts`.
    virtual void addTo(const SweepPlan& sweep, std::vector<double>& milliwatts) const = 0;
};

// An emitter whose transmissions are known in advance as a timeline. Bursts of one
// emitter do not add up (a receiver with a peak detector reads the strongest).
class BurstEmitter : public Emitter {
  public:
    explicit BurstEmitter(BurstTimeline timeline) : timeline_(std::move(timeline)) {}
    void addTo(const SweepPlan& sweep, std::vector<double>& milliwatts) const override;
    const BurstTimeline& timeline() const { return timeline_; }

  private:
    BurstTimeline timeline_;
};

// An emitter too busy to hold a whole recording's transmissions at once (a Wi-Fi network,
// a Bluetooth link): they are made a piece of the loop at a time as the sweeps reach
// them, and only the pieces in use are kept. `make(piece, from, to)` fills `piece` with
// the bursts starting in [from, to); a burst may run past `to` by up to a piece's length.
// The pieces divide the loop evenly, about `pieceS` seconds each; making a piece again
// gives the same bursts.
class PiecewiseEmitter : public Emitter {
  public:
    using Maker = std::function<void(BurstTimeline& piece, double from, double to)>;
    PiecewiseEmitter(double period, double pieceS, Maker make);
    void addTo(const SweepPlan& sweep, std::vector<double>& milliwatts) const override;

  private:
    struct Piece {
        int64_t index = -1;
        BurstTimeline timeline{1};
        double latestEnd = 0;  // of its bursts
    };
    std::shared_ptr<const Piece> piece(int64_t index) const;

    double period_;
    int64_t pieces_;
    double pieceS_;
    Maker make_;
    // The last few pieces made: sweeps move forwards, so a handful is enough.
    mutable std::vector<std::shared_ptr<const Piece>> kept_;
    mutable size_t next_ = 0;
};

// The receiver's own noise: a floor in dBm, a gentle ripple of its frequency response
// across the band, a slow drift with temperature and a small spread from point to point.
struct NoiseFloor {
    double levelDbm = -98;
    double spreadDb = 0.8;  // deviation from point to point
    double rippleDb = 1.0;  // peak ripple across the band
    double driftDb = 0.4;   // peak drift over the loop
    uint64_t seed = 1;
};

// Everything one recording of a band holds: the receiver's noise and the emitters, over a
// loop of `period` seconds. The recording's first sweep measures the loop at `startS`.
class BandScene {
  public:
    BandScene(double period, NoiseFloor noise, double startS = 0);

    double period() const { return period_; }
    void add(std::unique_ptr<Emitter> emitter) { emitters_.push_back(std::move(emitter)); }
    // The reading of sweep number `index` of the geometry, in dBm per point.
    std::vector<double> sweep(const SweepGeometry& geometry, int64_t index) const;

  private:
    double period_;
    double start_;
    NoiseFloor noise_;
    PeriodicWander drift_;
    std::vector<std::unique_ptr<Emitter>> emitters_;
};
