#include "display/WaterfallRowMaxima.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "core/SpectrumRecord.h"
#include "display/WaterfallPixels.h"

namespace {

using waterfall_pixels::floorMod;
using waterfall_pixels::kNoLevel;

// Times and row periods within these limits leave room for every sum and product
// below (a window of kMostRows rows included); beyond them the full repaint serves.
constexpr int64_t kLargestTimeMs = int64_t(1) << 60;
constexpr int64_t kLongestPeriodMs = int64_t(1) << 40;
constexpr int64_t kNoRow = std::numeric_limits<int64_t>::min() / 2;

bool usableTime(int64_t timeMs) {
    return timeMs > -kLargestTimeMs && timeMs < kLargestTimeMs;
}

int64_t floorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return a % b < 0 ? q - 1 : q;
}

// The first sweep at or after timeMs (the times are in order wherever this is used).
std::size_t firstFrom(const std::deque<SweepRecord>& sweeps, int64_t timeMs) {
    const auto it = std::partition_point(sweeps.begin(), sweeps.end(),
                                         [timeMs](const SweepRecord& s) { return s.timeMs < timeMs; });
    return static_cast<std::size_t>(it - sweeps.begin());
}

int32_t paintedBins(int32_t count, int32_t lastPaintedBin) {
    return static_cast<int32_t>(
        std::max<int64_t>(0, std::min<int64_t>(count, static_cast<int64_t>(lastPaintedBin) + 1)));
}

}  // namespace

int64_t WaterfallRowMaxima::rowOf(int64_t timeMs) const {
    return floorDiv(timeMs - key_.phase, key_.period);
}

void WaterfallRowMaxima::add(std::vector<float>& row, const SweepRecord& sweep) const {
    if (row.empty())
        row.assign(static_cast<std::size_t>(key_.count), kNoLevel);
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(key_.bins), sweep.points.size());
    waterfall_pixels::raiseToMaxima(row.data(), sweep.points.data(), n);
}

void WaterfallRowMaxima::forget() {
    valid_ = false;
    record_ = nullptr;
    rows_ = {};
    pendingBefore_ = kNothingPending;
}

bool WaterfallRowMaxima::rebuild(const SpectrumRecord& record, const Key& key) {
    forget();
    const std::deque<SweepRecord>& sweeps = record.sweeps;
    if (record.sweepTimesInOrder()) {
        // Every time lies between the oldest and the newest: the reload after a clear need not
        // read six hours of sweeps in one frame to learn that.
        if (!sweeps.empty() && (!usableTime(sweeps.front().timeMs) || !usableTime(sweeps.back().timeMs)))
            return false;
    } else {
        int64_t previous = std::numeric_limits<int64_t>::min();
        for (const SweepRecord& sweep : sweeps) {
            if (!usableTime(sweep.timeMs) || sweep.timeMs < previous)
                return false;
            previous = sweep.timeMs;
        }
    }
    record_ = &record;
    key_ = key;
    valid_ = true;
    lo_ = 0;
    newestRow_ = sweeps.empty() ? kNoRow : rowOf(sweeps.back().timeMs);
    look_.remember(record);
    return true;
}

