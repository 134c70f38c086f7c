#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

// Levels are dBm as the accessory reports them; power adds in milliwatts.
inline double dbmToMilliwatts(double dbm) {
    return std::pow(10.0, dbm / 10.0);
}
inline double milliwattsToDbm(double milliwatts) {
    return 10.0 * std::log10(milliwatts);
}

// Random numbers keyed by integers. Every emitter draws from its own key, so adding one
// emitter to a scene changes nothing in the others, and a recording comes out byte for
// byte the same on every build (no library distribution whose output may differ).
uint64_t mixBits(uint64_t x);
double unitHash(uint64_t seed, uint64_t a, uint64_t b = 0);      // [0, 1)
double gaussianHash(uint64_t seed, uint64_t a, uint64_t b = 0);  // mean 0, deviation 1

// Sequential random numbers for building timelines of one emitter.
class RandomStream {
  public:
    explicit RandomStream(uint64_t seed) : state_(mixBits(seed ^ 0x5DEECE66DULL)) {}

    uint64_t next();
    double uniform();  // [0, 1)
    double uniform(double low, double high) { return low + (high - low) * uniform(); }
    int uniformInt(int low, int high);  // low to high, both included
    double gaussian();
    double exponential(double mean) { return -mean * std::log(1.0 - uniform()); }
    bool chance(double probability) { return uniform() < probability; }

  private:
    uint64_t state_;
};

// A smooth random function of time that repeats every `period` seconds, so that a
// recording built from it loops without a seam. It is a sum of the harmonics
// `firstHarmonic` to `lastHarmonic` of the period (the last sets the fastest change) and
// stays within -1 to 1.
class PeriodicWander {
  public:
    PeriodicWander(uint64_t seed, double period, int firstHarmonic, int lastHarmonic);
    double at(double t) const;

  private:
    static constexpr int kMaxTerms = 48;
    double period_;
    int count_;
    int harmonic_[kMaxTerms];
    double amplitude_[kMaxTerms];
    double phase_[kMaxTerms];
};

// A wander read once a second and joined by straight lines: the same slow changes at a
// fraction of the cost, for values read at every frame or every point of a sweep.
class SampledWander {
  public:
    SampledWander(const PeriodicWander& wander, double period);
    double at(double t) const;  // t within [0, period]; beyond it, the nearest end

  private:
    double step_;
    std::vector<double> values_;
};

// Weight 0 to 1 of a window [start, end) on a loop of `period` seconds, with raised-cosine
// ramps of `ramp` seconds inside both ends. A window may wrap past the end of the loop.
double windowWeight(double t, double start, double end, double ramp, double period);

// `t` brought into [0, period).
double wrapTime(double t, double period);
