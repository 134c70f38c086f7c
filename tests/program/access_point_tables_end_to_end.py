#!/usr/bin/python3
"""Opens the two access-point tables of the real tavik from the spectrum menu, the demo
playing. The channel-utilisation table, opened as soon as the demo shows, spins its grading
indicator while the band has fewer than 100 sweeps and then shows a grade letter for the
graded networks with the indicator gone. The access-point table lists the demo's networks
under the 2.4 GHz and 5 GHz section headers, each with its signal bar; a click on the RSSI
header sorts the rows by level, weakest first, and a second click strongest first.

Screenshots in the build folder: access-point-table.png, access-point-table-weakest-first.png,
access-point-table-strongest-first.png, utilization-table.png, utilization-table-graded.png.

Usage: access_point_tables_end_to_end.py PATH_TO_TAVIK (see tavik_driver.py for what it needs).
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tavik_driver import Home, Program, check, run_test  # noqa: E402

BAR = 75
MENU = (2, 70, 386, 565)  # the spectrum menu over its button
MODE_BUTTON = (24 + 75 // 2, 640 - BAR // 2)
BESIDE = (900, 40)  # on the dim layer, away from the menu
TABLE_BUTTON = (326, 174)
UTILIZATION_BUTTON = (194, 246)
# The panel spans the window above the tool bar; the rows start under the header line.
ROWS_TOP, ROWS_BOTTOM = 84, 555
RSSI_HEADER = (518, 73)
# The RSSI column: the bar from its left edge, the level text at its right.
BAR_COLUMN = (420, 600)
GRADE_LETTER_COLUMN = (868, 942)
# The grading text and its wheels, left of the close button.
GRADING_INDICATOR = (760, 15, 905, 55)


def build_folder():
    return os.path.dirname(os.path.abspath(sys.argv[1]))


def shot_path(name):
    return os.path.join(build_folder(), name)


def coloured(r, g, b):
    return max(r, g, b) - min(r, g, b) >= 60


def white(r, g, b):
    return min(r, g, b) > 235


def bar_colour(r, g, b):
    """The signal bar's red to green, at full strength in one channel, no blue."""
    return max(r, g) > 200 and b < 90 and max(r, g) - b > 150


def header_bands(shot):
    """(top, bottom) of the white section-header rows."""
    bands, start = [], None
    for y in range(ROWS_TOP, ROWS_BOTTOM):
        full = all(white(*shot.pixel(x, y)) for x in range(40, 920, 40))
        if full and start is None:
            start = y
        elif not full and start is not None:
            bands.append((start, y))
            start = None
    return [band for band in bands if band[1] - band[0] >= 8]


def bars(shot, top, bottom):
    """Length in pixels of each signal bar between two rows of the window, top down."""
    found, start = [], None
    for y in range(top, bottom):
        hit = any(bar_colour(*shot.pixel(x, y)) for x in range(BAR_COLUMN[0], BAR_COLUMN[0] + 12))
        if hit and start is None:
            start = y
        elif not hit and start is not None:
            middle = (start + y) // 2
            found.append(sum(1 for x in range(*BAR_COLUMN) if bar_colour(*shot.pixel(x, middle))))
            start = None
    return found


def sections(shot):
    """The bars of the first section and of the second, or None without two headers."""
    headers = header_bands(shot)
    if len(headers) != 2:
        return None
    return bars(shot, headers[0][1], headers[1][0]), bars(shot, headers[1][1], ROWS_BOTTOM)


def access_point_table(shot):
    """Both section headers and at least three networks with their bars."""
    found = sections(shot)
    return found is not None and len(found[0]) + len(found[1]) >= 3


def ordered(shot, weakest_first):
    found = sections(shot)
    if found is None or len(found[0]) < 3:
        return False
    lengths = found[0]
    pairs = list(zip(lengths, lengths[1:]))
    # One pixel of slack for the bar's anti-aliased end.
    return all(b >= a - 1 for a, b in pairs) if weakest_first else all(b <= a + 1 for a, b in pairs)


def graded_rows(shot):
    """Rows whose grade-letter cell holds a letter (taller than the "--" of an ungraded row)."""
    headers = header_bands(shot)
    if len(headers) != 2:
        return 0
    rows, tall = 0, []
    for y in range(headers[1][1], ROWS_BOTTOM):
        tall.append(any(white(*shot.pixel(x, y)) for x in range(*GRADE_LETTER_COLUMN)))
    run = 0
    for has_text in tall + [False]:
        if has_text:
            run += 1
        else:
            if run >= 7:
                rows += 1
            run = 0
    return rows


def grading_indicator(shot):
    return shot.count_pixels(lambda r, g, b: min(r, g, b) > 200, GRADING_INDICATOR) > 150


def open_from_menu(app, button):
    """Opens a table from the spectrum menu, which closes with a click beside it."""
    app.click(*MODE_BUTTON)
    app.wait_until(lambda s: s.count_pixels(lambda r, g, b: b > 150 and b > r + 60, MENU) > 1500,
                   "the spectrum menu", timeout=30)
    app.wait_at_rest("the spectrum menu faded in", box=MENU)  # a fading menu takes no click
    app.click(*button)
    app.wait_at_rest("the spectrum menu after the click on its button", box=MENU)
    app.click(*BESIDE)  # the menu closes; the table stays


def test(binary):
    with Home() as home, Program(binary, home) as app:
        app.wait_until(lambda s: s.count_pixels(coloured, (3, 3, 957, 280)) > 500, "the 2.4 GHz demo spectrum",
                       timeout=120)
        open_from_menu(app, UTILIZATION_BUTTON)
        shot = app.wait_until(lambda s: len(header_bands(s)) == 2, "the channel-utilisation table", timeout=60)
        app.screenshot(shot_path("utilization-table.png"))
        print("the table opened %s the grading indicator" % ("with" if grading_indicator(shot) else "without"))
        started = time.monotonic()
        app.wait_until(lambda s: graded_rows(s) > 0 and not grading_indicator(s),
                       "grade letters in the utilisation table, the grading indicator gone", timeout=180)
        print("ok: graded %.0f s after the table opened" % (time.monotonic() - started))
        app.screenshot(shot_path("utilization-table-graded.png"))

        open_from_menu(app, TABLE_BUTTON)
        shot = app.wait_until(access_point_table, "the access-point table with the demo's networks", timeout=60)
        app.screenshot(shot_path("access-point-table.png"))
        first, second = sections(shot)
        print("ok: %d networks on 2.4 GHz, %d on 5 GHz" % (len(first), len(second)))

        # The table opens sorted strongest first (the default); the RSSI header turns it round.
        app.click(*RSSI_HEADER)
        app.wait_until(lambda s: ordered(s, True), "the 2.4 GHz rows weakest first", timeout=30)
        app.screenshot(shot_path("access-point-table-weakest-first.png"))
        app.click(*RSSI_HEADER)
        app.wait_until(lambda s: ordered(s, False), "the 2.4 GHz rows strongest first", timeout=30)
        app.screenshot(shot_path("access-point-table-strongest-first.png"))
        print("ok: sorted by RSSI both ways")
        status = app.close()
    check(status == 0, "exit status %d" % status)


if __name__ == "__main__":
    sys.exit(run_test(test))