bool WaterfallRowMaxima::sync(const SpectrumRecord& record, const Key& key, int64_t needLo, int64_t needHi) {
    const std::deque<SweepRecord>& sweeps = record.sweeps;
    bool fresh = !valid_ || record_ != &record || !(key_ == key);
    uint64_t appended = 0;
    uint64_t dropped = 0;
    if (!fresh) {
        // Many new sweeps at once (the reload after a clear, say) are read as a new window's
        // are, over several repaints.
        fresh = !look_.onlyAppendsAndDrops(record, &appended, &dropped) || appended > kSweepsAtOnce;
        if (!fresh) {
            const std::size_t firstNew = sweeps.size() - static_cast<std::size_t>(appended);
            for (std::size_t j = firstNew; j < sweeps.size(); ++j) {
                if (!usableTime(sweeps[j].timeMs) || (j > 0 && sweeps[j].timeMs < sweeps[j - 1].timeMs)) {
                    forget();
                    return false;
                }
            }
            if (dropped > 0) {
                // The dropped sweeps were the oldest: rows before the oldest stored
                // sweep's row lost all theirs, that row some of its own.
                if (sweeps.empty()) {
                    for (std::vector<float>& row : rows_)
                        row.clear();
                    newestRow_ = kNoRow;
                } else {
                    const int64_t front = rowOf(sweeps.front().timeMs);
                    for (int64_t g = lo_; g <= lastRow() && g <= front; ++g)
                        rows_[static_cast<std::size_t>(g - lo_)].clear();
                    if (front >= lo_ && front <= lastRow()) {
                        std::vector<float>& row = rows_[static_cast<std::size_t>(front - lo_)];
                        for (std::size_t s = 0; s < sweeps.size() && rowOf(sweeps[s].timeMs) == front; ++s)
                            add(row, sweeps[s]);
                    }
                }
            }
            for (std::size_t j = firstNew; j < sweeps.size(); ++j) {
                const SweepRecord& sweep = sweeps[j];
                const int64_t g = rowOf(sweep.timeMs);
                if (g >= lo_ && g <= lastRow()) {
                    add(rows_[static_cast<std::size_t>(g - lo_)], sweep);
                } else if (g > lastRow() && newestRow_ <= lastRow() && g - lo_ < kMostRows) {
                    // No stored sweep lies between the kept rows and this one.
                    while (lastRow() < g)
                        rows_.emplace_back();
                    add(rows_.back(), sweep);
                }
                newestRow_ = std::max(newestRow_, g);
            }
            look_.remember(record);
        }
    }
    if (fresh && !rebuild(record, key))
        return false;
    keep(needLo, needHi);
    return true;
}

void WaterfallRowMaxima::keep(int64_t needLo, int64_t needHi) {
    if (needHi < needLo)
        return;
    needHi = std::min(needHi, needLo + kMostRows - 1);
    if (rows_.empty() || needLo > lastRow() || needHi < lo_) {
        rows_.assign(static_cast<std::size_t>(needHi - needLo + 1), {});
        lo_ = needLo;
        pendingBefore_ = rowStart(needHi + 1);
        return;
    }
    if (needLo < lo_) {
        // Older rows: below every row that holds its sweeps, so they join the filling.
        const int64_t oldLo = lo_;
        rows_.insert(rows_.begin(), static_cast<std::size_t>(oldLo - needLo), std::vector<float>());
        lo_ = needLo;
        pendingBefore_ = std::max(pendingBefore_, rowStart(oldLo));
    }
    while (lo_ < needLo) {
        rows_.pop_front();
        ++lo_;
    }
    if (needHi > lastRow()) {
        // Newer rows: filled at once when they hold few sweeps (the window moving on), else
        // the whole window is filled anew, newest first.
        const int64_t oldHi = lastRow();
        rows_.resize(static_cast<std::size_t>(needHi - lo_ + 1));
        const std::deque<SweepRecord>& sweeps = record_->sweeps;
        if (firstFrom(sweeps, rowStart(needHi + 1)) - firstFrom(sweeps, rowStart(oldHi + 1)) <= kSweepsAtOnce)
            fill(oldHi + 1, needHi);
        else
            allPending();
    }
    while (static_cast<int64_t>(rows_.size()) > kMostRows)
        rows_.pop_back();
    if (pendingBefore_ != kNothingPending)
        pendingBefore_ = std::min(pendingBefore_, rowStart(lastRow() + 1));
}

void WaterfallRowMaxima::allPending() {
    for (std::vector<float>& row : rows_)
        row.clear();
    pendingBefore_ = rowStart(lastRow() + 1);
}

