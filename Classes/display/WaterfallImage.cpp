/*
 * Turns stored sweeps into waterfall texture pixels, and finds and places the strongest levels
 * along two time and two frequency cursors. The window from windowFor goes to repaint, which walks
 * the sweeps oldest to newest, keeps each row's maximum per bin, colours the rows and hands them
 * to the upload callback; placeSprites then stacks the textures from the uses it returned.
 * findPeaks fills a table of sweep or bin indexes that placeMarkers resolves against the sweeps,
 * so both need the same history and cursors. Results and working data travel through arguments and
 * return values, and the time lookups rely on sweeps in time order.
 */
#include "display/WaterfallImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "display/ColorRamp.h"
#include "display/WaterfallPixels.h"

namespace {

using waterfall_pixels::floorMod;
using waterfall_pixels::kNoLevel;
using waterfall_pixels::packColour;

// The first sweep at or after timeMs (sweeps are stored oldest first).
std::size_t firstSweepFrom(const std::deque<SweepRecord>& sweeps, int64_t timeMs) {
    // A binary search, so it needs ascending times; with no sweep late enough it returns
    // sweeps.size().
    const auto it = std::partition_point(sweeps.begin(), sweeps.end(),
                                         [timeMs](const SweepRecord& s) { return s.timeMs < timeMs; });
    return static_cast<std::size_t>(it - sweeps.begin());
}

// Given a row's strongest level per bin, the bins (ascending) that can hold one of the row's
// five strongest levels at or above low: those whose maximum reaches the fifth strongest one.
std::vector<std::size_t> binsThatCanWin(const float* maxima, std::size_t bins, float low) {
    constexpr std::size_t kPeaksPerGroup = WaterfallImage::kPeaksPerGroup;
    std::vector<float> strongest;
    // The comparison also drops NaN maxima, which nth_element could not order.
    for (std::size_t i = 0; i < bins; ++i)
        if (maxima[i] >= low)
            strongest.push_back(maxima[i]);
    float threshold = low;
    // For maxima -50, -40, -60, -45, -55, -70, -42 and low -90 the fifth strongest is -55, so the
    // bins with -60 and -70 fall out. With five or fewer candidates the threshold stays at low and
    // all of them are kept.
    if (strongest.size() > kPeaksPerGroup) {
        auto fifth = strongest.begin() + static_cast<std::ptrdiff_t>(kPeaksPerGroup - 1);
        std::nth_element(strongest.begin(), fifth, strongest.end(), std::greater<float>());
        threshold = *fifth;
    }
    std::vector<std::size_t> out;
    if (strongest.empty())
        return out;
    // Bins tied with the threshold stay in, so more than five can be returned; a second pass is
    // needed because nth_element has shuffled the levels away from their bins.
    for (std::size_t i = 0; i < bins; ++i)
        if (maxima[i] >= threshold)
            out.push_back(i);
    return out;
}

}  // namespace

// Splits the preferred height over several textures when the device limit is lower. The division
// rounds up, so a limit of a quarter of kPreferredRows asks for four textures, and a slightly
// smaller one for five, subject to kMostTextures. A limit below 1 is taken as 2048.
WaterfallImage::TextureSet WaterfallImage::chooseTextureSet(int maxTextureSize) {
    const uint32_t largest = maxTextureSize < 1 ? 2048u : static_cast<uint32_t>(maxTextureSize);
    TextureSet set;
    set.rows = std::min(largest, kPreferredRows);
    set.count = std::min(kMostTextures, (kPreferredRows + set.rows - 1) / set.rows);
    return set;
}

// Gives a row the time that two plot pixels cover: 600000 ms over 1000 pixels makes 1200 ms,
// unless kShortestRowPeriodMs is longer. Fractions of a millisecond are cut off.
int64_t WaterfallImage::rowPeriodFor(int64_t viewSpanMs, double plotPixels) {
    const double pixels = plotPixels >= 1.0 ? plotPixels : 1.0;  // also NaN
    const double period =
        std::max(static_cast<double>(kShortestRowPeriodMs), 2.0 * static_cast<double>(viewSpanMs) / pixels);
    // A span far beyond any the controls set still gives a period that fits.
    return static_cast<int64_t>(std::min(period, 1e15));
}

