#include "display/WaterfallSweepBlocks.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/SpectrumRecord.h"
#include "display/WaterfallPixels.h"

namespace {

using waterfall_pixels::kNoLevel;
constexpr std::size_t kPeaks = WaterfallSweepBlocks::kPeaksFound;

// The table a newest-first visit builds, whatever the order of the visit: levels highest
// first, equal levels the newer sweep (smaller n) first.
void insertByAge(PeakMarker* group, int32_t n, float level, float low) {
    if (!(level >= low))
        return;
    std::size_t at = 0;
    while (at < kPeaks && !group[at].isEmpty() &&
           (group[at].value > level || (group[at].value == level && group[at].index < n)))
        ++at;
    if (at == kPeaks)
        return;
    for (std::size_t k = kPeaks - 1; k > at; --k)
        group[k] = group[k - 1];
    group[at].index = n;
    group[at].value = level;
}

// Puts the levels at `bin` of the stored sweeps numbered from to to - 1 into the group.
void visitSweeps(const SpectrumRecord& record, std::size_t bin, float low, uint64_t from, uint64_t to,
                 PeakMarker* group) {
    const std::deque<SweepRecord>& sweeps = record.sweeps;
    const uint64_t front = record.sweepsDropped;
    const std::size_t count = sweeps.size();
    for (uint64_t number = from; number < to; ++number) {
        const std::size_t idx = static_cast<std::size_t>(number - front);
        const SweepRecord& sweep = sweeps[idx];
        if (bin < sweep.points.size())
            insertByAge(group, static_cast<int32_t>(count - 1 - idx), sweep.points[bin], low);
    }
}

}  // namespace

void WaterfallSweepBlocks::reset(const SpectrumRecord& record, int32_t bins) {
    record_ = &record;
    bins_ = bins;
    blocks_.clear();
    searches_.clear();
    for (RowSearch& row : rowSearches_)
        row.used = false;
    builtFrom_ = builtTo_ = record.sweepsDropped + record.sweeps.size();
    firstBlock_ = builtTo_ / kSweepsPerBlock;
    look_.remember(record);
}

void WaterfallSweepBlocks::add(uint64_t number, const std::vector<float>& levels) {
    const uint64_t block = number / kSweepsPerBlock;
    if (blocks_.empty())
        firstBlock_ = block;
    while (block < firstBlock_) {
        blocks_.emplace_front();
        --firstBlock_;
    }
    while (block >= firstBlock_ + blocks_.size())
        blocks_.emplace_back();
    std::vector<float>& maxima = blocks_[static_cast<std::size_t>(block - firstBlock_)];
    if (maxima.empty())
        maxima.assign(static_cast<std::size_t>(bins_), kNoLevel);
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(bins_), levels.size());
    waterfall_pixels::raiseToMaxima(maxima.data(), levels.data(), n);
}

void WaterfallSweepBlocks::sync(const SpectrumRecord& record, int32_t bins) {
    const std::deque<SweepRecord>& sweeps = record.sweeps;
    uint64_t appended = 0;
    uint64_t dropped = 0;
    // Only appends at the back and drops at the front since the last look, and not too many
    // new sweeps to add in one go.
    const bool fresh = record_ != &record || bins_ != bins ||
                       !look_.onlyAppendsAndDrops(record, &appended, &dropped) || appended > kSweepsAtOnce;
    if (fresh) {
        reset(record, bins);
        return;
    }
    const uint64_t front = record.sweepsDropped;
    const uint64_t end = front + sweeps.size();
    for (uint64_t n = std::max(builtTo_, front); n < end; ++n)
        add(n, sweeps[static_cast<std::size_t>(n - front)].points);
    builtTo_ = end;
    builtFrom_ = std::min(std::max(builtFrom_, front), builtTo_);
    while (!blocks_.empty() && (firstBlock_ + 1) * kSweepsPerBlock <= front) {
        blocks_.pop_front();
        ++firstBlock_;
    }
    look_.remember(record);
}

void WaterfallSweepBlocks::fill(const SpectrumRecord& record, Clock::time_point until) {
    if (record_ != &record)
        return;
    const uint64_t front = record.sweepsDropped;
    std::size_t read = 0;
    std::size_t levels = 0;  // since the last look at the clock
    while (builtFrom_ > front) {
        --builtFrom_;
        const std::vector<float>& points = record.sweeps[static_cast<std::size_t>(builtFrom_ - front)].points;
        add(builtFrom_, points);
        levels += std::max<std::size_t>(points.size(), 1);
        if (++read >= kSweepsAtLeast && levels >= kLevelsPerLook) {
            levels = 0;
            if (Clock::now() >= until)
                return;
        }
    }
}

