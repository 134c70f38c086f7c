#!/usr/bin/python3
"""Starts the real tavik in the power meter with the first model's power demo and opens
the trigger menu from the tool bar as a user would. The demo is no accessory: the menu
shows the stored trigger settings (its level reads the demo's level) with every control
greyed out, and using them changes nothing: a click on the level opens no picker, a click
on NORMAL selects nothing, the trigger-level handle at the right edge stays where it was
and the stored level is the demo's when the window closes.

Screenshots stay in program-tests/trigger_menu_end_to_end/ in the build folder.
Usage: trigger_menu_end_to_end.py PATH_TO_TAVIK (see tavik_driver.py for what it needs).
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tavik_driver import Home, Program, check, first_launch, output_folder, run_test  # noqa: E402

TOOL_BAR_HEIGHT = 75
DEMO_LEVEL_DBM = -31.7
TRIGGER_BUTTON = (286, 600)
# The panel stands over the Trigger button; rows from the top: mode, delay, hold-off, type,
# separator, level, slope, ground.
PANEL = (96, 268, 478, 562)
NORMAL_BUTTON = (380, 289)
LEVEL_BUTTON = (311, 462)
BESIDE = (700, 150)
TOOL_BAR = (0, 640 - TOOL_BAR_HEIGHT, 960, 640)  # dimmed while the menu is open


def green(r, g, b):
    return g > 150 and r < 110 and b < 110


def white(r, g, b):
    return min(r, g, b) > 200


def selected_blue(r, g, b):
    """A selected menu button's blue, or the band of a picker wheel's chosen row."""
    return 15 <= r <= 45 and 85 <= g <= 112 and 120 <= b <= 180


def panel_shown(shot):
    """The panel's dark buttons over the plot."""
    return shot.count_pixels(lambda r, g, b: 22 <= r <= 32 and 26 <= g <= 36 and 30 <= b <= 40, PANEL) > 30000


def handle_rows(shot):
    """Rows of the white trigger-level handle at the plot's right edge."""
    return [y for y in range(shot.height - TOOL_BAR_HEIGHT)
            if shot.count_pixels(white, (shot.width - 12, y, shot.width - 4, y + 1)) > 0]


def test(binary):
    keep = output_folder()
    os.makedirs(keep, exist_ok=True)
    with Home() as home:
        first_launch(binary, home, "trigger_menu_end_to_end-first-launch")
        home.choose_power_meter_demo()
        with Program(binary, home) as app:
            shot = app.wait_until(
                lambda s: s.count_pixels(green, (2, 40, 640, s.height - TOOL_BAR_HEIGHT - 2)) > 800 and handle_rows(s),
                "the demo's power trace and the trigger-level handle", timeout=60)
            before = handle_rows(shot)

            app.click(*TRIGGER_BUTTON)
            app.wait_until(panel_shown, "the trigger menu")
            menu = app.wait_at_rest("the trigger menu faded in", box=PANEL)
            menu.save(os.path.join(keep, "trigger-menu-demo.png"))
            # With an accessory AUTO or NORMAL, and POWER or DIGITAL, are shown selected.
            lit = menu.count_pixels(selected_blue, PANEL)
            check(lit < 100, "controls of the trigger menu are lit in the demo (%d blue pixels)" % lit)

            # A picker would stand over the panel, fading in: the screen at rest shows whether one came.
            app.click(*LEVEL_BUTTON)
            after_level = app.wait_at_rest("the trigger menu after a click on the level", box=PANEL)
            after_level.save(os.path.join(keep, "trigger-menu-level-clicked.png"))
            wheels = after_level.count_pixels(selected_blue)
            check(wheels < 500, "a click on the greyed level opened a picker (%d blue pixels)" % wheels)
            app.click(*NORMAL_BUTTON)
            lit = app.wait_at_rest("the trigger menu after a click on NORMAL", box=PANEL).count_pixels(selected_blue,
                                                                                                      PANEL)
            check(lit < 100, "the greyed NORMAL button took the click (%d blue pixels)" % lit)

            app.click_and_settle(BESIDE, "the dim layer faded out", box=TOOL_BAR)
            closed = app.wait_until(lambda s: not panel_shown(s), "the trigger menu closed")
            closed.save(os.path.join(keep, "trigger-menu-closed.png"))
            after = handle_rows(closed)
            check(after and abs((after[0] + after[-1]) / 2 - (before[0] + before[-1]) / 2) <= 2,
                  "the trigger-level handle moved: rows %s before, %s after" % (before[:1] + before[-1:],
                                                                             after[:1] + after[-1:]))
            status = app.close()
        check(status == 0, "exit status %d" % status)
        power = home.value("config0.power_setting")
        level = struct.unpack("<f", power[28:32])[0]
        check(abs(level - DEMO_LEVEL_DBM) < 0.01, "the stored trigger level became %.2f dBm" % level)
    print("ok: the trigger menu shows the demo's settings greyed out and changes nothing")


if __name__ == "__main__":
    sys.exit(run_test(test))