int64_t WaterfallImage::shownSpanFor(int64_t viewSpanMs) {
    return std::min(std::max(viewSpanMs, kShortestSpanMs), kLongestSpanMs);
}

// Aligns the window's start to whole periods counted from the history's start, so a sweep keeps
// its row boundaries while the play position moves. With history start 0, play position 10050,
// span 5000 and period 100, the start goes from 5050 back to 5000 and 50 rows result; the
// unfinished row from 10000 on is not counted. A play position before the history gives no
// positive row count.
WaterfallImage::Window WaterfallImage::windowFor(int64_t historyStartMs, int64_t playPositionMs,
                                                 int64_t viewSpanMs, int64_t rowPeriodMs) {
    const int64_t period = std::max<int64_t>(rowPeriodMs, 1);
    const int64_t start = std::max(historyStartMs, playPositionMs - viewSpanMs);
    Window window;
    window.start = start - floorMod(start - historyStartMs, period);
    window.rows = (playPositionMs - window.start) / period;
    return window;
}

ColorRamp WaterfallImage::rampFor(int32_t colorScheme) {
    return ColorRamp::forWaterfall(colorScheme, kRampEntries);
}

int WaterfallImage::colourIndex(float level, float low, float high) {
    // Written as a negation so that NaN is rejected together with levels below low.
    if (!(level >= low))
        return -1;
    // Testing this before the division means that range is positive for ordinary limits below,
    // even if high is not above low. A level of -50 between -100 and 0 then lands at half the top
    // index.
    if (level >= high)
        return kTopColourIndex;
    const float top = static_cast<float>(kTopColourIndex);
    const float range = high - low;
    const float index = level * top / range - low * top / range;
    // Finite levels between low and high give 0 to the top index; the limits keep odd
    // inputs (infinite levels or limits) from an undefined conversion.
    if (!(index > 0.0f))
        return 0;
    return index >= top ? kTopColourIndex : static_cast<int>(index);
}

// Shifts the ramp by one: pixel index k takes ramp entry k - 1, which leaves index 0 for the empty
// pixel. A missing or short ramp leaves the remaining indexes at 0 too.
WaterfallImage::Palette WaterfallImage::palette(const ColorRamp* ramp) {
    Palette pixels{};
    const uint8_t* rgb = ramp != nullptr ? ramp->data() : nullptr;
    const uint32_t size = ramp != nullptr ? ramp->size() : 0;
    for (uint32_t k = 1; k < kRampEntries; ++k)
        pixels[k] = k - 1 < size ? packColour(rgb + ColorRamp::bytesPerEntry() * (k - 1)) : 0;
    return pixels;
}

std::array<uint8_t, 3> WaterfallImage::rampColour(const ColorRamp& ramp, int entry) {
    // Besides giving black, this return keeps last from becoming -1, for which std::clamp would
    // have an upper limit below its lower one.
    if (ramp.size() == 0)
        return {0, 0, 0};
    const int last = static_cast<int>(ramp.size()) - 1;
    const uint8_t* rgb =
        ramp.data() + ColorRamp::bytesPerEntry() * static_cast<std::size_t>(std::clamp(entry, 0, last));
    return {rgb[0], rgb[1], rgb[2]};
}

