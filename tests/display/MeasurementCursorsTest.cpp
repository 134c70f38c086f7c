// The cursor rules as pure functions: pairs per plot, hit tests and ties, which
// drag a touch begins, and how tracking and clamping move a pair.
#include <gtest/gtest.h>

#include "display/MeasurementCursors.h"

namespace {

using namespace measurement_cursors;

// Vertical lines at x 0.25 and 0.75, horizontal lines at y 0.25 and 0.75 on the
// spectrum and power plots and at 0.4 and 0.6 on the waterfall.
Positions defaults() {
    return {0.25f, 0.75f, 0.25f, 0.75f, 0.4f, 0.6f, 0.25f, 0.75f, 0.25f, 0.75f};
}

TEST(MeasurementCursors, PlotKindsAndTheirPairs) {
    EXPECT_EQ(plotKind(true, false), PlotKind::Spectrum);
    EXPECT_EQ(plotKind(true, true), PlotKind::Waterfall);
    EXPECT_EQ(plotKind(false, true), PlotKind::Power);
    EXPECT_EQ(horizontalPairBase(PlotKind::Waterfall), 4);
    EXPECT_EQ(horizontalPairBase(PlotKind::Power), 2);

    const ShownPairs off = shownPairs(PlotKind::Spectrum, false, false);
    EXPECT_FALSE(off.verticalLines);
    EXPECT_FALSE(off.horizontalLines);
    const ShownPairs waterfall = shownPairs(PlotKind::Waterfall, false, false);
    EXPECT_TRUE(waterfall.verticalLines);  // whatever the settings say
    EXPECT_TRUE(waterfall.horizontalLines);
    const ShownPairs power = shownPairs(PlotKind::Power, true, false);
    EXPECT_TRUE(power.verticalLines);
    EXPECT_FALSE(power.horizontalLines);
}

TEST(MeasurementCursors, HitRadiusIsAnEighthInchOfTheScreen) {
    EXPECT_NEAR(hitRadius(96.0f, 960.0f, 960.0f), 11.808f, 1e-3f);
    EXPECT_NEAR(hitRadius(96.0f, 960.0f, 1920.0f), 5.904f, 1e-3f);  // a window twice the design size
    EXPECT_NEAR(hitRadius(220.0f, 960.0f, 960.0f), 27.06f, 1e-2f);
}

TEST(MeasurementCursors, WhichDragATouchBegins) {
    // A 400 x 200 plot, radius 10: vertical lines at x 100 and 300, horizontal
    // lines at y 50 and 150.
    const ShownPairs both{true, true};
    struct Case {
        const char* name;
        float x, y;
        int active;
        ShownPairs shown;
        bool claimed, vertical, horizontal;
        int newActive;
    };
    const Case cases[] = {
        {"on the other vertical line", 305, 100, 0, both, true, true, false, 1},
        {"on the active vertical line", 95, 100, 0, both, true, true, false, 0},
        {"just outside the radius", 111, 100, 0, {true, false}, false, false, false, 0},
        {"at the radius", 110, 100, 1, {true, false}, true, true, false, 0},
        {"between the lines, nowhere near", 200, 100, 0, both, false, false, false, 0},
        {"a hidden pair is not hit", 100, 50, 0, {false, false}, false, false, false, 0},
        {"horizontal line alone", 200, 148, 0, both, true, false, true, 1},
        {"crossing of the same cursor", 100, 50, 1, both, true, true, true, 0},
        // Vertical cursor 1 and horizontal cursor 0 with 0 active: only the
        // horizontal drag (whose candidate is the active one) stays.
        {"crossing of different cursors", 300, 50, 0, both, true, false, true, 0},
        {"crossing of different cursors, 1 active", 300, 50, 1, both, true, true, false, 1},
        {"beyond the grown box", 100, -11, 0, both, false, false, false, 0},
        {"on the grown edge", -10, 50, 0, both, true, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DragStart d = beginDrag(c.x, c.y, 400, 200, 10, defaults(), c.active, c.shown, 2);
        EXPECT_EQ(d.claimed, c.claimed);
        EXPECT_EQ(d.verticalLines, c.vertical);
        EXPECT_EQ(d.horizontalLines, c.horizontal);
        EXPECT_EQ(d.activeCursor, c.newActive);
        EXPECT_EQ(isOnCursor(c.x, c.y, 400, 200, 10, defaults(), c.shown, 2), c.claimed);
    }
}

TEST(MeasurementCursors, ATieBetweenBothCursorsKeepsTheActiveOne) {
    Positions p = defaults();
    p[0] = p[1] = 0.5f;  // both vertical cursors at x 200
    for (int active : {0, 1}) {
        const DragStart d = beginDrag(203, 100, 400, 200, 10, p, active, {true, false}, 2);
        EXPECT_TRUE(d.verticalLines);
        EXPECT_EQ(d.activeCursor, active);
    }
    // The waterfall's horizontal lines are read from entries 4 and 5.
    const DragStart d = beginDrag(20, 120, 400, 200, 10, defaults(), 0, {false, true}, 4);
    EXPECT_TRUE(d.horizontalLines);
    EXPECT_EQ(d.activeCursor, 1);
}

TEST(MeasurementCursors, DraggingAPairTracksOrClamps) {
    struct Case {
        const char* name;
        float active, other, delta;
        bool tracking;
        float newActive, newOther;
    };
    const Case cases[] = {
        {"tracking moves both", 0.25f, 0.75f, 0.1f, true, 0.35f, 0.85f},
        {"tracking stops the nearer at the right edge", 0.25f, 0.75f, 0.5f, true, 0.5f, 1.0f},
        {"tracking, active nearer the right edge", 0.75f, 0.25f, 0.5f, true, 1.0f, 0.5f},
        {"tracking stops the nearer at the left edge", 0.25f, 0.75f, -0.4f, true, 0.0f, 0.5f},
        {"tracking, other nearer the left edge", 0.75f, 0.25f, -0.4f, true, 0.5f, 0.0f},
        {"alone moves the active only", 0.25f, 0.75f, 0.1f, false, 0.35f, 0.75f},
        {"alone past the right edge stays at 1", 0.9f, 0.2f, 0.3f, false, 1.0f, 0.2f},
        {"alone past the left edge stays at 0", 0.1f, 0.2f, -0.3f, false, 0.0f, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float active = c.active, other = c.other;
        movePair(active, other, c.delta, c.tracking);
        EXPECT_NEAR(active, c.newActive, 1e-6f);
        EXPECT_NEAR(other, c.newOther, 1e-6f);
    }
}

}  // namespace
