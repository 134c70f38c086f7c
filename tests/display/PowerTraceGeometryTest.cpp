// The power trace's geometry as pure functions: vertex arrays of long and short
// chunks, the straightened step, the rolling strip, the fade on a stepped clock,
// the stretch of a frozen or grabbed trace and the values under the cursors.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "display/PowerTraceGeometry.h"

namespace {

using namespace power_trace;

std::vector<float> ramp(std::size_t n) {
    std::vector<float> samples(n);
    for (std::size_t i = 0; i < n; ++i)
        samples[i] = -40.0f + static_cast<float>(i % 7);
    return samples;
}

TEST(PowerTraceGeometry, ChunkVertexCountsFollowTheSplineLimit) {
    struct Case {
        std::size_t samples;
        std::size_t vertices;
    };
    const Case cases[] = {
        {0, 0},
        {1, 0},              // too short to draw
        {2, 5},              // one spline segment: four quarter steps and the end
        {400, 4 * 399 + 1},  // the longest smoothed chunk
        {401, 401},          // a polyline of its samples
        {1000, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.samples << " samples");
        const std::vector<float> v = chunkVertices(ramp(c.samples), 600.0f);
        ASSERT_EQ(v.size(), c.vertices * 2);
        if (c.vertices == 0)
            continue;
        EXPECT_FLOAT_EQ(v[0], 0.0f);
        EXPECT_NEAR(v[v.size() - 2], 600.0f, 1e-3f);  // the last vertex at the right edge
        EXPECT_FLOAT_EQ(v[v.size() - 1], ramp(c.samples).back());
    }
}

TEST(PowerTraceGeometry, ASegmentThatRingsPastItsEndsIsDrawnStraight) {
    // Flat at -40, a step up to -10, then a slight fall: next to the step the
    // spline of the small fall rings above its upper end by more than a tenth of
    // the fall, so that segment is drawn straight.
    const std::vector<float> samples = {-40.0f, -40.0f, -10.0f, -10.01f, -10.02f};
    const std::vector<float> v = chunkVertices(samples, 4.0f);  // one point per sample
    auto y = [&](int segment, int quarter) {
        return v[static_cast<std::size_t>((segment - 1) * 4 + quarter) * 2 + 1];
    };
    EXPECT_NEAR(y(3, 1), -10.0025f, 1e-5f);
    EXPECT_NEAR(y(3, 2), -10.005f, 1e-5f);
    EXPECT_NEAR(y(3, 3), -10.0075f, 1e-5f);
    // The step itself does not ring: it keeps its curve.
    EXPECT_GT(std::fabs(y(2, 2) - (-25.0f)), 0.01f);
    // Equal ends (within 1e-6) keep the spline's shape, ringing before the step.
    EXPECT_LT(y(1, 2), -40.005f);
    // x advances a quarter sample per vertex.
    EXPECT_NEAR(v[(2 * 4 + 1) * 2], 2.25f, 1e-5f);
}

TEST(PowerTraceGeometry, RollingStripIsRightAlignedWithTheNewestSampleAtTheEdge) {
    std::vector<float> strip;
    buildRollingStrip({-20.0f}, 240, 600.0f, strip);
    EXPECT_TRUE(strip.empty());  // one sample draws nothing

    buildRollingStrip({-30.0f, -20.0f, -10.0f}, 5, 400.0f, strip);
    ASSERT_EQ(strip.size(), 6u);
    EXPECT_FLOAT_EQ(strip[0], 200.0f);  // slots 2, 3 and 4 of 0..4, 100 points apart
    EXPECT_FLOAT_EQ(strip[2], 300.0f);
    EXPECT_FLOAT_EQ(strip[4], 400.0f);
    EXPECT_FLOAT_EQ(strip[5], -10.0f);

    buildRollingStrip({1, 2, 3, 4, 5, 6, 7}, 4, 300.0f, strip);  // more samples than slots: the newest four
    ASSERT_EQ(strip.size(), 8u);
    EXPECT_FLOAT_EQ(strip[0], 0.0f);
    EXPECT_FLOAT_EQ(strip[1], 4.0f);
    EXPECT_FLOAT_EQ(strip[7], 7.0f);

    buildRollingStrip({1, 2, 3}, 1, 300.0f, strip);  // no slot spacing: nothing to lay out
    EXPECT_TRUE(strip.empty());
}

// Frames of 1/60 s until the older of two chunks has faded out.
int framesUntilFaded(float persistence, int ticks, float tickSeconds) {
    std::vector<float> alpha;
    const std::vector<std::size_t> counts = {100, 100};
    const float step = fadeStep(persistence, ticks, tickSeconds, 1.0f / 60.0f);
    for (int frame = 1; frame < 10000; ++frame) {
        if (fadeChunks(alpha, counts, step).lastFaded == 0)
            return frame;
    }
    return -1;
}

TEST(PowerTraceGeometry, FadeRunsOverThePersistenceButNeverFasterThanOneTrace) {
    // The faded chunk is found in the frame after its opacity reached 0; a frame
    // either way is rounding in the summed steps.
    struct Case {
        float persistence;
        int ticks;
        float tickSeconds;
        int frames;
    };
    const Case cases[] = {
        {1.0f, 1, 0.1f, 61}, {0.1f, 6, 0.1f, 37},  // 0.6 s (plus 1e-5 s), not 0.1 s
        {0.6f, 6, 0.1f, 37}, {2.0f, 1, 0.1f, 121},
        {0.0f, 1, 0.1f, 7},  // below the shortest: one trace's time
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.persistence << " s, " << c.ticks << " ticks");
        EXPECT_NEAR(framesUntilFaded(c.persistence, c.ticks, c.tickSeconds), c.frames, 1);
    }
}