bool WaterfallSweepBlocks::filling() const {
    return record_ != nullptr && builtFrom_ > look_.dropped();
}

void WaterfallSweepBlocks::findPeaks(const SpectrumRecord& record, std::size_t bin, float low,
                                     PeakMarker* group, Clock::time_point until) {
    const std::deque<SweepRecord>& sweeps = record.sweeps;
    const uint64_t front = record.sweepsDropped;
    const uint64_t end = front + sweeps.size();
    auto visit = [&](uint64_t from, uint64_t to) { visitSweeps(record, bin, low, from, to, group); };
    if (record_ != &record) {
        visit(front, end);
        return;
    }
    const Search* last = nullptr;
    for (const Search& search : searches_) {
        if (search.bin == bin && search.low == low)
            last = &search;
    }
    // Since the last search sync() saw only appends at the back and drops at the front. Drops
    // that took none of the five leave them the five strongest of what is left of the sweeps
    // read; with the new sweeps beside them (and the older ones still to read) they give the
    // five strongest of all.
    bool kept = last != nullptr && last->end <= end;
    for (std::size_t k = 0; kept && k < last->found; ++k)
        kept = last->numbers[k] >= front;
    // The sweeps numbered from on to end - 1 are in the group.
    uint64_t from = end;
    if (kept) {
        for (std::size_t k = 0; k < last->found; ++k) {
            group[k].index = static_cast<int32_t>(end - 1 - last->numbers[k]);
            group[k].value = last->levels[k];
        }
        visit(std::max(last->end, front), end);
        from = std::max(last->from, front);
    }
    // The newest of the sweeps left that are in their blocks (the blocks fill newest first), at
    // once through the blocks; every sweep of them is older than the five found so far.
    if (bin < static_cast<std::size_t>(bins_)) {
        const uint64_t builtFrom = std::max(builtFrom_, front);
        if (from > builtFrom && from <= builtTo_) {
            searchBlocks(record, bin, low, builtFrom, from, group);
            from = builtFrom;
        }
    }
    // The older ones one level each, newest first, until the deadline.
    std::size_t read = 0;
    while (from > front) {
        const uint64_t chunk = std::min<uint64_t>(from - front, kSweepsPerLook);
        visit(from - chunk, from);
        from -= chunk;
        read += static_cast<std::size_t>(chunk);
        if (read >= kSweepsSearchedAtLeast && Clock::now() >= until)
            break;
    }
    remember(bin, low, from, end, group);
}

bool WaterfallSweepBlocks::searching(std::size_t bin, float low) const {
    for (const Search& search : searches_) {
        if (search.bin == bin && search.low == low)
            return search.from > look_.dropped();
    }
    return false;
}

void WaterfallSweepBlocks::goOn(const SpectrumRecord& record, const WaterfallImage::PeakInput& in,
                                RowSearch& row, Clock::time_point until) const {
    const uint64_t front = record.sweepsDropped;
    const std::size_t count = row.maxima.size();
    std::size_t read = 0;
    std::size_t levels = 0;  // since the last look at the clock
    auto timeUp = [&](std::size_t levelsRead) {
        levels += std::max<std::size_t>(levelsRead, 1);
        if (++read < kSweepsAtLeast || levels < kLevelsPerLook)
            return false;
        levels = 0;
        return Clock::now() >= until;
    };
    while (!row.searchingBins) {
        if (row.next == row.end) {
            row.candidates = WaterfallImage::timeCursorCandidates(in, row.maxima.data(), count);
            row.searchingBins = true;
            row.next = row.first;
            break;
        }
        const std::vector<float>& points = record.sweeps[static_cast<std::size_t>(row.next - front)].points;
        waterfall_pixels::raiseToMaxima(row.maxima.data(), points.data(), std::min(count, points.size()));
        ++row.next;
        if (timeUp(count))
            return;
    }
    // As many sweeps a step as make up a look's levels.
    const std::size_t perStep =
        std::max<std::size_t>(1, kLevelsPerLook / std::max<std::size_t>(row.candidates.bins.size(), 1));
    while (!row.done) {
        std::size_t next = static_cast<std::size_t>(row.next - front);
        row.done = WaterfallImage::searchRowSweeps(
            in, row.candidates, next, static_cast<std::size_t>(row.end - front), perStep, row.peaks);
        read += static_cast<std::size_t>(front + next - row.next);
        row.next = front + next;
        if (!row.done && read >= kSweepsAtLeast && Clock::now() >= until)
            return;
    }
}