// Uses one buffer for all textures in turn, first for colour indexes and then, in place, for
// colours. The upload callback has to be done with the pointer when it returns, since the next
// texture overwrites the same rows.
std::vector<WaterfallImage::TextureUse> WaterfallImage::repaint(const RepaintInput& in,
                                                                std::vector<uint32_t>& pixels,
                                                                const Upload& upload) {
    const TextureSet set = in.textures;
    std::vector<TextureUse> uses(set.count);
    const int32_t count = std::min<int32_t>(in.count, static_cast<int32_t>(kTextureWidth));
    // The caller must size the buffer for a full texture beforehand; it is not grown here, and a
    // smaller one means no upload at all.
    if (in.sweeps == nullptr || in.sweeps->empty() || count < 1 || set.rows == 0 ||
        pixels.size() < static_cast<std::size_t>(set.rows) * kTextureWidth)
        return uses;
    const std::deque<SweepRecord>& sweeps = *in.sweeps;
    const float usedS = static_cast<float>(count) / static_cast<float>(kTextureWidth);
    const int64_t period = std::max<int64_t>(in.rowPeriodMs, 1);
    const int64_t rows = set.rows;

    // A window of more rows than the textures hold loses its oldest rows.
    Window window = in.window;
    const int64_t capacity = rows * set.count;
    if (window.rows > capacity) {
        // For 2500 rows against a capacity of 2048 and a period of 100 ms, the start moves on by
        // 452 rows, or 45200 ms, so the newest rows keep their times.
        window.start += (window.rows - capacity) * period;
        window.rows = capacity;
    }

    // Bins after lastPaintedBin stay empty in each row; a value of -1 leaves no bin to paint.
    const int32_t bins = std::max(0, std::min(count, in.lastPaintedBin + 1));
    const Palette colours = palette(in.ramp);
    // Two sweep periods in milliseconds: 0.1 s gives 200.
    const double bridgeLimitMs = 2.0 * 1000.0 * static_cast<double>(in.sweepSeconds);

    std::vector<float> rowMax(static_cast<std::size_t>(count), kNoLevel);
    std::vector<uint32_t> firstSweep(static_cast<std::size_t>(count), 0);
    // Rows lie count pixels apart, not kTextureWidth, so the uploaded block has no padding.
    auto rowAt = [&](int64_t r) { return pixels.data() + static_cast<std::size_t>(r) * count; };
    auto usableBins = [&](const SweepRecord& s) {
        return std::min<std::size_t>(static_cast<std::size_t>(bins), s.points.size());
    };
    auto indexRow = [&](const float* levels, std::size_t n, uint32_t* out) {
        for (std::size_t i = 0; i < n; ++i) {
            const int k = colourIndex(levels[i], in.low, in.high);
            // Colour index 0 and the -1 for no colour both become the empty pixel.
            out[i] = k > 0 ? static_cast<uint32_t>(k) : 0;
        }
        std::fill(out + n, out + count, 0u);
    };

    // A sweep less than a row period before the window's start still lands in row 0.
    std::size_t next = firstSweepFrom(sweeps, window.start - period + 1);
    // The position in next carries over between textures: a sweep that belongs to a later one ends
    // the inner loop without being consumed, so the history is walked once in total.
    for (uint32_t c = 0; c < set.count; ++c) {
        const int64_t t0 = window.start + static_cast<int64_t>(c) * rows * period;
        const int64_t firstRow = static_cast<int64_t>(c) * rows;
        // With 1024 rows per texture and a window of 1500, the textures use 1024, 476 and then 0
        // rows.
        const int64_t used = firstRow + rows < window.rows ? rows
                             : firstRow < window.rows      ? window.rows - firstRow
                                                           : 0;
        int64_t last = -1;    // newest row any sweep fell into
        int64_t open = -1;    // the visible row whose maxima are being gathered
        int64_t written = 0;  // rows 0 .. written - 1 hold their content (indexes)
        auto closeOpenRow = [&]() {
            if (open >= 0)
                indexRow(rowMax.data(), static_cast<std::size_t>(count), rowAt(open));
            open = -1;
        };
        for (; next < sweeps.size(); ++next) {
            const SweepRecord& sweep = sweeps[next];
            // Integer division truncates toward zero, so a sweep up to period - 1 ms before t0
            // also gets row 0, in step with where the search began.
            const int64_t v = (sweep.timeMs - t0) / period;
            if (sweep.timeMs - t0 <= -period)
                continue;  // before the window (only when times are out of order)
            if (v >= rows)
                break;  // the next texture's
            const std::size_t n = usableBins(sweep);
            const float* levels = sweep.points.data();
            if (v > last) {
                // The maxima still belong to the previous row here and must be turned into indexes
                // before they are replaced below.
                closeOpenRow();
                const int64_t gapEnd = std::min(v, used);  // rows last + 1 .. gapEnd - 1 are visible gaps
                if (last + 1 < gapEnd) {
                    // With last 3, v 5, a period of 100 and a limit of 200, the distance is 200 ms
                    // and row 4 is filled from this sweep. One row more would leave the gap empty.
                    const bool bridged =
                        static_cast<double>(v - last) * static_cast<double>(period) <= bridgeLimitMs;
                    if (bridged)
                        indexRow(levels, n, firstSweep.data());
                    // Empty gap rows are written explicitly because the buffer may still hold the
                    // colours of the previous texture.
                    for (int64_t r = last + 1; r < gapEnd; ++r) {
                        if (bridged)
                            std::copy(firstSweep.begin(), firstSweep.end(), rowAt(r));
                        else
                            std::fill(rowAt(r), rowAt(r) + count, 0u);
                    }
                }
                // Sweeps past the last whole row leave no row open, so further sweeps of that same
                // row match none of the branches and are skipped.
                if (v < used) {
                    // NaN must not seed a maximum: every later comparison with it would be false
                    // and the bin would stay blank for the whole row.
                    for (std::size_t i = 0; i < n; ++i)
                        rowMax[i] = std::isnan(levels[i]) ? kNoLevel : levels[i];
                    std::fill(rowMax.begin() + static_cast<std::ptrdiff_t>(n), rowMax.end(), kNoLevel);
                    open = v;
                }
                written = std::max(written, std::min(v + 1, used));
                last = v;
            } else if (v == open) {
                for (std::size_t i = 0; i < n; ++i)
                    if (levels[i] > rowMax[i])
                        rowMax[i] = levels[i];
            } else if (v < used) {
                // An earlier row again (times out of order): its content is already indexes.
                uint32_t* row = rowAt(v);
                // Comparing indexes picks the same colour as comparing levels would, because a
                // higher level does not get a lower index.
                for (std::size_t i = 0; i < n; ++i) {
                    const int k = colourIndex(levels[i], in.low, in.high);
                    if (k > 0 && static_cast<uint32_t>(k) > row[i])
                        row[i] = static_cast<uint32_t>(k);
                }
            }
        }
        closeOpenRow();
        // Checked after the sweep loop, so next has moved on all the same. The zero height makes
        // placeSprites skip the texture.
        if (used < 1) {
            uses[c] = {usedS, 0.0f, 0};
            continue;
        }
        // Rows after the newest sweep, and every row of a texture no sweep reached, stay
        // empty: the time axis keeps its place.
        std::fill(rowAt(written), rowAt(used), 0u);
        uint32_t* first = rowAt(0);
        uint32_t* end = rowAt(used);
        // Colours come last since sweeps arriving out of order still compare indexes in finished
        // rows. The modulo keeps the lookup inside the palette.
        for (uint32_t* p = first; p != end; ++p)
            *p = colours[*p % kRampEntries];
        if (upload)
            upload(c, first, count, static_cast<uint32_t>(used));
        uses[c] = {usedS, static_cast<float>(used) / static_cast<float>(rows), static_cast<uint32_t>(used)};
    }
    return uses;
}

