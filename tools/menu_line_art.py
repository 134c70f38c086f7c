#!/usr/bin/env python3
"""Draws LineBar-grey.png, the thin grey rule that parts a menu's rows (stretched to the row's width)."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from widget_art import write_png  # noqa: E402

WIDTH, HEIGHT = 64, 2
GREY = bytes([0x5A, 0x5E, 0x66, 0xFF])


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "Resources", "res")
    os.makedirs(out, exist_ok=True)
    path = os.path.join(out, "LineBar-grey.png")
    write_png(path, WIDTH, HEIGHT, [GREY * WIDTH] * HEIGHT)
    print("wrote", path)


if __name__ == "__main__":
    main()
