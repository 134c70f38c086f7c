#!/usr/bin/python3
"""The read-outs along the bottom edge through the real program: in the default
demo with the cursors off none shows, even with the tool bar slid away; with the
cursors on and the tool bar slid away the frequency read-outs (pale yellow) show
in the strip the bar left.

Usage: readouts_end_to_end.py PATH_TO_TAVIK (see tavik_driver.py for what it needs).
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tavik_driver import Failure, Home, Program, check, run_test  # noqa: E402

TOOL_BAR_HEIGHT = 75
KEEP = os.path.join(os.getcwd(), "program-tests", "readouts_end_to_end")


def frequency_text(r, g, b):
    return r > 200 and g > 200 and 90 < b < 170


def strip(shot):
    return (0, shot.height - TOOL_BAR_HEIGHT, shot.width, shot.height)


def tool_bar_panel(shot):
    """Tool-bar panel pixels (dark blue-grey) along the bottom edge."""
    return shot.count_pixels(lambda r, g, b: 20 <= r <= 50 and r < b <= r + 20,
                             (0, shot.height - TOOL_BAR_HEIGHT, shot.width - 60, shot.height))


def slide_tool_bar_away(app):
    """Drags the handle across; a busy window may miss a quick drag (the bar ignores a
    press while it is still settling), so a user would drag once more."""
    width, height = app.window_size()
    y = height - TOOL_BAR_HEIGHT // 2
    for attempt in range(3):
        app.drag([(12, y), (width // 2, y), (width - 12, y)], step_s=0.05)
        try:
            app.wait_until(lambda s: tool_bar_panel(s) < 2000, "the tool bar slid away", timeout=8)
            return
        except Failure:
            check(attempt < 2, "the tool bar did not slide away after three drags")
            print("the drag of the handle was not acted on; dragging again")
            time.sleep(0.5)


def run(binary, home, cursors_on, name):
    with Program(binary, home, name=name) as app:
        app.wait_until(lambda shot: True, "the window")
        slide_tool_bar_away(app)
        if cursors_on:
            shot = app.wait_until(lambda s: s.count_pixels(frequency_text, strip(s)) >= 40,
                                  "the frequency read-outs in the strip")
        else:
            time.sleep(1.5)
            shot = app.screenshot()
            check(shot.count_pixels(frequency_text, strip(shot)) == 0,
                  "cursors off: a frequency read-out shows")
        os.makedirs(KEEP, exist_ok=True)
        app.screenshot(os.path.join(KEEP, name + ".png"))
        check(app.close() == 0, name + ": bad exit status")
        return shot


def test(binary):
    with Home() as home:
        run(binary, home, False, "cursors-off")
        cursors = bytearray(home.value("config0.cursors"))
        cursors[0] = 1  # on, default positions at a quarter and three quarters
        home.set_value("config0.cursors", bytes(cursors))
        run(binary, home, True, "cursors-on")


if __name__ == "__main__":
    sys.exit(run_test(test))
