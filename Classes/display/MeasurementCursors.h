#pragma once

#include <array>

// The rules of the measurement cursors apart from GL: which pairs a plot shows,
// where the horizontal-line pair's positions live, the hit radius, which drag a
// touch begins and how a drag moves the cursors. Positions are fractions 0 to 1
// of the plot, as CursorSettings::positions holds them: [0], [1] the vertical
// lines' x on every plot, [2], [3] the horizontal lines' y on the spectrum and
// power plots, [4], [5] their y on the waterfall.
namespace measurement_cursors {

enum class PlotKind { Spectrum, Waterfall, Power };

// Spectrum mode off is the power plot whatever waterfall mode says.
PlotKind plotKind(bool spectrumMode, bool waterfallMode);

struct ShownPairs {
    bool verticalLines = false;    // positions along the horizontal axis
    bool horizontalLines = false;  // positions along the vertical axis
};
// The waterfall shows both pairs whatever the settings say.
ShownPairs shownPairs(PlotKind kind, bool verticalOn, bool horizontalOn);

// Index of cursor 0 of the horizontal-line pair in the positions: 4 on the
// waterfall, else 2.
int horizontalPairBase(PlotKind kind);

// 0.123 inch of the screen in the scene's points: dpi x 0.123 x the design
// width over the window's frame width.
float hitRadius(float dotsPerInch, float designWidth, float frameWidth);

using Positions = std::array<float, 10>;

// Whether a point (layer coordinates) lies within `radius` of a shown cursor,
// inside the layer's box grown by the radius on every side.
bool isOnCursor(float x, float y, float width, float height, float radius, const Positions& positions,
                ShownPairs shown, int horizontalBase);

// What a touch that lands at (x, y) begins: the pairs it drags and the cursor
// that becomes active. A cursor is hit within `radius`; of a pair the nearer
// cursor is the candidate, a tie keeps the active one. When both pairs are hit
// with different candidates, only the drag whose candidate is the active
// cursor stays. `claimed` is false when no cursor is hit or the point lies
// outside the grown box.
struct DragStart {
    bool claimed = false;
    bool verticalLines = false;
    bool horizontalLines = false;
    int activeCursor = 0;
};
DragStart beginDrag(float x, float y, float width, float height, float radius, const Positions& positions,
                    int activeCursor, ShownPairs shown, int horizontalBase);

// Moves a pair by `delta` (a fraction of the plot). Tracking on: both move and
// keep their distance when one of them meets an edge. Tracking off: only the
// active cursor moves, held to 0..1.
void movePair(float& active, float& other, float delta, bool tracking);

}  // namespace measurement_cursors
