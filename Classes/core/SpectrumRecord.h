#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "core/PeakMarker.h"
#include "core/SweepRecord.h"

// One band's measured spectrum: the sweeps of the visible history, the traces
// derived from them, the peak table, the density histogram and the flags the
// views poll. Every member is guarded by AppState::measurementDataLock.
class SpectrumRecord {
  public:
    enum Trace : std::size_t { Raw = 0, Decay = 1, MaxHold = 2, MinHold = 3, Average = 4 };
    static constexpr std::size_t kTraceCount = 5;
    static constexpr std::size_t kPeakCount = 25;

    // pointCount: 256 for the sub-GHz and 2.4 GHz bands, 512 for 5 GHz.
    explicit SpectrumRecord(int pointCount);

    int pointCount() const { return pointCount_; }

    // Oldest first: the history loader appends at the back and drops from the front.
    std::deque<SweepRecord> sweeps;
    int32_t binCount = -1;  // points per stored sweep, -1 before the first
    // Most sweeps kept (a little over six hours at 10 sweeps a second); 0 or less: no cap.
    int32_t maxSweeps = 216010;
    // Raised by every append and by clear(); the spectrum view clears it once it
    // has derived the traces from the sweeps.
    bool newSweep = false;
    bool tracesNeedReset = false;
    // Each pointCount() long; the first traceLength points are valid.
    std::array<std::vector<float>, kTraceCount> traces;
    int32_t traceLength = 0;
    // Five tables of five, one per trace kind in the order raw, decay, average, max
    // hold, min hold (not the order of traces); each sorted highest first.
    std::array<PeakMarker, kPeakCount> peaks;
    bool peaksDirty = false;
    // densityRows rows of densityColumns counts, row-major; row r covers the level
    // band minimum + r / (rows per dB).
    std::vector<uint16_t> densityCounts;
    int32_t densityColumns = 0;
    int32_t densityRows = 0;
    // The spectrum view turns densityCounts into cumulative counts (per column, each
    // cell plus all above it) when it rebuilds its textures. A forced redraw that
    // brings no new counts raises densityNeedsRedraw with the rebuild, so the counts
    // are painted as they are instead of being cumulated twice.
    bool densityNeedsRebuild = true;
    bool densityNeedsRedraw = false;
    bool waterfallNeedsRebuild = true;

    // What happened to sweeps since a view last looked, for views that keep what they
    // derived from the sweeps between frames instead of reading all of them again:
    // sweepsAppended counts every sweep stored at the back, sweepsDropped every one
    // taken from the front, and any other change (clear) moves sweepsGeneration on.
    // Change sweeps only through appendSweep, dropOldestSweep and clear, or move
    // sweepsGeneration on.
    uint64_t sweepsGeneration = 0;
    uint64_t sweepsAppended = 0;
    uint64_t sweepsDropped = 0;

    // Stores one sweep as the newest, first dropping the oldest when maxSweeps are
    // stored, and raises newSweep. Always true.
    bool appendSweep(std::vector<float> points, int64_t timeMs);

    // Removes the oldest sweep and hands back its points (empty when none is stored).
    std::vector<float> dropOldestSweep();

    // Empties the measured data and raises the rebuild flags; the trace values
    // themselves stay (the view restarts them from the next sweep).
    void clear();

    // The stored sweeps' times never go down from one sweep to the next, as the appends
    // saw them: a view that needs the times in order reads them all only when this is
    // false. False as well, whatever the times, once sweeps changed other than through
    // appendSweep, dropOldestSweep and clear (the counts no longer add up to the size, or
    // the generation moved on without a clear), since the appends no longer saw them all.
    bool sweepTimesInOrder() const;

  private:
    int pointCount_;
    // What the appends saw since the last clear: the generation and appends less drops
    // then (the stored sweeps are those numbered sweepsAppended - size onwards), and one
    // past the number of the last sweep stored earlier than the one before it (0: none).
    uint64_t orderGeneration_ = 0;
    uint64_t appendsLessDropsAtClear_ = 0;
    uint64_t lastEarlierAppend_ = 0;
};