// Stacks the textures downward from the top edge, newest first. At height 400 with 1200 rows to
// the span, a newest texture of 476 rows takes 158.7 units, so the one before it starts at y
// 241.3. A texture without rows adds nothing to the offset.
std::vector<WaterfallImage::SpritePlacement> WaterfallImage::placeSprites(float width, float height,
                                                                          int64_t shownSpanMs,
                                                                          int64_t rowPeriodMs,
                                                                          const std::vector<TextureUse>& uses,
                                                                          uint32_t textureRows) {
    std::vector<SpritePlacement> out(uses.size());
    if (rowPeriodMs <= 0 || shownSpanMs <= 0 || textureRows == 0)
        return out;
    const float rowsInHeight = static_cast<float>(shownSpanMs) / static_cast<float>(rowPeriodMs);
    const float th = static_cast<float>(textureRows);
    float offset = 0.0f;
    for (std::size_t c = uses.size(); c-- > 0;) {
        const float s = uses[c].maxS, t = uses[c].maxT;
        if (s > 0.0f && t > 0.0f) {
            SpritePlacement& p = out[c];
            p.visible = true;
            // Anchors sit on the used part: its middle across, and its newest row in height, which
            // the negative scale turns to the top.
            p.anchorX = s / 2.0f;
            p.anchorY = 1.0f - t;
            p.x = width / 2.0f;
            p.y = height - offset;
            p.scaleX = width / (static_cast<float>(kTextureWidth) * s);
            // Negative: the texture's first (oldest) row goes to the bottom.
            p.scaleY = -(height / th * th) / rowsInHeight;
        }
        offset += height * t * th / rowsInHeight;
    }
    return out;
}

