/*
 * Writes the play-back fields of AppState; a restart is a window of zero length at nowMs that
 * follows its end, so all three pins are set.
 */
#include "core/PlaybackClock.h"

#include "core/AppState.h"

void setPlaybackWindow(AppState& state, int64_t startMs, int64_t endMs, bool followEnd) {
    state.timeMarkersPinned[0] = true;
    state.timeMarkersPinned[1] = true;
    state.timeMarkersPinned[2] = followEnd;
    state.historyStartMs = startMs;
    state.historyEndMs = endMs;
    state.playPositionMs = followEnd ? endMs : startMs;
    state.markerFromMs = startMs;
    state.markerToMs = endMs;
    state.viewSpanMs = kDefaultViewSpanMs;
}

void restartPlaybackClock(AppState& state, int64_t nowMs) {
    setPlaybackWindow(state, nowMs, nowMs, true);
}
