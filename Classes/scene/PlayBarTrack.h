#pragma once

#include <cstdint>

// Where times stand on the play-back bar's track, and which time a place stands for.
// The track runs `width` points from `left`; its left end stands for startMs (the
// bar's start, PlayMenuBar::barStartMs), its right end for endMs (the newest data).
// A time outside that range stands outside the track; nothing here clamps.
//
// A track of no width, or one standing for no time, has every time at its left end
// and every place standing for startMs.
class PlayBarTrack {
  public:
    PlayBarTrack(float left, float width, int64_t startMs, int64_t endMs);

    // The exact place of a time.
    float exactX(int64_t timeMs) const;
    // The place on whole points. The clock moves everything on the bar by a fraction of
    // a point each frame; standing on whole points, the markers and the fill change
    // only when a pixel does, and the frames in between repeat the last one.
    float x(int64_t timeMs) const;
    // The visible span's start: on whole points over the track, but left of it at its
    // exact place, so that whether the span reaches before the bar is told by the time
    // and not by a rounding (its marker then points out of the track's left end).
    float visibleSpanStartX(int64_t timeMs) const;

    // The time a place stands for, in whole milliseconds toward startMs.
    int64_t timeAt(float x) const;
    // Whole seconds from a place to the right end, and from one place to another.
    int64_t secondsToEnd(float x) const;
    int64_t secondsBetween(float from, float to) const;
    // A marker released within the first or the last hundredth of the track follows
    // that end of the history.
    bool nearLeftEnd(float x) const;
    bool nearRightEnd(float x) const;

  private:
    float left_;
    float width_;
    int64_t startMs_;
    int64_t endMs_;
    double pointsPerMs_;
    double msPerPoint_;
};
