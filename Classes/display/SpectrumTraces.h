#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/PeakMarker.h"
#include "core/SpectrumRecord.h"

// The data side of the spectrum plot: turns a band's sweep history into the five
// derived traces and their peak tables, and reads the traces under the measurement
// cursors. Pure functions over one SpectrumRecord; callers hold
// AppState::measurementDataLock.
class SpectrumTraces {
  public:
    static constexpr std::size_t kPeaksPerTable = 5;
    static constexpr std::size_t kCursorTraceValueCount = 23;

    // The settings that shape the decay and average traces. The windows are counts
    // of stored sweeps: seconds / sweepSeconds, truncated; no time stamp is read.
    struct Windows {
        float holdTime = 1.0f;       // seconds the decay trace holds a level
        float decayAmount = 2.0f;    // dB the decay trace falls per processed update
        float averageAmount = 1.0f;  // seconds the average spans
        float sweepSeconds = 0.1f;   // the band's sweep period
    };

    // Runs when record.newSweep is set (returns false otherwise): updates the five
    // traces from the newest sweeps, rewrites the five peak tables, clears newSweep
    // and raises peaksDirty. An empty history sets traceLength to 0 and leaves traces
    // and tables alone. The first sweep after a reset (traceLength 0 or
    // tracesNeedReset) seeds all five traces with itself; afterwards raw is the
    // newest sweep, decay max(previous - decayAmount, highest of the hold window),
    // average the mean of the average window, max and min hold the running extremes
    // of the newest sweep of each update.
    static bool processNewSweep(SpectrumRecord& record, const Windows& windows);

    // Sweeps in a window: trunc(seconds / sweepSeconds), at most `stored`. A window
    // shorter than one sweep, or a quotient that is infinite or not a number, is 0
    // (the trace it feeds then keeps its values).
    static std::size_t windowSweeps(float seconds, float sweepSeconds, std::size_t stored);

    // The tableSize highest points of values[0..count), highest first, as {index,
    // value}; ties keep the lower index first; unused entries are {-1, NaN}. Points
    // are not required to be local maxima. NaN points are no level and are skipped.
    static void findPeaks(const float* values, std::size_t count, PeakMarker* table, std::size_t tableSize);

    // Where a cursor at a position 0..1 of the plot width falls on a trace of
    // `length` (>= 2) points: the point below it and the weight of the next point.
    struct CursorPoint {
        int32_t index = 0;
        float fraction = 0.0f;
    };
    static CursorPoint cursorPoint(float position, int32_t length);
    // The trace's value at a cursor point: the last point exactly at the right end,
    // else the linear blend of the two neighbours.
    static float valueAt(const float* trace, int32_t length, CursorPoint point);

    // Writes the cursor cells of AppState::cursorTraceValues from the record's traces:
    // [0], [1] the point index under cursor 0 and 1, [2] traceLength, [3..12] the values
    // (dBm) of raw, decay, average, max hold, min hold as (cursor 0, cursor 1) pairs,
    // [13..22] their heights value x yScale - yShift in the same order. Indexes are
    // stored as float values (exact up to 2^24). Needs traceLength >= 2; returns false
    // and writes nothing otherwise.
    static bool writeCursorTraceValues(const SpectrumRecord& record, float position0, float position1,
                                       float yScale, float yShift,
                                       std::array<float, kCursorTraceValueCount>& cells);
};
