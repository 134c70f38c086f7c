/*
 * Supplies repeatable randomness and looping functions of time. The keyed hashes and RandomStream
 * both end in mixBits: a hash gives the same value for the same key whatever was drawn before,
 * while a stream's values depend on the order of its draws. PeriodicWander draws its harmonics
 * from a stream once and afterwards only evaluates them; SampledWander tabulates such a wander,
 * and windowWeight builds on wrapTime.
 */
#include "demo/SignalMath.h"

#include <algorithm>

namespace {
constexpr double kTwoPi = 6.283185307179586;
}

uint64_t mixBits(uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

double unitHash(uint64_t seed, uint64_t a, uint64_t b) {
    // The mixing is nested, so a and b are not interchangeable. The top 53 bits, as many as a
    // double holds exactly, are scaled by 2^-53, which keeps the result below 1.
    uint64_t h = mixBits(seed ^ mixBits(a ^ mixBits(b + 0x632BE59BD9B4E019ULL)));
    return static_cast<double>(h >> 11) * (1.0 / 9007199254740992.0);
}

double gaussianHash(uint64_t seed, uint64_t a, uint64_t b) {
    // Box-Muller on two draws: 2b and 2b+1 keep the pairs of neighbouring b apart, and 1 - u1
    // stays above 0, so the logarithm is finite.
    double u1 = unitHash(seed, a, 2 * b);
    double u2 = unitHash(seed, a, 2 * b + 1);
    return std::sqrt(-2.0 * std::log(1.0 - u1)) * std::cos(kTwoPi * u2);
}

uint64_t RandomStream::next() {
    state_ += 0x9E3779B97F4A7C15ULL;
    return mixBits(state_);
}

double RandomStream::uniform() {
    return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0);
}

int RandomStream::uniformInt(int low, int high) {
    // high must not be below low; 0 to 15 takes the remainder by 16.
    return low + static_cast<int>(next() % static_cast<uint64_t>(high - low + 1));
}

double RandomStream::gaussian() {
    double u1 = uniform();
    double u2 = uniform();
    return std::sqrt(-2.0 * std::log(1.0 - u1)) * std::cos(kTwoPi * u2);
}

PeriodicWander::PeriodicWander(uint64_t seed, double period, int firstHarmonic, int lastHarmonic)
    : period_(period), count_(0) {
    RandomStream random(seed);
    double power = 0;
    for (int k = std::max(1, firstHarmonic); k <= lastHarmonic && count_ < kMaxTerms; ++k) {
        // Slower terms dominate, as in most natural variation.
        double a = std::pow(static_cast<double>(k), -0.7) * (0.5 + random.uniform());
        harmonic_[count_] = k;
        amplitude_[count_] = a;
        phase_[count_] = kTwoPi * random.uniform();
        power += a * a / 2;
        ++count_;
    }
    // About 2.2 deviations map to +-1; the rare excursions beyond are clamped.
    double scale = power > 0 ? 1.0 / (2.2 * std::sqrt(power)) : 0;
    for (int i = 0; i < count_; ++i) {
        amplitude_[i] *= scale;
    }
}

double PeriodicWander::at(double t) const {
    double v = 0;
    for (int i = 0; i < count_; ++i) {
        v += amplitude_[i] * std::sin(kTwoPi * harmonic_[i] * t / period_ + phase_[i]);
    }
    return std::clamp(v, -1.0, 1.0);
}

SampledWander::SampledWander(const PeriodicWander& wander, double period)
    : step_(period / std::max(1.0, std::round(period))) {
    // The step is close to one second and fits the period a whole number of times: 10.4 s gives 10
    // steps of 1.04 s. With at least one step there are two values, which at() needs for its
    // size() - 2.
    const int n = static_cast<int>(std::round(period / step_));
    values_.resize(static_cast<size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        values_[static_cast<size_t>(i)] = wander.at(i * step_);
    }
}

double SampledWander::at(double t) const {
    const double x = std::max(0.0, t / step_);
    const size_t i = std::min(static_cast<size_t>(x), values_.size() - 2);
    const double f = std::min(1.0, x - static_cast<double>(i));
    return values_[i] + f * (values_[i + 1] - values_[i]);
}

double wrapTime(double t, double period) {
    double w = std::fmod(t, period);
    return w < 0 ? w + period : w;
}

double windowWeight(double t, double start, double end, double ramp, double period) {
    // On a loop of 180 s, a window from 170 to 10 wraps to a length of 20.
    double length = wrapTime(end - start, period);
    if (length == 0) {
        return 0;
    }
    double into = wrapTime(t - start, period);  // time since the window opened
    if (into >= length) {
        return 0;
    }
    double edge = std::min(into, length - into);
    if (ramp <= 0 || edge >= ramp) {
        return 1;
    }
    return 0.5 - 0.5 * std::cos(3.141592653589793 * edge / ramp);
}
