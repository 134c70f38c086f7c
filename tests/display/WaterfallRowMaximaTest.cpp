// The kept row maxima against the full repaint and peak search over the same record:
// after every change to the record or the view, both must upload the same pixels,
// report the same texture use and fill the same peak table.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/SpectrumRecord.h"
#include "display/ColorRamp.h"
#include "display/WaterfallImage.h"
#include "display/WaterfallRowMaxima.h"

namespace {

using Image = WaterfallImage;

// The default sweep length and bin count, so indices 10 to 15 are the ones the 10-point sweeps
// below leave without a level.
constexpr int kPoints = 16;
constexpr int64_t kStartMs = 1700000000000;

// What one painter handed over: the texture use it returned, and a copy of the pixels of each
// upload by texture number.
struct Uploaded {
    std::vector<Image::TextureUse> uses;
    std::map<uint32_t, std::vector<uint32_t>> textures;
};

// The record and what the layer would read from AppState beside it.
struct View {
    // The fields below are changed directly by the test steps. Nothing is derived in advance:
    // repaintInput() and peakInput() work out the window anew from them on each call, so a step
    // needs no follow-up call.
    SpectrumRecord record{kPoints};
    int64_t historyStartMs = kStartMs;
    int64_t playMs = kStartMs;
    int64_t spanMs = 6000;
    int64_t periodMs = 100;
    int32_t count = kPoints;
    // Far above the 16 points of a sweep, so this limit cuts nothing until a step lowers it, to 9
    // or 11.
    int32_t lastPaintedBin = 1000;
    float sweepSeconds = 0.1f;
    float low = -90.0f, high = -30.0f;
    Image::TextureSet textures{64, 2};
    std::array<float, 2> frequencyCursors{0.25f, 0.75f};
    std::array<float, 2> timeCursors{0.5f, 0.9f};
    int64_t nextMs = kStartMs;  // time of the next sweep append() stores

    // The sweep cap stays at 0 unless a test sets one; the capped case uses 40 and the random walk
    // 150.
    View() { record.maxSweeps = 0; }

    // Stores a sweep at nextMs, then moves nextMs on by afterMs. An afterMs of 0 gives the next
    // sweep the same time. points must be above 0, as the peak's bin is taken modulo it.
    void append(float level, int64_t afterMs = 100, std::size_t points = kPoints) {
        // Levels a few dB apart across the bins, and a peak that wanders.
        std::vector<float> levels(points);
        // The pattern shifts with the time as well as the bin: at kStartMs bins 0, 1 and 2 lie 0,
        // 6 and 2 dB below level, and no bin lies more than 8 dB below it.
        for (std::size_t i = 0; i < points; ++i)
            levels[i] =
                level - static_cast<float>((i * 3 + static_cast<std::size_t>(nextMs / 50)) % 5) * 2.0f;
        // The peak stands 20 dB above level. At kStartMs it falls in bin 9 and 100 ms later in bin
        // 7, so a row of several sweeps takes its maxima from different ones.
        levels[static_cast<std::size_t>(nextMs / 7 % points)] = level + 20.0f;
        record.appendSweep(std::move(levels), nextMs);
        nextMs += afterMs;
        // The play position follows each append, so it undoes an earlier seek. Steps that need
        // another position set playMs after appending.
        playMs = nextMs;
    }
    // Drops from the front up to the first sweep inside the window; one exactly at the cut stays.
    // After 601 sweeps 100 ms apart the cut is at 54,100 ms, so 541 go and 60 remain. An old sweep
    // stored behind a newer one is not reached.
    void trimToWindow() {
        const int64_t cut = std::max(historyStartMs, playMs - spanMs);
        while (!record.sweeps.empty() && record.sweeps.front().timeMs < cut)
            record.dropOldestSweep();
    }

