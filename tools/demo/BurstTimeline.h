#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "demo/SpectralShape.h"

// One transmission: on the air from `start` to `end` seconds at a centre frequency, with
// its spectral shape and its peak reading in dBm. OFDM transmissions carry the ripple that
// multipath puts across their band (a sine over frequency, in dB).
struct Burst {
    double start = 0;
    double end = 0;
    double centreMHz = 0;
    double levelDbm = -100;
    SpectralShape shape;
    double rippleDb = 0;
    double ripplePeriodMHz = 10;
    double ripplePhase = 0;
    // A wideband emission read through a narrow filter for a short dwell varies from point
    // to point: the deviation of that variation, in dB.
    double scintillationDb = 0;
};

// The transmissions of one emitter over one loop of a recording, `period` seconds long.
// Bursts start within the loop; one that runs past its end continues at its beginning,
// so a recording that plays the loop again and again has no seam.
class BurstTimeline {
  public:
    explicit BurstTimeline(double period) : period_(period) {}

    double period() const { return period_; }
    // Bursts starting outside [0, period) are brought into it.
    void add(Burst burst);
    size_t size() const { return bursts_.size(); }
    const std::vector<Burst>& bursts() const;

    // Calls `visit(burst)` for every burst on the air at some time of [t, t + dwell).
    template <typename Visit>
    void forEachOverlapping(double t, double dwell, Visit visit) const;

  private:
    void sort() const;

    double period_;
    double longest_ = 0;
    mutable bool sorted_ = true;
    mutable std::vector<Burst> bursts_;
};

template <typename Visit>
void BurstTimeline::forEachOverlapping(double t, double dwell, Visit visit) const {
    sort();
    if (bursts_.empty()) {
        return;
    }
    double local = t - period_ * std::floor(t / period_);
    // A burst seen from the previous or the next lap of the loop counts as well.
    for (int lap = -1; lap <= 1; ++lap) {
        double shift = lap * period_;
        double from = local - shift - longest_;
        double to = local - shift + dwell;
        if (to < 0 || from >= period_) {
            continue;
        }
        auto first = std::lower_bound(bursts_.begin(), bursts_.end(), from,
                                      [](const Burst& b, double s) { return b.start < s; });
        for (auto it = first; it != bursts_.end() && it->start < to; ++it) {
            if (it->end + shift > local && it->start + shift < local + dwell) {
                visit(*it);
            }
        }
    }
}
