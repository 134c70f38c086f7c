#!/usr/bin/python3
"""Draws the images of the waterfall's threshold handles and of the scaling and connection
popovers and writes them as PNG files into Resources/res:

    /usr/bin/python3 tools/plot_control_art.py [output folder]

- WhiteBubbleTextureMap.png (64 x 64): four 32 x 32 handle shapes, white inside so that the
  waterfall tints them with the ends of its colour ramp, with a dark rim that keeps them legible
  over any colour. Texture quadrants (y down): upper left, a handle whose level lies above the
  plot (an arrow pointing up, hung from the top edge); upper right, below the plot (an arrow
  pointing down, standing on the bottom edge); lower right, on the plot (a tab with its point
  on the level, to the left); lower left is never shown (a plain round tab).
- magnifying-glass.png (64 x 64): the popover's glass, light grey on transparent.
- ScalingPopoverBackground.png (48 x 48): the popover's dark rounded panel for nine-slice
  scaling with the default caps (a third of each side).
- ConnectionPopoverBackground.png (48 x 48): the same panel behind the message that an accessory
  is connecting.
- ScalingPopoverBox.png (24 x 24): four 12 x 12 step boxes: upper left empty, lower left filled
  (blue selection), upper right the step where a gesture began (outlined in blue), lower right
  unused. The popover also nine-slices single quadrants of it into its bars.

Same look and rasteriser as tools/widget_art.py (4 x 4 supersampling). The PNGs are committed;
run this again after changing a shape.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from widget_art import hex_color, render, rounded_rect_distance, write_png  # noqa: E402

WHITE = (1.0, 1.0, 1.0)
RIM = hex_color("#101418")
RIM_WIDTH = 2.0


def polygon_distance(x, y, corners):
    """Signed distance of (x, y) from a convex polygon (corners clockwise, y down), negative
    inside."""
    best = -math.inf
    for i in range(len(corners)):
        (x0, y0), (x1, y1) = corners[i], corners[(i + 1) % len(corners)]
        ex, ey = x1 - x0, y1 - y0
        length = math.hypot(ex, ey)
        best = max(best, ((x - x0) * ey - (y - y0) * ex) / length)
    return best


def union(*distances):
    return min(distances)


def shade_shape(distance):
    """White inside with a dark rim; transparent outside."""
    if distance > 0:
        return (0, 0, 0, 0)
    if distance > -RIM_WIDTH:
        return RIM + (1.0,)
    return WHITE + (1.0,)


def handle_map():
    q = 32  # quadrant size

    def tab_on_plot(x, y):
        # A rounded body on the right with a point on the level (the quadrant's middle row)
        # at its left.
        body = rounded_rect_distance(x - 12, y - 6, 19, 20, 5)
        point = polygon_distance(x, y, [(2, 16), (14, 7), (14, 25)])
        return union(body, point)

    def arrow(x, y, up):
        # A shaft and a head across the quadrant's width; up arrows point at row 0.
        if not up:
            y = q - y
        head = polygon_distance(x, y, [(16, 1.5), (29, 15), (3, 15)])
        shaft = rounded_rect_distance(x - 10, y - 12, 12, 18, 3)
        return union(head, shaft)

    def round_tab(x, y):
        return math.hypot(x - 16, y - 16) - 12

    def shade(x, y):
        col, row = int(x // q), int(y // q)
        lx, ly = x - col * q, y - row * q
        if row == 0 and col == 0:
            d = arrow(lx, ly, up=True)
        elif row == 0 and col == 1:
            d = arrow(lx, ly, up=False)
        elif row == 1 and col == 1:
            d = tab_on_plot(lx, ly)
        else:
            d = round_tab(lx, ly)
        return shade_shape(d)

    return render(2 * q, 2 * q, shade)


def magnifying_glass():
    size = 64
    glass = hex_color("#d7dde4")
    lens = hex_color("#3a4450")
    cx, cy, radius, ring = 26.0, 26.0, 17.0, 5.0

    def shade(x, y):
        d = math.hypot(x - cx, y - cy)
        if abs(d - radius) <= ring / 2:
            return glass + (1.0,)
        if d < radius - ring / 2:
            return lens + (0.55,)
        # The handle: a thick bar from the ring towards the lower-right corner.
        ux, uy = math.sqrt(0.5), math.sqrt(0.5)
        along = (x - cx) * ux + (y - cy) * uy
        across = abs((x - cx) * uy - (y - cy) * ux)
        if radius + ring / 2 - 1 <= along <= 50 and across <= 4.5:
            return glass + (1.0,)
        return (0, 0, 0, 0)

    return render(size, size, shade)


def popover_background():
    fill = hex_color("#1b2028")
    border = hex_color("#4a5563")
    w = h = 48

    def shade(x, y):
        d = rounded_rect_distance(x, y, w, h, 10)
        if d > 0:
            return (0, 0, 0, 0)
        if d > -1.5:
            return border + (0.95,)
        return fill + (0.92,)

    return render(w, h, shade)


def step_boxes():
    q = 12
    empty_fill, empty_rim = hex_color("#2a3038"), hex_color("#59636f")
    filled_fill, filled_rim = hex_color("#1d6fb8"), hex_color("#62b3ff")
    start_fill, start_rim = hex_color("#2a3038"), hex_color("#62b3ff")

    def shade(x, y):
        col, row = int(x // q), int(y // q)
        lx, ly = x - col * q, y - row * q
        if row == 1 and col == 1:
            return (0, 0, 0, 0)
        fill, rim = {(0, 0): (empty_fill, empty_rim), (1, 0): (filled_fill, filled_rim),
                     (0, 1): (start_fill, start_rim)}[(row, col)]
        d = rounded_rect_distance(lx, ly, q, q, 2.5)
        if d > 0:
            return (0, 0, 0, 0)
        if d > -1.5:
            return rim + (1.0,)
        return fill + (1.0,)

    return render(2 * q, 2 * q, shade)


IMAGES = {
    "WhiteBubbleTextureMap.png": (64, 64, handle_map),
    "magnifying-glass.png": (64, 64, magnifying_glass),
    "ScalingPopoverBackground.png": (48, 48, popover_background),
    "ConnectionPopoverBackground.png": (48, 48, popover_background),
    "ScalingPopoverBox.png": (24, 24, step_boxes),
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "Resources", "res")
    os.makedirs(out, exist_ok=True)
    for name, (w, h, draw) in IMAGES.items():
        write_png(os.path.join(out, name), w, h, draw())
        print("wrote", os.path.join(out, name))


if __name__ == "__main__":
    main()
