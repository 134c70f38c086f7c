#!/usr/bin/python3
"""Draws the two watermarks laid over the plots and writes them as PNG files into Resources/res:

    /usr/bin/python3 tools/watermark_art.py [output folder]

- demo.png: the word DEMO, shown while recorded demo data stands in for an accessory;
- replay.png: the word REPLAY, shown while a capture is replayed.

Light grey capitals of even, rounded strokes on transparent ground; the scene lays them over
the plots at a low opacity, so they mark the view without hiding the traces. The letters are
drawn from stroke outlines here (no font file), anti-aliased by 4 x 4 supersampling near the
strokes. The PNGs are committed; run this again after changing a shape.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from widget_art import hex_color, write_png  # noqa: E402

LETTER_HEIGHT = 100
LETTER_WIDTH = 64
GAP = 26
MARGIN = 16
STROKE = 15.0  # stroke width in pixels
INK = hex_color("#e4e9ef")
SUPERSAMPLE = 4


def arc(cx, cy, rx, ry, start, end, steps=24):
    """Points of an elliptic arc, angles in degrees, 0 to the right, 90 downwards."""
    return [(cx + rx * math.cos(math.radians(start + (end - start) * i / steps)),
             cy + ry * math.sin(math.radians(start + (end - start) * i / steps))) for i in range(steps + 1)]


# Each letter is a list of polylines in a unit box (x right, y down).
LETTERS = {
    "D": [[(0, 1), (0, 0), (0.45, 0)] + arc(0.45, 0.5, 0.55, 0.5, -90, 90) + [(0, 1)]],
    "E": [[(1, 0), (0, 0), (0, 1), (1, 1)], [(0, 0.5), (0.8, 0.5)]],
    "M": [[(0, 1), (0, 0), (0.5, 0.62), (1, 0), (1, 1)]],
    "O": [arc(0.5, 0.5, 0.5, 0.5, 0, 360, 48)],
    "R": [[(0, 1), (0, 0), (0.62, 0)] + arc(0.62, 0.26, 0.38, 0.26, -90, 90) + [(0, 0.52)],
          [(0.5, 0.52), (1, 1)]],
    "P": [[(0, 1), (0, 0), (0.62, 0)] + arc(0.62, 0.27, 0.38, 0.27, -90, 90) + [(0, 0.54)]],
    "L": [[(0, 0), (0, 1), (1, 1)]],
    "A": [[(0, 1), (0.5, 0), (1, 1)], [(0.22, 0.64), (0.78, 0.64)]],
    "Y": [[(0, 0), (0.5, 0.52), (1, 0)], [(0.5, 0.52), (0.5, 1)]],
}


def segments_of(word):
    """The word's stroke segments in pixels, and the picture's size."""
    segments = []
    inset = STROKE / 2.0
    for i, letter in enumerate(word):
        left = MARGIN + i * (LETTER_WIDTH + GAP)
        for line in LETTERS[letter]:
            points = [(left + inset + x * (LETTER_WIDTH - 2 * inset), MARGIN + inset + y * (LETTER_HEIGHT - 2 * inset))
                      for x, y in line]
            segments += list(zip(points, points[1:]))
    width = 2 * MARGIN + len(word) * LETTER_WIDTH + (len(word) - 1) * GAP
    return segments, width, LETTER_HEIGHT + 2 * MARGIN


def distance(px, py, segments):
    best = math.inf
    for (x0, y0), (x1, y1) in segments:
        dx, dy = x1 - x0, y1 - y0
        length2 = dx * dx + dy * dy
        t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / length2))
        best = min(best, math.hypot(px - (x0 + t * dx), py - (y0 + t * dy)))
    return best


def word_image(word):
    segments, width, height = segments_of(word)
    half = STROKE / 2.0
    n = SUPERSAMPLE
    rows = []
    for py in range(height):
        row = bytearray()
        for px in range(width):
            d = distance(px + 0.5, py + 0.5, segments)
            if d > half + 1.0:
                coverage = 0.0
            elif d < half - 1.0:
                coverage = 1.0
            else:
                inside = sum(1 for sy in range(n) for sx in range(n)
                             if distance(px + (sx + 0.5) / n, py + (sy + 0.5) / n, segments) <= half)
                coverage = inside / float(n * n)
            row += bytes(int(round(c * 255)) for c in INK) + bytes([int(round(coverage * 255))])
        rows.append(bytes(row))
    return width, height, rows


IMAGES = {"demo.png": "DEMO", "replay.png": "REPLAY"}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "Resources", "res")
    os.makedirs(out, exist_ok=True)
    for name, word in IMAGES.items():
        width, height, rows = word_image(word)
        write_png(os.path.join(out, name), width, height, rows)
        print("wrote", os.path.join(out, name))


if __name__ == "__main__":
    main()
