#!/usr/bin/python3
"""Starts the real tavik with no accessory and watches the demo's waterfall as a user
would. First launch (the default: spectrum over waterfall): the up arrow key, pressed
three times, shortens the span from 5 minutes to 1 minute (the scaling popover shows it);
then the waterfall's rows scroll down, visibly within 3 s: the rows of a later
screenshot line up with those of an earlier one moved down by some pixels (whether the
picture, empty at launch, still grows or a busy machine let it fill the plot first).
Second launch, with the waterfall alone (display mode 1 written into the saved
settings): the same scrolling over the whole plot.

The screenshots are kept in program-tests/waterfall_end_to_end/ of the working folder
(the build folder under ctest) for a person to look at.

Usage: waterfall_end_to_end.py PATH_TO_TAVIK (see tavik_driver.py for what it needs).
"""
import os
import sys
import time

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tavik_driver import Home, Program, check, output_folder, run_test  # noqa: E402

TOOL_BAR_HEIGHT = 75
WAIT_S = 30
SCROLL_WAIT_S = 3.0
COLOUR_BAR_WIDTH = 40  # the handles and the colour bar stand at the right edge
MOST_SCROLL = 80  # pixels a row can move between two looks at it


def painted(r, g, b):
    """A waterfall colour: saturated, unlike the grey graticule, legends and black ground."""
    return max(r, g, b) - min(r, g, b) > 60


def picture_bottom(shot, top, bottom, width):
    """The lowest window row of the waterfall area that holds painted pixels, or None."""
    for y in range(bottom - 1, top - 1, -1):
        if shot.count_pixels(painted, (60, y, width - COLOUR_BAR_WIDTH - 60, y + 1)) > 40:
            return y
    return None


def rows(shot, top, bottom):
    """The waterfall's pixels between two window rows, left and right of the demo
    watermark (which stands still while the rows move under it)."""
    rgb = np.frombuffer(shot.rgb, dtype=np.uint8).reshape(shot.height, shot.width, 3).astype(np.int16)
    picture = rgb[top:bottom]
    return np.concatenate((picture[:, 60:300], picture[:, 660:shot.width - COLOUR_BAR_WIDTH - 20]), axis=1)


def scrolled(first, second, top, bottom):
    """How many pixels the rows moved down from the first shot to the second: the shift
    that lines the first shot's rows up best with the second's. Rows stand on the
    history's grid, so a row moves as a whole and reads the same after the move."""
    a, b = rows(first, top, bottom), rows(second, top, bottom)
    height = a.shape[0]
    shifts = range(0, min(MOST_SCROLL, height - 20))
    return min(shifts, key=lambda s: float(np.abs(a[:height - s] - b[s:]).mean()))


def watch_scrolling(app, top, bottom, shots, name):
    """Waits for the picture to start, then checks that its rows move down within 3 s."""
    width, _ = app.window_size()

    def started(shot):
        y = picture_bottom(shot, top, bottom, width)
        return y is not None and y > top + 10

    app.wait_until(started, "waterfall rows below the top edge", timeout=WAIT_S)
    first = app.screenshot(os.path.join(shots, name + "-0s.png"))
    began = time.monotonic()
    # One row per 2 pixels and (at a 60 s span) about 2.3 rows a second; at the
    # 5-minute span the rows would move a fifth as far.
    second = app.wait_until(lambda shot: scrolled(first, shot, top, bottom) >= 6,
                            "%s: the rows moved down 6 pixels" % name, timeout=SCROLL_WAIT_S)
    moved = scrolled(first, second, top, bottom)
    app.screenshot(os.path.join(shots, name + "-3s.png"))
    check(second.count_pixels(painted, (60, top + 1, width - COLOUR_BAR_WIDTH - 60, top + 4)) > 100,
          "%s: no newest row at the top edge" % name)
    print("%s: the rows moved %d pixels in %.1f s" % (name, moved, time.monotonic() - began))
    return moved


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
            watch_scrolling(app, lower_top + 1, plot_bottom - 2, shots, "both-views")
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
            watch_scrolling(app, 2, height - TOOL_BAR_HEIGHT - 2, shots, "waterfall-alone")
            check(app.close() == 0, "exit status of the second launch")


sys.exit(run_test(test))
