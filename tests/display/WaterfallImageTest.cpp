// The waterfall's picture as pure functions over a built history: rows on the time
// grid, gaps bridged or not, the colour mapping at both ends, the bins a band paints,
// textures filled one after the other, and the peaks along the cursors.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <vector>

#include "display/ColorRamp.h"
#include "display/WaterfallImage.h"

namespace {

using Image = WaterfallImage;

// A ramp whose entry e is (e, 0, 0): a painted pixel's red byte tells its colour index.
ColorRamp indexRamp() {
    ColorRamp ramp(256);
    for (uint32_t e = 0; e < 256; ++e)
        ramp.data()[3 * e] = static_cast<uint8_t>(e);
    return ramp;
}

// Colour index of a painted pixel, 0 where there is no data.
int indexOf(uint32_t pixel) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&pixel);
    return bytes[3] == 0 ? 0 : bytes[0] + 1;
}

// What one repaint uploaded: per texture, rows of colour indexes (row 0 the oldest).
struct Painted {
    std::vector<Image::TextureUse> uses;
    std::map<uint32_t, std::vector<std::vector<int>>> textures;
    const std::vector<int>& row(uint32_t texture, std::size_t r) const { return textures.at(texture).at(r); }
};

class Painter {
  public:
    Painter() : ramp(indexRamp()) {
        in.sweeps = &sweeps;
        in.count = 8;
        in.lastPaintedBin = 1000;
        in.sweepSeconds = 0.1f;
        in.low = -100.0f;
        in.high = 0.0f;
        in.rowPeriodMs = 100;
        in.textures = {16, 1};
        in.ramp = &ramp;
        in.window = {0, 16};
    }
    void add(int64_t timeMs, float level, std::size_t bins = 0) {
        sweeps.push_back(
            {std::vector<float>(bins ? bins : static_cast<std::size_t>(in.count), level), timeMs});
    }
    Painted paint() {
        Painted out;
        std::vector<uint32_t> pixels(static_cast<std::size_t>(in.textures.rows) * Image::kTextureWidth,
                                     0xDEADBEEFu);
        out.uses =
            Image::repaint(in, pixels, [&](uint32_t t, const uint32_t* p, int32_t count, uint32_t rows) {
                auto& image = out.textures[t];
                for (uint32_t r = 0; r < rows; ++r) {
                    std::vector<int> row;
                    for (int32_t i = 0; i < count; ++i)
                        row.push_back(indexOf(p[r * count + i]));
                    image.push_back(row);
                }
            });
        return out;
    }

    std::deque<SweepRecord> sweeps;
    ColorRamp ramp;
    Image::RepaintInput in;
};

// Index of a level on the fixture's -100..0 dBm scale: 2.55 per dB above -100.
int at(float level) {
    return Image::colourIndex(level, -100.0f, 0.0f);
}

TEST(WaterfallRows, RowPeriodFollowsTheSpanAndThePlotHeight) {
    struct Case {
        int64_t spanMs;
        double pixels;
        int64_t periodMs;
    };
    const Case cases[] = {
        {300000, 480, 1250},     // 240 rows of 2 pixels
        {60000, 2400, 50},       // the floor
        {60000, 6000, 50},       // still the floor
        {10800000, 563, 38365},  // three hours on the desktop's plot
        {300000, 0, 600000},     // no height: one pixel
        {300000, std::nan(""), 600000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.spanMs << " ms on " << c.pixels << " px");
        EXPECT_EQ(Image::rowPeriodFor(c.spanMs, c.pixels), c.periodMs);
    }
    EXPECT_EQ(Image::shownSpanFor(30000), 60000);
    EXPECT_EQ(Image::shownSpanFor(400000), 400000);
    EXPECT_EQ(Image::shownSpanFor(86400000), 10800000);

    // The 240 rows of a 300 s span fill a 480-point plot, two points a row.
    const std::vector<Image::TextureUse> uses{{0.5f, 240.0f / 2048.0f, 240}};
    const auto placed = Image::placeSprites(958, 480, 300000, 1250, uses, 2048);
    ASSERT_TRUE(placed[0].visible);
    EXPECT_FLOAT_EQ(placed[0].scaleY, -2.0f);
    EXPECT_FLOAT_EQ(placed[0].scaleX, 958.0f / 256.0f);  // 256 used columns fill the width
    EXPECT_FLOAT_EQ(placed[0].y, 480.0f);                // the newest row ends at the top
    EXPECT_FLOAT_EQ(placed[0].anchorY, 1.0f - 240.0f / 2048.0f);
}

