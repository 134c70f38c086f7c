/*
 * Derives the display traces and peak tables of a record from its stored sweeps, and reads
 * interpolated trace values at two cursors. processNewSweep() runs once per newSweep flag: it
 * updates the traces, then ranks their points with findPeaks(). The decay and hold traces build on
 * their own previous contents, so the record carries state from one call to the next.
 * writeCursorTraceValues() changes nothing in the record and relies on the traceLength that the
 * last update left there.
 */
#include "display/SpectrumTraces.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "display/WaveType.h"

namespace {

// Point i of a window sweep. A sweep shorter than the newest one (the band's
// point count changed inside the window) lends the newest sweep's level at the
// points it lacks, which changes neither a maximum nor, much, a mean.
inline float windowPoint(const SweepRecord& sweep, std::size_t i, const std::vector<float>& newest) {
    // The newest sweep must cover i; the callers' loops guarantee it by stopping at n, which is at
    // most newest.size().
    return i < sweep.points.size() ? sweep.points[i] : newest[i];
}

}  // namespace

// Turns a time span into a number of whole sweeps, at most those stored: 1 s at 0.3 s per sweep
// gives 3. A span shorter than one sweep, a sweep time of zero or a NaN gives 0, and the caller
// then leaves its trace unchanged.
std::size_t SpectrumTraces::windowSweeps(float seconds, float sweepSeconds, std::size_t stored) {
    const float quotient = seconds / sweepSeconds;
    if (!std::isfinite(quotient) || !(quotient >= 1.0f))
        return 0;
    // Compared as floats before the cast, because converting a float too large for the integer
    // type is undefined.
    if (quotient >= static_cast<float>(stored))
        return stored;
    return std::min(stored, static_cast<std::size_t>(quotient));
}

bool SpectrumTraces::processNewSweep(SpectrumRecord& record, const Windows& windows) {
    if (!record.newSweep)
        return false;

    if (record.sweeps.empty()) {
        // A length of 0 also makes the next update that has a sweep seed the traces afresh.
        record.traceLength = 0;
    } else {
        const std::size_t capacity = static_cast<std::size_t>(std::max(record.pointCount(), 0));
        const std::size_t stored = record.sweeps.size();
        // Counts back from the end of the list: 0 is the newest sweep, and k must stay below
        // stored.
        auto sweep = [&](std::size_t k) -> const SweepRecord& { return record.sweeps[stored - 1 - k]; };

        const std::vector<float> newest = sweep(0).points;
        // binCount read as unsigned: -1 (no count yet) reads as the full capacity.
        std::size_t n = std::min<std::size_t>(static_cast<uint32_t>(record.binCount), capacity);
        // The smallest of the three sizes bounds the loops below: a bin count of 500, a capacity
        // of 1000 and 400 points give 400.
        n = std::min(n, newest.size());

        auto& raw = record.traces[SpectrumRecord::Raw];
        auto& decay = record.traces[SpectrumRecord::Decay];
        auto& maxHold = record.traces[SpectrumRecord::MaxHold];
        auto& minHold = record.traces[SpectrumRecord::MinHold];
        auto& average = record.traces[SpectrumRecord::Average];

        std::copy_n(newest.begin(), n, raw.begin());

        // On a first sweep or a requested reset the derived traces start as copies of the newest
        // sweep, so no earlier extreme survives.
        if (record.traceLength == 0 || record.tracesNeedReset) {
            for (auto* trace : {&decay, &maxHold, &minHold, &average})
                std::copy_n(newest.begin(), n, trace->begin());
            record.tracesNeedReset = false;
        } else {
            const std::size_t hold = windowSweeps(windows.holdTime, windows.sweepSeconds, stored);
            if (hold > 0) {
                for (std::size_t i = 0; i < n; ++i) {
                    // Decay sinks by a fixed amount per update but not below a sweep inside the
                    // hold window. From -50 with an amount of 2 it falls to -52; a newest level of
                    // -60 leaves that, and an older one of -51 lifts it to -51.
                    const float fallen = decay[i] - windows.decayAmount;
                    decay[i] = fallen < newest[i] ? newest[i] : fallen;
                }
                for (std::size_t k = 1; k < hold; ++k) {
                    const SweepRecord& s = sweep(k);
                    for (std::size_t i = 0; i < n; ++i) {
                        const float v = windowPoint(s, i, newest);
                        if (v > decay[i])
                            decay[i] = v;
                    }
                }
            }

            const std::size_t averaged = windowSweeps(windows.averageAmount, windows.sweepSeconds, stored);
            if (averaged > 0) {
                // The mean is summed anew each time, so nothing carries over from the last update:
                // -50, -52 and -57 give -53.
                std::copy_n(newest.begin(), n, average.begin());
                for (std::size_t k = 1; k < averaged; ++k) {
                    const SweepRecord& s = sweep(k);
                    for (std::size_t i = 0; i < n; ++i)
                        average[i] += windowPoint(s, i, newest);
                }
                if (averaged > 1) {
                    const float divisor = static_cast<float>(averaged);
                    for (std::size_t i = 0; i < n; ++i)
                        average[i] /= divisor;
                }
            }

            // Only the newest sweep reaches the hold traces: of several sweeps appended
            // between two updates the older ones are not compared.
            for (std::size_t i = 0; i < n; ++i) {
                // A NaN level fails both comparisons and leaves the held values as they are.
                if (newest[i] > maxHold[i])
                    maxHold[i] = newest[i];
                if (newest[i] < minHold[i])
                    minHold[i] = newest[i];
            }
        }

        record.traceLength = static_cast<int32_t>(n);
        for (std::size_t table = 0; table < wave_type::kKindCount; ++table) {
            const auto& trace = record.traces[wave_type::traceIndex(wave_type::kindAtTableIndex(table))];
            findPeaks(trace.data(), n, &record.peaks[table * kPeaksPerTable], kPeaksPerTable);
        }
    }

    // An empty sweep list also gets here, so the flag is consumed and the caller still sees true.
    record.newSweep = false;
    record.peaksDirty = true;
    return true;
}