    // The input points at this view's sweeps and at the caller's ramp rather than holding copies,
    // so both must outlive it, and a later change to the record shows through it.
    Image::RepaintInput repaintInput(const ColorRamp& ramp) const {
        Image::RepaintInput in;
        in.sweeps = &record.sweeps;
        in.count = count;
        in.lastPaintedBin = lastPaintedBin;
        in.sweepSeconds = sweepSeconds;
        in.low = low;
        in.high = high;
        in.window = Image::windowFor(historyStartMs, playMs, spanMs, periodMs);
        in.rowPeriodMs = periodMs;
        in.textures = textures;
        in.ramp = &ramp;
        return in;
    }
    Image::PeakInput peakInput() const {
        Image::PeakInput in;
        in.sweeps = &record.sweeps;
        in.count = count;
        // The same limit as the repaint's lastPaintedBin, so a step that cuts the painted bins
        // cuts the searched ones with them.
        in.displayPoints = lastPaintedBin;
        in.low = low;
        in.high = high;
        in.width = 200.0f;
        in.height = 100.0f;
        in.frequencyCursors = frequencyCursors;
        in.timeCursors = timeCursors;
        in.playPositionMs = playMs;
        in.shownSpanMs = Image::shownSpanFor(spanMs);
        // Taken from the same windowFor() call as the repaint's window, so that the peak search
        // and the picture divide time into the same rows.
        in.windowStartMs = Image::windowFor(historyStartMs, playMs, spanMs, periodMs).start;
        in.rowPeriodMs = periodMs;
        return in;
    }
};

// Runs one painter on a buffer of its own and records what it uploads, so that two painters can be
// compared without sharing any pixels.
Uploaded paint(
    const std::function<std::vector<Image::TextureUse>(std::vector<uint32_t>&, const Image::Upload&)>& f,
    const Image::TextureSet& set) {
    Uploaded out;
    // The buffer starts with a value other than an empty pixel's 0, so a painter that uploads a
    // row without clearing it differs from one that cleared it.
    std::vector<uint32_t> pixels(static_cast<std::size_t>(set.rows) * Image::kTextureWidth, 0xDEADBEEFu);
    out.uses = f(pixels, [&](uint32_t texture, const uint32_t* p, int32_t count, uint32_t rows) {
        // The pixels are copied during the call, since the one buffer may be filled again for the
        // next texture. A second upload to the same texture replaces the first.
        out.textures[texture].assign(p, p + static_cast<std::size_t>(count) * rows);
    });
    return out;
}

::testing::AssertionResult sameAsFull(View& view, WaterfallRowMaxima& kept) {
    const ColorRamp ramp = ColorRamp::forWaterfall(0, 256);
    // Both painters get this one input, so a difference can only come from the maxima kept between
    // calls.
    const Image::RepaintInput in = view.repaintInput(ramp);
    const Uploaded full =
        paint([&](auto& pixels, const auto& up) { return Image::repaint(in, pixels, up); }, view.textures);
    // No deadline is given here, so the kept rows must be complete after this one call, whatever
    // changed since the last.
    const Uploaded fast =
        paint([&](auto& pixels, const auto& up) { return kept.repaint(view.record, in, pixels, up); },
              view.textures);
    if (full.uses.size() != fast.uses.size())
        return ::testing::AssertionFailure() << "texture count differs";
    for (std::size_t c = 0; c < full.uses.size(); ++c) {
        const Image::TextureUse &a = full.uses[c], &b = fast.uses[c];
        // The floats are compared exactly, not within a tolerance: both sides are expected to
        // arrive at the same values.
        if (a.maxS != b.maxS || a.maxT != b.maxT || a.uploadedRows != b.uploadedRows)
            return ::testing::AssertionFailure()
                   << "texture " << c << " use: full " << a.maxS << "/" << a.maxT << "/" << a.uploadedRows
                   << ", kept " << b.maxS << "/" << b.maxT << "/" << b.uploadedRows;
    }
    // The maps are compared whole; the loop inside only looks for the first differing pixel to
    // name in the message. Uploads that differ in size or in extra textures alone fall through to
    // the general message.
    if (full.textures != fast.textures) {
        for (const auto& [texture, pixels] : full.textures) {
            const auto it = fast.textures.find(texture);
            if (it == fast.textures.end())
                return ::testing::AssertionFailure() << "texture " << texture << " not uploaded";
            // A pixel's place is turned back into row and bin by the bins per row: with a count of
            // 16, pixel 37 is row 2, bin 5.
            for (std::size_t p = 0; p < pixels.size() && p < it->second.size(); ++p)
                if (pixels[p] != it->second[p])
                    return ::testing::AssertionFailure()
                           << "texture " << texture << " row " << p / static_cast<std::size_t>(in.count)
                           << " bin " << p % static_cast<std::size_t>(in.count) << ": full " << std::hex
                           << pixels[p] << ", kept " << it->second[p];
        }
        return ::testing::AssertionFailure() << "uploads differ";
    }

    const Image::PeakInput peakIn = view.peakInput();
    Image::PeakTable fullPeaks, fastPeaks;
    Image::findPeaks(peakIn, fullPeaks);
    fastPeaks[0].index = 99;  // overwritten: the search starts from an empty table
    kept.findPeaks(view.record, peakIn, fastPeaks);
    for (std::size_t k = 0; k < fullPeaks.size(); ++k) {
        // NaN never equals itself, so two NaN values are accepted as the same explicitly;
        // otherwise a marker holding NaN on both sides would count as a difference.
        const PeakMarker &a = fullPeaks[k], &b = fastPeaks[k];
        const bool same =
            a.index == b.index && (a.value == b.value || (std::isnan(a.value) && std::isnan(b.value)));
        if (!same)
            return ::testing::AssertionFailure() << "peak " << k << ": full " << a.index << "@" << a.value
                                                 << ", kept " << b.index << "@" << b.value;
    }
    return ::testing::AssertionSuccess();
}

// One change to the view. Its text goes into the trace, so a failure names the step that brought
// it about.
struct Step {
    std::string what;
    std::function<void(View&)> change;
};
// The steps of a case build on each other: each one starts from the view and the kept rows the
// previous one left.
struct Case {
    std::string name;
    std::vector<Step> steps;
};

// The level steps down by 3 dB over seven sweeps and then jumps back, from -60 to -78 by default,
// so neighbouring rows differ and a row taken for its neighbour shows.
void steady(View& v, int sweeps, float level = -60.0f) {
    for (int i = 0; i < sweeps; ++i)
        v.append(level - static_cast<float>(i % 7) * 3.0f);
}

TEST(WaterfallRowMaxima, SameAsTheFullRepaintAfterEachChange) {
    const std::vector<Case> cases = {
        {"appends over a sliding window, trimmed as the loader trims",
         {{"a minute of sweeps", [](View& v) { steady(v, 600); }},
          {"one more", [](View& v) { v.append(-40.0f); }},
          {"trimmed to the window", [](View& v) { v.trimToWindow(); }},
          {"a row later",
           [](View& v) {
               // The append moves the play position on by 100 ms, exactly one row, and the trim
               // then drops what fell out of the window.
               v.append(-35.0f);
               v.trimToWindow();
           }},
          {"the play position ahead of the newest sweep", [](View& v) { v.playMs += 550; }}}},
        {"a clear and a new history",
         {{"sweeps", [](View& v) { steady(v, 80); }},
          {"cleared", [](View& v) { v.record.clear(); }},
          {"new sweeps from the same times",
           [](View& v) {
               // The new sweeps carry the same times as the cleared ones but lie 10 dB higher, so
               // rows recognised by their times alone would show the old levels.
               v.nextMs = kStartMs;
               steady(v, 80, -50.0f);
           }}}},
        {"a new row period and grid origin",
         {{"sweeps", [](View& v) { steady(v, 300); }},
          {"period 120", [](View& v) { v.periodMs = 120; }},
          {"history start on another grid", [](View& v) { v.historyStartMs += 37; }},
          {"history start moved by whole rows", [](View& v) { v.historyStartMs += 120 * 3; }},
          {"more sweeps", [](View& v) { steady(v, 20); }}}},
        {"the colour scale and scheme inputs alone",
         {{"sweeps", [](View& v) { steady(v, 200); }},
          {"low raised", [](View& v) { v.low = -62.0f; }},
          {"high lowered to low", [](View& v) { v.high = -62.0f; }},
          {"painted bins cut to 9", [](View& v) { v.lastPaintedBin = 9; }},
          {"bins per row 12", [](View& v) { v.count = 12; }}}},
        {"gaps: within two sweep durations bridged, longer left empty",
         {{"sweeps", [](View& v) { steady(v, 30); }},
          {"two rows apart", [](View& v) { v.append(-45.0f, 200); }},
          {"three rows apart", [](View& v) { v.append(-45.0f, 300); }},
          {"six rows apart", [](View& v) { v.append(-45.0f, 600); }},
          {"longer sweeps bridge more", [](View& v) { v.sweepSeconds = 0.35f; }},
          {"a sweep still filling two rows after the newest painted one",
           [](View& v) {
               // The play position ends 220 ms after this sweep, two rows of 100 ms and a part of
               // the third. The sweep duration is still the 0.35 s set by the step before.
               v.append(-50.0f, 250);
               v.playMs -= 30;
           }},
          {"no sweep after a long gap yet", [](View& v) { v.playMs += 2000; }}}},
        {"out-of-order times: the full repaint serves until they are dropped",
         {{"sweeps", [](View& v) { steady(v, 50); }},
          {"a sweep 350 ms back in time",
           [](View& v) {
               // nextMs is 100 ms past the newest sweep, so taking off 450 stores this one 350 ms
               // before it. The append adds the 450 back, and later sweeps go on in order.
               v.nextMs -= 450;
               v.append(-33.0f, 450);
           }},
          {"more in order", [](View& v) { steady(v, 10); }},
          {"the early ones dropped",
           [](View& v) {
               // The early sweep has ten newer ones behind it, so keeping five drops it too and
               // leaves the times in order again.
               while (v.record.sweeps.size() > 5)
                   v.record.dropOldestSweep();
           }},
          {"more", [](View& v) { steady(v, 10); }}}},
        {"the oldest row takes the sweeps less than a row before the window",
         {{"sweeps",
           [](View& v) {
               // With the history starting 20 s earlier, its start does not bound the 6 s window,
               // which lies inside 9 s of sweeps. The extra 3 ms put each sweep just past a row's
               // edge instead of on it.
               v.historyStartMs = kStartMs - 20000;
               v.nextMs = kStartMs + 3;
               steady(v, 90);
           }},
          {"the window's start half a row on", [](View& v) { v.playMs += 50; }},
          {"a sweep exactly a row before the window's start",
           [](View& v) {
               // The start is read before the clear and the first new sweep is placed 100 ms
               // before it, on the edge of what the oldest row may take.
               const int64_t start = Image::windowFor(v.historyStartMs, v.playMs, v.spanMs, v.periodMs).start;
               v.record.clear();
               v.nextMs = start - v.periodMs;
               steady(v, 70);
               // The appends left the play position 6,900 ms after start; setting it to one span
               // after start brings the window back to where the first sweep is a row too early.
               v.playMs = start + v.spanMs;
           }}}},
        {"sweeps that fill their row to the cap, shorter sweeps, NaN and infinite levels",
         {{"capped store",
           [](View& v) {
               // 40 sweeps cover only 4 s of the 6 s window, so the older rows have lost their
               // sweeps although the window still shows them.
               v.record.maxSweeps = 40;
               steady(v, 100);
           }},
          {"sweeps of 10 points",
           [](View& v) {
               // At 30 ms apart the first four share a row and the fifth opens the next. They have
               // no level for bins 10 to 15.
               for (int i = 0; i < 5; ++i)
                   v.append(-20.0f, 30, 10);
           }},
          {"NaN and infinite levels",
           [](View& v) {
               // These bypass append() to store flat sweeps, two of them at the same time. All
               // three fall in the row that already holds the last 10-point sweep, so one row
               // mixes a short sweep, NaN and both infinities.
               v.record.appendSweep(std::vector<float>(kPoints, NAN), v.nextMs);
               v.record.appendSweep(std::vector<float>(kPoints, std::numeric_limits<float>::infinity()),
                                    v.nextMs);
               v.record.appendSweep(std::vector<float>(kPoints, -std::numeric_limits<float>::infinity()),
                                    v.nextMs + 10);
               // appendSweep() was called directly, so the times append() would have moved on are
               // moved here.
               v.nextMs += 100;
               v.playMs = v.nextMs;
           }}}},
        {"a window of more rows than a texture holds",
         {{"sweeps over two textures' rows",
           [](View& v) {
               // The window's 60 rows of 100 ms no longer fit in one texture. The next step's span
               // of 1,500 ms gives 15 rows, which do.
               v.textures = {16, 3};
               steady(v, 300);
           }},
          {"back within one texture", [](View& v) { v.spanMs = 1500; }}}},
        {"sweeps changed without the record's counts",
         {{"sweeps", [](View& v) { steady(v, 40); }},
          {"the newest one's levels rewritten by hand",
           [](View& v) { v.record.sweeps.back().points.assign(kPoints, -31.0f); }},
          {"one pushed by hand",
           [](View& v) {
               // The deque is changed without appendSweep(), so only the sweeps themselves can
               // tell that there is a new one. The play position moves on because the sweep lies
               // exactly at the old one.
               v.record.sweeps.push_back({std::vector<float>(kPoints, -34.0f), v.nextMs});
               v.playMs += 100;
           }}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // View and kept rows are fresh for each case but live through all its steps; what is kept
        // from earlier steps is what the comparison puts to the test.
        View view;
        WaterfallRowMaxima kept;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.what);
            step.change(view);
            ASSERT_TRUE(sameAsFull(view, kept));
            ASSERT_TRUE(sameAsFull(view, kept));  // and again with nothing changed
        }
    }
}

TEST(WaterfallRowMaxima, KeepsRowsWhileTheTimesAreInOrder) {
    View view;
    WaterfallRowMaxima kept;
    steady(view, 100);
    ASSERT_TRUE(sameAsFull(view, kept));
    EXPECT_EQ(kept.keptRows(), 60u);  // the window's 6 s in rows of 100 ms
    // The new sweep lands 900 ms before the newest, and nextMs returns to where it was.
    view.nextMs -= 1000;
    view.append(-40.0f, 1000);
    ASSERT_TRUE(sameAsFull(view, kept));
    // While the times are out of order no rows are kept, yet the picture still has to match.
    EXPECT_EQ(kept.keptRows(), 0u);
    for (int i = 0; i < 100; ++i)  // every sweep stored before the early one
        view.record.dropOldestSweep();
    // After the drops the early sweep is the oldest one left, and these three follow it in time,
    // so rows can be kept again.
    steady(view, 3);
    ASSERT_TRUE(sameAsFull(view, kept));
    EXPECT_GT(kept.keptRows(), 0u);
}

// What needs many stored sweeps read at once is spread over repaints with a deadline, the
// newest rows first: every repaint shows the rows it has filled as the full repaint shows
// them and the rows still waiting empty below them, the peaks stay those of the full
// search, and the last repaint is the full picture.
TEST(WaterfallRowMaxima, FillsANewWindowOverSeveralRepaintsNewestRowsFirst) {
    // For changes that start from the view as first stored.
    auto none = [](View&) {};
    struct Change {
        std::string what;
        std::function<void(View&)> shownFirst;  // the view before the change, all rows filled
        std::function<void(View&)> change;
    };
    const std::vector<Change> changes = {
        {"a new row period, as a span step gives", none, [](View& v) { v.periodMs = 1500; }},
        {"a clear and the reload of every sweep at once", none,
         [](View& v) {
             v.record.clear();
             v.nextMs = kStartMs;
             steady(v, 3600, -55.0f);
         }},
        {"the window moved back by most of its length", none, [](View& v) { v.playMs -= 160000; }},
        {"the window moved on by most of its length", [](View& v) { v.playMs -= 160000; },
         [](View& v) { v.playMs += 160000; }},
    };
    const ColorRamp ramp = ColorRamp::forWaterfall(0, 256);
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        View view;
        // 240 s in rows of 2 s are 120 rows of 20 sweeps each, and the shorter period of 1.5 s
        // gives 160. Both fit in one texture, so looking at texture 0 alone is enough below.
        view.spanMs = 240000;
        view.periodMs = 2000;
        view.textures = {256, 1};
        WaterfallRowMaxima kept;
        steady(view, 3600);  // six minutes, ten sweeps a second
        change.shownFirst(view);
        // Fills every row without a deadline, so what waits afterwards is due to the change alone.
        ASSERT_TRUE(sameAsFull(view, kept));
        change.change(view);

        // Nothing changes the record or the view during the filling, so one input and one full
        // picture serve for every repaint.
        const Image::RepaintInput in = view.repaintInput(ramp);
        const Uploaded full = paint(
            [&](auto& pixels, const auto& up) { return Image::repaint(in, pixels, up); }, view.textures);
        const std::vector<uint32_t>& picture = full.textures.at(0);
        const std::size_t width = static_cast<std::size_t>(in.count);
        const std::size_t rows = picture.size() / width;
        auto rowOf = [&](const std::vector<uint32_t>& p, std::size_t r) {
            return std::vector<uint32_t>(p.begin() + static_cast<std::ptrdiff_t>(r * width),
                                         p.begin() + static_cast<std::ptrdiff_t>((r + 1) * width));
        };
        std::size_t waiting = rows;  // rows below the filled ones, from the oldest
        int repaints = 0;
        do {
            ++repaints;
            ASSERT_LT(repaints, 1000) << "the filling does not end";
            const Uploaded step = paint(
                [&](auto& pixels, const auto& up) {
                    // A deadline already passed: each repaint does only the least it may, which
                    // makes the spreading independent of the machine's speed.
                    return kept.repaint(view.record, in, pixels, up,
                                        WaterfallRowMaxima::Clock::time_point::min());
                },
                view.textures);
            // The texture has its full height from the first repaint; rows still waiting are
            // uploaded as empty ones, not left out.
            ASSERT_EQ(step.uses[0].uploadedRows, full.uses[0].uploadedRows);
            const std::vector<uint32_t>& shown = step.textures.at(0);
            // Counts down from the newest row, which is the last, while the rows match the full
            // picture. With 120 rows, a result of 90 means rows 90 to 119 are filled.
            std::size_t filledFrom = rows;
            while (filledFrom > 0 && rowOf(shown, filledFrom - 1) == rowOf(picture, filledFrom - 1))
                --filledFrom;
            for (std::size_t r = 0; r < filledFrom; ++r)
                ASSERT_EQ(rowOf(shown, r), std::vector<uint32_t>(width, 0u))
                    << "repaint " << repaints << ": row " << r << " below the filled rows shows something";
            // The edge may stay where it is between two repaints but must not move back towards
            // the newest row.
            EXPECT_LE(filledFrom, waiting) << "repaint " << repaints << " lost rows it had filled";
            waiting = filledFrom;

            const Image::PeakInput peakIn = view.peakInput();
            Image::PeakTable fullPeaks, keptPeaks;
            Image::findPeaks(peakIn, fullPeaks);
            // Searched without a deadline, so the peaks must be those of the full search even
            // while rows are still waiting.
            kept.findPeaks(view.record, peakIn, keptPeaks);
            for (std::size_t k = 0; k < fullPeaks.size(); ++k)
                ASSERT_EQ(fullPeaks[k].index, keptPeaks[k].index) << "repaint " << repaints << ", peak " << k;
        } while (kept.filling());
        EXPECT_GT(repaints, 3) << "the rows were not spread over repaints";
        EXPECT_EQ(waiting, 0u);
        ASSERT_TRUE(sameAsFull(view, kept));
    }
}