TEST(WaterfallRows, WindowStartsOnTheGridAndNeverBeforeTheHistory) {
    struct Case {
        int64_t historyStart, play, span, period;
        int64_t start, rows;
    };
    const Case cases[] = {
        {0, 1000500, 300000, 1250, 700000, 240},  // aligned down onto the grid from 0
        {10000, 70000, 300000, 1000, 10000, 60},  // clipped at the history's start
        {333, 300333, 300000, 1000, 333, 300},    // the grid starts at the history's start
        {5000, 4000, 300000, 1000, 5000, -1},     // a play position before the history
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.historyStart << " " << c.play);
        const Image::Window w = Image::windowFor(c.historyStart, c.play, c.span, c.period);
        EXPECT_EQ(w.start, c.start);
        EXPECT_EQ(w.rows, c.rows);
    }
}

TEST(WaterfallRows, ColourIndexClampsAtBothEnds) {
    struct Case {
        float level;
        int index;
    };
    const Case cases[] = {
        {-100.0f, 0},  // exactly at low: index 0, which paints nothing
        {-100.5f, -1}, {NAN, -1}, {-50.0f, 127}, {-0.01f, 254}, {0.0f, 255}, {30.0f, 255}, {INFINITY, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(at(c.level), c.index);
    }
    // An empty or inverted range paints everything from low up in the top colour.
    EXPECT_EQ(Image::colourIndex(-40.0f, -40.0f, -40.0f), 255);
    EXPECT_EQ(Image::colourIndex(-40.0f, -40.0f, -90.0f), 255);
}

// The image paints index k in ramp entry k - 1; a marker or the colour bar asks for an entry
// that may lie off the ramp (a level above the scale's top, a short ramp) and gets the end.
TEST(WaterfallRows, PaletteAndRampColourStayOnTheRamp) {
    const ColorRamp ramp = indexRamp();
    const Image::Palette palette = Image::palette(&ramp);
    EXPECT_EQ(palette[0], 0u) << "index 0 paints nothing";
    for (int k : {1, 128, 255})
        EXPECT_EQ(indexOf(palette[k]), k);

    ColorRamp shortRamp(3);
    shortRamp.data()[3 * 2] = 200;
    const Image::Palette shortPalette = Image::palette(&shortRamp);
    EXPECT_EQ(indexOf(shortPalette[3]), 201) << "entry 2's red byte, plus one";
    EXPECT_EQ(shortPalette[4], 0u) << "no entry 3: transparent";
    for (uint32_t pixel : Image::palette(nullptr))
        EXPECT_EQ(pixel, 0u);

    struct Case {
        int entry;
        uint8_t red;
    };
    const Case cases[] = {{-1, 0}, {0, 0}, {17, 17}, {255, 255}, {256, 255}, {100000, 255}};
    for (const Case& c : cases)
        EXPECT_EQ(Image::rampColour(ramp, c.entry)[0], c.red) << "entry " << c.entry;
    EXPECT_EQ(Image::rampColour(shortRamp, 255)[0], 200);
    EXPECT_EQ(Image::rampColour(ColorRamp(), 5), (std::array<uint8_t, 3>{0, 0, 0})) << "empty ramp: black";
}

TEST(WaterfallRepaint, LevelsMapToRampEntriesAndOnlyTheBandsBinsPaint) {
    Painter p;
    p.in.count = 256;
    p.in.lastPaintedBin = 245;  // the band's display point count
    std::vector<float> levels(256, -50.0f);
    levels[0] = -100.0f;  // at low
    levels[1] = -120.0f;  // below
    levels[2] = NAN;
    levels[3] = 0.0f;  // at high: entry 254
    levels[4] = 12.0f;
    p.sweeps.push_back({levels, 50});
    const Painted out = p.paint();
    ASSERT_EQ(out.uses.size(), 1u);
    EXPECT_FLOAT_EQ(out.uses[0].maxS, 0.5f);
    const std::vector<int>& row = out.row(0, 0);
    EXPECT_EQ(row[0], 0);
    EXPECT_EQ(row[1], 0);
    EXPECT_EQ(row[2], 0);
    EXPECT_EQ(row[3], 255);  // index 255 shows ramp entry 254 (red byte 254)
    EXPECT_EQ(row[4], 255);
    for (int i = 5; i <= 245; ++i)
        EXPECT_EQ(row[i], at(-50.0f)) << i;
    for (int i = 246; i < 256; ++i)
        EXPECT_EQ(row[i], 0) << i;
}

TEST(WaterfallRepaint, StrongestLevelOfARowAndGapsUpToTwoSweepsBridged) {
    // Row period 100 ms, sweeps of 0.1 s: gaps of up to 200 ms are bridged.
    struct Case {
        const char* name;
        std::vector<std::pair<int64_t, float>> sweeps;  // time, level
        std::vector<float> rowLevels;                   // per row 0..5, NaN: empty
    };
    const float E = NAN;
    const Case cases[] = {
        {"two sweeps in one row", {{10, -60}, {90, -40}, {120, -70}}, {-40, -70, E, E, E, E}},
        {"three rows apart: the rows between stay empty", {{10, -60}, {310, -40}}, {-60, E, E, -40, E, E}},
        {"two rows apart: the row between copies the newer one",
         {{10, -60}, {210, -40}},
         {-60, -40, -40, E, E, E}},
        // The copy is of the newer row's first sweep; a later, stronger sweep in that
        // row shows only in the row itself.
        {"copy of the newer row as it first was",
         {{10, -60}, {210, -40}, {250, -20}},
         {-60, -40, -20, E, E, E}},
        // A first sweep close to the window's start bridges back to row 0.
        {"first row bridged from the window's start", {{150, -30}}, {-30, -30, E, E, E, E}},
        {"a sweep just before the window lands in row 0", {{-60, -30}, {20, -90}}, {-30, E, E, E, E, E}},
        {"a sweep a whole row before the window is skipped", {{-100, -30}, {20, -90}}, {-90, E, E, E, E, E}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Painter p;
        p.in.window = {0, 6};
        for (const auto& [time, level] : c.sweeps)
            p.add(time, level);
        const Painted out = p.paint();
        ASSERT_EQ(out.uses[0].uploadedRows, 6u);
        for (std::size_t r = 0; r < 6; ++r) {
            const int want = std::isnan(c.rowLevels[r]) ? 0 : at(c.rowLevels[r]);
            EXPECT_EQ(out.row(0, r)[3], want) << "row " << r;
        }
    }
}

TEST(WaterfallRepaint, OnlyTheWindowsRowsAreUploadedAndNothingWithoutSweeps) {
    Painter p;
    p.in.window = {0, 5};
    Painted out = p.paint();
    EXPECT_TRUE(out.textures.empty());
    EXPECT_EQ(out.uses[0].maxS, 0.0f);
    EXPECT_EQ(out.uses[0].maxT, 0.0f);

    // A sweep in the row still filling at the play position is not shown, and rows
    // after the newest sweep stay empty (not the buffer's old content).
    p.add(50, -30);
    p.add(560, -30);
    out = p.paint();
    ASSERT_EQ(out.textures.at(0).size(), 5u);
    EXPECT_FLOAT_EQ(out.uses[0].maxT, 5.0f / 16.0f);
    EXPECT_EQ(out.row(0, 0)[0], at(-30));
    for (std::size_t r = 1; r < 5; ++r)
        EXPECT_EQ(out.row(0, r)[0], 0) << r;

    // A window before any sweep: its rows show, empty.
    p.in.window = {10000, 5};
    out = p.paint();
    EXPECT_FLOAT_EQ(out.uses[0].maxT, 5.0f / 16.0f);
    EXPECT_EQ(out.row(0, 4)[0], 0);
}

TEST(WaterfallRepaint, TexturesFollowOneAnotherAndTheNewestEndsAtTheTop) {
    Painter p;
    p.in.textures = {4, 3};
    p.in.window = {0, 10};
    for (int r = 0; r < 10; ++r)
        p.add(r * 100 + 5, -90.0f + 5.0f * r);
    const Painted out = p.paint();
    ASSERT_EQ(out.uses.size(), 3u);
    EXPECT_EQ(out.uses[0].uploadedRows, 4u);
    EXPECT_EQ(out.uses[1].uploadedRows, 4u);
    EXPECT_EQ(out.uses[2].uploadedRows, 2u);
    for (int r = 0; r < 10; ++r)
        EXPECT_EQ(out.row(static_cast<uint32_t>(r / 4), static_cast<std::size_t>(r % 4))[0],
                  at(-90.0f + 5.0f * r))
            << r;

    // Ten rows fill the height (span 1 s at 100 ms): 10 points a row on a 100-point plot.
    const auto placed = Image::placeSprites(200, 100, 1000, 100, out.uses, 4);
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_FLOAT_EQ(placed[2].y, 100.0f);  // newest texture's used rows end at the top edge
    EXPECT_FLOAT_EQ(placed[1].y, 80.0f);   // then its 2 rows of 10 points
    EXPECT_FLOAT_EQ(placed[0].y, 40.0f);
    for (const auto& sprite : placed)
        EXPECT_FLOAT_EQ(sprite.scaleY, -10.0f);
}

TEST(WaterfallRepaint, AWindowLongerThanTheTexturesKeepsItsNewestRows) {
    Painter p;
    p.in.textures = {4, 2};
    p.in.window = {0, 11};
    for (int r = 0; r < 11; ++r)
        p.add(r * 100 + 5, -90.0f + 5.0f * r);
    const Painted out = p.paint();
    // The three oldest rows go; row 3 of the window is now the first texture's row 0.
    ASSERT_EQ(out.uses[1].uploadedRows, 4u);
    EXPECT_EQ(out.row(0, 0)[0], at(-90.0f + 15.0f));
    EXPECT_EQ(out.row(1, 3)[0], at(-90.0f + 50.0f));
}

TEST(WaterfallRepaint, ThreeHoursOf5GHzSweepsStillPaint) {
    // 10 sweeps a second for three hours on the desktop's plot: 108,000 sweeps of a
    // 512-bin band are 221 MB of levels, far more than the textures' bytes; what
    // matters is whether the rows fit, and they do. The sweeps carry 8 levels each to
    // keep the test small; the bins painted do not change the rows.
    Painter p;
    p.in.count = 512;
    const int64_t span = 10800000, start = 1700000000000;
    const int64_t play = start + span;
    p.in.rowPeriodMs = Image::rowPeriodFor(span, 563);
    p.in.textures = Image::chooseTextureSet(16384);
    p.in.window = Image::windowFor(start, play, span, p.in.rowPeriodMs);
    for (int64_t t = start; t < play; t += 100)
        p.add(t, t < play - 60000 ? -60.0f : -20.0f, 8);
    ASSERT_EQ(p.sweeps.size(), 108000u);
    const Painted out = p.paint();
    ASSERT_EQ(out.uses.size(), 1u);
    ASSERT_EQ(out.uses[0].uploadedRows, static_cast<uint32_t>(p.in.window.rows));
    EXPECT_GE(p.in.window.rows, 281);
    EXPECT_EQ(out.row(0, 0)[0], at(-60.0f));                                               // the oldest row
    EXPECT_EQ(out.row(0, static_cast<std::size_t>(p.in.window.rows - 1))[0], at(-20.0f));  // the newest
    EXPECT_EQ(out.row(0, 0)[8], 0);  // bins the sweeps do not carry
}

TEST(WaterfallTextures, SizeChosenFromTheDriversLimit) {
    struct Case {
        int maxTextureSize;
        uint32_t rows, count;
    };
    const Case cases[] = {{16384, 2048, 1}, {8192, 2048, 1}, {2048, 2048, 1}, {1024, 1024, 2},
                          {100, 100, 8},    {0, 2048, 1},    {-5, 2048, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxTextureSize);
        const Image::TextureSet set = Image::chooseTextureSet(c.maxTextureSize);
        EXPECT_EQ(set.rows, c.rows);
        EXPECT_EQ(set.count, c.count);
    }
}

// ---- Peaks ------------------------------------------------------------------

class Peaks : public ::testing::Test {
  protected:
    void SetUp() override {
        in.sweeps = &sweeps;
        in.count = 256;
        in.displayPoints = 256;
        in.low = -100.0f;
        in.high = 0.0f;
        in.width = 512.0f;
        in.height = 300.0f;
        in.frequencyCursors = {0.25f, 0.75f};
        in.timeCursors = {0.5f, 0.9f};
        in.playPositionMs = 10000;
        in.shownSpanMs = 60000;
        in.windowStartMs = 0;
        in.rowPeriodMs = 1000;
    }
    // A sweep of -95 dBm everywhere with the given levels on some bins.
    void add(int64_t time, std::map<int, float> levels) {
        std::vector<float> points(256, -95.0f);
        for (const auto& [bin, level] : levels)
            points[static_cast<std::size_t>(bin)] = level;
        sweeps.push_back({points, time});
    }
    std::deque<SweepRecord> sweeps;
    Image::PeakInput in;
    Image::PeakTable table;
};

TEST_F(Peaks, FrequencyCursorKeepsTheFiveStrongestSweepsNewestFirstOnTies) {
    // Bin 64 is a quarter of 256. Sweeps oldest first; n counts back from the newest.
    const float levels[] = {-50, -20, -40, -20, -105, -30, -60, -10};
    for (int i = 0; i < 8; ++i)
        add(i * 100, {{64, levels[i]}});
    Image::findPeaks(in, table);
    // Newest (n 0) -10, then the two -20s (n 4 before n 6: the newer came first), -30, -40.
    const int32_t indexes[] = {0, 4, 6, 2, 5};
    const float values[] = {-10, -20, -20, -30, -40};
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(table[5 + k].index, indexes[k]);
        EXPECT_EQ(table[5 + k].value, values[k]);
    }
    // The other frequency cursor (bin 192) has only the -95 floor of the five newest.
    EXPECT_EQ(table[15].value, -95.0f);
    EXPECT_EQ(table[15].index, 0);
}

TEST_F(Peaks, FrequencyCursorOnOrPastTheDisplayPointsFindsNothing) {
    in.count = 256;
    in.displayPoints = 245;
    in.frequencyCursors = {245.0f / 256.0f, 244.5f / 256.0f};
    add(0, {{245, -10}, {244, -12}});
    Image::findPeaks(in, table);
    EXPECT_TRUE(table[5].isEmpty());
    EXPECT_EQ(table[15].index, 0);
    EXPECT_EQ(table[15].value, -12.0f);
}

TEST_F(Peaks, TimeCursorSearchesTheBinsOfTheSweepsInItsRow) {
    // Cursor 0 at half of a 60 s span before play 10,000: -20,000 ms, outside the
    // sweeps; cursor 1 at 0.9375: 6,250 ms, in the row 6,000..6,999.
    in.timeCursors = {0.5f, 0.9375f};
    add(5900, {{10, -5}});  // the row before
    add(6000, {{20, -30}, {21, -30}, {22, -40}});
    add(6999, {{30, -35}, {20, -25}});
    add(7000, {{40, -1}});  // the row after
    Image::findPeaks(in, table);
    for (int k = 0; k < 5; ++k)
        EXPECT_TRUE(table[k].isEmpty());
    const int32_t bins[] = {20, 20, 21, 30, 22};
    const float values[] = {-25, -30, -30, -35, -40};
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(table[10 + k].index, bins[k]);
        EXPECT_EQ(table[10 + k].value, values[k]);
    }
}

