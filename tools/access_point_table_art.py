#!/usr/bin/python3
"""Draws the images of the access-point tables' rows and writes them as PNG files into
Resources/res:

    /usr/bin/python3 tools/access_point_table_art.py [output folder]

- WifiIcon_lock.png (14 x 18): the padlock in front of a secured network's security text, a
  light grey shackle over an amber body with a dark keyhole, legible on the dark rows.
- LineBar-grey_rotated.png (2 x 64): the column separator, the grey of LineBar-grey.png
  (tools/menu_line_art.py) standing upright; stretched to the row's height.

Same look and rasteriser as tools/widget_art.py. The PNGs are committed; run this again after
changing a shape.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from widget_art import hex_color, render, rounded_rect_distance, write_png  # noqa: E402

SHACKLE = hex_color("#c8ccd2")
BODY = hex_color("#e0a030")
KEYHOLE = hex_color("#3a2a10")
LINE_GREY = bytes([0x5A, 0x5E, 0x66, 0xFF])


def lock_icon(width, height):
    body_top = height * 0.45
    cx = width / 2.0
    radius = width * 0.30
    stroke = 1.7
    arc_centre_y = body_top - 0.5

    def shade(x, y):
        # Body: a rounded rectangle over the lower part, with a round keyhole and its slot.
        d = rounded_rect_distance(x - 0.5, y - body_top, width - 1.0, height - body_top - 0.5, 2.0)
        if d <= 0:
            hole = math.hypot(x - cx, y - (body_top + (height - body_top) * 0.40))
            slot = abs(x - cx) < 0.8 and body_top + (height - body_top) * 0.40 <= y <= height - 3.0
            if hole < 1.6 or slot:
                return KEYHOLE + (1.0,)
            return BODY + (1.0,)
        # Shackle: the upper half of a ring, with straight legs down into the body.
        if y <= arc_centre_y:
            r = math.hypot(x - cx, y - arc_centre_y)
            if y <= arc_centre_y and abs(r - radius) < stroke / 2.0 and y < arc_centre_y + 0.01:
                return SHACKLE + (1.0,)
            leg = min(abs(x - (cx - radius)), abs(x - (cx + radius)))
            if leg < stroke / 2.0 and y > arc_centre_y - 0.01:
                return SHACKLE + (1.0,)
        return (0, 0, 0, 0)

    return render(width, height, shade)


def upright_line(width, height):
    return [LINE_GREY * width] * height


IMAGES = {
    "WifiIcon_lock.png": (14, 18, lambda: lock_icon(14, 18)),
    "LineBar-grey_rotated.png": (2, 64, lambda: upright_line(2, 64)),
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "Resources", "res")
    os.makedirs(out, exist_ok=True)
    for name, (w, h, draw) in IMAGES.items():
        write_png(os.path.join(out, name), w, h, draw())
        print("wrote", os.path.join(out, name))


if __name__ == "__main__":
    main()
