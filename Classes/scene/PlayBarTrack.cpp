/*
 * Converts between times and places on the play-back track with two linear scales, fixed in the
 * constructor, which the other methods apply relative to the left end and the start time.
 */
#include "scene/PlayBarTrack.h"

#include <cmath>

PlayBarTrack::PlayBarTrack(float left, float width, int64_t startMs, int64_t endMs)
    : left_(left), width_(width), startMs_(startMs), endMs_(endMs) {
    // Either scale is zero where the other would be infinite (or not a number).
    const bool degenerate = !(width > 0.0f) || endMs == startMs;
    // A track 200 points wide standing for 100,000 ms has 0.002 points per millisecond and 500 ms
    // per point.
    pointsPerMs_ = degenerate ? 0.0 : width / static_cast<double>(endMs - startMs);
    msPerPoint_ = degenerate ? 0.0 : static_cast<double>(endMs - startMs) / width;
}

float PlayBarTrack::exactX(int64_t timeMs) const {
    return left_ + static_cast<float>(static_cast<double>(timeMs - startMs_) * pointsPerMs_);
}

float PlayBarTrack::x(int64_t timeMs) const {
    return std::round(exactX(timeMs));
}

float PlayBarTrack::visibleSpanStartX(int64_t timeMs) const {
    const float x = exactX(timeMs);
    return x < left_ ? x : std::round(x);
}

int64_t PlayBarTrack::timeAt(float x) const {
    return startMs_ + static_cast<int64_t>((x - left_) * msPerPoint_);
}

// On that track, a place 50 points from the left end has 75 seconds left; the cast drops fractions
// of a second.
int64_t PlayBarTrack::secondsToEnd(float x) const {
    const double span = static_cast<double>(endMs_ - startMs_);
    return static_cast<int64_t>((span - (x - left_) * msPerPoint_) / 1000.0);
}

int64_t PlayBarTrack::secondsBetween(float from, float to) const {
    return static_cast<int64_t>((to - from) * msPerPoint_ / 1000.0);
}

bool PlayBarTrack::nearLeftEnd(float x) const {
    return x <= left_ + 0.01f * width_;
}

bool PlayBarTrack::nearRightEnd(float x) const {
    return x >= left_ + 0.99f * width_;
}
