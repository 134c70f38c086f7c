// The natural chord-length spline: the worked three-point examples with equal and
// unequal chords, straight inputs, and the conditions every segment must meet
// whatever the input.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "display/ParametricSpline.h"

namespace {

struct Segment {
    float c0, c1, c2, c3;
    float at(float u) const { return ((c3 * u + c2) * u + c1) * u + c0; }
    float slope(float u) const { return (3.0f * c3 * u + 2.0f * c2) * u + c1; }
    float secondDerivative(float u) const { return 2.0f * c2 + 6.0f * c3 * u; }
};

std::vector<Segment> fit(const std::vector<std::pair<float, float>>& input) {
    const int n = static_cast<int>(input.size());
    IndexedMatrix points(0, n - 1, 0, 1);
    for (int k = 0; k < n; ++k) {
        points.at(k, 0) = input[k].first;
        points.at(k, 1) = input[k].second;
    }
    IndexedMatrix result(1, 4, 1, n);
    fitParametricSpline(n, points, result);
    std::vector<Segment> segments;
    for (int k = 1; k <= n - 1; ++k)
        segments.push_back({result.at(1, k), result.at(2, k), result.at(3, k), result.at(4, k)});
    return segments;
}

TEST(ParametricSpline, ThreePointArchMatchesTheWorkedExample) {
    const std::vector<Segment> s = fit({{0, 0}, {1, 1}, {2, 0}});
    ASSERT_EQ(s.size(), 2u);
    EXPECT_NEAR(s[0].c0, 0.0f, 1e-6f);
    EXPECT_NEAR(s[0].c1, 1.5f, 1e-5f);
    EXPECT_NEAR(s[0].c2, 0.0f, 1e-6f);
    EXPECT_NEAR(s[0].c3, -0.5f, 1e-5f);
    EXPECT_NEAR(s[1].c0, 1.0f, 1e-6f);
    EXPECT_NEAR(s[1].c1, 0.0f, 1e-5f);
    EXPECT_NEAR(s[1].c2, -1.5f, 1e-5f);
    EXPECT_NEAR(s[1].c3, 0.5f, 1e-5f);
}

// Chords of 5 and 1: lambda = 1/6 and mu = 5/6 weigh the two sides unequally, so the row
// reads 2 M_2 = 6 (1/6 x 1 / 1 - 5/6 x 4 / 25) = 0.2 and M_2 = 0.1.
TEST(ParametricSpline, UnequalChordsWeighTheirNeighboursByLength) {
    const std::vector<Segment> s = fit({{0, 0}, {3, 4}, {3, 5}});
    ASSERT_EQ(s.size(), 2u);
    const float m2 = 0.1f;
    // Segment 1: h = 5, A = 0, B = 25 M_2.
    EXPECT_NEAR(s[0].c0, 0.0f, 1e-6f);
    EXPECT_NEAR(s[0].c1, 4.0f - 25 * m2 / 6, 1e-5f);
    EXPECT_NEAR(s[0].c2, 0.0f, 1e-6f);
    EXPECT_NEAR(s[0].c3, 25 * m2 / 6, 1e-5f);
    // Segment 2: h = 1, A = M_2, B = 0.
    EXPECT_NEAR(s[1].c0, 4.0f, 1e-6f);
    EXPECT_NEAR(s[1].c1, 1.0f - m2 / 3, 1e-5f);
    EXPECT_NEAR(s[1].c2, m2 / 2, 1e-5f);
    EXPECT_NEAR(s[1].c3, -m2 / 6, 1e-5f);
}

TEST(ParametricSpline, StraightInputsGiveStraightSegments) {
    const std::vector<std::vector<std::pair<float, float>>> cases = {
        {{0, 3}, {1, -7}},                         // two points: one segment
        {{0, 0}, {1, 2}, {2, 4}, {3, 6}},          // evenly spaced on a line
        {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}},  // flat
        {{0, -5}, {2, -4}, {3, -3.5f}},            // uneven spacing on a line
    };
    for (const auto& input : cases) {
        SCOPED_TRACE(testing::Message() << input.size() << " points from y " << input.front().second);
        const std::vector<Segment> s = fit(input);
        for (std::size_t k = 0; k < s.size(); ++k) {
            EXPECT_NEAR(s[k].c1, input[k + 1].second - input[k].second, 1e-4f) << "segment " << k + 1;
            EXPECT_NEAR(s[k].c2, 0.0f, 1e-4f) << "segment " << k + 1;
            EXPECT_NEAR(s[k].c3, 0.0f, 1e-4f) << "segment " << k + 1;
        }
    }
}

