#!/usr/bin/python3
"""Draws the power view's overlay images and writes them as PNG files into Resources/res.

    /usr/bin/python3 tools/power_overlay_art.py [output folder]

groundLabel.png (70 x 28)
    The tag at the plot's left edge that marks a trace's ground level: a dark body with a
    white rim and, at its lower left, a white point whose tip is the image's bottom-left
    pixel (the layer stands the sprite there on the trace's offset). The overlay tints it in
    the trace's colour, so rim and point take that colour and the body stays dark behind the
    text. Nine-slice caps: 13 px left (0.1857 of the width, point included), 4 px right.
PositionAndDelayIcon.png (24 x 48)
    Upper half: the trigger-position icon at the top centre of the plot (a dark tile with a
    rim and a "T"). Lower half: the marker that hangs under it at the trigger position, a
    downward arrow whose tip is the half's bottom centre. Both white; the overlay tints them.
PositionAndDelayIconSideways.png (48 x 24)
    Left half: the marker for a delay beyond the left edge, an arrow whose tip is the half's
    left middle. The right half (the same arrow pointing right) is never shown.

Anti-aliased by the widget art's supersampling; run with Debian's /usr/bin/python3 after
changing a shape. The PNGs are committed.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from widget_art import render, rounded_rect_distance, write_png  # noqa: E402

WHITE = (1.0, 1.0, 1.0)
BODY = (0.1, 0.11, 0.13)
RIM = 1.5


def triangle_distance(x, y, corners):
    """Signed distance from (x, y) to the edges of a triangle, negative inside; either winding."""
    (ax, ay), (bx, by), (cx, cy) = corners
    winding = 1.0 if (bx - ax) * (cy - ay) - (by - ay) * (cx - ax) > 0 else -1.0
    best = -math.inf
    for i in range(3):
        (x0, y0), (x1, y1) = corners[i], corners[(i + 1) % 3]
        ex, ey = x1 - x0, y1 - y0
        best = max(best, winding * ((x - x0) * ey - (y - y0) * ex) / math.hypot(ex, ey))
    return best


def ground_label():
    w, h, body_h = 70, 28, 22
    point = [(0.0, 12.0), (13.0, body_h - 0.5), (0.0, float(h))]

    def shade(x, y):
        if triangle_distance(x, y, point) <= 0:
            return WHITE + (1.0,)
        d = rounded_rect_distance(x, y, w, body_h, 4.0)
        if d > 0:
            return (0, 0, 0, 0)
        if d > -RIM:
            return WHITE + (1.0,)
        return BODY + (0.8,)

    return w, h, render(w, h, shade)


def position_icon():
    w, half = 24, 24

    def shade(x, y):
        if y < half:  # the icon tile with a "T"
            d = rounded_rect_distance(x - 2, y - 2, w - 4, half - 4, 4.0)
            if d > 0:
                return (0, 0, 0, 0)
            if d > -RIM:
                return WHITE + (1.0,)
            bar = 6.0 <= y <= 9.0 and 6.0 <= x <= w - 6.0
            stem = 9.0 <= y <= half - 6.0 and abs(x - w / 2.0) <= 1.5
            return (WHITE + (1.0,)) if bar or stem else (BODY + (0.85,))
        # The marker: an arrow pointing down at the bottom centre.
        arrow = [(4.0, half + 4.0), (w - 4.0, half + 4.0), (w / 2.0, 2.0 * half)]
        return (WHITE + (1.0,)) if triangle_distance(x, y, arrow) <= 0 else (0, 0, 0, 0)

    return w, 2 * half, render(w, 2 * half, shade)


def position_icon_sideways():
    half, h = 24, 24

    def shade(x, y):
        if x < half:  # pointing left, tip at the left middle
            arrow = [(0.0, h / 2.0), (half - 4.0, 4.0), (half - 4.0, h - 4.0)]
        else:
            arrow = [(half + 4.0, h - 4.0), (half + 4.0, 4.0), (2.0 * half, h / 2.0)]
        return (WHITE + (1.0,)) if triangle_distance(x, y, arrow) <= 0 else (0, 0, 0, 0)

    return 2 * half, h, render(2 * half, h, shade)


IMAGES = {
    "groundLabel.png": ground_label,
    "PositionAndDelayIcon.png": position_icon,
    "PositionAndDelayIconSideways.png": position_icon_sideways,
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "Resources", "res")
    os.makedirs(out, exist_ok=True)
    for name, draw in IMAGES.items():
        w, h, rows = draw()
        write_png(os.path.join(out, name), w, h, rows)
        print("wrote", os.path.join(out, name))


if __name__ == "__main__":
    main()
