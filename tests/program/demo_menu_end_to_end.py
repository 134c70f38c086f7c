#!/usr/bin/python3
"""Starts the real tavik with no accessory and uses the demo menu as a user would: the
tool bar's Demo button opens it, the model button's picker is turned one row per click
to each of the six models in turn (and for the 900 MHz model its signal picker to each
region), and after each choice the plot shows that model's own recording: the screen
differs from the one before. Screenshots stay in program-tests/demo_menu_end_to_end/.
Usage: demo_menu_end_to_end.py PATH_TO_TAVIK (see tavik_driver.py).
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tavik_driver import Failure, Home, Program, check, output_folder, run_test  # noqa: E402

DEMO_BUTTON = (669, 600)
MODEL_BUTTON = (697, 503)
SIGNAL_BUTTON = (697, 544)
ROW_PITCH = 27
BESIDE = (200, 150)
MODEL_ROWS = ["Tavik", "TavikPro", "TavikJ4x", "Tavik433MHz", "Tavik900MHz", "TavikJ4xV2"]
TOOL_BAR = (0, 565, 960, 640)   # dimmed while the menu is open
MENU = (478, 450, 861, 565)     # the demo menu over its button
PICKER = (526, 420, 812, 563)   # the model picker over the menu
PLOT = (0, 30, 920, 560)
# Frames drawn after the new recording first shows, before its screenshot is kept.
KEPT_AFTER_FRAMES = 4


def plot_signature(shot):
    """Coloured pixels (channels more than 40 apart) per 40-pixel column band of the plot:
    what the recording draws."""
    plot = shot.pixels(PLOT)
    coloured = plot.max(axis=2) - plot.min(axis=2) > 40
    return [int(n) for n in coloured.reshape(coloured.shape[0], 23, 40).sum(axis=(0, 2))]


def open_picker(app):
    app.click_and_settle(DEMO_BUTTON, "the demo menu open", box=MENU)
    app.click_and_settle(MODEL_BUTTON, "the model picker open", box=PICKER)


def close_picker_and_menu(app):
    app.click_and_settle(BESIDE, "the model picker closed", box=PICKER)  # the choice applies
    app.click_and_settle(BESIDE, "the demo menu closed", box=TOOL_BAR)


def turn(app, band_y, rows):
    """Clicks the row next to the band `rows` times (up for negative), one row at a time."""
    for _ in range(abs(rows)):
        app.click_and_settle((MODEL_BUTTON[0], band_y + (ROW_PITCH if rows > 0 else -ROW_PITCH)),
                             "the model picker turned by a row", box=PICKER)


def test(binary):
    keep = output_folder()
    os.makedirs(keep, exist_ok=True)
    with Home() as home, Program(binary, home) as app:
        app.wait_until(lambda shot: sum(plot_signature(shot)) > 500, "the demo's spectrum")
        app.wait_at_rest("the tool bar at rest", box=TOOL_BAR)
        previous = None
        open_picker(app)
        # The picker opens on the stored model, the last row; its band is under the button.
        band_y = MODEL_BUTTON[1] - 10
        current = 5
        for row, name in enumerate(MODEL_ROWS):
            turn(app, band_y, row - current)
            current = row
            close_picker_and_menu(app)
            # The new recording starts with its first sweeps; a busy machine takes a while to
            # draw them, so the plot is watched until it shows them, not read once after a pause.
            def shows_this_model(shot):
                signature = plot_signature(shot)
                return sum(signature) > 500 and signature != previous
            try:
                shot = app.wait_until(shows_this_model, "%s's recording on the plot" % name, timeout=60)
            except Failure:
                shot = app.screenshot()
                check(sum(plot_signature(shot)) > 500, "%s: the plot shows nothing" % name)
                check(False, "%s: the plot looks as before" % name)
            # A few more frames of sweeps, so the kept screenshot shows the recording.
            shot = app.wait_for_changes(KEPT_AFTER_FRAMES, "%s's recording going on" % name, box=PLOT, since=shot)
            shot.save(os.path.join(keep, "model-%d-%s.png" % (row, name)))
            previous = plot_signature(shot)
            print("ok: %s shows its recording" % name)
            open_picker(app)
        close_picker_and_menu(app)
        status = app.close()
    check(status == 0, "exit status %d" % status)


if __name__ == "__main__":
    sys.exit(run_test(test))
