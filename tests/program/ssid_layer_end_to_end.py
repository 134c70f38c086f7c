#!/usr/bin/python3
"""Starts the real tavik with no accessory and looks at the demo's access points over
the 2.4 GHz spectrum: within 20 s of the window the channel span of "Kestrel-Home"
(channel 1) stands over the spectrum as a grey trapezoid with its name above it. A
click on the name asks for confirmation; OK draws that access point white. A click low
in channel 6, where three networks overlap, offers them in a picker.

Usage: ssid_layer_end_to_end.py PATH_TO_TAVIK (see tavik_driver.py for what it needs).
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tavik_driver import Home, Program, check, output_folder, run_test  # noqa: E402

SHAPES_WITHIN_S = 20.0  # the default demo scans every 4 s from its start
TOOL_BAR_HEIGHT = 75
# Channel 1 is 2,412 MHz: 12 % across the plot; its 20 MHz span is drawn 16.25 MHz wide
# at the top.
CHANNEL_1_X = 0.12
CHANNEL_6_X = 0.37
TOP_EDGE_MIN_PX = 100


def shape_grey(r, g, b):
    return abs(r - 96) < 12 and abs(g - 96) < 12 and abs(b - 96) < 12


def white(r, g, b):
    return min(r, g, b) > 235


def texty(r, g, b):
    """The grey of a label's glyphs, antialiased over the dark plot or a trace."""
    return max(r, g, b) - min(r, g, b) < 24 and max(r, g, b) > 70


def top_edge(shot, colour, centre_x):
    """(row, left, right) of the longest horizontal run of `colour` in the upper plot
    that covers centre_x, or None."""
    upper_bottom = (shot.height - TOOL_BAR_HEIGHT) // 2
    best = None
    for y in range(3, upper_bottom - 3):
        if not colour(*shot.pixel(centre_x, y)):
            continue
        left = right = centre_x
        while left > 0 and colour(*shot.pixel(left - 1, y)):
            left -= 1
        while right < shot.width - 1 and colour(*shot.pixel(right + 1, y)):
            right += 1
        if right - left + 1 >= TOP_EDGE_MIN_PX and (best is None or right - left > best[2] - best[1]):
            best = (y, left, right)
    return best


def labelled_shape(shot):
    """Kestrel-Home's top edge with glyph pixels of its name right above it."""
    edge = top_edge(shot, shape_grey, int(shot.width * CHANNEL_1_X))
    if edge is None:
        return None
    y, left, right = edge
    centre = (left + right) // 2
    glyphs = shot.count_pixels(texty, (centre - 60, y - 18, centre + 60, y - 2))
    return edge if glyphs >= 40 else None


def button_centre(shot, predicate, box):
    xs, ys = [], []
    left, top, right, bottom = box
    for y in range(top, bottom):
        for x in range(left, right):
            if predicate(*shot.pixel(x, y)):
                xs.append(x)
                ys.append(y)
    check(len(xs) > 200, "no button found in %s" % (box,))
    return sum(xs) // len(xs), sum(ys) // len(ys)


def blue_button(r, g, b):
    """The interface's selection blue (an OK button, a picker's band), not a trace's."""
    return abs(r - 28) < 10 and 66 <= g <= 106 and 112 <= b <= 146


def test(binary):
    with Home() as home, Program(binary, home, name="ssid_layer_end_to_end") as app:
        appeared = time.monotonic()
        shot = app.wait_until(lambda s: labelled_shape(s) is not None,
                              "Kestrel-Home's span with its name over the 2.4 GHz spectrum",
                              timeout=SHAPES_WITHIN_S)
        print("access points with names on screen %.1f s after the window appeared"
              % (time.monotonic() - appeared))
        folder = output_folder("ssid_layer_end_to_end")
        os.makedirs(folder, exist_ok=True)
        shot = app.screenshot(os.path.join(folder, "access-points.png"))
        edge = labelled_shape(shot)
        check(edge is not None, "the names gone again a moment later")
        y, left, right = edge
        check(top_edge(shot, white, (left + right) // 2) is None, "something is selected before any click")

        # The name, not the shape: a click just above the top edge.
        app.click((left + right) // 2, y - 8)
        alert = app.wait_until(lambda s: s.count_pixels(blue_button, (280, 200, 680, 440)) > 500,
                               "the confirm alert with its OK button")
        app.click(*button_centre(alert, blue_button, (280, 200, 680, 440)))
        chosen = app.wait_until(lambda s: top_edge(s, white, int(s.width * CHANNEL_1_X)) is not None,
                                "Kestrel-Home drawn white once chosen")
        app.screenshot(os.path.join(folder, "chosen.png"))
        check(top_edge(chosen, shape_grey, int(chosen.width * CHANNEL_1_X)) is None,
              "the chosen access point still drawn grey")

        # Low in channel 6 the printer, the café and the hidden network overlap.
        plot_bottom = (chosen.height - TOOL_BAR_HEIGHT) // 2 - 30
        app.click(int(chosen.width * CHANNEL_6_X), plot_bottom)
        # Centred on the overlay, which covers the upper plot.
        app.wait_until(lambda s: s.count_pixels(blue_button, (300, 20, 660, 280)) > 3000,
                       "the picker of the overlapping access points")
        app.screenshot(os.path.join(folder, "picker.png"))
        status = app.close()
    check(status == 0, "exit status %d" % status)


if __name__ == "__main__":
    sys.exit(run_test(test))
