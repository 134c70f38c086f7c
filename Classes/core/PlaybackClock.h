// The play-back clock's resets, written once for every caller that starts the
// view over: going live, a band chosen, a capture opened or left, a new device.
#pragma once

#include <cstdint>

class AppState;

// The visible span the analyser opens with: five minutes of history.
constexpr int64_t kDefaultViewSpanMs = 300000;

// The history range [startMs, endMs] with both trim guides on its edges and pinned
// there, the play position on the end and following it (followEnd) or held on the
// start, and the default visible span. Each field is stored on its own (see
// AppState's play-back clock).
void setPlaybackWindow(AppState& state, int64_t startMs, int64_t endMs, bool followEnd);

// An empty history ending at nowMs, every marker following the live end.
void restartPlaybackClock(AppState& state, int64_t nowMs);