bool WaterfallSweepBlocks::findTimeCursorPeaks(const SpectrumRecord& record,
                                               const WaterfallImage::PeakInput& in, std::size_t cursor,
                                               PeakMarker* group, Clock::time_point until) {
    static_assert(kPeaks == WaterfallImage::kPeaksPerGroup, "one group of peaks");
    std::size_t first = 0;
    std::size_t end = 0;
    if (!WaterfallImage::timeCursorSweeps(in, cursor, first, end))
        return true;
    if (record_ != &record || in.sweeps != &record.sweeps || cursor >= 2) {
        WaterfallImage::findTimeCursorPeaksIn(in, first, end, group);
        return true;
    }
    const uint64_t front = record.sweepsDropped;
    RowSearch& row = rowSearches_[cursor];
    // Since the search sync() saw only appends at the back and drops at the front: the same
    // numbers are the same sweeps, with the same levels.
    if (!(row.used && row.first == front + first && row.end == front + end && row.count == in.count &&
          row.low == in.low)) {
        row.used = true;
        row.done = first >= end || in.count <= 0;
        row.searchingBins = false;
        row.first = row.next = front + first;
        row.end = front + end;
        row.count = in.count;
        row.low = in.low;
        row.maxima.assign(static_cast<std::size_t>(std::max<int32_t>(in.count, 0)), kNoLevel);
        for (PeakMarker& peak : row.peaks)
            peak.clear();
    }
    if (!row.done)
        goOn(record, in, row, until);
    if (row.done)
        std::copy(row.peaks, row.peaks + kPeaks, group);
    return row.done;
}

void WaterfallSweepBlocks::remember(std::size_t bin, float low, uint64_t from, uint64_t end,
                                    const PeakMarker* group) {
    Search* slot = nullptr;
    for (Search& search : searches_) {
        if (search.bin == bin && search.low == low)
            slot = &search;
    }
    if (slot == nullptr) {
        if (searches_.size() < kSearchesKept) {
            slot = &searches_.emplace_back();
        } else {
            slot = &searches_[nextSearch_];
            nextSearch_ = (nextSearch_ + 1) % kSearchesKept;
        }
    }
    slot->bin = bin;
    slot->low = low;
    slot->from = from;
    slot->end = end;
    slot->found = 0;
    while (slot->found < kPeaks && !group[slot->found].isEmpty()) {
        slot->numbers[slot->found] = end - 1 - static_cast<uint64_t>(group[slot->found].index);
        slot->levels[slot->found] = group[slot->found].value;
        ++slot->found;
    }
}

void WaterfallSweepBlocks::searchBlocks(const SpectrumRecord& record, std::size_t bin, float low,
                                        uint64_t from, uint64_t to, PeakMarker* group) const {
    const uint64_t front = record.sweepsDropped;
    const std::size_t count = record.sweeps.size();
    // The blocks, strongest maximum at the bin first (the newer block first on equal maxima),
    // until no block left can better the fifth entry.
    struct BlockPeak {
        float level;
        uint64_t block;
    };
    std::vector<BlockPeak> candidates;
    for (std::size_t k = 0; k < blocks_.size(); ++k) {
        const uint64_t block = firstBlock_ + k;
        if (!blocks_[k].empty() && blocks_[k][bin] >= low && (block + 1) * kSweepsPerBlock > from &&
            block * kSweepsPerBlock < to)
            candidates.push_back({blocks_[k][bin], block});
    }
    std::sort(candidates.begin(), candidates.end(), [](const BlockPeak& a, const BlockPeak& b) {
        return a.level > b.level || (a.level == b.level && a.block > b.block);
    });
    for (const BlockPeak& candidate : candidates) {
        const uint64_t start = std::max(candidate.block * kSweepsPerBlock, from);
        const uint64_t end = std::min((candidate.block + 1) * kSweepsPerBlock, to);
        if (start >= end)
            continue;
        if (waterfall_pixels::peakGroupFull(group, kPeaks)) {
            const PeakMarker& fifth = group[kPeaks - 1];
            if (fifth.value > candidate.level)
                break;
            // Equal levels: a block wholly older than the fifth entry's sweep loses to it (a
            // later candidate of the same level may still be newer).
            const uint64_t fifthNumber = front + (count - 1 - static_cast<std::size_t>(fifth.index));
            if (fifth.value == candidate.level && end <= fifthNumber)
                continue;
        }
        visitSweeps(record, bin, low, start, end, group);
    }
}
