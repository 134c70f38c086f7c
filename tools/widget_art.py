#!/usr/bin/python3
"""Draws the widget images of the interface (buttons, segmented controls, slider parts, the
edit-field and loading-bar ground, menu and alert panels, picker wheels) and writes them as
PNG files into Resources/res.

    /usr/bin/python3 tools/widget_art.py [output folder]

Flat shapes for a dark instrument screen, anti-aliased by 4 x 4 supersampling. Every image is
meant for nine-slice scaling with the default caps (a third of each side), so its corner
radius stays inside a third of its width and height. The PNGs are committed; run this again
after changing a shape.
"""
import math
import os
import struct
import sys
import zlib

SUPERSAMPLE = 4


def rounded_rect_distance(x, y, w, h, r):
    """Signed distance of (x, y) from the rounded rectangle (0, 0, w, h), negative inside."""
    qx = abs(x - w / 2.0) - (w / 2.0 - r)
    qy = abs(y - h / 2.0) - (h / 2.0 - r)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def render(width, height, shade):
    """shade(x, y) -> (r, g, b, a) floats 0..1 for a point in pixel units; returns RGBA bytes."""
    rows = []
    n = SUPERSAMPLE
    for py in range(height):
        row = bytearray()
        for px in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(n):
                for sx in range(n):
                    r, g, b, a = shade(px + (sx + 0.5) / n, py + (sy + 0.5) / n)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            alpha = acc[3] / (n * n)
            if acc[3] > 0:
                color = [acc[i] / acc[3] for i in range(3)]
            else:
                color = [0.0, 0.0, 0.0]
            row += bytes(int(round(c * 255)) for c in color) + bytes([int(round(alpha * 255))])
        rows.append(bytes(row))
    return rows