void WaterfallImage::insertPeak(PeakMarker* group, int32_t index, float level, float low) {
    if (!(level >= low))
        return;
    // The group is kept highest first and holds no NaN: a level the fifth entry is not
    // below loses to all five (most levels along a time cursor's row of sweeps do).
    const PeakMarker& fifth = group[kPeaksPerGroup - 1];
    if (!fifth.isEmpty() && !(fifth.value < level))
        return;
    std::size_t at = 0;
    // Equal levels are passed over, so the one inserted first stays ahead and the callers'
    // visiting order decides ties. Adding -50 to -40, -50, -60 puts it third.
    while (at < kPeaksPerGroup && !group[at].isEmpty() && !(group[at].value < level))
        ++at;
    if (at == kPeaksPerGroup)
        return;
    // Shifting from the back copies each entry before it is overwritten; a full group loses its
    // fifth.
    for (std::size_t k = kPeaksPerGroup - 1; k > at; --k)
        group[k] = group[k - 1];
    group[at].index = index;
    group[at].value = level;
}

// Maps a cursor's share of the width to a bin: 1000 bins, width 500 and cursor 0.25 give 250. On
// false the bin is left as it was.
bool WaterfallImage::frequencyCursorBin(const PeakInput& in, std::size_t cursor, std::size_t& bin) {
    const int32_t count = std::max<int32_t>(in.count, 0);
    const float position = static_cast<float>(count) / in.width * in.frequencyCursors[cursor] * in.width;
    // A width of 0 makes the position NaN or infinite and ends here.
    if (!std::isfinite(position))
        return false;
    const double b = std::trunc(static_cast<double>(position));
    if (b < 0.0 || b >= static_cast<double>(in.displayPoints))
        return false;
    bin = static_cast<std::size_t>(b);
    return true;
}

// Indexes count back from the newest sweep, which is 0, so they go stale once sweeps are appended.
// Ties go to the newer sweep, and sweeps too short for the bin still count.
void WaterfallImage::findFrequencyCursorPeaks(const PeakInput& in, std::size_t bin, PeakMarker* group) {
    const std::deque<SweepRecord>& sweeps = *in.sweeps;
    for (std::size_t n = 0; n < sweeps.size(); ++n) {
        const SweepRecord& sweep = sweeps[sweeps.size() - 1 - n];
        if (bin < sweep.points.size())
            insertPeak(group, static_cast<int32_t>(n), sweep.points[bin], in.low);
    }
}

bool WaterfallImage::timeCursorRowStart(const PeakInput& in, std::size_t cursor, int64_t& rowStartMs) {
    const int64_t period = std::max<int64_t>(in.rowPeriodMs, 1);
    // Cursor 1 is the play position and 0 lies a full span before it. For play position 10050,
    // span 5000 and cursor 0.5 the time is 7550; with a window start of 5000 and a period of 100
    // the row starts at 7500.
    const double back =
        (1.0 - static_cast<double>(in.timeCursors[cursor])) * static_cast<double>(in.shownSpanMs);
    const double timeMs = static_cast<double>(in.playPositionMs) - back;
    // The bound keeps the conversion to int64_t below within range, where a larger double would be
    // undefined.
    if (!std::isfinite(timeMs) || std::fabs(timeMs) > 9e15)
        return false;
    const int64_t rel = static_cast<int64_t>(timeMs) - in.windowStartMs;
    rowStartMs = in.windowStartMs + rel - floorMod(rel, period);
    return true;
}

