#!/usr/bin/python3
"""Drives the spectrum menu of the real tavik, the demo playing: the tool bar's mode
button opens it; the 5 GHz band chosen on its picker shows the 5 GHz demo spectrum;
the waterfall-only display mode takes the spectrum plot away; the configuration saved
at close holds both choices and the next launch shows them.

Screenshots in the build folder: spectrum-menu-open.png, spectrum-menu-5ghz.png,
spectrum-menu-waterfall.png, spectrum-menu-relaunch.png.

Usage: spectrum_menu_end_to_end.py PATH_TO_TAVIK (see tavik_driver.py for what it needs).
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tavik_driver import Home, Program, check, run_test  # noqa: E402

BAR = 75
MENU = (2, 70, 386, 565)  # the spectrum menu over its button, and its pickers
MODE_BUTTON = (24 + 75 / 2, 640 - BAR // 2)
MODE_BUTTON_BOX = (24, 640 - BAR, 24 + 75, 640)
BESIDE = (900, 60)  # on the dim layer, away from every panel
BAND_BUTTON = (215, 92)
WATERFALL_BUTTON = (215, 133)
# The band picker stands where the panel stood: two rows, 2.4 GHz under the band, 5 GHz below.
PICKER_ROW_5GHZ = (146, 519)


def build_folder():
    return os.path.dirname(os.path.abspath(sys.argv[1]))


def coloured(r, g, b):
    return max(r, g, b) - min(r, g, b) >= 60


def panel_shown(shot):
    """The menu's dark panel with its blue selected buttons at the left. Blue alone is not
    enough: the 5 GHz waterfall puts as many blue pixels there once it has a few rows."""
    box = (2, 100, 386, 565)
    ground = shot.count_pixels(lambda r, g, b: 16 <= r <= 48 and 3 <= b - r <= 14 and r <= g <= b, box)
    return ground > 40000 and shot.count_pixels(lambda r, g, b: b > 150 and b > r + 60, box) > 1500


def upper_plot(shot):
    return shot.count_pixels(coloured, (3, 3, 957, (640 - BAR) // 2 - 3))


def spectrum_settings(home):
    settings = home.value("config0.spectrum_settings")
    check(isinstance(settings, bytes) and len(settings) >= 8, "no spectrum settings saved")
    return settings[0], int.from_bytes(settings[4:8], "little", signed=True)


def shot_path(name):
    return os.path.join(build_folder(), name)


def test(binary):
    with Home() as home:
        with Program(binary, home, name="first-launch") as app:
            live = app.wait_until(lambda s: upper_plot(s) > 500, "the 2.4 GHz demo spectrum", timeout=60)
            app.click(*MODE_BUTTON)
            app.wait_until(panel_shown, "the spectrum menu over the mode button")
            app.screenshot(shot_path("spectrum-menu-open.png"))

            # The menu and its picker take no click while they fade or turn.
            picker = app.click_and_settle(BAND_BUTTON, "the band picker open", box=MENU)
            picker.save(shot_path("spectrum-menu-picker.png"))
            app.click_and_settle(PICKER_ROW_5GHZ, "the band picker turned to 5 GHz", box=MENU)
            # The picker leaves: the band is chosen.
            app.click_and_settle(BESIDE, "the band picker gone", box=MENU)
            app.wait_until(panel_shown, "the menu again under the picker")
            app.click(*BESIDE)  # and the menu closes
            app.wait_until(lambda s: not panel_shown(s) and upper_plot(s) > 500, "the menu gone")
            # The tool bar takes no click until the menu's fade-out has ended: its mode button
            # is lit while the menu is open.
            app.wait_at_rest("the menu's fade-out over", box=MODE_BUTTON_BOX)

            def other_spectrum(shot):
                return upper_plot(shot) > 500 and differs(live, shot) > 3000
            five = app.wait_until(other_spectrum, "the 5 GHz demo spectrum", timeout=30)
            app.screenshot(shot_path("spectrum-menu-5ghz.png"))

            app.click(*MODE_BUTTON)
            app.wait_until(panel_shown, "the spectrum menu again")
            # A click on the panel while it still fades in is not taken: on a slow machine the
            # display mode stayed as it was and the test waited for a view that never came.
            app.wait_at_rest("the spectrum menu faded in again", box=MENU)
            app.click(*WATERFALL_BUTTON)
            app.click(*BESIDE)
            app.wait_until(lambda s: not panel_shown(s), "the menu gone again")
            waterfall = app.wait_until(lambda s: differs(five, s) > 3000, "the waterfall alone", timeout=30)
            app.screenshot(shot_path("spectrum-menu-waterfall.png"))
            del waterfall
            check(app.close() == 0, "the first launch did not close cleanly")

        mode, band = spectrum_settings(home)
        check(band == 1, "the saved band is %d, not 5 GHz" % band)
        check(mode == 1, "the saved display mode is %d, not waterfall only" % mode)
        print("ok: 5 GHz and waterfall only saved at close")

        with Program(binary, home, name="second-launch") as app:
            app.wait_until(lambda s: upper_plot(s) > 500, "something drawn at the second launch", timeout=60)
            app.screenshot(shot_path("spectrum-menu-relaunch.png"))
            check(app.close() == 0, "the second launch did not close cleanly")
        mode, band = spectrum_settings(home)
        check((mode, band) == (1, 1), "the second launch did not keep 5 GHz and the waterfall")
        print("ok: the next launch shows them")


def differs(a, b):
    """Pixels of the plot area that differ clearly between two shots."""
    count = 0
    for y in range(3, 640 - BAR - 3, 3):
        for x in range(3, 957, 3):
            pa, pb = a.pixel(x, y), b.pixel(x, y)
            if abs(pa[0] - pb[0]) + abs(pa[1] - pb[1]) + abs(pa[2] - pb[2]) > 90:
                count += 1
    return count


if __name__ == "__main__":
    sys.exit(run_test(test))
