/*
 * Checks the line list that Graticule produces for a plot of a given size, and the generator of
 * evenly spaced positions. The tests tell lines apart by geometry and grey: border, ticks and
 * crosshair have grey 0.5, and the two grids have their own darker greys. Small helpers pick out
 * one kind of line and return its positions, which are then compared with a computed series. Most
 * tests use a 202 x 82 plot, whose box runs from 1 to 201 and from 1 to 81, so that divisions fall
 * on whole numbers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "display/Graticule.h"

namespace {

using Line = Graticule::Line;
using Lines = std::vector<Line>;

// A line of zero length counts as neither horizontal nor vertical, which matters for plots too
// narrow to have any width inside the border.
bool horizontal(const Line& l) {
    return l.y0 == l.y1 && l.x0 != l.x1;
}
bool vertical(const Line& l) {
    return l.x0 == l.x1 && l.y0 != l.y1;
}
// The sum of both extents equals the true length for horizontal and vertical lines, and stays
// exact for whole coordinates, so tests may compare it with ==.
float length(const Line& l) {
    return std::fabs(l.x1 - l.x0) + std::fabs(l.y1 - l.y0);
}

// The y of every full-width line of one grey.
std::vector<float> gridRows(const Lines& lines, float grey, float width) {
    // Full width means from 1 to width - 1. Comparing exactly is fine for the plot sizes used
    // here, since these values have exact float forms.
    std::vector<float> ys;
    for (const Line& l : lines)
        if (l.grey == grey && horizontal(l) && l.x0 == 1.0f && l.x1 == width - 1.0f)
            ys.push_back(l.y0);
    return ys;
}
std::vector<float> gridColumns(const Lines& lines, float grey, float height) {
    std::vector<float> xs;
    for (const Line& l : lines)
        if (l.grey == grey && vertical(l) && l.y0 == 1.0f && l.y1 == height - 1.0f)
            xs.push_back(l.x0);
    return xs;
}
// Ticks of one length that start on the given x (left edge: 1) or y (bottom edge: 1).
std::vector<float> leftTicks(const Lines& lines, float tick) {
    // The tick length tells major (4) from minor (2) ticks, and full-width grid lines, which also
    // start at 1, drop out because they end elsewhere.
    std::vector<float> ys;
    for (const Line& l : lines)
        if (horizontal(l) && l.x0 == 1.0f && l.x1 == 1.0f + tick)
            ys.push_back(l.y0);
    return ys;
}
std::size_t count(const Lines& lines, const std::function<bool(const Line&)>& match) {
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), match));
}
std::vector<float> expectedSteps(float origin, float step, int n) {
    std::vector<float> v;
    // Multiplying in double and rounding once avoids the error that would build up from adding a
    // float step again and again.
    for (int k = 0; k < n; ++k)
        v.push_back(static_cast<float>(origin + k * static_cast<double>(step)));
    return v;
}

void expectNear(const std::vector<float>& got, const std::vector<float>& want) {
    // A failed ASSERT leaves this helper but not the calling test. It is still needed here, as the
    // loop would index past the end of a shorter want.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-3f) << "position " << i;
}

// The box is 200 x 80, so major lines lie 200 / 10 = 20 and 80 / 8 = 10 apart, and minor ones 4
// and 2. The series start on the lower edge and stop before the upper one: major columns run from
// 1 to 181, and 201 is left to the border.
TEST(Graticule, FixedDivisionsDrawTenByEightMajorAndFiftyByFortyMinor) {
    const Lines lines = Graticule::lines({}, 202.0f, 82.0f);
    expectNear(gridColumns(lines, Graticule::kMajorGridGrey, 82), expectedSteps(1, 20, 10));
    expectNear(gridRows(lines, Graticule::kMajorGridGrey, 202), expectedSteps(1, 10, 8));
    expectNear(gridColumns(lines, Graticule::kMinorGridGrey, 82), expectedSteps(1, 4, 50));
    expectNear(gridRows(lines, Graticule::kMinorGridGrey, 202), expectedSteps(1, 2, 40));
    expectNear(leftTicks(lines, 4), expectedSteps(1, 10, 8));
    expectNear(leftTicks(lines, 2), expectedSteps(1, 2, 40));
    // Centre line and the ticks across it.
    EXPECT_EQ(
        count(lines,
              [](const Line& l) { return vertical(l) && l.x0 == 101 && l.grey == 0.5f && length(l) == 80; }),
        1u);
    // Ticks across the centre line at x = 101 reach to both sides, so they are twice as long as
    // those at the edges: 8 for major and 4 for minor.
    EXPECT_EQ(count(lines, [](const Line& l) { return horizontal(l) && l.x0 == 97 && l.x1 == 105; }), 8u);
    EXPECT_EQ(count(lines, [](const Line& l) { return horizontal(l) && l.x0 == 99 && l.x1 == 103; }), 40u);
    // The border is the last thing drawn.
    const Line border[4] = {
        {1, 1, 201, 1, 0.5f}, {201, 1, 201, 81, 0.5f}, {201, 81, 1, 81, 0.5f}, {1, 81, 1, 1, 0.5f}};
    ASSERT_GE(lines.size(), 4u);
    // The order matters here as well as the lines: bottom, right, top, left, each starting where
    // the one before ended.
    for (int i = 0; i < 4; ++i) {
        const Line& l = lines[lines.size() - 4 + i];
        EXPECT_EQ(
            std::vector<float>({l.x0, l.y0, l.x1, l.y1, l.grey}),
            std::vector<float>({border[i].x0, border[i].y0, border[i].x1, border[i].y1, border[i].grey}));
    }
}

TEST(Graticule, SpectrumScalePutsTheFirstMajorLineAtItsOriginEvenBelowTheBox) {
    // 90 dB over 400 points: the spectrum grid's 10-dB lines from -100 dBm, 5 dB below the plot.
    const float scale = 400.0f / 90.0f;
    Graticule::Settings s;
    s.fixedDivisions = false;
    // With about 4.444 units per dB, the lines are 44.44 apart and the origin is 2 - 5 * 4.444 =
    // -20.22. Ten lines fit, the last at about 379.78, because the next would be at 424.2, above
    // the box.
    s.horizontalLineSpacing = 10.0f * scale;
    s.horizontalLineOrigin = 2.0f + (-100.0f + 95.0f) * scale;
    const Lines lines = Graticule::lines(s, 300.0f, 404.0f);
    const std::vector<float> rows = gridRows(lines, Graticule::kMajorGridGrey, 300);
    expectNear(rows, expectedSteps(s.horizontalLineOrigin, s.horizontalLineSpacing, 10));
    EXPECT_LT(rows.front(), 0.0f);
    // Without its own scale the left edge follows the grid lines.
    expectNear(leftTicks(lines, 4), rows);
}

// The grid's spacing decides first: if it is unusable, grid and left ticks both fall back to the
// fixed divisions, even with a good left spacing of 30. An unusable left spacing affects the left
// ticks alone. With both in use the grid lies at 3, 28, 53, 78 and the left ticks at 5, 35, 65;
// the following steps, 103 and 95, are beyond the box.
TEST(Graticule, WhichScaleTheYDivisionsFollow) {
    const float inf = std::numeric_limits<float>::infinity();
    const float h = 82.0f;
    const std::vector<float> fixedMajor = expectedSteps(1, 10, 8);
    struct Case {
        const char* name;
        bool fixed;
        float horizontalSpacing, leftSpacing;
        std::vector<float> rows, leftMajor;
    };
    const Case cases[] = {
        {"fixed divisions ignore both scales", true, 25, 30, fixedMajor, fixedMajor},
        {"both scales used", false, 25, 30, expectedSteps(3, 25, 4), expectedSteps(5, 30, 3)},
        {"grid spacing 0.2: fixed on both", false, 0.2f, 30, fixedMajor, fixedMajor},
        {"negative grid spacing: fixed on both", false, -25, 30, fixedMajor, fixedMajor},
        {"grid spacing NaN: fixed on both", false, NAN, 30, fixedMajor, fixedMajor},
        {"left spacing 0: fixed left ticks", false, 25, 0, expectedSteps(3, 25, 4), fixedMajor},
        {"left spacing negative: fixed left ticks", false, 25, -30, expectedSteps(3, 25, 4), fixedMajor},
        {"left spacing tiny: fixed left ticks", false, 25, 1e-6f, expectedSteps(3, 25, 4), fixedMajor},
        {"left spacing NaN: fixed left ticks", false, 25, NAN, expectedSteps(3, 25, 4), fixedMajor},
        {"left spacing infinite: fixed left ticks", false, 25, inf, expectedSteps(3, 25, 4), fixedMajor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Graticule::Settings s;
        s.fixedDivisions = c.fixed;
        s.leftTicksUseOwnScale = true;
        s.horizontalLineOrigin = 3.0f;
        s.horizontalLineSpacing = c.horizontalSpacing;
        s.leftTickOrigin = 5.0f;
        s.leftTickSpacing = c.leftSpacing;
        const Lines lines = Graticule::lines(s, 202.0f, h);
        expectNear(gridRows(lines, Graticule::kMajorGridGrey, 202), c.rows);
        expectNear(leftTicks(lines, 4), c.leftMajor);
    }
}

TEST(Graticule, FlagsChooseWhatIsDrawnAndTheBorderAlwaysIs) {
    using Flag = bool Graticule::Settings::*;
    struct Case {
        const char* name;
        Flag off;
        // Matches the lines that must vanish when the flag is off.
        std::function<bool(const Line&)> gone;
    };
    const auto isGrid = [](float grey) { return [grey](const Line& l) { return l.grey == grey; }; };
    // Tick marks on the edges of a 202 x 82 plot (the centre ticks are the crosshair's).
    const auto edgeTick = [](float tick) {
        // Length alone is not enough: a minor tick on the centre line is 4 long, just like a major
        // tick at the edge. The line must therefore also touch one of the four edges.
        return [tick](const Line& l) {
            return l.grey == 0.5f && length(l) == tick &&
                   ((horizontal(l) && (l.x0 == 1 || l.x1 == 201)) ||
                    (vertical(l) && (l.y0 == 1 || l.y1 == 81)));
        };
    };
    const Case cases[] = {
        {"crosshair", &Graticule::Settings::showCrosshair,
         [](const Line& l) {
             return l.grey == 0.5f && ((vertical(l) && l.x0 == 101 && length(l) == 80) ||
                                       (horizontal(l) && l.x0 < 101 && l.x1 > 101 && length(l) < 10));
         }},
        {"major ticks", &Graticule::Settings::showMajorTicks, edgeTick(4)},
        {"minor ticks", &Graticule::Settings::showMinorTicks, edgeTick(2)},
        {"major grid", &Graticule::Settings::showMajorGrid, isGrid(Graticule::kMajorGridGrey)},
        {"minor grid", &Graticule::Settings::showMinorGrid, isGrid(Graticule::kMinorGridGrey)},
        {"horizontal lines", &Graticule::Settings::showHorizontalLines,
         [](const Line& l) { return l.grey < 0.5f && horizontal(l); }},
        {"vertical lines", &Graticule::Settings::showVerticalLines,
         [](const Line& l) { return l.grey < 0.5f && vertical(l); }},
    };
    const Lines all = Graticule::lines({}, 202.0f, 82.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Makes sure that the predicate matches something while the flag is on; otherwise finding
        // nothing afterwards would prove nothing.
        ASSERT_GT(count(all, c.gone), 0u);
        Graticule::Settings s;
        // Reads as s.*(c.off), since the dot binds tighter than .*, and clears the one flag that
        // the case names.
        s.*c.off = false;
        const Lines lines = Graticule::lines(s, 202.0f, 82.0f);
        EXPECT_EQ(count(lines, c.gone), 0u);
        EXPECT_LT(lines.size(), all.size());
        EXPECT_EQ(count(lines, [](const Line& l) { return l.grey == 0.5f && length(l) == 200; }),
                  2u);  // bottom, top
    }
    Graticule::Settings none;
    none.showCrosshair = none.showMajorTicks = none.showMinorTicks = none.showMajorGrid = none.showMinorGrid =
        false;
    // Lines for horizontal and vertical directions are still enabled here, but with both grids off
    // they have nothing to draw, which leaves the four border lines.
    EXPECT_EQ(Graticule::lines(none, 202.0f, 82.0f).size(), 4u);
}

TEST(Graticule, NarrowPlotHasNoVerticalLinesNorTopAndBottomTicks) {
    // Inside the border these widths leave 0, -1 and -2, so there is no room to divide
    // horizontally. The left and right border lines remain vertical but are 80 long with grey 0.5,
    // so neither count includes them.
    for (float width : {2.0f, 1.0f, 0.0f}) {
        Graticule::Settings s;
        s.showCrosshair = false;
        const Lines lines = Graticule::lines(s, width, 82.0f);
        EXPECT_EQ(count(lines, [](const Line& l) { return vertical(l) && l.grey < 0.5f; }), 0u) << width;
        EXPECT_EQ(count(lines, [](const Line& l) { return vertical(l) && length(l) <= 4; }), 0u) << width;
    }
}

// The arguments are origin, spacing and an exclusive end. A spacing of zero, a negative one or an
// origin of -inf would never reach the end by stepping, so such input has to give an empty list.
TEST(Graticule, PositionGenerationAlwaysEnds) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(Graticule::positions(1, 0, 100).empty());
    EXPECT_TRUE(Graticule::positions(1, -5, 100).empty());
    EXPECT_TRUE(Graticule::positions(1, NAN, 100).empty());
    EXPECT_TRUE(Graticule::positions(1, inf, 100).empty());
    EXPECT_TRUE(Graticule::positions(NAN, 10, 100).empty());
    EXPECT_TRUE(Graticule::positions(-inf, 10, 100).empty());
    EXPECT_TRUE(Graticule::positions(100, 10, 100).empty());  // origin not below the end

    // A far-away origin keeps the divisions' phase and skips what lies below the plot.
    const std::vector<double> far = Graticule::positions(-1.0e9 - 3.0, 10.0, 50.0);
    ASSERT_FALSE(far.empty());
    EXPECT_LT(far.size(), 10u);
    EXPECT_NEAR(far.back(), 47.0, 1e-6);
    // Skipping need not stop exactly at zero: -25 is dropped, but -15 and -5 are kept. Callers
    // must accept a few positions below the plot.
    EXPECT_EQ(Graticule::positions(-25.0, 10.0, 20.0), (std::vector<double>{-15.0, -5.0, 5.0, 15.0}));
}

}  // namespace