// Gives the half-open range of sweeps in the cursor's row. True with first equal to end means a
// row without sweeps; false means the cursor has no usable time.
bool WaterfallImage::timeCursorSweeps(const PeakInput& in, std::size_t cursor, std::size_t& first,
                                      std::size_t& end) {
    const std::deque<SweepRecord>& sweeps = *in.sweeps;
    const int64_t period = std::max<int64_t>(in.rowPeriodMs, 1);
    int64_t rowStart = 0;
    if (!timeCursorRowStart(in, cursor, rowStart))
        return false;
    first = firstSweepFrom(sweeps, rowStart);
    end = first;
    while (end < sweeps.size() && sweeps[end].timeMs < rowStart + period)
        ++end;
    return true;
}

void WaterfallImage::findTimeCursorPeaksIn(const PeakInput& in, std::size_t first, std::size_t end,
                                           PeakMarker* group) {
    const std::deque<SweepRecord>& sweeps = *in.sweeps;
    const std::size_t count = static_cast<std::size_t>(std::max<int32_t>(in.count, 0));
    end = std::min(end, sweeps.size());
    if (first >= end || count == 0)
        return;
    // A row of a long span holds hundreds of sweeps of every bin, and five levels win. Only
    // bins whose strongest level in the row reaches the fifth strongest bin's can hold one
    // of them, so the row's maxima per bin (a quick pass) pick the bins the search reads; it
    // visits them in the same order as over every bin, so ties fall alike.
    std::vector<float> maxima(count, waterfall_pixels::kNoLevel);
    for (std::size_t s = first; s < end; ++s) {
        const SweepRecord& sweep = sweeps[s];
        waterfall_pixels::raiseToMaxima(maxima.data(), sweep.points.data(),
                                        std::min(count, sweep.points.size()));
    }
    findTimeCursorPeaksAmong(in, first, end, maxima.data(), count, group);
}

void WaterfallImage::findTimeCursorPeaksAmong(const PeakInput& in, std::size_t first, std::size_t end,
                                              const float* maxima, std::size_t kept, PeakMarker* group) {
    // The local copy of first serves as the search's moving position, and the unlimited count lets
    // a single call run to the end.
    const RowCandidates candidates = timeCursorCandidates(in, maxima, kept);
    searchRowSweeps(in, candidates, first, end, std::numeric_limits<std::size_t>::max(), group);
}

WaterfallImage::RowCandidates WaterfallImage::timeCursorCandidates(const PeakInput& in, const float* maxima,
                                                                   std::size_t kept) {
    const std::size_t count = static_cast<std::size_t>(std::max<int32_t>(in.count, 0));
    RowCandidates out;
    // Bins beyond the maxima are searched all the same.
    out.bins = binsThatCanWin(maxima, std::min(kept, count), in.low);
    // Appending after the lower bins keeps the list ascending, which the early break in
    // searchRowSweeps depends on.
    for (std::size_t i = kept; i < count; ++i)
        out.bins.push_back(i);
    // Once the fifth entry reaches the row's maximum, later levels only tie with it and lose to
    // it, or fall below it; unless a bin without a maximum may hold a stronger one.
    out.top = std::numeric_limits<float>::infinity();
    if (count <= kept) {
        out.top = waterfall_pixels::kNoLevel;
        for (std::size_t i = 0; i < count; ++i)
            out.top = maxima[i] > out.top ? maxima[i] : out.top;
    }
    return out;
}

// Can be run in portions: next and group carry the state, so calling again with both continues
// where it stopped. With 250 sweeps and most 100 it returns false twice and then true, or true
// sooner if the group can no longer improve.
bool WaterfallImage::searchRowSweeps(const PeakInput& in, const RowCandidates& candidates, std::size_t& next,
                                     std::size_t end, std::size_t most, PeakMarker* group) {
    const std::deque<SweepRecord>& sweeps = *in.sweeps;
    const std::size_t count = static_cast<std::size_t>(std::max<int32_t>(in.count, 0));
    end = std::min(end, sweeps.size());
    for (std::size_t read = 0; next < end; ++read) {
        // Tested before the portion limit, so a search that is already decided reports true. If
        // the row's maximum is -40, this happens when all five entries are -40.
        if (waterfall_pixels::peakGroupFull(group, kPeaksPerGroup) &&
            !(group[kPeaksPerGroup - 1].value < candidates.top))
            return true;
        // A limit of 0 still reads one sweep, so repeated calls come to an end.
        if (read >= std::max<std::size_t>(most, 1))
            return false;
        const SweepRecord& sweep = sweeps[next++];
        const std::size_t n = std::min(count, sweep.points.size());
        for (std::size_t i : candidates.bins) {
            // The bins ascend, so all later ones lie beyond this sweep's points as well.
            if (i >= n)
                break;
            insertPeak(group, static_cast<int32_t>(i), sweep.points[i], in.low);
        }
    }
    return true;
}

