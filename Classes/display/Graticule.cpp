/*
 * Computes the graticule of a plot as a flat list of grey line segments in layer points. The
 * settings first choose a vertical scale for the grid and one for the left ticks, then positions
 * expands each scale into coordinates, and two local helpers turn those into segments. List order
 * matters when the segments are drawn in sequence: minor parts come before major ones and the
 * frame comes last, so later lines cover earlier ones where they meet.
 */
#include "display/Graticule.h"

#include <cmath>

namespace {

struct Scale {
    double origin, major, minor;
};

constexpr float kMinorTick = 2.0f;
constexpr float kMajorTick = 4.0f;

}  // namespace

bool Graticule::spacingUsable(float spacing) {
    // The lower bound also limits the line count, since minor steps are a fifth of the spacing and
    // so stay above about 0.04 points.
    return std::isfinite(spacing) && spacing > 0.2f;
}

std::vector<double> Graticule::positions(double origin, double step, double end) {
    std::vector<double> out;
    // Written as a negated comparison so that a NaN step is refused too. A layer less than 2
    // points high has a negative fixed step and gets no positions.
    if (!std::isfinite(origin) || !(step > 0.0) || !std::isfinite(step))
        return out;
    double y = origin;
    // Jumps by whole steps, which keeps the phase and spares walking up from a far origin: -23
    // with step 5 moves three steps to -8, then continues -3, 2, 7.
    if (y < -step)
        y += std::floor(-y / step - 1.0) * step;
    // The end is exclusive; the frame draws the line there.
    while (y < end) {
        out.push_back(y);
        const double next = y + step;
        if (next == y)  // a step below the precision of y would never advance
            break;
        y = next;
    }
    return out;
}

std::vector<Graticule::Line> Graticule::lines(const Settings& s, float width, float height) {
    const float w = width, h = height;
    const double right = static_cast<double>(w) - 1.0;
    const double top = static_cast<double>(h) - 1.0;

    // Eight major divisions of five minor ones inside a one-point inset: a height of 402 gives
    // steps of 50 and 10.
    const Scale fixed = {1.0, (static_cast<double>(h) - 2.0) / 8.0, (static_cast<double>(h) - 2.0) / 40.0};
    Scale horizontal = fixed;
    Scale leftTicks = fixed;
    if (!s.fixedDivisions && spacingUsable(s.horizontalLineSpacing)) {
        const double spacing = s.horizontalLineSpacing;
        horizontal = {s.horizontalLineOrigin, spacing, spacing / 5.0};
        if (spacingUsable(s.leftTickSpacing)) {
            const double left = s.leftTickSpacing;
            leftTicks = {s.leftTickOrigin, left, left / 5.0};
        }
    }
    // Must follow the choice above, because it copies the final horizontal scale.
    if (!s.leftTicksUseOwnScale)
        leftTicks = horizontal;

    const double xMajor = (static_cast<double>(w) - 2.0) / 10.0;
    const double xMinor = (static_cast<double>(w) - 2.0) / 50.0;
    const std::vector<double> majorX = positions(1.0, xMajor, right);
    const std::vector<double> minorX = positions(1.0, xMinor, right);
    const std::vector<double> majorY = positions(horizontal.origin, horizontal.major, top);
    const std::vector<double> minorY = positions(horizontal.origin, horizontal.minor, top);
    const std::vector<double> majorLeftY = positions(leftTicks.origin, leftTicks.major, top);
    const std::vector<double> minorLeftY = positions(leftTicks.origin, leftTicks.minor, top);

    std::vector<Line> out;
    auto line = [&out](double x0, double y0, double x1, double y1, float grey) {
        out.push_back({static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1),
                       static_cast<float>(y1), grey});
    };
    auto grid = [&](const std::vector<double>& xs, const std::vector<double>& ys, float grey) {
        if (s.showHorizontalLines)
            for (double y : ys)
                line(1.0, y, right, y, grey);
        if (s.showVerticalLines)
            for (double x : xs)
                line(x, 1.0, x, top, grey);
    };
    const double centre = static_cast<double>(w) / 2.0;
    // The left edge takes its own positions, while the right edge and the centre line share the
    // grid's; centre ticks reach out to both sides, so they are twice as long.
    auto ticks = [&](const std::vector<double>& xs, const std::vector<double>& ys,
                     const std::vector<double>& leftYs, float length) {
        for (double x : xs)
            line(x, 1.0, x, 1.0 + length, kTickGrey);
        for (double y : leftYs)
            line(1.0, y, 1.0 + length, y, kTickGrey);
        if (s.showCrosshair)
            for (double y : ys)
                line(centre - length, y, centre + length, y, kTickGrey);
        for (double x : xs)
            line(x, top - length, x, top, kTickGrey);
        for (double y : ys)
            line(right - length, y, right, y, kTickGrey);
    };

    if (s.showMinorGrid)
        grid(minorX, minorY, kMinorGridGrey);
    if (s.showMajorGrid)
        grid(majorX, majorY, kMajorGridGrey);
    if (s.showMinorTicks)
        ticks(minorX, minorY, minorLeftY, kMinorTick);
    if (s.showMajorTicks)
        ticks(majorX, majorY, majorLeftY, kMajorTick);
    if (s.showCrosshair)
        line(centre, 1.0, centre, top, kTickGrey);

    line(1.0, 1.0, right, 1.0, kTickGrey);
    line(right, 1.0, right, top, kTickGrey);
    line(right, top, 1.0, top, kTickGrey);
    line(1.0, top, 1.0, 1.0, kTickGrey);
    return out;
}