// The frames after a clear and its reload, as the layer runs them with no time to spare: the
// search reads the sweeps over several frames, a time cursor's group is either empty or
// whole meanwhile, and the table ends as one search of every sweep gives it.
TEST(WaterfallRowMaxima, ASearchSpreadOverFramesEndsWithThePeaksOfOneDoneAtOnce) {
    const auto passed = WaterfallRowMaxima::Clock::time_point::min();
    const ColorRamp ramp = ColorRamp::forWaterfall(0, 256);
    View view;
    view.spanMs = 240000;
    view.periodMs = 2000;
    view.textures = {256, 1};
    WaterfallRowMaxima kept;
    steady(view, 3600);
    ASSERT_TRUE(sameAsFull(view, kept));
    view.record.clear();
    view.nextMs = kStartMs;
    steady(view, 3600, -55.0f);

    // The view stands still while the frames run, so one search of everything gives the table that
    // each frame is measured against.
    const Image::PeakInput peakIn = view.peakInput();
    Image::PeakTable whole;
    Image::findPeaks(peakIn, whole);
    auto same = [](const PeakMarker& a, const PeakMarker& b) {
        return a.index == b.index && (a.value == b.value || (std::isnan(a.value) && std::isnan(b.value)));
    };
    int frames = 0;
    // Not emptied between frames: each search must clear what the previous frame left where it has
    // nothing to show.
    Image::PeakTable found;
    do {
        ++frames;
        ASSERT_LT(frames, 1000) << "the search does not end";
        const Image::RepaintInput in = view.repaintInput(ramp);
        paint([&](auto& pixels, const auto& up) { return kept.repaint(view.record, in, pixels, up, passed); },
              view.textures);
        // The search follows the repaint in each frame and gets the same passed deadline.
        kept.findPeaks(view.record, peakIn, found, passed);
        // Groups 0 and 2 belong to the time cursors. Only they are checked in mid-search; the
        // frequency cursors' groups are compared once the loop has ended.
        for (std::size_t group = 0; group < 4; group += 2) {
            const std::size_t first = group * Image::kPeaksPerGroup;
            // Both flags can hold at once, when the whole search finds nothing for that cursor
            // either.
            bool empty = true, all = true;
            for (std::size_t k = first; k < first + Image::kPeaksPerGroup; ++k) {
                empty = empty && found[k].isEmpty();
                all = all && same(found[k], whole[k]);
            }
            EXPECT_TRUE(empty || all) << "frame " << frames << ": time cursor " << group / 2 << " half found";
        }
    } while (kept.peaksPending());
    EXPECT_GT(frames, 2) << "the search was not spread over frames";
    for (std::size_t k = 0; k < whole.size(); ++k)
        EXPECT_TRUE(same(found[k], whole[k]))
            << "peak " << k << ": " << found[k].index << "@" << found[k].value << " against "
            << whole[k].index << "@" << whole[k].value;
}

