#!/usr/bin/python3
"""Starts the real tavik with no accessory (the default demo: 2.4 GHz, spectrum over
waterfall, the 20 MHz channel plan, the guide collapsed) and uses the channel guide as
a user would: the band-edge and amplitude labels stand beside the spectrum; a click on
the guide's corner icon shows the channel buttons along the top; a click on channel 6's
button opens its popover left of the channel, at mid-height, with its texts; closing
the window keeps the guide expanded in the saved settings.

The screenshots are kept in program-tests/channel_guide_end_to_end/ of the working
folder for a person to look at.

Usage: channel_guide_end_to_end.py PATH_TO_TAVIK (see tavik_driver.py for what it needs).
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tavik_driver import Home, Program, check, output_folder, run_test  # noqa: E402

TOOL_BAR_HEIGHT = 75
# Generous: each wait ends as soon as its picture shows, and the test machine may be busy.
WAIT_S = 30
GUIDE_GAP, ROW_HEIGHT = 5, 35  # points of the desktop's interface class


def label_grey(r, g, b):
    """The legends' grey text, lighter than any graticule line, unlike any trace colour."""
    return 130 <= r <= 200 and max(r, g, b) - min(r, g, b) <= 12


def button_blue(r, g, b):
    return b > r + 40 and b > 90


def bright(r, g, b):
    return min(r, g, b) > 200


def panel(r, g, b):
    """The popover's dark ground."""
    return 20 <= r <= 40 and 24 <= g <= 44 and 30 <= b <= 50


def test(binary):
    shots = output_folder()
    os.makedirs(shots, exist_ok=True)
    with Home() as home:
        with Program(binary, home) as app:
            run_guide(app, shots)
            status = app.close()
        check(status == 0, "exit status %d" % status)
        settings = home.value("config0.spectrum_settings")
        check(isinstance(settings, bytes) and len(settings) > 80 and settings[80] == 1,
              "the expanded guide was not saved")


def run_guide(app, shots):
    """Looks at the legends, expands the guide and opens channel 6's popover; saves the screenshots."""
    width, height = app.window_size()
    # The guide covers the plot area one point inside it; the spectrum the upper half.
    guide_left, guide_top = 1, 1
    guide_width = width - 2
    guide_height = height - TOOL_BAR_HEIGHT - 2
    upper_bottom = 1 + (height - TOOL_BAR_HEIGHT) // 2 - 2

    def x_of(mhz):
        return guide_left + (mhz - 2400) * guide_width / 100.0

    def legends_shown(shot):
        low_edge = shot.count_pixels(label_grey, (3, upper_bottom - 18, 60, upper_bottom))
        high_edge = shot.count_pixels(label_grey, (width - 60, upper_bottom - 18, width - 3, upper_bottom))
        scale = shot.count_pixels(label_grey, (width - 60, 5, width - 3, upper_bottom - 20))
        return low_edge >= 15 and high_edge >= 15 and scale >= 60

    app.wait_until(legends_shown, "band-edge and amplitude labels beside the spectrum", timeout=WAIT_S)
    app.screenshot(os.path.join(shots, "legends.png"))

    # The corner icon expands the guide: a row of blue buttons along the top.
    app.click(guide_left + 14, guide_top + 14)
    row = (int(x_of(2427)) + 4, guide_top + GUIDE_GAP + 4, int(x_of(2447)) - 4,
           guide_top + GUIDE_GAP + ROW_HEIGHT - 4)
    app.wait_until(lambda s: s.count_pixels(button_blue, row) > 1000, "channel 6's button along the top",
                   timeout=WAIT_S)
    app.screenshot(os.path.join(shots, "guide-expanded.png"))

    # Channel 6 (2427 to 2447 MHz): its popover stands left of it at mid-height.
    app.click(int((x_of(2427) + x_of(2447)) / 2), guide_top + GUIDE_GAP + ROW_HEIGHT // 2)
    middle = guide_top + guide_height // 2
    popover = (int(x_of(2427)) - 170, middle - 20, int(x_of(2427)) - 4, middle + 20)

    def popover_shown(s):
        return s.count_pixels(panel, popover) > 1500 and s.count_pixels(bright, popover) > 150

    shot = app.wait_until(popover_shown, "channel 6's popover left of the channel", timeout=WAIT_S)
    app.screenshot(os.path.join(shots, "popover-channel-6.png"))
    check(shot.count_pixels(button_blue, row) < 100, "the channel buttons still show under the popover")


sys.exit(run_test(test))
