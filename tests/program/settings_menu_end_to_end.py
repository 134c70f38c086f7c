#!/usr/bin/python3
"""Starts the real tavik with the demo and uses the settings menu as a user would: a
screenshot from the menu lands in the data folder as a window-sized PNG without the menus
in it; a data log started and stopped holds CSV lines of the demo's sweeps; configuration 1
saved, the trace style changed and configuration 1 loaded brings the lines back.

Usage: settings_menu_end_to_end.py PATH_TO_TAVIK (see tavik_driver.py for what it needs).
"""
import os
import shutil
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tavik_driver import Home, Program, check, output_folder, run_test, wait_for  # noqa: E402
from capture_menu_end_to_end import coloured, sweeps  # noqa: E402

WAIT_S = 30
SETTINGS_BUTTON = (744, 600)
MENU = (552, 75, 936, 565)  # over its button
TOOL_BAR = (0, 565, 960, 640)  # dimmed while the menu is open
PNG_END = b"\x00\x00\x00\x00IEND\xaeB`\x82"


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n", "%s is not a PNG" % path)
    return struct.unpack(">II", head[16:24])


def button_blue(r, g, b):
    return b > r + 40 and b > 90


def png_written(path):
    with open(path, "rb") as f:
        f.seek(0, os.SEEK_END)
        f.seek(max(0, f.tell() - len(PNG_END)))
        return f.read() == PNG_END


def data_log(home):
    """The lines of the only data log in the data folder, None while there is not one."""
    csvs = [f for f in home.data_files() if f.endswith(".csv")]
    if len(csvs) != 1:
        return None
    with open(os.path.join(home.data_folder, csvs[0]), "rb") as f:
        return csvs[0], f.read().decode("utf-8", "replace").splitlines()


def whole_lines(log):
    return log is not None and len(log[1]) >= 5 and all("," in line for line in log[1][-3:])


def open_settings(app):
    app.click(*SETTINGS_BUTTON)
    app.wait_until(lambda s: s.count_pixels(button_blue, box=(552, 80, 936, 118)) > 500,
                   "the settings menu opens", timeout=WAIT_S)
    return app.wait_at_rest("the settings menu faded in", box=MENU)


def click_in_menu(app, point):
    app.click(*point)
    app.wait_at_rest("the settings menu after a click", box=MENU)


def close_menus(app):
    """A click beside the menu, which returns once the dim layer has faded out."""
    return app.click_and_settle((100, 100), "the settings menu closed", box=TOOL_BAR)


def test(binary):
    shots = output_folder()
    os.makedirs(shots, exist_ok=True)
    with Home() as home:
        with Program(binary, home) as app:
            app.wait_until(lambda s: s.count_pixels(coloured, (3, 3, 957, 280)) > 500, "the demo's spectrum")
            open_settings(app).save(os.path.join(shots, "settings-open.png"))
            rows = ROWS
            # 7: screenshot
            app.click(744, rows[5])
            wait_for(lambda: any(f.endswith(".png") for f in home.data_files()), "a screenshot in the data folder")
            pngs = [f for f in home.data_files() if f.endswith(".png")]
            check(len(pngs) == 1, "one screenshot in the data folder: %s" % home.data_files())
            path = os.path.join(home.data_folder, pngs[0])
            wait_for(lambda: png_written(path), "the screenshot written to its end")
            check(png_size(path) == app.window_size(), "window-sized: %s" % (png_size(path),))
            shutil.copy(path, os.path.join(shots, "screenshot-from-menu.png"))
            # Data log: start, let the demo sweep, stop.
            click_in_menu(app, (706, rows[6]))
            recorded = sweeps(home.live_history)
            wait_for(lambda: sweeps(home.live_history) >= recorded + 5, "five sweeps while the data log runs")
            click_in_menu(app, (856, rows[6]))
            wait_for(lambda: whole_lines(data_log(home)), "one data log in the data folder, of CSV lines")
            name, lines = data_log(home)
            check(whole_lines((name, lines)), "CSV lines: %r" % lines[:4])
            print("data log %s: %d lines" % (name, len(lines)))
            # Configuration 1 saved (lines), dots chosen, configuration 1 loaded.
            click_in_menu(app, (706, rows[9]))
            click_in_menu(app, (837, rows[0]))
            close_menus(app).save(os.path.join(shots, "dots.png"))
            open_settings(app)
            click_in_menu(app, (856, rows[9]))
            close_menus(app).save(os.path.join(shots, "lines-again.png"))
            status = app.close()
        check(status == 0, "exit status %d" % status)
        common = home.value("config0.common_settings")
        check(isinstance(common, bytes) and common[7] == 0, "trace style back to lines: %r" % (common,))


# Row centres of the panel in spectrum mode, standing on the settings button (window pixels).
ROWS = [93, 134, 175, 216, 257, 298, 340, 381, 422, 463, 504, 545]

if __name__ == "__main__":
    sys.exit(run_test(test))
