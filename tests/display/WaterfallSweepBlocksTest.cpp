// The search along a frequency cursor over more stored sweeps than the blocks hold (the
// reload after a clear) reads them over several calls when its deadline comes first: each
// call's table must be that of the newest sweeps read so far, and once every sweep is read,
// the table of every sweep, whatever was appended, dropped or filled into blocks meanwhile.
// A time cursor's row read over several calls shows nothing until it is done, then what one
// search at once finds.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/SpectrumRecord.h"
#include "display/WaterfallImage.h"
#include "display/WaterfallSweepBlocks.h"

namespace {

using Blocks = WaterfallSweepBlocks;
constexpr int kBins = 4;
constexpr std::size_t kBin = 2;
constexpr float kLow = -100.0f;
// A deadline already passed: each call reads the least it may.
constexpr std::size_t kPerCall = Blocks::kSweepsSearchedAtLeast;
const Blocks::Clock::time_point kPassed = Blocks::Clock::time_point::min();
constexpr std::size_t kStored = 12 * kPerCall + 100;

struct Group {
    PeakMarker peaks[Blocks::kPeaksFound];
};

::testing::AssertionResult same(const Group& a, const Group& b) {
    for (std::size_t k = 0; k < Blocks::kPeaksFound; ++k) {
        const bool equal = a.peaks[k].index == b.peaks[k].index &&
                           (a.peaks[k].value == b.peaks[k].value ||
                            (std::isnan(a.peaks[k].value) && std::isnan(b.peaks[k].value)));
        if (!equal)
            return ::testing::AssertionFailure()
                   << "peak " << k << ": " << a.peaks[k].index << "@" << a.peaks[k].value << " against "
                   << b.peaks[k].index << "@" << b.peaks[k].value;
    }
    return ::testing::AssertionSuccess();
}

// The table of a plain search over the newest `newest` sweeps (all of them by default).
Group reference(const SpectrumRecord& record, std::size_t newest = SIZE_MAX) {
    const std::size_t count = std::min(newest, record.sweeps.size());
    const std::deque<SweepRecord> part(record.sweeps.end() - static_cast<std::ptrdiff_t>(count),
                                       record.sweeps.end());
    WaterfallImage::PeakInput in;
    in.sweeps = &part;
    in.low = kLow;
    Group g;
    WaterfallImage::findFrequencyCursorPeaks(in, kBin, g.peaks);
    return g;
}

// Levels that peak at the sweep `strongest` (from the oldest), so that a search that has
// read only the newest ones finds other peaks than one that has read them all.
void store(SpectrumRecord& record, std::size_t count, std::size_t strongest) {
    for (std::size_t i = 0; i < count; ++i) {
        std::vector<float> points(kBins, -90.0f);
        points[kBin] = -20.0f - 0.001f * static_cast<float>(i > strongest ? i - strongest : strongest - i);
        record.appendSweep(std::move(points), static_cast<int64_t>(i) * 100);
    }
}

struct Case {
    std::string name;
    // Where the levels peak. Peaking at the oldest, the five strongest of the sweeps read are
    // the five oldest read, so that each call's table shows which sweeps it has read.
    std::size_t strongest;
    // Called before every search after the first, with the number of searches so far.
    std::function<void(SpectrumRecord&, Blocks&, int)> between;
};

TEST(WaterfallSweepBlocks, ASearchOverTooManySweepsReadsThemOverSeveralCallsNewestFirst) {
    const std::vector<Case> cases = {
        {"nothing changes", 0, [](SpectrumRecord&, Blocks&, int) {}},
        {"a sweep appended each time, the oldest dropped at the cap", kStored / 2,
         [](SpectrumRecord& r, Blocks&, int) {
             std::vector<float> points(kBins, -90.0f);
             points[kBin] = -10.0f - 0.01f * static_cast<float>(r.sweeps.size() % 7);
             r.appendSweep(std::move(points), r.sweeps.back().timeMs + 100);
         }},
        {"the oldest sweeps dropped, before and after they are read", kStored / 2,
         [](SpectrumRecord& r, Blocks&, int) {
             for (std::size_t i = 0; i < kPerCall / 3; ++i)
                 r.dropOldestSweep();
         }},
        {"the sweeps holding the five found dropped: it starts again", kStored / 2,
         [](SpectrumRecord& r, Blocks&, int calls) {
             while (calls == 1 && r.sweeps.size() > kPerCall - 10)
                 r.dropOldestSweep();
         }},
        {"the blocks filling alongside", kStored / 2,
         [](SpectrumRecord& r, Blocks& b, int) { b.fill(r, Blocks::Clock::now() + std::chrono::hours(1)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpectrumRecord record(kBins);
        record.maxSweeps = static_cast<int32_t>(kStored);
        Blocks blocks;
        blocks.sync(record, kBins);  // known while empty: the reload comes as one change
        store(record, kStored, c.strongest);
        blocks.sync(record, kBins);

        Group found;
        blocks.findPeaks(record, kBin, kLow, found.peaks, kPassed);
        ASSERT_TRUE(blocks.searching(kBin, kLow));
        EXPECT_TRUE(same(found, reference(record, kPerCall)));
        EXPECT_FALSE(same(found, reference(record)));

        int calls = 1;
        const int most = static_cast<int>(kStored / kPerCall) + 2;
        while (blocks.searching(kBin, kLow) && calls < most) {
            c.between(record, blocks, calls);
            blocks.sync(record, kBins);
            found = Group{};
            blocks.findPeaks(record, kBin, kLow, found.peaks, kPassed);
            ++calls;
            if (c.strongest == 0) {
                EXPECT_TRUE(same(found, reference(record, calls * kPerCall))) << calls;
            }
        }
        EXPECT_FALSE(blocks.searching(kBin, kLow));
        EXPECT_TRUE(same(found, reference(record)));
        // Then it follows the record at once.
        c.between(record, blocks, calls);
        blocks.sync(record, kBins);
        found = Group{};
        blocks.findPeaks(record, kBin, kLow, found.peaks, kPassed);
        EXPECT_FALSE(blocks.searching(kBin, kLow));
        EXPECT_TRUE(same(found, reference(record)));
    }
}

// Whole in one call: through filled blocks even with no time left, or sweep by sweep with time.
TEST(WaterfallSweepBlocks, ASearchOverFilledBlocksOrWithTimeLeftIsWholeAtOnce) {
    for (const bool filled : {true, false}) {
        SCOPED_TRACE(filled ? "blocks filled, no time left" : "no blocks, time left");
        SpectrumRecord record(kBins);
        record.maxSweeps = static_cast<int32_t>(kStored);
        Blocks blocks;
        blocks.sync(record, kBins);
        store(record, kStored, kStored / 2);
        blocks.sync(record, kBins);
        while (filled && blocks.filling())
            blocks.fill(record, Blocks::Clock::now() + std::chrono::hours(1));
        Group found;
        blocks.findPeaks(record, kBin, kLow, found.peaks,
                         filled ? kPassed : Blocks::Clock::time_point::max());
        EXPECT_FALSE(blocks.searching(kBin, kLow));
        EXPECT_TRUE(same(found, reference(record)));
    }
}

TEST(WaterfallSweepBlocks, ATimeCursorRowReadOverSeveralCallsShowsNothingUntilItIsDone) {
    // A row of 1,000 sweeps of 64 bins, each peaking in another bin, one level stronger than
    // the rest at its end.
    constexpr int kRowBins = 64;
    constexpr int64_t kPeriodMs = 100000;
    SpectrumRecord record(kRowBins);
    for (int i = 0; i < 3000; ++i) {
        std::vector<float> points(kRowBins, -90.0f);
        points[static_cast<std::size_t>(i * 7 % kRowBins)] = -30.0f - 0.01f * static_cast<float>(i % 97);
        if (i == 1999)
            points[5] = -10.0f;
        record.appendSweep(std::move(points), static_cast<int64_t>(i) * 100);
    }
    WaterfallImage::PeakInput in;
    in.sweeps = &record.sweeps;
    in.count = kRowBins;
    in.displayPoints = kRowBins;
    in.low = kLow;
    in.high = 0.0f;
    in.width = 640.0f;
    in.height = 300.0f;
    in.timeCursors = {0.5f, 0.5f};
    in.rowPeriodMs = kPeriodMs;
    in.windowStartMs = 0;
    in.shownSpanMs = 300000;
    in.playPositionMs = 300000;  // the cursors' row: 100,000 to 199,999 ms
    Group whole;
    WaterfallImage::findTimeCursorPeaks(in, 0, whole.peaks);
    ASSERT_EQ(whole.peaks[0].index, 5);

    Blocks blocks;
    blocks.sync(record, kRowBins);
    Group found;
    int calls = 1;
    while (!blocks.findTimeCursorPeaks(record, in, 0, found.peaks, kPassed) && calls < 100) {
        for (const PeakMarker& peak : found.peaks)
            ASSERT_TRUE(peak.isEmpty()) << "a half-read row shows no peaks, call " << calls;
        ++calls;
    }
    EXPECT_GT(calls, 2);
    EXPECT_TRUE(same(found, whole));
    // Kept while the row holds the same sweeps; the other cursor's row is read anew, here at once.
    found = Group{};
    EXPECT_TRUE(blocks.findTimeCursorPeaks(record, in, 0, found.peaks, kPassed));
    EXPECT_TRUE(same(found, whole));
    found = Group{};
    EXPECT_TRUE(blocks.findTimeCursorPeaks(record, in, 1, found.peaks));
    EXPECT_TRUE(same(found, whole));
}

}  // namespace
