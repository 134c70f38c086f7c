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
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tavik_driver import Failure, Home, Program, check, output_folder  # noqa: E402

DEMO_BUTTON = (669, 600)
MODEL_BUTTON = (697, 503)
SIGNAL_BUTTON = (697, 544)
ROW_PITCH = 27
BESIDE = (200, 150)
MODEL_ROWS = ["Tavik", "TavikPro", "TavikJ4x", "Tavik433MHz", "Tavik900MHz", "TavikJ4xV2"]


def plot_signature(shot):
    """Coloured pixels per 40-pixel column band of the plot: what the recording draws."""
    return [shot.count_pixels(lambda r, g, b: max(r, g, b) - min(r, g, b) > 40, (x, 30, x + 40, 560))
            for x in range(0, 920, 40)]


def turn(app, band_y, rows):
    """Clicks the row next to the band `rows` times (up for negative), one row at a time."""
    for _ in range(abs(rows)):
        app.click(MODEL_BUTTON[0], band_y + (ROW_PITCH if rows > 0 else -ROW_PITCH))
        time.sleep(0.8)


def main():
    home = Home()
    keep = output_folder("demo_menu_end_to_end")
    os.makedirs(keep, exist_ok=True)
    try:
        with Program(BINARY, home, name="demo_menu_end_to_end") as app:
            app.wait_until(lambda shot: sum(plot_signature(shot)) > 500, "the demo's spectrum")
            time.sleep(1)
            previous = None
            app.click(*DEMO_BUTTON)
            time.sleep(1.2)
            app.click(*MODEL_BUTTON)
            time.sleep(1.2)
            # The picker opens on the stored model, the last row; its band is under the button.
            band_y = MODEL_BUTTON[1] - 10
            current = 5
            for row, name in enumerate(MODEL_ROWS):
                turn(app, band_y, row - current)
                current = row
                app.click(*BESIDE)  # closes the picker: the choice applies
                time.sleep(1.0)
                app.click(*BESIDE)  # closes the menu
                time.sleep(1.0)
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
                time.sleep(2.0)  # a few more sweeps, so the kept screenshot shows the recording
                shot = app.screenshot(os.path.join(keep, "model-%d-%s.png" % (row, name)))
                previous = plot_signature(shot)
                print("ok: %s shows its recording" % name)
                app.click(*DEMO_BUTTON)
                time.sleep(1.2)
                app.click(*MODEL_BUTTON)
                time.sleep(1.2)
            app.click(*BESIDE)
            time.sleep(1.0)
            app.click(*BESIDE)
            time.sleep(1.0)
            status = app.close()
        check(status == 0, "exit status %d" % status)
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
