/*
 * Stateless rules that turn a touch into a change of cursor positions. The plot kind gives the
 * shown pairs and the index base, and both go into isOnCursor for a plain hit test or into
 * beginDrag when a touch lands. The pair and active cursor that beginDrag reports are what
 * movePair is then meant to shift. Touch points and radii are in points while positions are
 * fractions, so each distance test first multiplies a position by the width or height.
 */
#include "display/MeasurementCursors.h"

#include <algorithm>
#include <cmath>

namespace measurement_cursors {

PlotKind plotKind(bool spectrumMode, bool waterfallMode) {
    if (!spectrumMode)
        return PlotKind::Power;
    return waterfallMode ? PlotKind::Waterfall : PlotKind::Spectrum;
}

ShownPairs shownPairs(PlotKind kind, bool verticalOn, bool horizontalOn) {
    const bool waterfall = kind == PlotKind::Waterfall;
    return {verticalOn || waterfall, horizontalOn || waterfall};
}

int horizontalPairBase(PlotKind kind) {
    return kind == PlotKind::Waterfall ? 4 : 2;
}

float hitRadius(float dotsPerInch, float designWidth, float frameWidth) {
    // At 160 dpi, a design width of 1000 and a frame width of 2000, this gives 160 x 0.123 x 0.5 =
    // 9.84 points. The frame width must not be zero.
    return dotsPerInch * 0.123f * designWidth / frameWidth;
}

namespace {

bool insideGrownBox(float x, float y, float width, float height, float radius) {
    return x >= -radius && x <= width + radius && y >= -radius && y <= height + radius;
}

// The candidate of one pair for a coordinate p along its axis, or -1 when
// neither cursor is within the radius.
int candidate(float p, float length, float radius, float position0, float position1, int active) {
    const float positions[2] = {position0, position1};
    // active must be 0 or 1, as both it and 1 - active index the two positions.
    const int other = 1 - active;
    const float dActive = std::fabs(p - positions[active] * length);
    const float dOther = std::fabs(p - positions[other] * length);
    if (dActive > radius && dOther > radius)
        return -1;
    // One cursor is within the radius here, so the nearer one is too. With length 80, radius 12
    // and positions 0.5 and 0.75 (40 and 60 points), p = 52 picks the second; p = 50 is a tie and
    // keeps the active one.
    return dOther < dActive ? other : active;
}

}  // namespace

bool isOnCursor(float x, float y, float width, float height, float radius, const Positions& positions,
                ShownPairs shown, int horizontalBase) {
    // The tests below look at one axis only, so without this a point far above the plot would
    // still hit a vertical line.
    if (!insideGrownBox(x, y, width, height, radius))
        return false;
    auto near = [radius](float p, float position, float length) {
        return std::fabs(p - position * length) <= radius;
    };
    if (shown.verticalLines && (near(x, positions[0], width) || near(x, positions[1], width)))
        return true;
    return shown.horizontalLines &&
           (near(y, positions[horizontalBase], height) || near(y, positions[horizontalBase + 1], height));
}

DragStart beginDrag(float x, float y, float width, float height, float radius, const Positions& positions,
                    int activeCursor, ShownPairs shown, int horizontalBase) {
    DragStart start;
    start.activeCursor = activeCursor;
    if (!insideGrownBox(x, y, width, height, radius))
        return start;
    const int cx =
        shown.verticalLines ? candidate(x, width, radius, positions[0], positions[1], activeCursor) : -1;
    const int cy = shown.horizontalLines ? candidate(y, height, radius, positions[horizontalBase],
                                                     positions[horizontalBase + 1], activeCursor)
                                         : -1;
    start.verticalLines = cx >= 0;
    start.horizontalLines = cy >= 0;
    start.claimed = start.verticalLines || start.horizontalLines;
    if (start.verticalLines && start.horizontalLines) {
        // The same candidate in both pairs keeps both drags. Different candidates are 0 and 1, so
        // exactly one is the active cursor and the last branch needs no test.
        if (cx == cy)
            start.activeCursor = cx;
        else if (cx == activeCursor)
            start.horizontalLines = false;
        else
            start.verticalLines = false;
    } else if (start.verticalLines) {
        start.activeCursor = cx;
    } else if (start.horizontalLines) {
        start.activeCursor = cy;
    }
    return start;
}

void movePair(float& active, float& other, float delta, bool tracking) {
    if (!tracking) {
        active = std::clamp(active + delta, 0.0f, 1.0f);
        return;
    }
    // Signed, so the corrections below work whichever cursor is ahead: 0.75 and 0.5 moved by 0.5
    // become 1.25 and 1.0, then 1.0 and 0.75.
    const float distance = active - other;
    active += delta;
    other += delta;
    // Each test sees what the one before left, so the cursor nearest the edge stops there.
    if (active > 1.0f) {
        active = 1.0f;
        other = 1.0f - distance;
    }
    if (other > 1.0f) {
        other = 1.0f;
        active = 1.0f + distance;
    }
    if (active < 0.0f) {
        active = 0.0f;
        other = -distance;
    }
    if (other < 0.0f) {
        other = 0.0f;
        active = distance;
    }
}

}  // namespace measurement_cursors
