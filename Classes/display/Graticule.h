#pragma once

#include <vector>

// The geometry of a plot's graticule: border box, grid lines, tick marks and the
// vertical centre line, in the plot's own points (origin at its bottom-left
// corner). GridLayer draws these lines; they are computed here so the rules can
// be checked without drawing.
//
// x divisions are always ten major (fifty minor) across the box. y divisions come
// from two scales, the horizontal-line scale (grid lines, right and centre ticks)
// and the left-tick scale (ticks on the left edge when asked for), each an origin
// (the y of one major division) and a major spacing, minor divisions at a fifth of
// it; or the fixed eight major (forty minor) divisions.
class Graticule {
  public:
    struct Settings {
        bool showCrosshair = true;   // vertical centre line and the ticks across it
        bool showMajorTicks = true;  // 4-point ticks at the major divisions
        bool showMinorTicks = true;  // 2-point ticks at the minor divisions
        bool showMajorGrid = true;   // full-length lines at the major divisions
        bool showMinorGrid = true;   // full-length lines at the minor divisions
        bool showHorizontalLines = true;
        bool showVerticalLines = true;
        bool leftTicksUseOwnScale = false;
        bool fixedDivisions = true;
        float horizontalLineOrigin = 0.0f;
        float horizontalLineSpacing = 400.0f;
        float leftTickOrigin = 0.0f;
        float leftTickSpacing = 400.0f;
    };

    struct Line {
        float x0, y0, x1, y1;
        float grey;  // red = green = blue, alpha 1
    };

    static constexpr float kTickGrey = 0.5f;  // border, centre line and tick marks
    static constexpr float kMajorGridGrey = 0.15f;
    static constexpr float kMinorGridGrey = 0.1f;

    // A scale's spacing is used only when it is finite and above 0.2 points; any
    // other (zero, negative, tiny, NaN, infinite) gives the fixed divisions, so no
    // spacing can stall the generation of positions.
    static bool spacingUsable(float spacing);

    // Everything to draw for a plot of width x height, in drawing order (later on
    // top): minor grid, major grid, minor ticks, major ticks, centre line, border.
    static std::vector<Line> lines(const Settings& settings, float width, float height);

    // origin, origin + step, ... while below `end`, by repeated addition in double
    // precision. Positions more than one step below 0 lie outside any plot and are
    // skipped, so a far-away origin costs nothing.
    static std::vector<double> positions(double origin, double step, double end);
};
