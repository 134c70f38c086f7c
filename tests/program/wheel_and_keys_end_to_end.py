#!/usr/bin/python3
"""The mouse wheel and the keys through the real program, as a desktop user works it:

- over the demo's waterfall three wheel notches away from the user shorten the span to a
  minute: the waterfall's time labels change (seconds instead of minutes); three notches
  back bring the five minutes and their labels back as they were;
- Escape closes an open menu; a capture name typed into the save entry is finished with
  Return (the capture is written), and the alert that reports it is closed with Escape;
- in a 640 x 400 window the settings panel is taller than the window: the wheel over it
  scrolls it down to its last row, where further notches move nothing;
- in the power meter of the demo (no accessory) the wheel over the power plot, vertical,
  sideways and with Shift, and the arrow keys step no scale: the scale read-outs stay as
  they were and no scaling popover shows.

Screenshots stay in program-tests/wheel_and_keys_end_to_end/ in the build folder.
Usage: wheel_and_keys_end_to_end.py PATH_TO_TAVIK (see tavik_driver.py for what it needs).
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import capture_menu_end_to_end as capture  # noqa: E402
import readouts_end_to_end as readouts  # noqa: E402
from tavik_driver import Home, Program, check, output_folder, run_test  # noqa: E402

TOOL_BAR_HEIGHT = 75
WAIT_S = 30
LEGEND_WIDTH = 40      # the waterfall's time labels stand at its left edge
SETTINGS_BUTTON = (744, 600)
NARROW = (640, 400)
# In a narrow window one button holds the demo and settings menus: held for a second it
# turns into the settings button.
NARROW_DEMO_BUTTON = (361, 362)
CAPTURE_NAME = "wheel capture"


def painted(r, g, b):
    return max(r, g, b) - min(r, g, b) > 60


def label_strip(shot, top, bottom):
    rgb = np.frombuffer(shot.rgb, dtype=np.uint8).reshape(shot.height, shot.width, 3).astype(np.int16)
    return rgb[top:bottom, 2:LEGEND_WIDTH]


def label_mask(shot, top, bottom):
    """The light grey glyphs of the waterfall's time labels (the rows' colours are
    saturated, the ground black); the grid's grey lines are in it too."""
    strip = label_strip(shot, top, bottom)
    return (strip.min(axis=2) > 110) & (strip.max(axis=2) - strip.min(axis=2) < 30)


def rows_drawn(shot, top, bottom):
    """The waterfall's coloured rows. They fill in from the top as sweeps arrive and hide the
    grid lines under them, so a first look taken while the waterfall is still empty holds
    grey pixels that a later look has lost without any label having changed."""
    strip = label_strip(shot, top, bottom)
    return (strip.max(axis=2) - strip.min(axis=2)) > 60


