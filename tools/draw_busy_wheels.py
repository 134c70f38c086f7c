#!/usr/bin/python3
"""Draws the tool bar's two busy wheels into Resources/res/.

OuterWheel.png: a ring of 12 tapered segments whose brightness falls off round
the ring, so that turning it reads as motion. InnerWheel.png: 8 dots on a
smaller circle, fading the other way round (the wheels turn in opposite
directions). White on transparent, 64 x 64, drawn 4 x 4 supersampled.

Run from anywhere: tools/draw_busy_wheels.py. Needs nothing beyond Python 3.
"""
import math
import os
import struct
import zlib

SIZE = 64
SAMPLES = 4


def write_png(path, pixels):
    """pixels: rows of (r, g, b, a) tuples, top row first."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)  # filter: none
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", header))
        out.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        out.write(chunk(b"IEND", b""))


def render(coverage):
    """coverage(x, y) -> alpha 0..1 at a point in [-1, 1]^2 (y up)."""
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            total = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = ((px + (sx + 0.5) / SAMPLES) / SIZE) * 2.0 - 1.0
                    y = 1.0 - ((py + (sy + 0.5) / SAMPLES) / SIZE) * 2.0
                    total += coverage(x, y)
            alpha = round(255 * total / (SAMPLES * SAMPLES))
            row.append((255, 255, 255, max(0, min(255, alpha))))
        rows.append(row)
    return rows


def outer(x, y):
    r = math.hypot(x, y)
    if r < 0.62 or r > 0.96:
        return 0.0
    angle = (math.atan2(y, x) + 2 * math.pi) % (2 * math.pi)
    segment = angle / (2 * math.pi / 12)
    index = int(segment)
    within = segment - index
    if within < 0.18 or within > 0.82:  # gaps between segments
        return 0.0
    return 0.25 + 0.75 * (index + 1) / 12.0


def inner(x, y):
    best = 0.0
    for i in range(8):
        angle = i * 2 * math.pi / 8
        cx, cy = 0.38 * math.cos(angle), 0.38 * math.sin(angle)
        if math.hypot(x - cx, y - cy) <= 0.11:
            best = max(best, 0.25 + 0.75 * (8 - i) / 8.0)
    return best


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resources", "res")
    os.makedirs(folder, exist_ok=True)
    write_png(os.path.join(folder, "OuterWheel.png"), render(outer))
    write_png(os.path.join(folder, "InnerWheel.png"), render(inner))


if __name__ == "__main__":
    main()
