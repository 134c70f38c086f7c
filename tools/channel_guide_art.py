#!/usr/bin/python3
"""Draws the images of the channel guide and its popover and writes them as PNG files into
Resources/res:

    /usr/bin/python3 tools/channel_guide_art.py [output folder]

- ExpandShrinkIcon.png (56 x 28): the guide's corner icon, both states side by side: the left
  half (shown while the guide is collapsed) a chevron pointing down, "open the channel row";
  the right half (shown while expanded) a chevron pointing up. Grey on a dark rounded square
  that stays legible over the spectrum.
- ChannelGuideButton.png (48 x 30): a channel's button over the plot, for nine-slice scaling
  with the default caps (a third of each side): a translucent blue face, so the spectrum stays
  visible under the row, with a light blue rim.
- close_icon.png (24 x 24): the popover's close button, a light cross on a dark grey disc.

Same look and rasteriser as tools/widget_art.py (4 x 4 supersampling). The PNGs are committed;
run this again after changing a shape.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from widget_art import hex_color, render, rounded_rect_distance, write_png  # noqa: E402

GREY = hex_color("#c8ccd2")


def segment_distance(x, y, ax, ay, bx, by):
    """Distance of (x, y) from the segment (ax, ay)-(bx, by)."""
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy))


def chevron_icon(size, pointing_down):
    """A rounded square with a chevron of two strokes."""
    face = hex_color("#20252c")
    rim = hex_color("#59636f")
    c = size / 2.0
    arm = size * 0.22
    tip_y = c + arm / 2 if pointing_down else c - arm / 2
    end_y = c - arm / 2 if pointing_down else c + arm / 2
    stroke = 1.6

    def shade(x, y):
        d = rounded_rect_distance(x - 1, y - 1, size - 2, size - 2, 5)
        if d > 0:
            return (0, 0, 0, 0)
        chevron = min(segment_distance(x, y, c - arm, end_y, c, tip_y), segment_distance(x, y, c + arm, end_y, c, tip_y))
        if chevron < stroke:
            return GREY + (1.0,)
        if d > -1.2:
            return rim + (1.0,)
        return face + (0.85,)

    return render(size, size, shade)


def side_by_side(left, right):
    return [a + b for a, b in zip(left, right)]


def channel_button(width, height):
    face = hex_color("#1d6fb8")
    rim = hex_color("#62b3ff")

    def shade(x, y):
        d = rounded_rect_distance(x, y, width, height, 5)
        if d > 0:
            return (0, 0, 0, 0)
        if d > -1.5:
            return rim + (0.9,)
        return face + (0.45,)

    return render(width, height, shade)


def close_icon(size):
    disc = hex_color("#3a4048")
    rim = hex_color("#6b7480")
    c = size / 2.0
    arm = size * 0.2

    def shade(x, y):
        d = math.hypot(x - c, y - c) - (c - 0.5)
        if d > 0:
            return (0, 0, 0, 0)
        cross = min(segment_distance(x, y, c - arm, c - arm, c + arm, c + arm),
                    segment_distance(x, y, c - arm, c + arm, c + arm, c - arm))
        if cross < 1.4:
            return GREY + (1.0,)
        if d > -1.2:
            return rim + (1.0,)
        return disc + (1.0,)

    return render(size, size, shade)


IMAGES = {
    "ExpandShrinkIcon.png": (56, 28, lambda: side_by_side(chevron_icon(28, True), chevron_icon(28, False))),
    "ChannelGuideButton.png": (48, 30, lambda: channel_button(48, 30)),
    "close_icon.png": (24, 24, lambda: close_icon(24)),
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "Resources", "res")
    os.makedirs(out, exist_ok=True)
    for name, (w, h, draw) in IMAGES.items():
        write_png(os.path.join(out, name), w, h, draw())
        print("wrote", os.path.join(out, name))


if __name__ == "__main__":
    main()