def write_png(path, width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def hex_color(value):
    return tuple(int(value[i:i + 2], 16) / 255.0 for i in (1, 3, 5))


def framed_box(width, height, radius, fill, border, border_width=1.5, gloss=0.0, alpha=1.0,
               round_left=True, round_right=True):
    """A rounded box with a border; gloss lightens the upper half a little, alpha makes the
    ground (not the border) translucent, and either end may keep square corners (the inner
    ends of segmented-control segments)."""
    fill = hex_color(fill)
    border = hex_color(border)

    def shade(x, y):
        rounded = round_left if x < width / 2.0 else round_right
        d = rounded_rect_distance(x, y, width, height, radius if rounded else 0.0)
        if d > 0:
            return (0, 0, 0, 0)
        if d > -border_width:
            return border + (1.0,)
        lift = gloss * max(0.0, 1.0 - y / (height * 0.5)) if gloss else 0.0
        return tuple(min(1.0, c + lift) for c in fill) + (alpha,)

    return render(width, height, shade)


def ball(size, fill, rim):
    fill = hex_color(fill)
    rim = hex_color(rim)
    c = size / 2.0

    def shade(x, y):
        d = math.hypot(x - c, y - c) - (c - 0.5)
        if d > 0:
            return (0, 0, 0, 0)
        if d > -2.0:
            return rim + (1.0,)
        return fill + (1.0,)

    return render(size, size, shade)


def spotlight(size):
    """A soft round glow, bright in the middle and gone at the rim, laid behind an alert."""
    c = size / 2.0

    def shade(x, y):
        t = min(1.0, math.hypot(x - c, y - c) / c)
        return (1.0, 1.0, 1.0, 0.22 * (1.0 - t) ** 2)

    return render(size, size, shade)


def wheel_face(width, height):
    """The picker wheel's face: darker towards its top and bottom, as a drum seen from the
    front. Nine-sliced with the default caps, so the shading lives in the outer thirds."""
    def shade(x, y):
        third = height / 3.0
        if y < third:
            t = y / third
        elif y > 2 * third:
            t = (height - y) / third
        else:
            t = 1.0
        v = 0.08 + 0.14 * t
        return (v, v * 1.05, v * 1.12, 1.0)

    return render(width, height, shade)


def wheel_edge(width, height, round_left, round_right):
    """The frame piece beside or between wheels: a narrow upright bar with a lit middle."""
    rim = hex_color("#59636f")

    def shade(x, y):
        r = 4.0 if (x < width / 2.0 and round_left) or (x >= width / 2.0 and round_right) else 0.0
        d = rounded_rect_distance(x, y, width, height, r)
        if d > 0:
            return (0, 0, 0, 0)
        if d > -1.0:
            return rim + (1.0,)
        lift = 0.5 + 0.5 * math.cos(math.pi * (x / width - 0.5))
        v = 0.18 + 0.12 * lift
        return (v, v * 1.04, v * 1.1, 1.0)

    return render(width, height, shade)


SEGMENT_LOOKS = {
    "Unselected": ("#2a3038", "#59636f"),
    "Selected": ("#1d6fb8", "#62b3ff"),
    "Disabled": ("#1b1e22", "#30353b"),
}
SEGMENT_ENDS = {"Start": (True, False), "Middle": (False, False), "End": (False, True), "Single": (True, True)}


def segment_images():
    images = {}
    for position, (left, right) in SEGMENT_ENDS.items():
        for state, (fill, border) in SEGMENT_LOOKS.items():
            name = "SegmentedControl%s%s.png" % (position, state)
            images[name] = (48, 30, lambda f=fill, b=border, l=left, r=right: framed_box(48, 30, 6, f, b, round_left=l, round_right=r))
    return images


IMAGES = {
    # Buttons: 48 x 30, corner radius 6 (caps 16 x 10).
    "ButtonUnselected.png": (48, 30, lambda: framed_box(48, 30, 6, "#2a3038", "#59636f", gloss=0.05)),
    "ButtonSelected.png": (48, 30, lambda: framed_box(48, 30, 6, "#1d6fb8", "#62b3ff", gloss=0.08)),
    "ButtonDisabled.png": (48, 30, lambda: framed_box(48, 30, 6, "#1b1e22", "#30353b")),
    # Slider bar, edit-field and loading-bar ground: 30 x 15, radius 4 (caps 10 x 5).
    "sliderwhite.png": (30, 15, lambda: framed_box(30, 15, 4, "#f2f4f7", "#b9c0c9", border_width=1.0)),
    # The slider's filled part.
    "sliderlightblue.png": (30, 15, lambda: framed_box(30, 15, 4, "#58b2ff", "#2f8de0", border_width=1.0)),
    # The slider's ball.
    "balldarkblue.png": (22, 22, lambda: ball(22, "#1c4f8c", "#9fd0ff")),
    # Menu panels: 48 x 48, radius 8 (caps 16 x 16).
    "MenuBackground.png": (48, 48, lambda: framed_box(48, 48, 8, "#1c2026", "#3c444e", alpha=0.96)),
    # Alerts: the panel, its buttons (blue, beside the grey cancel button) and the glow behind it.
    "AlertViewBackground.png": (60, 60, lambda: framed_box(60, 60, 12, "#22272e", "#4d5865", alpha=0.98)),
    "AlertButtonUnselected.png": (48, 30, lambda: framed_box(48, 30, 6, "#1b4c7c", "#3f83c4", gloss=0.05)),
    "AlertButtonSelected.png": (48, 30, lambda: framed_box(48, 30, 6, "#2a86d6", "#8cc8ff", gloss=0.08)),
    "AlertViewSpotlight.png": (128, 128, lambda: spotlight(128)),
    # Picker wheels: the face and the frame pieces beside and between the wheels, 60 high.
    "wheel.png": (30, 60, lambda: wheel_face(30, 60)),
    "left-edge.png": (8, 60, lambda: wheel_edge(8, 60, True, False)),
    "middle-edge.png": (6, 60, lambda: wheel_edge(6, 60, False, False)),
    "right-edge.png": (8, 60, lambda: wheel_edge(8, 60, False, True)),
}
IMAGES.update(segment_images())


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "Resources", "res")
    os.makedirs(out, exist_ok=True)
    for name, (w, h, draw) in IMAGES.items():
        write_png(os.path.join(out, name), w, h, draw())
        print("wrote", os.path.join(out, name))


if __name__ == "__main__":
    main()