// The search reads only the bins whose strongest level in the row can still win, which
// must not change what it finds: every level at or above low of the row's sweeps, highest
// first, equal levels in the order of the sweeps and then of the bins.
TEST_F(Peaks, TimeCursorRowFindsTheFiveStrongestLevelsWhateverBinsTheyLieIn) {
    in.timeCursors = {0.9375f, 0.9375f};  // the row 6,000..6,999
    in.low = -60.0f;
    struct Case {
        const char* name;
        std::function<float(int sweep, int bin)> level;
        int points;  // per sweep; every third sweep is 40 points shorter
    };
    const std::vector<Case> cases = {
        {"five bins with one strong level each",
         [](int s, int b) { return s < 5 && b == s * 40 ? -10.0f - s : -50.0f; }, 256},
        {"one bin holds the five strongest",
         [](int s, int b) { return b == 77 ? -10.0f - s : -20.0f - (b % 9); }, 256},
        {"ties at the fifth level across bins and sweeps",
         [](int s, int b) { return b % 50 == 3 ? -30.0f : (b % 17 == 0 && s % 2 == 0 ? -30.0f : -45.0f); },
         256},
        {"few distinct levels", [](int s, int b) { return -40.0f - static_cast<float>((s * 7 + b * 3) % 4); },
         256},
        {"NaN, infinity and levels below low",
         [](int s, int b) {
             if (b % 11 == 0)
                 return NAN;
             if (s == 2 && b == 200)
                 return std::numeric_limits<float>::infinity();
             return -70.0f + static_cast<float>((s + b) % 13);
         },
         256},
        {"everything below low", [](int, int) { return -80.0f; }, 256},
        {"fewer bins than peaks", [](int s, int b) { return -20.0f - static_cast<float>(s + b); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sweeps.clear();
        struct Level {
            float value;
            int32_t bin;
        };
        std::vector<Level> every;
        for (int s = 0; s < 9; ++s) {
            const int n = s % 3 == 2 && c.points > 40 ? c.points - 40 : c.points;
            std::vector<float> points(static_cast<std::size_t>(n));
            for (int b = 0; b < n; ++b) {
                points[static_cast<std::size_t>(b)] = c.level(s, b);
                if (points[static_cast<std::size_t>(b)] >= in.low)
                    every.push_back({points[static_cast<std::size_t>(b)], b});
            }
            sweeps.push_back({points, 6000 + s * 100});
        }
        std::stable_sort(every.begin(), every.end(),
                         [](const Level& a, const Level& b) { return a.value > b.value; });
        Image::findPeaks(in, table);
        for (std::size_t k = 0; k < 5; ++k) {
            SCOPED_TRACE(k);
            if (k >= every.size()) {
                EXPECT_TRUE(table[k].isEmpty());
                continue;
            }
            EXPECT_EQ(table[k].index, every[k].bin);
            EXPECT_EQ(table[k].value, every[k].value);
        }
    }
}

TEST_F(Peaks, OnlyLevelsFromLowUpCount) {
    in.low = -50.0f;
    add(0, {{64, -60}});
    add(100, {{64, -50}});
    Image::findPeaks(in, table);
    EXPECT_EQ(table[5].index, 0);
    EXPECT_EQ(table[5].value, -50.0f);
    EXPECT_TRUE(table[6].isEmpty());
    EXPECT_TRUE(table[15].isEmpty());  // the -95 floor lies below low
}

TEST_F(Peaks, MarkersStandOnTheirPeaksUpToTheCountOfTheirKind) {
    in.timeCursors = {0.9375f, 0.9375f};  // the row 6,000..6,999
    add(6000, {{64, -30}, {100, -20}});
    add(9000, {{64, -10}});
    Image::findPeaks(in, table);

    // One frequency marker per frequency cursor, no time marker: the time groups are
    // filled all the same.
    std::vector<Image::Marker> markers = Image::placeMarkers(in, table, 0, 1);
    EXPECT_FALSE(table[0].isEmpty());
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_FLOAT_EQ(markers[0].x, 128.0f);
    EXPECT_FLOAT_EQ(markers[0].y, 300.0f + (9000.0f - 10000.0f) * 300.0f / 60000.0f);
    EXPECT_EQ(markers[0].rampEntry, at(-10));

    markers = Image::placeMarkers(in, table, 2, 0);
    ASSERT_EQ(markers.size(), 4u);
    EXPECT_FLOAT_EQ(markers[0].x, (100 + 0.5f) * 512.0f / 256.0f);
    EXPECT_FLOAT_EQ(markers[0].y, 0.9375f * 300.0f);
    EXPECT_EQ(markers[0].rampEntry, at(-20));
    EXPECT_FLOAT_EQ(markers[1].x, (64 + 0.5f) * 2.0f);
    // A count above five shows the five a group holds.
    EXPECT_EQ(Image::placeMarkers(in, table, 9, 0).size(), 10u);
}

TEST_F(Peaks, NoSweepsEmptiesTheTable) {
    table[3].index = 7;
    table[3].value = -1.0f;
    Image::findPeaks(in, table);
    for (const PeakMarker& peak : table)
        EXPECT_TRUE(peak.isEmpty());
    EXPECT_TRUE(Image::placeMarkers(in, table, 5, 5).empty());
}

}  // namespace