void WaterfallRowMaxima::fillPending(Clock::time_point until) {
    if (pendingBefore_ == kNothingPending)
        return;
    const std::deque<SweepRecord>& sweeps = record_->sweeps;
    const int64_t bottom = rowStart(lo_);
    // Every sweep from the boundary on is in its row; those before it are added going back.
    std::size_t s = firstFrom(sweeps, pendingBefore_);
    std::size_t read = 0;
    std::size_t levels = 0;  // since the last look at the clock
    while (s > 0 && sweeps[s - 1].timeMs >= bottom) {
        const SweepRecord& sweep = sweeps[--s];
        add(rows_[static_cast<std::size_t>(rowOf(sweep.timeMs) - lo_)], sweep);
        levels += std::max<std::size_t>(sweep.points.size(), 1);
        // A boundary between two times only, so that "before it" stays exact.
        if (++read >= kSweepsAtLeast && levels >= kLevelsPerLook &&
            (s == 0 || sweeps[s - 1].timeMs != sweep.timeMs)) {
            levels = 0;
            if (Clock::now() >= until) {
                pendingBefore_ = sweep.timeMs;
                return;
            }
        }
    }
    pendingBefore_ = kNothingPending;
}

void WaterfallRowMaxima::fillSearch(const SpectrumRecord& record, Clock::time_point until) {
    sweepBlocks_.sync(record, sweepBlocks_.bins());
    sweepBlocks_.fill(record, until);
}

int64_t WaterfallRowMaxima::firstFilledRow() const {
    if (pendingBefore_ == kNothingPending)
        return lo_;
    // The first row that starts at or after the boundary.
    const int64_t row = floorDiv(pendingBefore_ - key_.phase + key_.period - 1, key_.period);
    return std::min(std::max(row, lo_), lastRow() + 1);
}

void WaterfallRowMaxima::fill(int64_t fromRow, int64_t toRow) {
    const std::deque<SweepRecord>& sweeps = record_->sweeps;
    const int64_t end = rowStart(toRow + 1);
    for (std::size_t s = firstFrom(sweeps, rowStart(fromRow)); s < sweeps.size() && sweeps[s].timeMs < end;
         ++s)
        add(rows_[static_cast<std::size_t>(rowOf(sweeps[s].timeMs) - lo_)], sweeps[s]);
}

