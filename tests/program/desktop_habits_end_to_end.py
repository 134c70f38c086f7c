#!/usr/bin/python3
"""Starts the real tavik with the demo and uses it with the habits of a desktop user:

- the window tells the window manager its smallest size, 800 x 600, so it cannot be dragged
  smaller than its layout;
- the capture menu's SAVE opens the name entry, and the name is typed at once, with no click
  into the entry first: every key reaches it;
- Escape, Escape: the first cancels the entry, the second closes the menu; no alert, no file;
- SAVE again, the name typed and Return: the capture is saved while the waterfall shows, and
  the waterfall's picture is whole afterwards: no band of empty rows across it;
- a double-click on the capture button leaves the capture menu open.

Screenshots stay in program-tests/desktop_habits_end_to_end/ in the build folder.
Usage: desktop_habits_end_to_end.py PATH_TO_TAVIK (see tavik_driver.py for what it needs).
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tavik_driver import Home, Program, alert_button, check, output_folder, run_test, wait_for  # noqa: E402
from capture_menu_end_to_end import (CAPTURE_BUTTON, ENTRY, MENU_BOX, SAVE_BUTTON, TOOL_BAR,  # noqa: E402
                                     dismiss_alert, menu_shown, open_menu, slide_play_bar_in, sweeps)

NAME = "typed at once"
# Spectrum above, waterfall below (the first launch's layout at 960 x 640): the waterfall's
# window rows, left of its colour bar and handles.
WATERFALL = (60, 290, 880, 560)
# A 5-minute span over some 270 rows: a row is about a second. A save that held the recording
# back left a band of 10 to 20 s; a busy machine may starve the demo for a second or two.
LONGEST_EMPTY_RUN = 8


def painted(r, g, b):
    """A waterfall colour: saturated, unlike the grey graticule, legends and black ground."""
    return max(r, g, b) - min(r, g, b) > 60


def painted_rows(shot):
    """For each window row of the waterfall, whether the picture is painted there."""
    x0, y0, x1, y1 = WATERFALL
    return [shot.count_pixels(painted, (x0, y, x1, y + 1)) > 40 for y in range(y0, y1)]


def longest_gap(rows):
    """The longest run of empty rows between the picture's top and its lowest painted row."""
    if True not in rows:
        return None
    last = len(rows) - 1 - rows[::-1].index(True)
    longest = run = 0
    for filled in rows[rows.index(True):last + 1]:
        run = 0 if filled else run + 1
        longest = max(longest, run)
    return longest


def entry_text(shot):
    """Dark pixels of typed text in the white name entry."""
    return shot.count_pixels(lambda r, g, b: max(r, g, b) < 90, ENTRY)


def entry_shown(shot):
    return shot.count_pixels(lambda r, g, b: r > 200 and g > 200 and b > 200, ENTRY) > 3000


def test(binary):
    keep = output_folder()
    os.makedirs(keep, exist_ok=True)
    with Home() as home, Program(binary, home) as app:
        hints = app._x.create_resource_object("window", app.window).get_wm_normal_hints()
        check((hints.min_width, hints.min_height) == (800, 600),
              "the window's smallest size is %dx%d" % (hints.min_width, hints.min_height))

        wait_for(lambda: sweeps(home.live_history) >= 60, "60 sweeps in the live history", timeout=120)
        app.wait_until(lambda s: painted_rows(s).count(True) >= 30, "the waterfall's first rows", timeout=60)
        slide_play_bar_in(app)

        # SAVE, then the name typed at once: the entry has the keys as it opens.
        open_menu(app)
        app.click(*SAVE_BUTTON)
        empty = app.wait_until(entry_shown, "the name entry")
        app.type(NAME)
        typed = app.wait_at_rest("the typed name in the entry", changed_from=empty, measure=entry_text)
        typed.save(os.path.join(keep, "typed-without-a-click.png"))
        check(entry_text(typed) > 150, "the keys typed before any click did not reach the entry")

        # Escape twice: the entry cancelled, then the menu closed, without a word.
        app.key("Escape")
        app.wait_until(lambda s: not entry_shown(s), "the entry cancelled")
        app.wait_at_rest("the capture menu back", box=MENU_BOX)
        app.key("Escape")
        shot = app.wait_at_rest("the menus closed", box=TOOL_BAR)
        shot.save(os.path.join(keep, "after-escape-twice.png"))
        check(alert_button(shot) is None, "Escape in the name entry raised an alert")
        check(not menu_shown(shot), "the second Escape left the capture menu open")
        check(not [f for f in home.data_files() if f.endswith(".db") and not f.startswith("TEMP")],
              "Escape saved a capture: %s" % home.data_files())

        # SAVE with the name and Return, while the waterfall shows.
        open_menu(app)
        app.click(*SAVE_BUTTON)
        app.wait_until(entry_shown, "the name entry again")
        app.type(NAME)
        saved_ms = int(time.time() * 1000)
        app.key("Return")
        dismiss_alert(app, "the save alert")
        check(os.path.isfile(os.path.join(home.data_folder, NAME + ".db")),
              "no %s.db in the data folder: %s" % (NAME, home.data_files()))
        app.key("Escape")
        app.wait_until(lambda s: not menu_shown(s), "the capture menu closed")
        # The rows recorded through the save reach the picture and move down into it.
        wait_for(lambda: sweeps(home.live_history, since_ms=saved_ms) >= 20, "20 sweeps recorded since the save")
        after = app.wait_at_rest("the tool bar at rest", box=TOOL_BAR)
        after.save(os.path.join(keep, "waterfall-after-save.png"))
        gap = longest_gap(painted_rows(after))
        check(gap is not None, "no waterfall picture after the save")
        check(gap < LONGEST_EMPTY_RUN, "a band of %d empty rows across the waterfall after the save" % gap)
        print("saved while the waterfall showed; its longest run of empty rows after: %d" % gap)

        # A double-click on the capture button: the menu opens and stays.
        app.double_click(*CAPTURE_BUTTON)
        shot = app.wait_at_rest("the capture menu after a double-click", box=MENU_BOX)
        shot.save(os.path.join(keep, "double-click.png"))
        check(menu_shown(shot), "a double-click opened the capture menu and closed it again")
        check(app.close() == 0, "the program did not close cleanly")


if __name__ == "__main__":
    sys.exit(run_test(test))
