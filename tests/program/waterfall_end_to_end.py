#!/usr/bin/python3
"""Starts the real tavik with no accessory and watches the demo's waterfall as a user
would. First launch (the default: spectrum over waterfall): the up arrow key, pressed
three times, shortens the span from 5 minutes to 1 minute (the scaling popover shows it);
then the waterfall, which starts empty at launch, grows down from the top edge as the
rows scroll down, visibly within 3 s. Second launch, with the waterfall alone (display
mode 1 written into the saved settings): the same scrolling over the whole plot.

The screenshots are kept in program-tests/waterfall_end_to_end/ of the working folder
(the build folder under ctest) for a person to look at.

Usage: waterfall_end_to_end.py PATH_TO_TAVIK (see tavik_driver.py for what it needs).
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tavik_driver import Home, Program, check, output_folder, run_test  # noqa: E402

TOOL_BAR_HEIGHT = 75
WAIT_S = 30
SCROLL_WAIT_S = 3.0
COLOUR_BAR_WIDTH = 40  # the handles and the colour bar stand at the right edge


def painted(r, g, b):
    """A waterfall colour: saturated, unlike the grey graticule, legends and black ground."""
    return max(r, g, b) - min(r, g, b) > 60


def picture_bottom(shot, top, bottom, width):
    """The lowest window row of the waterfall area that holds painted pixels, or None."""
    for y in range(bottom - 1, top - 1, -1):
        if shot.count_pixels(painted, (60, y, width - COLOUR_BAR_WIDTH - 60, y + 1)) > 40:
            return y
    return None


def watch_scrolling(app, top, bottom, shots, name):
    """Waits for the picture to start, then checks that it grows down over 3 s."""
    width, _ = app.window_size()

    def started(shot):
        y = picture_bottom(shot, top, bottom, width)
        return y is not None and y > top + 10

    app.wait_until(started, "waterfall rows below the top edge", timeout=WAIT_S)
    first = app.screenshot(os.path.join(shots, name + "-0s.png"))
    before = picture_bottom(first, top, bottom, width)
    time.sleep(SCROLL_WAIT_S)
    second = app.screenshot(os.path.join(shots, name + "-3s.png"))
    after = picture_bottom(second, top, bottom, width)
    check(before is not None and after is not None, "the waterfall vanished")
    # One row per 2 pixels and (at a 60 s span) about 2.3 rows a second.
    check(after >= before + 6, "%s: the rows moved from %d to %d in 3 s" % (name, before, after))
    check(second.count_pixels(painted, (60, top + 1, width - COLOUR_BAR_WIDTH - 60, top + 4)) > 100,
          "%s: no newest row at the top edge" % name)
    return after - before


def test(binary):
    shots = output_folder()
    os.makedirs(shots, exist_ok=True)
    with Home() as home:
        with Program(binary, home, name="both-views") as app:
            width, height = app.window_size()
            plot_bottom = height - TOOL_BAR_HEIGHT
            lower_top = (plot_bottom + 1) // 2 + 1
            app.wait_until(lambda s: s.count_pixels(painted, (0, 0, width, lower_top)) > 200,
                           "the demo's spectrum", timeout=WAIT_S)
            for _ in range(3):
                app.key("Up")
            # The popover shows for 1.5 s after the last key: kept for a person to look at,
            # not waited for (a busy machine may take longer to grab the window). The
            # scrolling below tells that the span is 1 minute: at 5 minutes the rows would
            # move a fifth as far.
            app.screenshot(os.path.join(shots, "popover.png"))
            moved = watch_scrolling(app, lower_top + 1, plot_bottom - 2, shots, "both-views")
            print("both views: the picture grew %d pixels in 3 s" % moved)
            check(app.close() == 0, "exit status of the first launch")

        settings = bytearray(home.value("config0.spectrum_settings"))
        settings[0] = 1  # the waterfall alone
        home.set_value("config0.spectrum_settings", bytes(settings))
        with Program(binary, home, name="waterfall-alone") as app:
            width, height = app.window_size()
            app.wait_until(lambda s: s.count_pixels(painted, (0, 0, width, height - TOOL_BAR_HEIGHT)) > 200,
                           "the first waterfall rows", timeout=WAIT_S)
            for _ in range(3):
                app.key("Up")
            moved = watch_scrolling(app, 2, height - TOOL_BAR_HEIGHT - 2, shots, "waterfall-alone")
            print("waterfall alone: the picture grew %d pixels in 3 s" % moved)
            check(app.close() == 0, "exit status of the second launch")


sys.exit(run_test(test))