std::vector<WaterfallImage::TextureUse> WaterfallRowMaxima::repaint(const SpectrumRecord& record,
                                                                    const WaterfallImage::RepaintInput& in,
                                                                    std::vector<uint32_t>& pixels,
                                                                    const WaterfallImage::Upload& upload,
                                                                    Clock::time_point fillUntil) {
    const WaterfallImage::TextureSet set = in.textures;
    const int32_t count = std::min<int32_t>(in.count, static_cast<int32_t>(WaterfallImage::kTextureWidth));
    const int64_t period = in.rowPeriodMs;
    const WaterfallImage::Window window = in.window;
    const int64_t textureRows = set.rows;
    const bool served = in.sweeps == &record.sweeps && !record.sweeps.empty() && count >= 1 && set.rows > 0 &&
                        set.count > 0 &&
                        pixels.size() >= static_cast<std::size_t>(set.rows) * WaterfallImage::kTextureWidth &&
                        period >= 1 && period < kLongestPeriodMs && usableTime(window.start) &&
                        window.rows <= textureRows && window.rows <= kMostRows;
    if (!served) {
        forget();  // nothing left to fill; the kept rows are built anew when they can serve
        return WaterfallImage::repaint(in, pixels, upload);
    }

    const float usedS = static_cast<float>(count) / static_cast<float>(WaterfallImage::kTextureWidth);
    std::vector<WaterfallImage::TextureUse> uses(set.count, WaterfallImage::TextureUse{usedS, 0.0f, 0});
    const int64_t used = std::max<int64_t>(window.rows, 0);  // the window fits the first texture
    if (used < 1)
        return uses;

    const Key key{floorMod(window.start, period), period, count, paintedBins(count, in.lastPaintedBin)};
    const int64_t first = floorDiv(window.start - key.phase, period);  // the window starts on the grid
    if (!sync(record, key, first, first + used - 1))
        return WaterfallImage::repaint(in, pixels, upload);
    // The filling leaves time for painting the rows after it, as long as that took the last time
    // (but at most half of what is left, lest one slow paint stall the filling).
    Clock::time_point readUntil = fillUntil;
    if (fillUntil != Clock::time_point::max()) {
        const Clock::time_point now = Clock::now();
        readUntil = fillUntil <= now ? fillUntil : fillUntil - std::min(paintTime_, (fillUntil - now) / 2);
    }
    fillPending(readUntil);
    // The blocks of the frequency cursors' search, with what time is left.
    sweepBlocks_.sync(record, count);
    sweepBlocks_.fill(record, readUntil);
    const Clock::time_point paintStart = Clock::now();

    const std::deque<SweepRecord>& sweeps = record.sweeps;
    const int64_t start = window.start;
    const WaterfallImage::Palette colours = WaterfallImage::palette(in.ramp);
    const double bridgeLimitMs = 2.0 * 1000.0 * static_cast<double>(in.sweepSeconds);

    auto rowAt = [&](int64_t r) { return pixels.data() + static_cast<std::size_t>(r) * count; };
    // Levels straight to their colours (index 0 and no level: transparent), in one pass over
    // the pixels.
    auto indexLevels = [&](const float* levels, std::size_t n, uint32_t* out) {
        for (std::size_t i = 0; i < n; ++i) {
            const int k = WaterfallImage::colourIndex(levels[i], in.low, in.high);
            out[i] = k > 0 ? colours[static_cast<std::size_t>(k)] : 0u;
        }
        std::fill(out + n, out + count, 0u);
    };
    // Rows last + 1 to end - 1 had no sweep; the next row with one is v, its first
    // sweep `next`. A gap of up to two sweep durations shows copies of that sweep.
    auto fillGap = [&](int64_t last, int64_t end, int64_t v, const SweepRecord& next) {
        if (last + 1 >= end)
            return;
        if (static_cast<double>(v - last) * static_cast<double>(period) <= bridgeLimitMs) {
            const std::size_t n =
                std::min<std::size_t>(static_cast<std::size_t>(key_.bins), next.points.size());
            indexLevels(next.points.data(), n, rowAt(last + 1));
            for (int64_t r = last + 2; r < end; ++r)
                std::copy(rowAt(last + 1), rowAt(last + 2), rowAt(r));
        } else {
            std::fill(rowAt(last + 1), rowAt(end), 0u);
        }
    };

    // Rows still waiting for their sweeps show empty, and no gap is bridged from them.
    const int64_t waiting = std::min(std::max<int64_t>(firstFilledRow() - first, 0), used);
    std::fill(rowAt(0), rowAt(waiting), 0u);
    int64_t last = waiting - 1;  // the newest row painted from its own sweeps, or the last waiting one
    bool afterWaiting = waiting > 0;

    // The oldest row also takes the sweeps less than a row period before the window.
    std::vector<float> oldest;
    if (waiting == 0) {
        oldest = rows_[static_cast<std::size_t>(first - lo_)];
        for (std::size_t s = firstFrom(sweeps, start - period + 1);
             s < sweeps.size() && sweeps[s].timeMs < start; ++s)
            add(oldest, sweeps[s]);
    }

    for (int64_t v = waiting; v < used; ++v) {
        const std::vector<float>& row = v == 0 ? oldest : rows_[static_cast<std::size_t>(first + v - lo_)];
        if (row.empty())
            continue;
        if (last + 1 < v) {
            if (afterWaiting)
                std::fill(rowAt(last + 1), rowAt(v), 0u);
            else
                fillGap(last, v, v, sweeps[firstFrom(sweeps, start + v * period)]);
        }
        indexLevels(row.data(), static_cast<std::size_t>(count), rowAt(v));
        last = v;
        afterWaiting = false;
    }
    if (last + 1 < used) {
        // After the newest painted row: bridged towards the texture's next row with a
        // sweep (one still filling at the play position, say) or left empty.
        const std::size_t s = firstFrom(sweeps, start + used * period);
        const int64_t v = s < sweeps.size() ? (sweeps[s].timeMs - start) / period : textureRows;
        if (v < textureRows && !afterWaiting)
            fillGap(last, used, v, sweeps[s]);
        else
            std::fill(rowAt(last + 1), rowAt(used), 0u);
    }

    if (upload)
        upload(0, rowAt(0), count, static_cast<uint32_t>(used));
    paintTime_ = Clock::now() - paintStart;
    uses[0] = {usedS, static_cast<float>(used) / static_cast<float>(set.rows), static_cast<uint32_t>(used)};
    return uses;
}