def label_brightness(shot, top, bottom):
    """The time labels' brightness where the waterfall's rows are still far off: the lowest
    third of the strip, which the rows of a five-minute span reach only after minutes."""
    strip = label_strip(shot, top, bottom)
    return int(strip[2 * strip.shape[0] // 3:].min(axis=2).sum())


def differing(shot, first, top, bottom):
    """The share of label pixels that one look has and the other has not, counted where
    neither look has waterfall rows."""
    bare = ~(rows_drawn(shot, top, bottom) | rows_drawn(first, top, bottom))
    a = label_mask(shot, top, bottom) & bare
    b = label_mask(first, top, bottom) & bare
    return float((a ^ b).sum()) / max(1, int(a.sum()), int(b.sum()))


def menu_open(shot, box):
    return shot.count_pixels(lambda r, g, b: b > r + 40 and b > 90, box=box) > 500


def waterfall_and_menu(binary, home, shots):
    with Program(binary, home, name="wheel-waterfall") as app:
        width, height = app.window_size()
        plot_bottom = height - TOOL_BAR_HEIGHT
        lower_top = (plot_bottom + 1) // 2 + 1
        over_waterfall = (width // 2, (lower_top + plot_bottom) // 2)
        app.wait_until(lambda s: s.count_pixels(painted, (0, 0, width, lower_top)) > 200,
                       "the demo's spectrum", timeout=WAIT_S)
        app.wait_until(lambda s: label_mask(s, lower_top, plot_bottom).sum() > 20, "the waterfall's time labels")
        # The labels fade in: a look taken on the way in has dimmer glyphs than any look after.
        before = app.wait_at_rest("the waterfall's time labels at full strength",
                                  measure=lambda s: label_brightness(s, lower_top, plot_bottom))
        app.screenshot(os.path.join(shots, "waterfall-5min.png"))

        app.scroll(*over_waterfall, 3)
        app.screenshot(os.path.join(shots, "waterfall-wheel-popover.png"))
        shorter = app.wait_until(lambda s: differing(s, before, lower_top, plot_bottom) > 0.3,
                                 "the time labels of a shorter span")
        app.screenshot(os.path.join(shots, "waterfall-1min.png"))
        print("ok: three notches changed %.0f%% of the time labels' pixels"
              % (100 * differing(shorter, before, lower_top, plot_bottom)))
        app.scroll(*over_waterfall, -3)
        back = app.wait_until(lambda s: differing(s, before, lower_top, plot_bottom) < 0.05,
                              "the time labels of five minutes again")
        app.screenshot(os.path.join(shots, "waterfall-5min-again.png"))
        print("ok: three notches back: %.1f%% of the labels' pixels differ from the first look"
              % (100 * differing(back, before, lower_top, plot_bottom)))

        # Escape closes an open menu.
        menu_box = (552, 80, 936, 118)
        app.click(*SETTINGS_BUTTON)
        app.wait_until(lambda s: menu_open(s, menu_box), "the settings menu open", timeout=WAIT_S)
        app.key("Escape")
        app.wait_until(lambda s: not menu_open(s, menu_box), "the settings menu closed by Escape")
        print("ok: Escape closed the settings menu")
        app.wait_at_rest("the dim layer faded out", box=(0, plot_bottom, width, height))

        # A capture name finished with Return; the alert that reports it closed with Escape.
        capture.slide_play_bar_in(app)
        capture.open_menu(app)
        capture.enter_capture_name(app, CAPTURE_NAME).save(os.path.join(shots, "capture-name-typed.png"))
        app.key("Return")
        app.wait_until(lambda s: capture.alert_button(s) is not None, "the alert of the saved capture")
        app.screenshot(os.path.join(shots, "capture-saved-alert.png"))
        saved = os.path.join(home.data_folder, CAPTURE_NAME + ".db")
        check(os.path.isfile(saved), "no %s in the data folder: %s" % (CAPTURE_NAME + ".db", home.data_files()))
        print("ok: Return saved %s" % os.path.basename(saved))
        app.key("Escape")
        app.wait_until(lambda s: capture.alert_button(s) is None, "the alert closed by Escape")
        # The alert takes the keys until its fade-out has ended, the menu is seen again after it.
        shot = app.wait_at_rest("the saved alert faded out", box=capture.MENU_BOX)
        check(capture.menu_shown(shot), "Escape on the alert closed the capture menu as well")
        print("ok: Escape closed the alert, the capture menu stays")
        app.key("Escape")
        app.wait_until(lambda s: not capture.menu_shown(s), "the capture menu closed by a second Escape")
        check(app.close() == 0, "exit status of the waterfall launch")


def settings_in_a_small_window(binary, home, shots):
    with Program(binary, home, name="wheel-settings") as app:
        app.resize(*NARROW)
        app.wait_until(lambda s: s.count_pixels(painted, (0, 0, NARROW[0], 150)) > 200, "the spectrum at 640 x 400")
        # Held for a second, then let go: the demo button turns into the settings button and opens.
        app.hold(*NARROW_DEMO_BUTTON, 1.5)
        panel = (300, 0, 636, NARROW[1] - TOOL_BAR_HEIGHT)

        app.wait_until(lambda s: menu_open(s, panel), "the settings menu open", timeout=WAIT_S)
        top = app.wait_at_rest("the settings menu faded in", box=panel)
        top.save(os.path.join(shots, "settings-640x400-top.png"))
        over_panel = ((panel[0] + panel[2]) // 2, (panel[1] + panel[3]) // 2)

        def scrolled_from(look, what):
            """The panel once it differs from the look and has come to rest: on a loaded
            machine the wheel's steps may take longer than any fixed pause to arrive."""
            app.wait_until(lambda s: s.difference(look, panel) > 5, what)
            return app.wait_at_rest(what + " at rest", box=panel)

        app.scroll(*over_panel, -40)
        end = scrolled_from(top, "the settings menu scrolled by the wheel")
        end.save(os.path.join(shots, "settings-640x400-end.png"))
        app.scroll(*over_panel, -5)
        further = app.wait_at_rest("the settings menu after more wheel steps down", box=panel)
        further.save(os.path.join(shots, "settings-640x400-further.png"))
        check(further.alike(end, panel), "the settings menu scrolled past its last row")
        # And up to the first row with the wheel turned away (where the panel opened is not
        # asked here), where it stops too.
        app.scroll(*over_panel, 40)
        first = scrolled_from(end, "the settings menu scrolled back up by the wheel")
        first.save(os.path.join(shots, "settings-640x400-first-row.png"))
        app.scroll(*over_panel, 5)
        check(app.wait_at_rest("the settings menu after more wheel steps up", box=panel).alike(first, panel),
              "the settings menu scrolled past its first row")
        print("ok: the wheel scrolls the settings menu to its last row and back to its first")
        check(app.close() == 0, "exit status of the small window's launch")


def power_meter_without_accessory(binary, home, shots):
    home.choose_power_meter_demo()

    def scales(shot):
        read = readouts.texts(shot)
        return [t for t in read if t.startswith("A:") or t.startswith("T:")]

    with Program(binary, home, name="wheel-power") as app:
        app.wait_until(lambda shot: True, "the window")
        readouts.slide_tool_bar_away(app)
        shot = app.wait_until(lambda s: readouts.tool_bar_away(s) and len(scales(s)) == 2, "the scale read-outs",
                              timeout=40)
        before = scales(shot)
        width, height = app.window_size()
        over_plot = (width // 2, (height - TOOL_BAR_HEIGHT) // 2)
        app.scroll(*over_plot, 3)
        app.scroll(*over_plot, -2)
        app.scroll(*over_plot, 2, sideways=True)
        app.scroll(*over_plot, 2, holding="shift")
        app.key("Up", "Left", "Right", "Down")
        # A stepping would change the scales' read-outs along the bottom.
        after = app.wait_at_rest("the read-outs after the wheel and the keys", box=(0, height - TOOL_BAR_HEIGHT,
                                                                                  width, height))
        after.save(os.path.join(shots, "power-after-wheel.png"))
        check(scales(after) == before, "the scales changed without an accessory: %r, then %r"
              % (before, scales(after)))
        print("ok: the power meter's scales stay %r" % before)
        check(app.close() == 0, "exit status of the power meter's launch")


def test(binary):
    shots = output_folder()
    os.makedirs(shots, exist_ok=True)
    with Home() as home:
        waterfall_and_menu(binary, home, shots)
        settings_in_a_small_window(binary, home, shots)
        power_meter_without_accessory(binary, home, shots)


if __name__ == "__main__":
    sys.exit(run_test(test))
