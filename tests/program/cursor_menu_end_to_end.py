#!/usr/bin/python3
"""Starts the real tavik with the demo's spectrum and switches the measurement cursors on
through the tool bar's Cursors menu: before, no cursor line crosses the lower plot; after
the ON button and a click beside the menu, the cursor lines are drawn there. Screenshots
stay in program-tests/cursor_menu_end_to_end/. Usage: cursor_menu_end_to_end.py PATH_TO_TAVIK.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tavik_driver import Home, Program, check, output_folder, run_test  # noqa: E402

CURSORS_BUTTON = (136, 600)
ON_BUTTON = (288, 421)
BESIDE = (600, 150)
LOWER_PLOT = (0, 300, 960, 560)
MENU = (3, 400, 386, 565)        # the cursor menu over its button
ON_SEGMENT = (196, 405, 380, 437)


def selected_blue(r, g, b):
    return r < 60 and 85 <= g <= 125 and 140 <= b <= 200


def coloured(r, g, b):
    return max(r, g, b) - min(r, g, b) >= 60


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


def test(binary):
    keep = output_folder()
    os.makedirs(keep, exist_ok=True)
    with Home() as home:
        with Program(binary, home) as app:
            before = app.wait_until(lambda s: s.count_pixels(coloured, (3, 3, 957, 280)) > 500, "the demo's spectrum")
            before.save(os.path.join(keep, "cursors-off.png"))
            check(cursor_lines(before) == 0, "cursor lines before they were switched on")
            menu = app.click_and_settle(CURSORS_BUTTON, "the cursor menu open", box=MENU)
            menu.save(os.path.join(keep, "cursor-menu.png"))
            app.click(*ON_BUTTON)
            app.wait_until(lambda shot: shot.count_pixels(selected_blue, ON_SEGMENT) > 2000, "the ON button selected")
            app.wait_at_rest("the cursor menu at rest", box=MENU)
            app.click(*BESIDE)
            app.wait_until(lambda shot: cursor_lines(shot) >= 2, "the cursor lines")
            app.screenshot(os.path.join(keep, "cursors-on.png"))
            print("ok: the cursor menu switched the cursors on")
            status = app.close()
        check(status == 0, "exit status %d" % status)
        check(home.value("config0.cursors")[0] == 1, "cursors-on not saved")


if __name__ == "__main__":
    sys.exit(run_test(test))
