/*
 * Keeps bursts in loop time and sorts them lazily: adding only notes that the order broke, and the
 * next read restores it.
 */
#include "demo/BurstTimeline.h"

#include <cmath>

void BurstTimeline::add(Burst burst) {
    double length = burst.end - burst.start;
    // Rounding down also wraps negative starts: with a period of 10, -3 becomes 7.
    double start = burst.start - period_ * std::floor(burst.start / period_);
    burst.start = start;
    burst.end = start + length;
    longest_ = std::max(longest_, length);
    if (!bursts_.empty() && bursts_.back().start > start) {
        sorted_ = false;
    }
    bursts_.push_back(burst);
}

const std::vector<Burst>& BurstTimeline::bursts() const {
    sort();
    return bursts_;
}

void BurstTimeline::sort() const {
    if (!sorted_) {
        std::stable_sort(bursts_.begin(), bursts_.end(),
                         [](const Burst& a, const Burst& b) { return a.start < b.start; });
        sorted_ = true;
    }
}
