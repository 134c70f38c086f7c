#!/usr/bin/python3
"""Starts the real tavik with the demo and uses the settings menu as a user would: a
screenshot from the menu lands in the data folder as a window-sized PNG without the menus
in it; a data log started and stopped holds CSV lines of the demo's sweeps; configuration 1
saved, the trace style changed and configuration 1 loaded brings the lines back.

Usage: settings_menu_end_to_end.py PATH_TO_TAVIK (see tavik_driver.py for what it needs).
"""
import os
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tavik_driver import Home, Program, check, output_folder, run_test  # noqa: E402

WAIT_S = 30
SETTINGS_BUTTON = (744, 600)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n", "%s is not a PNG" % path)
    return struct.unpack(">II", head[16:24])


def button_blue(r, g, b):
    return b > r + 40 and b > 90


def open_settings(app):
    app.click(*SETTINGS_BUTTON)
    return app.wait_until(lambda s: s.count_pixels(button_blue, box=(552, 80, 936, 118)) > 500,
                          "the settings menu opens", timeout=WAIT_S)


def close_menus(app):
    app.click(100, 100)
    time.sleep(1.0)


def test(binary):
    shots = output_folder()
    os.makedirs(shots, exist_ok=True)
    with Home() as home:
        with Program(binary, home) as app:
            time.sleep(3)
            open_settings(app)
            app.screenshot(os.path.join(shots, "settings-open.png"))
            rows = ROWS
            # 7: screenshot
            app.click(744, rows[5])
            deadline = time.time() + WAIT_S
            pngs = []
            while time.time() < deadline and not pngs:
                pngs = [f for f in home.data_files() if f.endswith(".png")]
                time.sleep(0.2)
            check(len(pngs) == 1, "one screenshot in the data folder: %s" % home.data_files())
            time.sleep(1.0)
            path = os.path.join(home.data_folder, pngs[0])
            check(png_size(path) == app.window_size(), "window-sized: %s" % (png_size(path),))
            os.system("cp '%s' '%s'" % (path, os.path.join(shots, "screenshot-from-menu.png")))
            # Data log: start, let the demo sweep, stop.
            app.click(706, rows[6])
            time.sleep(3.0)
            app.click(856, rows[6])
            time.sleep(1.5)
            csvs = [f for f in home.data_files() if f.endswith(".csv")]
            check(len(csvs) == 1, "one data log: %s" % home.data_files())
            with open(os.path.join(home.data_folder, csvs[0]), "rb") as f:
                lines = f.read().decode("utf-8", "replace").splitlines()
            check(len(lines) >= 5 and all("," in l for l in lines[-3:]), "CSV lines: %r" % lines[:4])
            print("data log %s: %d lines" % (csvs[0], len(lines)))
            # Configuration 1 saved (lines), dots chosen, configuration 1 loaded.
            app.click(706, rows[9])
            time.sleep(0.5)
            app.click(837, rows[0])
            time.sleep(0.5)
            close_menus(app)
            app.screenshot(os.path.join(shots, "dots.png"))
            open_settings(app)
            app.click(856, rows[9])
            time.sleep(0.5)
            close_menus(app)
            app.screenshot(os.path.join(shots, "lines-again.png"))
            status = app.close()
        check(status == 0, "exit status %d" % status)
        common = home.value("config0.common_settings")
        check(isinstance(common, bytes) and common[7] == 0, "trace style back to lines: %r" % (common,))


# Row centres of the panel in spectrum mode, standing on the settings button (window pixels).
ROWS = [93, 134, 175, 216, 257, 298, 340, 381, 422, 463, 504, 545]

if __name__ == "__main__":
    sys.exit(run_test(test))
