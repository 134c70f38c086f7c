/*
 * Checks how a history of sweeps becomes five traces, their peak tables and the cursor readout, on
 * records built by hand and without a display. The trace tests add sweeps with append(), which
 * raises the new-sweep flag, and then call processNewSweep(), which consumes it; results are read
 * by kind through trace() and peakTable(). Raw, max hold and min hold take in just the newest
 * sweep of an update, while decay and average look back over a window of stored sweeps. Other
 * tests call the window, peak and cursor functions directly with plain values.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

#include "display/SpectrumTraces.h"
#include "display/WaveType.h"

namespace {

constexpr int kPoints = 256;

// Appends a sweep the way the history loader does: the points, the count and the flag.
void append(SpectrumRecord& record, std::vector<float> points, int32_t binCount = -2) {
    // -2 stands for "as many as there are points"; -1 is passed on unchanged, as a record without
    // a count would have it. The count is taken before the resize, so a sweep of 100 points is
    // padded to 256 with -120 but still reports 100.
    const int32_t count = binCount == -2 ? static_cast<int32_t>(points.size()) : binCount;
    points.resize(static_cast<std::size_t>(record.pointCount()), -120.0f);
    record.sweeps.push_back({std::move(points), 0});
    record.binCount = count;
    record.newSweep = true;
}

std::vector<float> flat(float level, int n = kPoints) {
    return std::vector<float>(static_cast<std::size_t>(n), level);
}

std::vector<float> withSpike(float floor, std::size_t at, float level) {
    std::vector<float> v = flat(floor);
    v[at] = level;
    return v;
}

const PeakMarker* peakTable(const SpectrumRecord& record, WaveType kind) {
    // The tables lie end to end in one array, so the pointer is good for kPeaksPerTable entries
    // and then runs into the next kind's table.
    return &record.peaks[wave_type::tableIndex(kind) * SpectrumTraces::kPeaksPerTable];
}

// Traces are not stored in WaveType order (average comes last), so the kind has to go through
// traceIndex() and must not be used as an index itself.
float trace(const SpectrumRecord& record, WaveType kind, std::size_t i) {
    return record.traces[wave_type::traceIndex(kind)][i];
}

// Four floats in a row: a swapped pair still compiles, so mind the order of hold, decay, average
// and sweep length.
SpectrumTraces::Windows windows(float hold, float decay, float average, float sweep) {
    SpectrumTraces::Windows w;
    w.holdTime = hold;
    w.decayAmount = decay;
    w.averageAmount = average;
    w.sweepSeconds = sweep;
    return w;
}

const WaveType kKinds[] = {WaveType::Raw, WaveType::Decay, WaveType::Average, WaveType::MaxHold,
                           WaveType::MinHold};

TEST(SpectrumTraces, NothingHappensWithoutNewSweep) {
    SpectrumRecord record(kPoints);
    append(record, flat(-50.0f));
    // The sweep is there but its flag is lowered, which shows that the flag, not the history,
    // decides whether an update runs.
    record.newSweep = false;
    EXPECT_FALSE(SpectrumTraces::processNewSweep(record, {}));
    EXPECT_EQ(record.traceLength, 0);
    EXPECT_FALSE(record.peaksDirty);
}

TEST(SpectrumTraces, FirstSweepSeedsAllFiveTracesAndTables) {
    SpectrumRecord record(kPoints);
    std::vector<float> sweep = flat(-90.0f);
    // A sawtooth with 36 equal tops of -84. They tie for five places, so the table must keep the
    // lowest indexes, in rising order.
    for (std::size_t i = 0; i < sweep.size(); ++i)
        sweep[i] = -90.0f + static_cast<float>(i % 7);
    append(record, sweep);
    ASSERT_TRUE(SpectrumTraces::processNewSweep(record, {}));

    EXPECT_EQ(record.traceLength, kPoints);
    EXPECT_FALSE(record.newSweep);
    EXPECT_TRUE(record.peaksDirty);
    for (WaveType kind : kKinds) {
        for (std::size_t i = 0; i < sweep.size(); ++i)
            ASSERT_EQ(trace(record, kind, i), sweep[i]) << "kind " << int(kind) << " point " << i;
        const PeakMarker* table = peakTable(record, kind);
        const PeakMarker* raw = peakTable(record, WaveType::Raw);
        for (std::size_t k = 0; k < SpectrumTraces::kPeaksPerTable; ++k) {
            EXPECT_EQ(table[k].index, raw[k].index);
            EXPECT_EQ(table[k].value, -84.0f);  // i % 7 == 6: indexes 6, 13, 20, 27, 34
        }
    }
    EXPECT_EQ(peakTable(record, WaveType::Raw)[0].index, 6);
    EXPECT_EQ(peakTable(record, WaveType::Raw)[4].index, 34);
}

TEST(SpectrumTraces, EmptyHistoryDropsTheTracesButKeepsTheirValues) {
    SpectrumRecord record(kPoints);
    append(record, flat(-60.0f));
    SpectrumTraces::processNewSweep(record, {});
    record.sweeps.clear();
    record.newSweep = true;
    record.peaksDirty = false;
    ASSERT_TRUE(SpectrumTraces::processNewSweep(record, {}));
    EXPECT_EQ(record.traceLength, 0);
    EXPECT_TRUE(record.peaksDirty);  // the plot redraws, now without traces
    EXPECT_EQ(trace(record, WaveType::Decay, 3), -60.0f);
    // Index 0 is left over from the flat -60 sweep, where ties go to the lowest index. A table
    // rebuilt from no points would hold -1 here.
    EXPECT_EQ(peakTable(record, WaveType::Raw)[0].index, 0);
}

TEST(SpectrumTraces, DecayHoldsASpikeForTheHoldWindowThenFallsPerUpdate) {
    // Hold 1 s over 0.1 s sweeps is a window of 10 sweeps; 2 dB per processed update.
    const auto w = windows(1.0f, 2.0f, 1.0f, 0.1f);
    SpectrumRecord record(kPoints);
    append(record, flat(-90.0f));
    SpectrumTraces::processNewSweep(record, w);

    // The window of ten counts the spike's own sweep, so nine more sweeps can follow before the
    // spike leaves it.
    append(record, withSpike(-90.0f, 100, -40.0f));
    SpectrumTraces::processNewSweep(record, w);
    EXPECT_EQ(trace(record, WaveType::Decay, 100), -40.0f);

    std::vector<float> seen;
    // Each sweep is processed by itself because the fall is counted per update, not per sweep;
    // appending several before one call would give just one 2 dB step.
    for (int update = 0; update < 40; ++update) {
        append(record, flat(-90.0f));
        SpectrumTraces::processNewSweep(record, w);
        seen.push_back(trace(record, WaveType::Decay, 100));
    }
    // The spike stays among the newest ten for nine more sweeps...
    for (int update = 0; update < 9; ++update)
        EXPECT_EQ(seen[update], -40.0f) << "update " << update;
    // ...then the trace falls 2 dB per update until it meets the floor.
    for (int update = 9; update < 40; ++update) {
        // Update 9 gives -42. The 50 dB down to the floor take 25 updates, so update 33 reaches
        // -90 and the max() holds the expected level there.
        const float expected = std::max(-40.0f - 2.0f * static_cast<float>(update - 8), -90.0f);
        EXPECT_EQ(seen[update], expected) << "update " << update;
    }
    EXPECT_EQ(trace(record, WaveType::Decay, 99), -90.0f);
}

TEST(SpectrumTraces, AverageIsTheMeanOfTheWindow) {
    // 0.375 s over 0.125 s sweeps: the newest three.
    const auto w = windows(1.0f, 2.0f, 0.375f, 0.125f);
    SpectrumRecord record(kPoints);
    // The window covers -80, -70 and -60, with a mean of -70. The first sweep, -20, has left the
    // average but stays in max hold, which has no window.
    for (float level : {-20.0f, -80.0f, -70.0f, -60.0f}) {
        append(record, flat(level));
        SpectrumTraces::processNewSweep(record, w);
    }
    EXPECT_EQ(trace(record, WaveType::Average, 0), -70.0f);
    EXPECT_EQ(trace(record, WaveType::Average, 255), -70.0f);
    EXPECT_EQ(trace(record, WaveType::Raw, 0), -60.0f);
    EXPECT_EQ(trace(record, WaveType::MaxHold, 0), -20.0f);
    EXPECT_EQ(trace(record, WaveType::MinHold, 0), -80.0f);
}

TEST(SpectrumTraces, WindowShorterThanOneSweepFreezesItsTrace) {
    const float inf = std::numeric_limits<float>::infinity();
    const SpectrumTraces::Windows frozen[] = {
        windows(0.05f, 2.0f, 0.05f, 0.1f),  // shorter than one sweep
        windows(1.0f, 2.0f, 1.0f, 0.0f),    // infinite quotient
        windows(0.0f, 2.0f, 0.0f, 0.0f),    // 0 / 0
        windows(NAN, 2.0f, NAN, 0.1f),     windows(inf, 2.0f, inf, 0.1f),
    };
    // The first sweep seeds the traces even when the window is empty. After that a live decay
    // trace would jump up to -30, so a value still at -50 shows that it was not touched.
    for (const auto& w : frozen) {
        SCOPED_TRACE(testing::Message() << "hold " << w.holdTime << " sweep " << w.sweepSeconds);
        SpectrumRecord record(kPoints);
        append(record, flat(-50.0f));
        SpectrumTraces::processNewSweep(record, w);
        append(record, flat(-90.0f));
        append(record, flat(-30.0f));
        SpectrumTraces::processNewSweep(record, w);
        EXPECT_EQ(trace(record, WaveType::Decay, 7), -50.0f);
        EXPECT_EQ(trace(record, WaveType::Average, 7), -50.0f);
        EXPECT_EQ(trace(record, WaveType::Raw, 7), -30.0f);
    }
}

TEST(SpectrumTraces, WindowSweepCounts) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float seconds, sweep;
        std::size_t stored, expected;
    };
    // The quotient is truncated and limited to the stored count: 0.25 / 0.1 gives 2. A quotient
    // that is not finite gives 0, but a huge finite one gives all 7 stored sweeps. As 1e30 does
    // not fit a std::size_t, the limit has to come before the conversion.
    const Case cases[] = {
        {1.0f, 0.1f, 100, 10},        {1.0f, 0.1f, 4, 4},  // no more than are stored
        {0.25f, 0.1f, 100, 2},        {0.09f, 0.1f, 100, 0}, {3.0f, 0.125f, 100, 24},
        {3.0f, 0.001f, 100000, 2999},  // the float quotient is 2999.9998: truncated
        {1.0f, 0.0f, 100, 0},         {0.0f, 0.1f, 100, 0},  {-1.0f, 0.1f, 100, 0},
        {NAN, 0.1f, 100, 0},          {inf, 0.1f, 100, 0},   {1e30f, 1e-30f, 7, 0},  // overflows to infinity
        {1e30f, 1.0f, 7, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpectrumTraces::windowSweeps(c.seconds, c.sweep, c.stored), c.expected)
            << c.seconds << " / " << c.sweep << " of " << c.stored;
}

TEST(SpectrumTraces, SweepsAppendedBetweenUpdatesReachOnlyTheWindowedTraces) {
    const auto w = windows(0.375f, 2.0f, 0.25f, 0.125f);  // decay window 3, average window 2
    SpectrumRecord record(kPoints);
    append(record, flat(-60.0f));
    SpectrumTraces::processNewSweep(record, w);
    append(record, flat(-20.0f));  // older of the two: seen only through the windows
    append(record, flat(-100.0f));
    // One update for two new sweeps. Decay takes the highest of -60, -20 and -100, and average the
    // mean of -20 and -100, which is -60. Max hold never meets the -20 and stays at -60.
    SpectrumTraces::processNewSweep(record, w);
    EXPECT_EQ(trace(record, WaveType::Raw, 0), -100.0f);
    EXPECT_EQ(trace(record, WaveType::MaxHold, 0), -60.0f);
    EXPECT_EQ(trace(record, WaveType::MinHold, 0), -100.0f);
    EXPECT_EQ(trace(record, WaveType::Decay, 0), -20.0f);
    EXPECT_EQ(trace(record, WaveType::Average, 0), -60.0f);
}

TEST(SpectrumTraces, PointCountFollowsTheNewestSweep) {
    SpectrumRecord record(kPoints);
    append(record, flat(-50.0f), -1);  // no count yet: the whole capacity
    SpectrumTraces::processNewSweep(record, {});
    EXPECT_EQ(record.traceLength, kPoints);

    // append() fills points 100 to 255 with -120, so an update that read past the count would
    // leave -120 at point 100 instead of the old -50.
    append(record, flat(-40.0f, 100));
    SpectrumTraces::processNewSweep(record, {});
    EXPECT_EQ(record.traceLength, 100);
    EXPECT_EQ(trace(record, WaveType::Raw, 99), -40.0f);
    EXPECT_EQ(trace(record, WaveType::Raw, 100), -50.0f);  // beyond the length: old, not drawn
    for (WaveType kind : kKinds)
        for (std::size_t k = 0; k < SpectrumTraces::kPeaksPerTable; ++k)
            EXPECT_LT(peakTable(record, kind)[k].index, 100);

    // The count is limited to the capacity of 256; taken as it stands, it would lead past the end
    // of the sweep and the traces.
    append(record, flat(-45.0f), 9999);  // more than the record holds
    SpectrumTraces::processNewSweep(record, {});
    EXPECT_EQ(record.traceLength, kPoints);
}

TEST(SpectrumTraces, ResetFlagReseedsAllTraces) {
    SpectrumRecord record(kPoints);
    append(record, flat(-30.0f));
    SpectrumTraces::processNewSweep(record, {});
    // Without the flag, max hold would keep -30, since the new sweep is lower. The update lowers
    // the flag itself, so one request reseeds once.
    record.tracesNeedReset = true;
    append(record, flat(-70.0f));
    SpectrumTraces::processNewSweep(record, {});
    for (WaveType kind : kKinds)
        EXPECT_EQ(trace(record, kind, 5), -70.0f) << "kind " << int(kind);
    EXPECT_FALSE(record.tracesNeedReset);
}

TEST(SpectrumTraces, MinHoldTableHoldsTheHighestPointsOfTheMinHoldTrace) {
    SpectrumRecord record(kPoints);
    append(record, withSpike(-90.0f, 40, -30.0f));
    SpectrumTraces::processNewSweep(record, {});
    append(record, withSpike(-95.0f, 40, -35.0f));
    SpectrumTraces::processNewSweep(record, {});
    // The table ranks the min hold trace by its highest points, not its lowest. Point 40 holds
    // min(-30, -35) = -35 and the others min(-90, -95) = -95, so the spike comes first.
    const PeakMarker* table = peakTable(record, WaveType::MinHold);
    EXPECT_EQ(table[0].index, 40);
    EXPECT_EQ(table[0].value, -35.0f);
    EXPECT_EQ(table[1].value, -95.0f);
    EXPECT_EQ(peakTable(record, WaveType::MaxHold)[0].value, -30.0f);
}

struct PeakCase {
    const char* name;
    std::vector<float> values;
    std::vector<std::pair<int32_t, float>> expected;  // then {-1, NaN} up to five
};

TEST(SpectrumTraces, FindPeaks) {
    // Entries run from the highest level down, with ties by lowest index. A peak need not be a
    // local maximum: on the broad signal the points 3, 2 and 4 are listed side by side.
    const PeakCase cases[] = {
        {"flat: ties keep the lowest indexes",
         flat(-70.0f, 20),
         {{0, -70}, {1, -70}, {2, -70}, {3, -70}, {4, -70}}},
        {"three points", {-50, -40, -60}, {{1, -40}, {0, -50}, {2, -60}}},
        {"ties among others", {5, 9, 9, 1, 9, 7, 3}, {{1, 9}, {2, 9}, {4, 9}, {5, 7}, {0, 5}}},
        {"neighbours on one broad signal",
         {-90, -50, -45, -44, -46, -52, -91},
         {{3, -44}, {2, -45}, {4, -46}, {1, -50}, {5, -52}}},
        {"NaN is no level", {NAN, -60, NAN, -70}, {{1, -60}, {3, -70}}},
        {"empty", {}, {}},
    };
    for (const PeakCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<PeakMarker, 5> table;
        // Filled with a value no case expects, so an entry that findPeaks() left alone would show.
        // Unused places must be overwritten even when the input is empty.
        table.fill(PeakMarker{7, 1.0f});
        SpectrumTraces::findPeaks(c.values.data(), c.values.size(), table.data(), table.size());
        for (std::size_t k = 0; k < table.size(); ++k) {
            if (k < c.expected.size()) {
                EXPECT_EQ(table[k].index, c.expected[k].first) << "entry " << k;
                EXPECT_EQ(table[k].value, c.expected[k].second) << "entry " << k;
            } else {
                EXPECT_EQ(table[k].index, -1) << "entry " << k;
                // NaN compares unequal to itself, so the empty places need isnan() and not
                // EXPECT_EQ.
                EXPECT_TRUE(std::isnan(table[k].value)) << "entry " << k;
            }
        }
    }
}

TEST(SpectrumTraces, CursorPointsAndInterpolation) {
    std::vector<float> values(256);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<float>(i) * 2.0f;
    struct Case {
        float position;
        int32_t index;
        float value;
    };
    // Position 0 to 1 spans the points 0 to 255, so 0.25 lands at 63.75: a quarter of 126 plus
    // three quarters of 128 is 127.5. At the last point there is no right neighbour to blend with,
    // and reading one would go past the array. NaN counts as position 0.
    const Case cases[] = {
        {0.0f, 0, 0.0f},     {0.5f, 127, 255.0f},  // 0.5 x point 127 + 0.5 x point 128
        {1.0f, 255, 510.0f}, {1.5f, 255, 510.0f},  // clamped to the last point, no blend
        {-0.2f, 0, 0.0f},    {NAN, 0, 0.0f},      {0.25f, 63, 127.5f},
    };
    for (const Case& c : cases) {
        const auto point = SpectrumTraces::cursorPoint(c.position, 256);
        EXPECT_EQ(point.index, c.index) << "position " << c.position;
        EXPECT_FLOAT_EQ(SpectrumTraces::valueAt(values.data(), 256, point), c.value)
            << "position " << c.position;
    }
}

TEST(SpectrumTraces, CursorCellsInWaveTypeOrder) {
    SpectrumRecord record(kPoints);
    // Eleven points make the last index 10, so the cursors at 0.25 and 1.0 fall on 2.5 and 10.
    record.traceLength = 11;
    // Each trace a different ramp so the kinds cannot be confused: value = base + i.
    const float base[SpectrumRecord::kTraceCount] = {-10, -20, -40, -50, -30};  // storage order
    for (std::size_t t = 0; t < SpectrumRecord::kTraceCount; ++t)
        for (std::size_t i = 0; i < 11; ++i)
            record.traces[t][i] = base[t] + static_cast<float>(i);

    std::array<float, SpectrumTraces::kCursorTraceValueCount> cells;
    cells.fill(99.0f);
    ASSERT_TRUE(SpectrumTraces::writeCursorTraceValues(record, 0.25f, 1.0f, 2.0f, -200.0f, cells));
    EXPECT_EQ(cells[0], 2.0f);  // 0.25 x 10 = 2.5
    EXPECT_EQ(cells[1], 10.0f);
    EXPECT_EQ(cells[2], 11.0f);
    // raw, decay, average, max hold, min hold
    const float expectedBase[5] = {-10, -20, -30, -40, -50};
    // After the two point indexes and the point count come ten levels, a pair per kind, and then
    // the same ten scaled. Raw at the first cursor is -10 + 2.5 = -7.5 in cell 3, and -7.5 x 2 +
    // 200 = 185 in cell 13.
    for (int kind = 0; kind < 5; ++kind) {
        EXPECT_FLOAT_EQ(cells[3 + 2 * kind], expectedBase[kind] + 2.5f) << "kind " << kind;
        EXPECT_FLOAT_EQ(cells[4 + 2 * kind], expectedBase[kind] + 10.0f) << "kind " << kind;
        EXPECT_FLOAT_EQ(cells[13 + 2 * kind], (expectedBase[kind] + 2.5f) * 2.0f + 200.0f) << "kind " << kind;
        EXPECT_FLOAT_EQ(cells[14 + 2 * kind], (expectedBase[kind] + 10.0f) * 2.0f + 200.0f)
            << "kind " << kind;
    }

    record.traceLength = 1;  // fewer than two points: nothing is written
    // The 99 must survive in every cell: on a false return the caller's old values stay as they
    // were.
    cells.fill(99.0f);
    EXPECT_FALSE(SpectrumTraces::writeCursorTraceValues(record, 0.5f, 0.5f, 1.0f, 0.0f, cells));
    for (float cell : cells)
        EXPECT_EQ(cell, 99.0f);
}

}  // namespace