bool WaterfallRowMaxima::findTimeCursorPeaks(const SpectrumRecord& record,
                                             const WaterfallImage::PeakInput& in, std::size_t cursor,
                                             PeakMarker* group) const {
    // The kept rows lie on the grid of in.rowPeriodMs (key_.period), as the row is found.
    const int64_t period = key_.period;
    int64_t from = 0;
    if (!WaterfallImage::timeCursorRowStart(in, cursor, from))
        return false;
    const int64_t g = rowOf(from);
    if (g < firstFilledRow() || g > lastRow())
        return false;
    const std::vector<float>& maxima = rows_[static_cast<std::size_t>(g - lo_)];
    if (maxima.empty())
        return true;  // no sweep in the cursor's row

    const std::deque<SweepRecord>& sweeps = record.sweeps;
    WaterfallImage::findTimeCursorPeaksAmong(in, firstFrom(sweeps, from), firstFrom(sweeps, from + period),
                                             maxima.data(), static_cast<std::size_t>(key_.bins), group);
    return true;
}

void WaterfallRowMaxima::findPeaks(const SpectrumRecord& record, const WaterfallImage::PeakInput& in,
                                   WaterfallImage::PeakTable& peaks, Clock::time_point until) {
    for (PeakMarker& peak : peaks)
        peak.clear();
    peaksPending_ = false;
    if (in.sweeps == nullptr || in.sweeps->empty())
        return;
    const int64_t period = in.rowPeriodMs;
    const int32_t count = std::min<int32_t>(std::max<int32_t>(in.count, 0),
                                            static_cast<int32_t>(WaterfallImage::kTextureWidth));
    const Key key{period >= 1 ? floorMod(in.windowStartMs, period) : 0, period, count,
                  paintedBins(count, in.displayPoints)};
    const bool served = in.sweeps == &record.sweeps && count >= 1 && period >= 1 &&
                        period < kLongestPeriodMs && usableTime(in.windowStartMs) &&
                        usableTime(in.playPositionMs);
    if (in.sweeps == &record.sweeps)
        sweepBlocks_.sync(record, count);
    bool kept = false;
    if (served) {
        const int64_t first = floorDiv(in.windowStartMs - key.phase, period);
        const int64_t rows = std::min((in.playPositionMs - in.windowStartMs) / period, kMostRows);
        kept = sync(record, key, first, first + rows - 1) && !rows_.empty();
    }

    for (std::size_t group = 0; group < 4; ++group) {
        const std::size_t cursor = group / 2;
        PeakMarker* table = &peaks[group * WaterfallImage::kPeaksPerGroup];
        std::size_t bin = 0;
        if (group % 2 == 0) {
            if (kept && findTimeCursorPeaks(record, in, cursor, table))
                continue;
            if (in.sweeps != &record.sweeps)
                WaterfallImage::findTimeCursorPeaks(in, cursor, table);
            else if (!sweepBlocks_.findTimeCursorPeaks(record, in, cursor, table, until))
                peaksPending_ = true;
        } else if (WaterfallImage::frequencyCursorBin(in, cursor, bin)) {
            if (in.sweeps != &record.sweeps) {
                WaterfallImage::findFrequencyCursorPeaks(in, bin, table);
            } else {
                sweepBlocks_.findPeaks(record, bin, in.low, table, until);
                peaksPending_ = peaksPending_ || sweepBlocks_.searching(bin, in.low);
            }
        }
    }
}