// Keeps the highest values in descending order, by insertion. They are simply the largest points,
// so neighbours may both appear. With two slots, the values 3, 7, 5 leave 7 and 5.
void SpectrumTraces::findPeaks(const float* values, std::size_t count, PeakMarker* table,
                               std::size_t tableSize) {
    for (std::size_t k = 0; k < tableSize; ++k)
        table[k].clear();
    for (std::size_t i = 0; i < count; ++i) {
        const float v = values[i];
        if (std::isnan(v))
            continue;
        std::size_t k = 0;
        // Stops at an empty slot or a strictly smaller entry, so of equal values the one with the
        // lower index stays ahead.
        while (k < tableSize && !table[k].isEmpty() && !(table[k].value < v))
            ++k;
        if (k == tableSize)
            continue;
        // Shifting from the end keeps entries from being overwritten; the last one drops out.
        for (std::size_t j = tableSize - 1; j > k; --j)
            table[j] = table[j - 1];
        table[k].index = static_cast<int32_t>(i);
        table[k].value = v;
    }
}

// Maps a position from 0 to 1 onto the trace: 0.25 on 11 points is 2.5, hence index 2 and fraction
// 0.5. Positions outside are clamped to the ends.
SpectrumTraces::CursorPoint SpectrumTraces::cursorPoint(float position, int32_t length) {
    CursorPoint point;
    if (length < 2)
        return point;
    const float last = static_cast<float>(length - 1);
    float p = position * last;
    if (!(p > 0.0f))  // also a NaN position: the left end
        p = 0.0f;
    if (p > last)
        p = last;
    // For very long traces the float form of the last index can round up; the minimum keeps the
    // index in range.
    point.index = std::min(static_cast<int32_t>(p), length - 1);
    point.fraction = p - static_cast<float>(point.index);
    return point;
}

float SpectrumTraces::valueAt(const float* trace, int32_t length, CursorPoint point) {
    // The last point has no right neighbour to blend with, so it is returned as it is. The length
    // must be at least 1.
    if (point.index >= length - 1)
        return trace[length - 1];
    const float f = point.fraction;
    return trace[point.index] * (1.0f - f) + trace[point.index + 1] * f;
}

bool SpectrumTraces::writeCursorTraceValues(const SpectrumRecord& record, float position0, float position1,
                                            float yScale, float yShift,
                                            std::array<float, kCursorTraceValueCount>& cells) {
    // The current point count may be smaller than the length of the last update, so the smaller
    // one limits the reads. On false the cells stay untouched.
    const int32_t length = std::min(record.traceLength, record.pointCount());
    if (length < 2)
        return false;
    const CursorPoint points[2] = {cursorPoint(position0, length), cursorPoint(position1, length)};
    cells[0] = static_cast<float>(points[0].index);
    cells[1] = static_cast<float>(points[1].index);
    cells[2] = static_cast<float>(length);
    for (std::size_t table = 0; table < wave_type::kKindCount; ++table) {
        const float* trace = record.traces[wave_type::traceIndex(wave_type::kindAtTableIndex(table))].data();
        for (std::size_t cursor = 0; cursor < 2; ++cursor) {
            const float v = valueAt(trace, length, points[cursor]);
            cells[3 + 2 * table + cursor] = v;
            // Plain values start at cell 3 and scaled ones ten cells later: table 1, cursor 0
            // fills cells 5 and 15.
            cells[13 + 2 * table + cursor] = v * yScale - yShift;
        }
    }
    return true;
}
