/*
 * Checks DensityMap's hit-count arithmetic, the two RGBA textures it paints from a record's
 * counts, and the placement that lays those textures over a trace. Most painting tests put own
 * counts per cell into a Fixture, call rebuild(), then read texels back and compare them with
 * ColorRamp colours. Rebuilding turns the record's counts into cumulative ones in place, so a test
 * that needs the own counts afterwards must copy them first. Two flags on the record steer a
 * rebuild: densityNeedsRebuild alone means fresh counts, while densityNeedsRedraw with it means
 * the counts are already cumulative. The placement tests need no record and work on plain
 * geometry.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "display/ColorRamp.h"
#include "display/DensityMap.h"

namespace {

constexpr int32_t kTextureWidth = 512;
constexpr int32_t kTextureHeight = 256;
// Four bytes per texel: 512 * 256 * 4 = 524288 bytes for each of the two textures.
constexpr std::size_t kBufferBytes = kTextureWidth * kTextureHeight * 4;

// A band record with a density map of `rows` levels and `columns` points, and the
// two texture buffers the spectrum layer keeps.
struct Fixture {
    SpectrumRecord record{256};
    // Both buffers start as 0xEE, a value that differs from cleared (0), so a test can tell an
    // untouched buffer from one that was zeroed.
    std::vector<uint8_t> fill = std::vector<uint8_t>(kBufferBytes, 0xEE);
    std::vector<uint8_t> persistence = std::vector<uint8_t>(kBufferBytes, 0xEE);
    std::size_t rows = 0, columns = 0;

    // rows and columns size the counts and also serve as the stride for reading texels back. A
    // test that changes the record's dimensions afterwards must not rely on count() or pixel().
    Fixture(std::size_t rowCount, std::size_t columnCount) : rows(rowCount), columns(columnCount) {
        record.densityRows = static_cast<int32_t>(rows);
        record.densityColumns = static_cast<int32_t>(columns);
        record.densityCounts.assign(rows * columns, 0);
        record.densityNeedsRebuild = true;
    }
    // Returns a reference into the record, row-major with row 0 the lowest level. Before a rebuild
    // it sets a cell's own hits; after a painted one the same cell holds the cumulative count.
    uint16_t& count(std::size_t row, std::size_t column) {
        return record.densityCounts[row * columns + column];
    }
    // Hands out raw pointers into the two vectors, so they must keep their size during the call.
    // The byte count describes either buffer, not their sum. The result of rowsWithContent is
    // optional and left out by the tests that don't look at it.
    DensityMap::Result rebuild(int32_t scheme = 0, int32_t* rowsWithContent = nullptr) {
        DensityMap::Buffers buffers;
        buffers.fill = fill.data();
        buffers.persistence = persistence.data();
        buffers.bytes = kBufferBytes;
        buffers.textureWidth = kTextureWidth;
        buffers.textureHeight = kTextureHeight;
        return DensityMap::rebuild(record, scheme, buffers, rowsWithContent);
    }
    std::array<int, 4> fillPixel(std::size_t row, std::size_t column) const {
        return pixel(fill, row, column);
    }
    std::array<int, 4> persistencePixel(std::size_t row, std::size_t column) const {
        return pixel(persistence, row, column);
    }
    // Texels are packed with the map's own column count as stride, not the texture width: with 2
    // columns, row 100 column 0 starts at byte 4 * (100 * 2 + 0) = 800. Using 512 as the stride
    // would read the wrong cells.
    std::array<int, 4> pixel(const std::vector<uint8_t>& buffer, std::size_t row, std::size_t column) const {
        const uint8_t* p = buffer.data() + 4 * (row * columns + column);
        return {p[0], p[1], p[2], p[3]};
    }
};

// The ramp stores three bytes per entry without alpha, so the caller supplies the alpha expected
// in the texture.
std::array<int, 4> rgba(const ColorRamp& ramp, std::size_t entry, int alpha) {
    const uint8_t* p = ramp.data() + 3 * entry;
    return {p[0], p[1], p[2], alpha};
}

// Zero hits are fully transparent, but a single hit already jumps to 89 so that it can be seen.
// From 20 hits on the alpha stays at 255, up to the largest 16-bit count.
TEST(DensityMap, PersistenceAlphaOfHitCounts) {
    const std::pair<uint16_t, int> cases[] = {{0, 0},    {1, 89},   {2, 97},     {10, 167},
                                              {19, 246}, {20, 255}, {65535, 255}};
    for (const auto& [hits, alpha] : cases)
        EXPECT_EQ(static_cast<int>(DensityMap::persistenceAlpha(hits)), alpha) << hits << " hits";
}

// The expected values agree with a whole-number step of (rows - 1) / 19 per extra hit: 255 / 19
// gives 13, so 19 hits land on 18 * 13 = 234. From 20 hits on the entry is the last one, rows - 1.
// With 10 rows the step is 9 / 19 = 0, which leaves 19 hits on entry 0 and 20 hits on entry 9.
TEST(DensityMap, RampEntryOfCumulativeCounts) {
    struct Case {
        uint16_t count;
        std::size_t rows, entry;
    };
    const Case cases[] = {
        {1, 256, 0},  {2, 256, 13}, {19, 256, 234}, {20, 256, 255}, {50, 256, 255}, {1, 20, 0},
        {19, 20, 18}, {20, 20, 19}, {19, 10, 0},    {20, 10, 9},  // fewer than 20 rows: one colour
    };
    for (const Case& c : cases)
        EXPECT_EQ(DensityMap::rampEntry(c.count, c.rows), c.entry) << c.count << " on " << c.rows << " rows";
}

TEST(DensityMap, CumulatesEachColumnFromTheTopDownWrapping) {
    // Three rows, two columns; row 0 is the lowest level.
    std::vector<uint16_t> counts = {
        1, 0,      // row 0
        0, 65535,  // row 1
        2, 3,      // row 2 (top)
    };
    // Column 0 sums downwards as 2, 2 + 0 = 2, 2 + 1 = 3. Column 1 starts at 3, then 3 + 65535 =
    // 65538 wraps to 2 in 16 bits, and row 0 adds nothing. The expected vector lists row 0 first,
    // hence 3, 2 at its front.
    DensityMap::cumulate(counts.data(), 3, 2);
    EXPECT_EQ(counts, (std::vector<uint16_t>{3, 2, 2, 2, 2, 3}));
}

// The colour comes from the cumulative count and the persistence alpha from the cell's own count.
// Row 10 of column 1 shows both: its own 19 hits give alpha 246, while 19 + 1 from row 200 gives
// 20 and so the last ramp entry. The fill alpha is 85 wherever the cumulative count is not zero.
TEST(DensityMap, PaintsFillAndPersistenceFromOwnAndCumulativeCounts) {
    Fixture f(256, 2);
    f.count(100, 0) = 1;  // column 0: one sweep reached row 100
    f.count(10, 1) = 19;  // column 1: 19 at row 10 and one at row 200
    f.count(200, 1) = 1;
    ASSERT_EQ(f.rebuild(), DensityMap::Result::Painted);
    EXPECT_FALSE(f.record.densityNeedsRebuild);

    const ColorRamp ramp = ColorRamp::makeRainbow(256);
    const std::array<int, 4> black = {0, 0, 0, 0};
    struct Case {
        std::size_t row, column;
        std::array<int, 4> fill, persistence;
    };
    const Case cases[] = {
        {100, 0, rgba(ramp, 0, 85), rgba(ramp, 0, 89)},  // its own hit
        {0, 0, rgba(ramp, 0, 85), rgba(ramp, 0, 0)},     // below a hit: coloured, no persistence
        {101, 0, black, black},                          // above every hit
        {200, 1, rgba(ramp, 0, 85), rgba(ramp, 0, 89)},
        {11, 1, rgba(ramp, 0, 85), rgba(ramp, 0, 0)},
        {10, 1, rgba(ramp, 255, 85), rgba(ramp, 255, 246)},  // 20 reached it: the last colour
        {0, 1, rgba(ramp, 255, 85), rgba(ramp, 255, 0)},
        {255, 1, black, black},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + " column " + std::to_string(c.column));
        EXPECT_EQ(f.fillPixel(c.row, c.column), c.fill);
        EXPECT_EQ(f.persistencePixel(c.row, c.column), c.persistence);
    }
    EXPECT_EQ(f.count(0, 1), 20);  // the counts are cumulative now
}

// The hits go into row 0 of separate columns with nothing above them, so own and cumulative counts
// are equal there. Column 0 holds 1 hit and column 20 holds 21, which covers both sides of the
// limit at 20.
TEST(DensityMap, ColourStepsOfOneToNineteenHits) {
    Fixture f(256, 21);
    for (std::size_t hits = 1; hits <= 21; ++hits)
        f.count(0, hits - 1) = static_cast<uint16_t>(hits);
    ASSERT_EQ(f.rebuild(1), DensityMap::Result::Painted);
    const ColorRamp fire = ColorRamp::makeFire(256);
    for (std::size_t hits = 1; hits <= 21; ++hits) {
        const std::size_t entry = hits >= 20 ? 255 : (hits - 1) * 13;
        EXPECT_EQ(f.fillPixel(0, hits - 1), rgba(fire, entry, 85)) << hits << " hits";
    }
}

TEST(DensityMap, RepaintOfCumulativeCountsGivesTheSamePicture) {
    Fixture f(256, 3);
    f.count(40, 0) = 3;
    f.count(41, 0) = 1;
    f.count(200, 2) = 25;
    ASSERT_EQ(f.rebuild(), DensityMap::Result::Painted);
    // Copies taken after the first paint, when the counts are already cumulative: column 0 now
    // holds 1 in row 41 and 4 in row 40. Summing again would turn row 40 into 5 and change the
    // picture.
    const std::vector<uint16_t> counts = f.record.densityCounts;
    const std::vector<uint8_t> fill = f.fill, persistence = f.persistence;

    // A forced redraw without new counts: paint them as they are.
    f.record.densityNeedsRebuild = true;
    // This flag is what marks the counts as already cumulative. A cell's own hits can still be had
    // as its count minus the one in the row above, here 4 - 1 = 3 for row 40.
    f.record.densityNeedsRedraw = true;
    // Overwriting the fill buffer makes the comparison below meaningful: old pixels left in place
    // would otherwise pass as a repaint.
    std::fill(f.fill.begin(), f.fill.end(), 0x11);
    ASSERT_EQ(f.rebuild(), DensityMap::Result::Painted);
    EXPECT_EQ(f.record.densityCounts, counts);  // not cumulated a second time
    EXPECT_FALSE(f.record.densityNeedsRedraw);
    EXPECT_FALSE(f.record.densityNeedsRebuild);
    // The picture takes the first 256 * 3 * 4 = 3072 bytes of the buffer; what follows is not
    // compared, since the fill buffer was just overwritten with 0x11.
    const std::size_t used = 256 * 3 * 4;
    EXPECT_TRUE(std::equal(fill.begin(), fill.begin() + used, f.fill.begin()));
    EXPECT_TRUE(std::equal(persistence.begin(), persistence.begin() + used, f.persistence.begin()));
}

// Every texel against the rule stated cell by cell (own count for the persistence alpha,
// cumulative count for the colour), over counts that saturate and wrap, both for fresh counts
// and for a repaint of cumulative ones; and the rows with content. The grey scheme's first
// colour is black, so a coloured texel can be all zero but for its alpha.
TEST(DensityMap, EveryTexelFollowsItsCellsCounts) {
    constexpr std::size_t kRows = 64, kColumns = 37;
    for (int32_t scheme : {0, 99}) {
        SCOPED_TRACE("scheme " + std::to_string(scheme));
        Fixture f(kRows, kColumns);
        uint32_t seed = 12345;
        // A fixed seed keeps the counts the same on each run. The multiplication relies on
        // uint32_t wrapping, which is well defined for unsigned types.
        auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
        for (std::size_t r = 0; r < 50; ++r)  // rows 50 and up stay empty
            for (std::size_t c = 0; c < kColumns; ++c) {
                // The low bits of such a generator repeat after short periods, so the upper 16 are
                // used; the remainders below would otherwise follow a visible pattern.
                const uint32_t pick = next() >> 16;
                // A mix of empty cells, small counts up to 22 on both sides of the limit at 20,
                // and large ones that wrap soon when summed. 40000 + pick can itself pass 65535,
                // and the cast then keeps its low 16 bits.
                f.count(r, c) =
                    static_cast<uint16_t>(pick % 4 == 0 ? 0 : (pick % 7 == 0 ? 40000 + pick : pick % 23));
            }
        // With row 49 empty here, the cumulative count of row 48 is exactly 65535. The next
        // non-zero count further down wraps it: 5 hits would give 4.
        f.count(49, 3) = 0;
        f.count(48, 3) = 65535;  // with row 49's hits below it wraps
        // Taken before the first rebuild, which overwrites the record's counts; the persistence
        // alpha is checked against these in both passes.
        const std::vector<uint16_t> own = f.record.densityCounts;
        std::vector<uint16_t> cumulative = own;
        DensityMap::cumulate(cumulative.data(), kRows, kColumns);
        const ColorRamp ramp = ColorRamp::forDensity(scheme, kRows);

        for (bool repaint : {false, true}) {
            SCOPED_TRACE(repaint ? "repaint of cumulative counts" : "fresh counts");
            if (repaint) {
                f.record.densityNeedsRebuild = true;
                f.record.densityNeedsRedraw = true;
            }
            // Starts at -1, which is no possible row count, so a rebuild that left it unset would
            // fail the check below.
            int32_t contentRows = -1;
            ASSERT_EQ(f.rebuild(scheme, &contentRows), DensityMap::Result::Painted);
            EXPECT_EQ(f.record.densityCounts, cumulative);
            std::size_t expectedRows = 0;
            for (std::size_t r = 0; r < kRows; ++r)
                for (std::size_t c = 0; c < kColumns; ++c) {
                    const uint16_t n = cumulative[r * kColumns + c];
                    const int alpha = DensityMap::persistenceAlpha(own[r * kColumns + c]);
                    // A sum that wraps to exactly 0 leaves the cell without colour, yet its own
                    // hits still give the persistence texel an alpha.
                    std::array<int, 4> fill = {0, 0, 0, 0}, persistence = {0, 0, 0, alpha};
                    if (n != 0) {
                        fill = rgba(ramp, DensityMap::rampEntry(n, kRows), 85);
                        persistence = rgba(ramp, DensityMap::rampEntry(n, kRows), alpha);
                    }
                    // Content is counted as the highest row with any colour or alpha plus one, so
                    // gaps below it are included. Alpha has to be tested too, because of sums that
                    // wrapped to 0.
                    if (n != 0 || alpha != 0)
                        expectedRows = r + 1;
                    // ASSERT stops at the first wrong texel instead of reporting up to 64 * 37 =
                    // 2368 of them.
                    ASSERT_EQ(f.fillPixel(r, c), fill) << "row " << r << " column " << c;
                    ASSERT_EQ(f.persistencePixel(r, c), persistence) << "row " << r << " column " << c;
                }
            EXPECT_EQ(contentRows, static_cast<int32_t>(expectedRows));
        }
    }
}

TEST(DensityMap, NoCountsClearsTheWholeTextures) {
    for (auto [rows, columns] : {std::pair<int, int>{0, 256}, {256, 0}, {-1, 10}}) {
        // The odd dimensions are set on the record directly: passed to the constructor, -1 would
        // become a huge std::size_t and the counts could not be allocated.
        Fixture f(0, 0);
        f.record.densityRows = rows;
        f.record.densityColumns = columns;
        ASSERT_EQ(f.rebuild(), DensityMap::Result::Cleared) << rows << " x " << columns;
        EXPECT_FALSE(f.record.densityNeedsRebuild);
        EXPECT_TRUE(std::all_of(f.fill.begin(), f.fill.end(), [](uint8_t b) { return b == 0; }));
        EXPECT_TRUE(
            std::all_of(f.persistence.begin(), f.persistence.end(), [](uint8_t b) { return b == 0; }));
    }
}

TEST(DensityMap, CountsThatDoNotFitKeepTheOldPicture) {
    struct Case {
        const char* name;
        std::size_t rows, columns, stored;
    };
    // The cases separate the limits. 128 x 1024 needs exactly 524288 bytes and is refused for its
    // width alone, and 300 x 100 is small but has more than 256 rows. 257 x 512 needs 526336
    // bytes, and the last case stores 100 counts for 65536 cells.
    const Case cases[] = {
        {"more cells than the buffers", 257, 512, 257 * 512},
        {"wider than the texture", 128, 1024, 128 * 1024},
        {"taller than the texture", 300, 100, 300 * 100},
        {"fewer counts than cells", 256, 256, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.rows, c.columns);
        f.record.densityCounts.assign(c.stored, 5);
        EXPECT_EQ(f.rebuild(), DensityMap::Result::Unchanged);
        EXPECT_FALSE(f.record.densityNeedsRebuild);
        EXPECT_TRUE(std::all_of(f.fill.begin(), f.fill.end(), [](uint8_t b) { return b == 0xEE; }));
        // The first count is still 5, so the refusal came before any summing in place.
        EXPECT_EQ(f.record.densityCounts[0], 5);
    }
}

// Applies a placement to a texel centre as a sprite draws it: the content point
// (texture-sized sprite, row 0 at the top of the unflipped sprite) minus the anchor,
// scaled, plus the position.
std::pair<float, float> texelCentre(const DensityMap::Placement& p, const DensityMap::PlacementInput& in,
                                    int column, int row) {
    // The half texel moves from a texel's edge to its centre, which is the point that must meet
    // the trace.
    const float contentX = (static_cast<float>(column) + 0.5f) * in.spriteWidth / in.textureWidth;
    // Sprite y grows upwards while texture rows grow downwards, so row 0 lies just under
    // spriteHeight. The negative scaleY of the placement then turns it to the bottom, where the
    // lowest level belongs.
    const float contentY =
        in.spriteHeight - (static_cast<float>(row) + 0.5f) * in.spriteHeight / in.textureHeight;
    return {p.x + (contentX - p.anchorX * in.spriteWidth) * p.scaleX,
            p.y + (contentY - p.anchorY * in.spriteHeight) * p.scaleY};
}

TEST(DensityMap, PlacementPutsEachTexelOnItsTracePoint) {
    struct Case {
        int columns, rows;
        float width, height, low, high;
    };
    const Case cases[] = {
        {256, 256, 700, 300, -100, 0},
        {512, 256, 900, 250, -95, -20},
        {100, 64, 320, 480, -80, -60},  // the range shows only part of the band
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.columns << " x " << c.rows);
        DensityMap::PlacementInput in;
        in.width = c.width;
        in.height = c.height;
        // The used part is given as a fraction of a 512 x 256 texture: 256 columns give 0.5.
        in.usedS = static_cast<float>(c.columns) / 512.0f;
        in.usedT = static_cast<float>(c.rows) / 256.0f;
        in.bandMin = -90.0f;
        in.bandMax = -10.0f;
        in.low = c.low;
        in.high = c.high;
        const DensityMap::Placement p = DensityMap::place(in);
        ASSERT_TRUE(p.visible);
        EXPECT_LT(p.scaleY, 0.0f);
        for (int column : {0, 1, c.columns / 2, c.columns - 1}) {
            for (int row : {0, 7, c.rows - 1}) {
                const auto [x, y] = texelCentre(p, in, column, row);
                // Rows spread evenly with the first on bandMin and the last on bandMax. In the
                // first case row 0 is -90, which lands at (-90 + 100) * 300 / 100 = 30, and row
                // 255 is -10 and lands at 270. In the third case row 0 falls at -240, outside the
                // plot, and must still be placed there.
                const float level =
                    in.bandMin + static_cast<float>(row) * (in.bandMax - in.bandMin) / (c.rows - 1);
                EXPECT_NEAR(x, column * c.width / (c.columns - 1), 1e-3f) << "column " << column;
                EXPECT_NEAR(y, (level - c.low) * c.height / (c.high - c.low), 1e-3f) << "row " << row;
            }
        }
    }
}

TEST(DensityMap, PlacementHidesWhatWouldDivideByZero) {
    DensityMap::PlacementInput in;
    in.width = 500;
    in.height = 300;
    in.usedS = 0.5f;
    in.usedT = 1.0f;
    in.bandMin = -90;
    in.bandMax = -10;
    in.low = -100;
    in.high = 0;
    // The unchanged input is visible, so each hidden result below is due to the values that its
    // case replaces.
    ASSERT_TRUE(DensityMap::place(in).visible);

    struct Case {
        const char* name;
        float usedS, usedT, low, high;
    };
    // A single column or row leaves columns - 1 or rows - 1 at zero, and equal low and high leave
    // no range to divide by. NAN needs its own case because comparisons such as high <= low are
    // false for it.
    const Case cases[] = {
        {"nothing used", 0.0f, 0.0f, -100, 0},        {"empty display range", 0.5f, 1.0f, -50, -50},
        {"one column", 1.0f / 512.0f, 1.0f, -100, 0}, {"one row", 0.5f, 1.0f / 256.0f, -100, 0},
        {"range not a number", 0.5f, 1.0f, NAN, 0},
    };
    for (const Case& c : cases) {
        DensityMap::PlacementInput bad = in;
        bad.usedS = c.usedS;
        bad.usedT = c.usedT;
        bad.low = c.low;
        bad.high = c.high;
        EXPECT_FALSE(DensityMap::place(bad).visible) << c.name;
    }
}

}  // namespace