// Appends, drops, clears and view changes drawn at random, compared after each.
TEST(WaterfallRowMaxima, SameAsTheFullRepaintOverARandomHistory) {
    // The seed is fixed, so the same build repeats the same walk and a failing step number can be
    // reached again. pick(n) gives 0 to n - 1 and needs n above 0.
    std::mt19937 random(20261215);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Repeated entries weigh the choice: 100 ms comes up three times in ten. The 0 gives two
    // sweeps the same time, and the long steps leave gaps.
    const int64_t steps[] = {0, 30, 50, 100, 100, 100, 150, 250, 400, 900};
    const float levels[] = {-95, -90, -75, -60, -60, -45, -30, -10, NAN};
    View view;
    view.record.maxSweeps = 150;
    WaterfallRowMaxima kept;
    int served = 0;
    for (int step = 0; step < 3000; ++step) {
        // One number from 0 to 99 chooses the change, so the limits below read as running
        // percentages: 55 of 100 append, and the last 4 change nothing.
        const int op = pick(100);
        std::string what;
        if (op < 55) {
            what = "append";
            for (int k = pick(3) + 1; k > 0; --k)
                view.append(levels[pick(9)], steps[pick(10)], pick(8) == 0 ? 10 : kPoints);
            // Puts the play position between 100 ms before and 59 ms after the next sweep's time,
            // so the window's end seldom falls on a row's edge.
            view.playMs = view.nextMs + pick(160) - 100;
        } else if (op < 65) {
            what = "trim";
            view.trimToWindow();
        } else if (op < 70) {
            what = "drop";
            for (int k = pick(4); k > 0; --k)
                view.record.dropOldestSweep();
        } else if (op < 76) {
            what = "scale";
            view.low = -100.0f + static_cast<float>(pick(8)) * 5.0f;
            // The range runs from 0 to 50 dB; 0 makes high equal to low.
            view.high = view.low + static_cast<float>(pick(6)) * 10.0f;
        } else if (op < 82) {
            what = "cursors";
            view.frequencyCursors = {static_cast<float>(pick(101)) / 100.0f,
                                     static_cast<float>(pick(101)) / 100.0f};
            view.timeCursors = {static_cast<float>(pick(101)) / 100.0f,
                                static_cast<float>(pick(101)) / 100.0f};
        } else if (op < 85) {
            what = "period";
            const int64_t periods[] = {50, 100, 100, 120, 300, 1000};
            view.periodMs = periods[pick(6)];
        } else if (op < 87) {
            what = "history start";
            // Moves the grid's origin by up to two steps either way. Whole periods leave the row
            // edges where they are, while steps of 7 ms shift them.
            view.historyStartMs += (pick(2) == 0 ? view.periodMs : 7) * (pick(5) - 2);
        } else if (op < 89) {
            what = "span";
            const int64_t spans[] = {2000, 6000, 6000, 9000};
            view.spanMs = spans[pick(4)];
        } else if (op < 91) {
            what = "bins";
            view.lastPaintedBin = pick(3) == 0 ? 11 : 1000;
            view.sweepSeconds = pick(2) == 0 ? 0.1f : 0.25f;
        } else if (op < 93) {
            what = "out of order";
            // Usually this lands before the newest sweep. After an append that moved nextMs on by
            // 900 ms it is still 200 ms later than that one, and so in order.
            view.nextMs -= 700;
            view.append(levels[pick(9)], 700);
        } else if (op < 95) {
            what = "seek back";
            view.playMs -= pick(3000);
        } else if (op < 96) {
            what = "clear";
            // nextMs is left alone, so the sweeps after a clear go on from the old times.
            view.record.clear();
        } else {
            what = "still";
        }
        SCOPED_TRACE("step " + std::to_string(step) + ": " + what);
        ASSERT_TRUE(sameAsFull(view, kept));
        // Counts the steps at which rows were kept. Without it the walk could pass with the full
        // repaint doing all the work.
        if (kept.keptRows() > 0)
            ++served;
    }
    // The comparison means something only where the kept rows served (in order, the
    // window within a texture): most of the walk.
    EXPECT_GT(served, 1500);
}

}  // namespace
