// The wall clock the history stamps its events with, and the one place a test may put another
// clock behind it.
#pragma once

#include <cstdint>

// Wall-clock milliseconds since the epoch, or the installed source's answer.
int64_t wallClockMs();
// Puts another clock behind wallClockMs (tests step time with it); null restores the wall clock.
// Safe from any thread.
void setWallClockSource(int64_t (*source)());
