/*
 * Keeps one band's sweeps as a bounded queue and counts every append and drop, so a reader can
 * tell what changed since it last looked. The two counters run on through clear(), which notes
 * their difference and moves the generation on instead. sweepTimesInOrder() first checks that
 * bookkeeping against the deque's size, then answers from one stored number without reading the
 * sweeps. Nothing here takes a lock.
 */
#include "core/SpectrumRecord.h"

#include <utility>

SpectrumRecord::SpectrumRecord(int pointCount) : pointCount_(pointCount) {
    for (auto& trace : traces)
        trace.assign(static_cast<std::size_t>(pointCount_), 0.0f);
}

bool SpectrumRecord::appendSweep(std::vector<float> points, int64_t timeMs) {
    if (maxSweeps > 0 && sweeps.size() >= static_cast<std::size_t>(maxSweeps)) {
        sweeps.pop_front();
        ++sweepsDropped;
    }
    if (!sweeps.empty() && timeMs < sweeps.back().timeMs)
        lastEarlierAppend_ = sweepsAppended + 1;
    sweeps.push_back(SweepRecord{std::move(points), timeMs});
    ++sweepsAppended;
    newSweep = true;
    return true;
}

std::vector<float> SpectrumRecord::dropOldestSweep() {
    if (sweeps.empty())
        return {};
    std::vector<float> points = std::move(sweeps.front().points);
    sweeps.pop_front();
    ++sweepsDropped;
    return points;
}

void SpectrumRecord::clear() {
    sweeps.clear();
    ++sweepsGeneration;
    orderGeneration_ = sweepsGeneration;
    appendsLessDropsAtClear_ = sweepsAppended - sweepsDropped;
    lastEarlierAppend_ = 0;
    binCount = -1;
    newSweep = true;
    tracesNeedReset = true;
    traceLength = 0;
    for (auto& peak : peaks)
        peak.clear();
    peaksDirty = false;
    densityCounts.clear();
    densityColumns = 0;
    densityRows = 0;
    densityNeedsRedraw = false;
    densityNeedsRebuild = true;
    waterfallNeedsRebuild = true;
}

bool SpectrumRecord::sweepTimesInOrder() const {
    // With 10 appended and 4 stored, the stored numbers are 6 to 9. A mark of 8 says sweep 7 came
    // earlier than sweep 6, so the answer is false; once 6 is dropped, 6 < 7 makes it true.
    const uint64_t size = sweeps.size();
    if (orderGeneration_ != sweepsGeneration ||
        sweepsAppended - sweepsDropped - appendsLessDropsAtClear_ != size)
        return false;
    // The sweep numbered lastEarlierAppend_ - 1 came earlier than the one before it: out of
    // order while that one is still stored.
    return lastEarlierAppend_ < 2 || lastEarlierAppend_ - 2 < sweepsAppended - size;
}
