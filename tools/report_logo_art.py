#!/usr/bin/python3
"""Draws the maker's logo that heads the site-evaluation report and writes it as
Resources/res/pdf/kelmar_logo.png:

    /usr/bin/python3 tools/report_logo_art.py [output file]

A blue rounded square with a white spectrum trace (a noise floor and one channel standing out
of it) over the word KELMAR in dark grey, on transparent ground. The report is printed on
white paper, so the ink is dark; the picture is drawn at the size it is printed (one pixel a
PDF point) and anti-aliased by 4 x 4 supersampling. The PNG is committed; run this again after
changing a shape.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from widget_art import hex_color, rounded_rect_distance, write_png  # noqa: E402

WIDTH = 64
HEIGHT = 58
MARK = 42            # side of the square mark
MARK_RADIUS = 8.0
MARK_TOP = 1
MARK_COLOR = hex_color("#1f5fa8")
TRACE_COLOR = (1.0, 1.0, 1.0)
TRACE_STROKE = 2.6
INK = hex_color("#3a3f46")
LETTER_TOP = 46
LETTER_HEIGHT = 10.0
LETTER_WIDTH = 7.0
LETTER_GAP = 3.0
LETTER_STROKE = 1.9
SUPERSAMPLE = 4

# The trace across the mark, in the mark's unit box (x right, y down): a ragged floor with
# one 20 MHz-wide channel standing up in the middle.
TRACE = [(0.10, 0.78), (0.18, 0.74), (0.24, 0.79), (0.30, 0.73), (0.36, 0.70), (0.41, 0.36),
         (0.47, 0.24), (0.55, 0.26), (0.60, 0.38), (0.65, 0.71), (0.72, 0.75), (0.78, 0.72),
         (0.84, 0.77), (0.90, 0.74)]

# Capitals as polylines in a unit box (x right, y down).
LETTERS = {
    "K": [[(0, 0), (0, 1)], [(1, 0), (0, 0.55)], [(0.3, 0.38), (1, 1)]],
    "E": [[(1, 0), (0, 0), (0, 1), (1, 1)], [(0, 0.5), (0.8, 0.5)]],
    "L": [[(0, 0), (0, 1), (1, 1)]],
    "M": [[(0, 1), (0, 0), (0.5, 0.6), (1, 0), (1, 1)]],
    "A": [[(0, 1), (0.5, 0), (1, 1)], [(0.22, 0.64), (0.78, 0.64)]],
    "R": [[(0, 1), (0, 0), (0.62, 0), (0.9, 0.12), (0.95, 0.27), (0.9, 0.42), (0.62, 0.54), (0, 0.54)],
          [(0.5, 0.54), (1, 1)]],
}
WORD = "KELMAR"


def segments(polylines):
    out = []
    for line in polylines:
        out += list(zip(line, line[1:]))
    return out


def distance(px, py, segs):
    best = math.inf
    for (x0, y0), (x1, y1) in segs:
        dx, dy = x1 - x0, y1 - y0
        length2 = dx * dx + dy * dy
        t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / length2))
        best = min(best, math.hypot(px - (x0 + t * dx), py - (y0 + t * dy)))
    return best


def shapes():
    left = (WIDTH - MARK) / 2.0
    trace = segments([[(left + x * MARK, MARK_TOP + y * MARK) for x, y in TRACE]])
    word_width = len(WORD) * LETTER_WIDTH + (len(WORD) - 1) * LETTER_GAP
    letters = []
    for i, letter in enumerate(WORD):
        x0 = (WIDTH - word_width) / 2.0 + i * (LETTER_WIDTH + LETTER_GAP)
        letters += segments([[(x0 + x * LETTER_WIDTH, LETTER_TOP + y * LETTER_HEIGHT) for x, y in line]
                             for line in LETTERS[letter]])
    return left, trace, letters


def shade(x, y, left, trace, letters):
    """(r, g, b, a) of one sample point."""
    if distance(x, y, letters) <= LETTER_STROKE / 2.0:
        return INK + (1.0,)
    if rounded_rect_distance(x - left, y - MARK_TOP, MARK, MARK, MARK_RADIUS) <= 0.0:
        if distance(x, y, trace) <= TRACE_STROKE / 2.0:
            return TRACE_COLOR + (1.0,)
        return MARK_COLOR + (1.0,)
    return (0.0, 0.0, 0.0, 0.0)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "Resources", "res", "pdf", "kelmar_logo.png")
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    left, trace, letters = shapes()
    n = SUPERSAMPLE
    rows = []
    for py in range(HEIGHT):
        row = bytearray()
        for px in range(WIDTH):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(n):
                for sx in range(n):
                    r, g, b, a = shade(px + (sx + 0.5) / n, py + (sy + 0.5) / n, left, trace, letters)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            color = [acc[i] / acc[3] for i in range(3)] if acc[3] > 0 else [0.0, 0.0, 0.0]
            row += bytes(int(round(c * 255)) for c in color) + bytes([int(round(acc[3] / (n * n) * 255))])
        rows.append(bytes(row))
    write_png(out, WIDTH, HEIGHT, rows)
    print("wrote", out)


if __name__ == "__main__":
    main()