TEST(PowerTraceGeometry, FadeKeepsTheNewestAndShortChunksAndMarksFadedOnes) {
    const float step = 0.25f;
    std::vector<float> alpha = {1.0f};
    for (int frame = 0; frame < 100; ++frame) {
        const FadeFrame f = fadeChunks(alpha, {50}, step);  // a single chunk stays at full opacity
        ASSERT_EQ(f.draws.size(), 1u);
        EXPECT_FLOAT_EQ(f.draws[0].opacity, 1.0f);
    }

    // Chunks: a one-sample chunk, a drawn one, a faded one, the newest.
    alpha = {0.8f, 0.5f, 0.0f};  // the newest has no entry yet: it starts at 1
    const FadeFrame f = fadeChunks(alpha, {1, 40, 40, 40}, step);
    ASSERT_EQ(f.draws.size(), 2u);
    EXPECT_EQ(f.draws[0].chunk, 1u);
    EXPECT_FLOAT_EQ(f.draws[0].opacity, 0.5f);
    EXPECT_EQ(f.draws[1].chunk, 3u);
    EXPECT_EQ(f.lastFaded, 2);
    ASSERT_EQ(alpha.size(), 4u);
    EXPECT_FLOAT_EQ(alpha[0], 0.8f);  // never drawn, never fades by itself
    EXPECT_FLOAT_EQ(alpha[1], 0.25f);
    EXPECT_FLOAT_EQ(alpha[3], 1.0f);

    alpha = {1.0f, 1.0f, 1.0f, 1.0f};  // surplus entries are dropped
    fadeChunks(alpha, {40, 40}, step);
    EXPECT_EQ(alpha.size(), 2u);
}

TEST(PowerTraceGeometry, StretchNeedsTwoUsableScaleEntries) {
    const std::vector<float> scales = {0.001f, 0.002f, 0.005f, 0.0f};
    struct Case {
        const char* name;
        int32_t from, to;
        float fromPosition, toPosition;
        float sx, shift;
    };
    const Case cases[] = {
        {"1 ms shown at 2 ms: half width", 0, 1, 0, 0, 0.5f, 0.0f},
        {"5 ms shown at 1 ms", 2, 0, 0, 0, 5.0f, 0.0f},
        {"a delay moved by a division", 0, 0, 0.001f, 0.0f, 1.0f, 60.0f},  // W 600: a division is 60 points
        {"a negative index", -1, 1, 0, 0, 1.0f, 0.0f},
        {"an index past the table", 0, 4, 0, 0, 1.0f, 0.0f},
        {"an index far past the table", 9, 0, 0.001f, 0, 1.0f, 0.0f},
        {"a zero entry", 3, 0, 0.001f, 0, 1.0f, 0.0f},
        {"a zero entry shown", 0, 3, 0, 0, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Stretch s = previewStretch(scales, c.from, c.to, c.fromPosition, c.toPosition, 600.0f);
        EXPECT_NEAR(s.sx, c.sx, 1e-5f);
        EXPECT_NEAR(s.shift, c.shift, 1e-3f);
        if (c.fromPosition == 0 && c.toPosition == 0) {
            EXPECT_NEAR(scaleStretch(scales, c.from, c.to).sx, c.sx, 1e-5f);
        }
    }
    EXPECT_FLOAT_EQ(previewStretch({}, 0, 0, 1, 0, 600).sx, 1.0f);
}

TEST(PowerTraceGeometry, CursorReadsTheTraceThroughItsStretch) {
    // Three points across 200 points: 0 at x 0, 10 at x 100, 20 at x 200.
    const float points[] = {0, 0, 100, 10, 200, 20};
    struct Case {
        const char* name;
        float screenX;
        Stretch stretch;
        int32_t index;
        float value;
    };
    const Case cases[] = {
        {"left edge", 0, {}, 0, 0},
        {"between points", 150, {}, 1, 15},
        {"right edge reads the last point", 200, {}, 2, 20},
        {"past the right edge", 260, {}, 2, 20},
        {"before the left edge", -30, {}, 0, 0},
        // Drawn at half width about the centre: screen 100 is the trace's 100,
        // screen 150 its 200.
        {"stretched centre", 100, {0.5f, 0.0f}, 1, 10},
        {"stretched right", 150, {0.5f, 0.0f}, 2, 20},
        // Shifted right by 50 points: the screen's 100 is the trace's 50.
        {"shifted", 100, {1.0f, 50.0f}, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CursorReading r = readAtCursor(points, 3, c.screenX, c.stretch, 200.0f);
        EXPECT_EQ(r.index, c.index);
        EXPECT_NEAR(r.value, c.value, 1e-4f);
    }
}

TEST(PowerTraceGeometry, LevelsMapAcrossThePowerRange) {
    EXPECT_FLOAT_EQ(mapLevel(-40.0f, -40.0f, 0.0f, 400.0f), 0.0f);
    EXPECT_FLOAT_EQ(mapLevel(0.0f, -40.0f, 0.0f, 400.0f), 400.0f);
    EXPECT_FLOAT_EQ(mapLevel(-10.0f, -40.0f, 0.0f, 400.0f), 300.0f);
}

}  // namespace