void WaterfallImage::findTimeCursorPeaks(const PeakInput& in, std::size_t cursor, PeakMarker* group) {
    std::size_t first = 0, end = 0;
    if (timeCursorSweeps(in, cursor, first, end))
        findTimeCursorPeaksIn(in, first, end, group);
}

// Groups alternate between kinds: time cursor 0, frequency cursor 0, time cursor 1, frequency
// cursor 1, each kPeaksPerGroup entries long. Clearing first leaves a group empty when its cursor
// falls on no bin or row.
void WaterfallImage::findPeaks(const PeakInput& in, PeakTable& peaks) {
    for (PeakMarker& peak : peaks)
        peak.clear();
    if (in.sweeps == nullptr || in.sweeps->empty())
        return;
    for (std::size_t group = 0; group < 4; ++group) {
        const std::size_t cursor = group / 2;
        PeakMarker* table = &peaks[group * kPeaksPerGroup];
        std::size_t bin = 0;
        if (group % 2 == 0)
            findTimeCursorPeaks(in, cursor, table);
        else if (frequencyCursorBin(in, cursor, bin))
            findFrequencyCursorPeaks(in, bin, table);
    }
}

// Reads an index as a bin in the time cursor groups and as a distance back from the newest sweep
// in the frequency cursor groups, as findPeaks stored them.
std::vector<WaterfallImage::Marker> WaterfallImage::placeMarkers(const PeakInput& in, const PeakTable& peaks,
                                                                 uint32_t timeCount,
                                                                 uint32_t frequencyCount) {
    std::vector<Marker> out;
    if (in.sweeps == nullptr)
        return out;
    const std::deque<SweepRecord>& sweeps = *in.sweeps;
    for (std::size_t group = 0; group < 4; ++group) {
        const bool frequency = group % 2 == 1;
        const std::size_t cursor = group / 2;
        const uint32_t shown = std::min<uint32_t>(frequency ? frequencyCount : timeCount, kPeaksPerGroup);
        for (uint32_t k = 0; k < shown; ++k) {
            const PeakMarker& peak = peaks[group * kPeaksPerGroup + k];
            if (peak.index < 0)
                continue;
            Marker marker;
            // A level under the current low gives -1, which becomes the first ramp entry.
            marker.rampEntry = std::max(0, colourIndex(peak.value, in.low, in.high));
            if (frequency) {
                // The index may exceed a history that has become shorter since the search, and the
                // span is a divisor below.
                if (static_cast<std::size_t>(peak.index) >= sweeps.size() || in.shownSpanMs <= 0)
                    continue;
                const SweepRecord& sweep = sweeps[sweeps.size() - 1 - static_cast<std::size_t>(peak.index)];
                marker.x = in.frequencyCursors[cursor] * in.width;
                // The play position is at the full height and older sweeps lie lower: with height
                // 400 and span 120000, a sweep 30000 ms earlier sits at 300.
                marker.y = in.height + static_cast<float>(sweep.timeMs - in.playPositionMs) * in.height /
                                           static_cast<float>(in.shownSpanMs);
            } else {
                if (in.count <= 0)
                    continue;
                // The half moves the marker to the middle of its bin: bin 250 of 1000 at width 500
                // gives 125.25.
                marker.x = (static_cast<float>(peak.index) + 0.5f) * in.width / static_cast<float>(in.count);
                marker.y = in.timeCursors[cursor] * in.height;
            }
            out.push_back(marker);
        }
    }
    return out;
}
