#!/usr/bin/python3
"""Loads, from the settings menu of the real tavik, a configuration that shows the waterfall
alone while the access-point table is open. The table closes, the program keeps drawing,
and one close request takes the window away within 5 s; the loaded display mode is the one
saved at the close.

Screenshots in program-tests/settings_load_with_table_end_to_end/: table-open.png,
after-load.png.

Usage: settings_load_with_table_end_to_end.py PATH_TO_TAVIK (see tavik_driver.py).
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tavik_driver import Home, Program, check, first_launch, output_folder, run_test  # noqa: E402
from access_point_tables_end_to_end import TABLE_BUTTON, open_from_menu  # noqa: E402

BAR = 75
SETTINGS_BUTTON = (744, 600)
SETTINGS_MENU = (552, 75, 936, 565)  # over its button
TOOL_BAR = (0, 640 - BAR, 960, 640)  # dimmed while a menu is open
CONFIG_1_LOAD = (856, 463)  # in the settings menu, standing on its button
ROWS_TOP, ROWS_BOTTOM = 84, 555
CLOSE_WITHIN_S = 5


def white(r, g, b):
    return min(r, g, b) > 235


def section_headers(shot):
    """How many white section-header rows of the access-point table are on the screen."""
    count, inside, height = 0, False, 0
    for y in range(ROWS_TOP, ROWS_BOTTOM):
        full = all(white(*shot.pixel(x, y)) for x in range(40, 920, 40))
        if full:
            height += 1
            inside = True
        elif inside:
            count += 1 if height >= 8 else 0
            inside, height = False, 0
    return count


def blue_menu(shot, box):
    return shot.count_pixels(lambda r, g, b: b > 150 and b > r + 60, box) > 500


def test(binary):
    keep = output_folder()
    os.makedirs(keep, exist_ok=True)
    with Home() as home:
        # A first launch stores the defaults in all four configurations; configuration 1
        # then shows the waterfall alone.
        first_launch(binary, home, "settings-load-first-launch")
        spectrum = bytearray(home.value("config1.spectrum_settings"))
        check(spectrum[0] == 2, "configuration 1 shows both views by default: %r" % spectrum[0])
        spectrum[0] = 1
        home.set_value("config1.spectrum_settings", bytes(spectrum))

        with Program(binary, home) as app:
            app.wait_until(lambda s: s.count_pixels(lambda r, g, b: max(r, g, b) - min(r, g, b) >= 60,
                                                    (3, 3, 957, 280)) > 500,
                           "the demo spectrum", timeout=120)
            open_from_menu(app, TABLE_BUTTON)
            app.wait_until(lambda s: section_headers(s) == 2, "the access-point table", timeout=60)
            app.screenshot(os.path.join(keep, "table-open.png"))

            app.click(*SETTINGS_BUTTON)
            app.wait_until(lambda s: blue_menu(s, (552, 80, 936, 118)), "the settings menu", timeout=30)
            app.wait_at_rest("the settings menu faded in", box=SETTINGS_MENU)  # a fading menu takes no click
            app.click(*CONFIG_1_LOAD)
            app.wait_at_rest("the settings menu after the load", box=SETTINGS_MENU)
            # Beside the menu: it closes, and the dim layer fades out.
            app.click_and_settle((100, 100), "the settings menu faded out", box=TOOL_BAR)
            shot = app.wait_until(lambda s: section_headers(s) == 0, "the table closed by the load", timeout=30)
            shot.save(os.path.join(keep, "after-load.png"))
            # Still drawing: the screen changes as the demo goes on.
            app.wait_until(lambda s: s.rgb != shot.rgb, "a new frame after the load", timeout=30)

            started = time.monotonic()
            status = app.close(within=CLOSE_WITHIN_S)
            print("ok: the window went %.1f s after one close request" % (time.monotonic() - started))
        check(status == 0, "exit status %d" % status)
        check(home.value("config0.spectrum_settings")[0] == 1, "the loaded waterfall-only display was not saved")


if __name__ == "__main__":
    sys.exit(run_test(test))
