#!/usr/bin/python3
"""Starts the real tavik with the demo's spectrum and switches the measurement cursors on
through the tool bar's Cursors menu: before, no cursor line crosses the lower plot; after
the ON button and a click beside the menu, the cursor lines are drawn there. Screenshots
stay in program-tests/cursor_menu_end_to_end/. Usage: cursor_menu_end_to_end.py PATH_TO_TAVIK.
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tavik_driver import Failure, Home, Program, check, output_folder  # noqa: E402

CURSORS_BUTTON = (136, 600)
ON_BUTTON = (288, 421)
BESIDE = (600, 150)
LOWER_PLOT = (0, 300, 960, 560)


def cyan(r, g, b):
    return r < 120 and g > 170 and b > 170


def cursor_lines(shot, box=LOWER_PLOT):
    """How many thin cyan lines cross the box from edge to edge, vertical or horizontal.
    The waterfall's colours hold cyan too, but in patches many pixels wide; a cursor line
    is cyan along most of its length with no cyan a few pixels to either side."""
    left, top, right, bottom = box
    columns = [sum(cyan(*shot.pixel(x, y)) for y in range(top, bottom)) / (bottom - top)
               for x in range(left, right)]
    rows = [sum(cyan(*shot.pixel(x, y)) for x in range(left, right)) / (right - left)
            for y in range(top, bottom)]

    def thin_lines(fractions):
        found, i = 0, 0
        while i < len(fractions):
            if fractions[i] >= 0.4:
                end = i
                while end + 1 < len(fractions) and fractions[end + 1] >= 0.4:
                    end += 1
                beside = [fractions[j] for j in (i - 3, end + 3) if 0 <= j < len(fractions)]
                if end - i < 4 and all(f < 0.2 for f in beside):
                    found += 1
                i = end + 1
            else:
                i += 1
        return found

    return thin_lines(columns) + thin_lines(rows)


def main():
    home = Home()
    keep = output_folder("cursor_menu_end_to_end")
    os.makedirs(keep, exist_ok=True)
    try:
        with Program(BINARY, home, name="cursor_menu_end_to_end") as app:
            app.wait_until(lambda shot: True, "the window")
            time.sleep(2)
            before = app.screenshot(os.path.join(keep, "cursors-off.png"))
            check(cursor_lines(before) == 0, "cursor lines before they were switched on")
            app.click(*CURSORS_BUTTON)
            time.sleep(1.2)
            app.screenshot(os.path.join(keep, "cursor-menu.png"))
            app.click(*ON_BUTTON)
            time.sleep(0.8)
            app.click(*BESIDE)
            app.wait_until(lambda shot: cursor_lines(shot) >= 2, "the cursor lines")
            app.screenshot(os.path.join(keep, "cursors-on.png"))
            print("ok: the cursor menu switched the cursors on")
            status = app.close()
        check(status == 0, "exit status %d" % status)
        check(home.value("config0.cursors")[0] == 1, "cursors-on not saved")
    except Failure as failure:
        print("FAILED: %s" % failure)
        return 1
    finally:
        home.remove()
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__)
        sys.exit(2)
    BINARY = os.path.abspath(sys.argv[1])
    sys.exit(main())
