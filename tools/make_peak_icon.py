#!/usr/bin/python3
"""Draws Resources/res/PeakIcon.png, the peak marker of the spectrum plot.

A downward-pointing triangle whose tip is the bottom-centre pixel, so a marker
anchored at its bottom centre points exactly at its peak. White inside (the plot
tints it with the trace's colour), a dark outline that keeps it legible over a
bright trace or the density map, transparent around. 32 x 32 pixels, shown at
half size (16 x 16 points).

Run with Debian's /usr/bin/python3; needs only the standard library.
"""
import math
import os
import struct
import sys
import zlib

SIZE = 32
SUBSAMPLES = 4              # per axis, for smooth edges
OUTLINE = 2.5               # pixels of dark rim
TOP, LEFT, RIGHT = 3.0, 2.0, 30.0
TIP = (16.0, 31.6)          # x, y (y down) of the point
FILL = (255, 255, 255)
RIM = (16, 20, 24)

CORNERS = [(LEFT, TOP), (RIGHT, TOP), TIP]


def inside_distance(x, y):
    """Distance from (x, y) to the nearest edge, negative outside the triangle."""
    best = math.inf
    for i in range(3):
        (x0, y0), (x1, y1) = CORNERS[i], CORNERS[(i + 1) % 3]
        ex, ey = x1 - x0, y1 - y0
        length = math.hypot(ex, ey)
        # Corners run clockwise on screen (y down): inside lies to the right of each edge.
        d = ((x - x0) * ey - (y - y0) * ex) / length
        best = min(best, -d)
    return best


def pixel(px, py):
    fill = rim = 0
    for sy in range(SUBSAMPLES):
        for sx in range(SUBSAMPLES):
            d = inside_distance(px + (sx + 0.5) / SUBSAMPLES, py + (sy + 0.5) / SUBSAMPLES)
            if d >= OUTLINE:
                fill += 1
            elif d >= 0:
                rim += 1
    total = SUBSAMPLES * SUBSAMPLES
    covered = fill + rim
    if covered == 0:
        return (0, 0, 0, 0)
    rgb = tuple(round((FILL[c] * fill + RIM[c] * rim) / covered) for c in range(3))
    return rgb + (round(255 * covered / total),)


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "Resources", "res", "PeakIcon.png")
    rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    with open(out, "wb") as f:
        f.write(png(SIZE, SIZE, rows))


if __name__ == "__main__":
    main()