// Whatever the points, each segment runs from its left point to its right one,
// the spline is smooth where segments meet, and both ends are natural.
TEST(ParametricSpline, SegmentsMeetTheirPointsSmoothlyWithNaturalEnds) {
    const std::vector<std::vector<std::pair<float, float>>> cases = {
        {{0, -40}, {1, -40}, {2, -10}, {3, -10}, {4, -10}},  // a step, as the power trace has
        {{0, 0}, {1, 5}, {2, -5}, {3, 5}, {4, -5}, {5, 0}},  // zig-zag
        {{0, -30}, {1, -29.5f}, {2, -31}, {3, -28}},         // noise
        {{0, 0}, {0.5f, 2}, {3, 2.5f}, {3.2f, -1}},          // uneven chords
        {{0, 1000}, {1, -1000}, {2, 1000}},                  // large swings
    };
    for (const auto& input : cases) {
        SCOPED_TRACE(testing::Message() << input.size() << " points starting at y " << input.front().second);
        const std::vector<Segment> s = fit(input);
        ASSERT_EQ(s.size(), input.size() - 1);
        const float tolerance = 1e-3f * (1.0f + std::fabs(input.front().second));
        for (std::size_t k = 0; k < s.size(); ++k) {
            EXPECT_NEAR(s[k].at(0.0f), input[k].second, tolerance) << "segment " << k + 1 << " start";
            EXPECT_NEAR(s[k].at(1.0f), input[k + 1].second, tolerance) << "segment " << k + 1 << " end";
        }
        EXPECT_NEAR(s.front().secondDerivative(0.0f), 0.0f, tolerance);
        EXPECT_NEAR(s.back().secondDerivative(1.0f), 0.0f, tolerance);
        // Slope and second derivative per unit of chord are continuous across each joint:
        // what the system's rows solve for, whatever the chords' lengths.
        for (std::size_t k = 0; k + 1 < s.size(); ++k) {
            const float hLeft =
                std::hypot(input[k + 1].first - input[k].first, input[k + 1].second - input[k].second);
            const float hRight = std::hypot(input[k + 2].first - input[k + 1].first,
                                            input[k + 2].second - input[k + 1].second);
            EXPECT_NEAR(s[k].slope(1.0f) / hLeft, s[k + 1].slope(0.0f) / hRight, tolerance)
                << "joint " << k + 1;
            EXPECT_NEAR(s[k].secondDerivative(1.0f) / (hLeft * hLeft),
                        s[k + 1].secondDerivative(0.0f) / (hRight * hRight), tolerance)
                << "joint " << k + 1;
        }
    }
}

TEST(IndexedArrays, IndexesRunFromAnyBase) {
    IndexedVector v(-2, 2);
    EXPECT_EQ(v.low(), -2);
    EXPECT_EQ(v.high(), 2);
    for (int i = -2; i <= 2; ++i)
        v[i] = static_cast<float>(i * 10);
    EXPECT_EQ(v[-2], -20.0f);
    EXPECT_EQ(v[2], 20.0f);

    IndexedMatrix m(1, 4, 1, 3);
    m.at(4, 3) = 7.0f;
    m.at(1, 1) = 1.0f;
    EXPECT_EQ(m.at(4, 3), 7.0f);
    EXPECT_EQ(m.at(1, 1), 1.0f);
    EXPECT_EQ(m.at(2, 2), 0.0f);
}

}  // namespace
