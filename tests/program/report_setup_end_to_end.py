#!/usr/bin/python3
"""Drives the report set-up of the real tavik over the demo: the access point "Kestrel-Home"
chosen over the 2.4 GHz spectrum, the measure button's menu, its report set-up panel, an
account name with a Japanese word typed into the name entry, and the report started: the
demo grades the access point, so the report sequence runs (at once, or after WAIT and the question once graded) and captures the window
into the data folder's "__TMP.png"; its preview's Save writes the PDF, which pdfinfo, pdffonts
and pdftotext read as one Letter page with both faces embedded, the access point, the account
name and the grade, and the capture goes once the preview closes. The name is in the
configuration saved at close.

Screenshots in the build folder: report-setup-measure-menu.png, report-setup-panel.png,
report-setup-name-entry.png, report-setup-named.png, report-preview.png, report-saved.png and
the PDF's page rendered as report-page.png.

Usage: report_setup_end_to_end.py PATH_TO_TAVIK (see tavik_driver.py for what it needs).
"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tavik_driver import Home, Program, check, run_test  # noqa: E402
from ssid_layer_end_to_end import (CHANNEL_1_X, blue_button, button_centre,  # noqa: E402
                                   labelled_shape, top_edge, white)
from Xlib import display as xdisplay  # noqa: E402

BAR = 75
MEASURE_BUTTON = (211, 640 - BAR // 2)
BESIDE = (900, 300)  # on the dim layer, away from every panel
# The measure menu stands over its button; its rows from the top.
SSID_INFO_ON = (322, 503)
REPORT_SET_UP = (262, 545)
# The report set-up panel opens where the measure menu stood.
NAME_BUTTON = (273, 421)
CREATE_REPORT = (211, 545)
NAME_EDIT_BOX = (600, 41)
ACCOUNT_NAME = "東京 Lab"
SAVE_BUTTON = (891, 57)


def map_characters(app, text):
    """Gives each character outside the keyboard map a spare key code of its own before the
    program reads its first key, so that typing it needs no remapping the window would miss."""
    d = xdisplay.Display(app.display_name)
    try:
        first = d.display.info.min_keycode
        count = d.display.info.max_keycode - first + 1
        mapping = d.get_keyboard_mapping(first, count)
        spare = [first + i for i, syms in enumerate(mapping) if not any(syms)]
        wide = sorted({ch for ch in text if ord(ch) > 0x7F})
        check(len(spare) >= len(wide), "no spare key codes for %r" % text)
        for ch, code in zip(wide, spare):
            d.change_keyboard_mapping(code, [(0x01000000 + ord(ch),) * len(mapping[0])])
        d.sync()
    finally:
        d.close()


def bright(r, g, b):
    return min(r, g, b) > 200


def texty(r, g, b):
    return max(r, g, b) - min(r, g, b) < 24 and max(r, g, b) > 70


def selected_blue(r, g, b):
    """A menu's selected button."""
    return r < 50 and 85 <= g <= 125 and 145 <= b <= 190


def measure_menu_shown(shot):
    # With scanning on, its access-point highlight row shows one blue (selected) button.
    return shot.count_pixels(selected_blue, (20, 485, 398, 522)) > 1500


def set_up_panel_shown(shot):
    # The account name's title in white where the measure menu has its highlight row's buttons.
    return (not measure_menu_shown(shot)
            and shot.count_pixels(bright, (22, 410, 146, 434)) > 60
            and shot.count_pixels(bright, (22, 534, 400, 556)) < 40)


def name_entry_shown(shot):
    return shot.count_pixels(bright, (440, 28, 750, 55)) > 4000


def run(*command):
    return subprocess.run(command, capture_output=True, text=True, check=True).stdout


def check_pdf(path):
    """One Letter page, both faces embedded as TrueType, the access point, the account name
    and the grade in its text; the page rendered into the build folder."""
    info = run("pdfinfo", path)
    check(re.search(r"^Pages:\s+1$", info, re.M) is not None, "not one page:\n" + info)
    check("612 x 792 pts (letter)" in info, "not a Letter page:\n" + info)
    fonts = run("pdffonts", path).splitlines()[2:]
    embedded = [line for line in fonts if "TrueType" in line and " yes " in line]
    check(len(embedded) >= 2, "the faces are not embedded TrueType:\n" + "\n".join(fonts))
    text = run("pdftotext", "-layout", path, "-")
    for wanted in ("Kestrel-Home", ACCOUNT_NAME, "Utilization grade:"):
        check(wanted in text, "%r is not in the report's text:\n%s" % (wanted, text))
    grade = text.split("Utilization grade:", 1)[1].split()[0]
    check(grade in ("A", "B", "C", "D", "F"), "the grade reads %r" % grade)
    run("pdftoppm", "-png", "-r", "72", "-singlefile", path, os.path.splitext(shot_path("report-page"))[0])
    print("ok: %s: one Letter page, embedded TrueType faces, grade %s" % (os.path.basename(path), grade))


def build_folder():
    return os.path.dirname(os.path.abspath(sys.argv[1]))


def shot_path(name):
    return os.path.join(build_folder(), name)


def test(binary):
    with Home() as home:
        with Program(binary, home, name="report_setup_end_to_end") as app:
            map_characters(app, ACCOUNT_NAME)
            shot = app.wait_until(lambda s: labelled_shape(s) is not None,
                                  "Kestrel-Home's span with its name over the 2.4 GHz spectrum", timeout=60)
            y, left, right = labelled_shape(shot)
            app.click((left + right) // 2, y - 8)
            alert = app.wait_until(lambda s: s.count_pixels(blue_button, (280, 200, 680, 440)) > 500,
                                   "the confirm alert of the access point")
            app.click(*button_centre(alert, blue_button, (280, 200, 680, 440)))
            app.wait_until(lambda s: top_edge(s, white, int(s.width * CHANNEL_1_X)) is not None,
                           "Kestrel-Home drawn white once chosen")

            app.click(*MEASURE_BUTTON)
            app.wait_until(measure_menu_shown, "the measure menu over its button")
            app.screenshot(shot_path("report-setup-measure-menu.png"))
            app.click(*REPORT_SET_UP)
            panel = app.wait_until(set_up_panel_shown, "the report set-up panel")
            app.screenshot(shot_path("report-setup-panel.png"))
            check(panel.count_pixels(texty, (150, 490, 397, 517)) > 60,
                  "the chosen access point's name is not on its button")

            app.click(*NAME_BUTTON)
            app.wait_until(name_entry_shown, "the account name entry at the top")
            app.click(*NAME_EDIT_BOX)
            app.type(ACCOUNT_NAME)
            app.wait_until(lambda s: s.count_pixels(lambda r, g, b: max(r, g, b) < 90, (440, 28, 750, 55)) > 150,
                           "the typed name in the entry")
            app.screenshot(shot_path("report-setup-name-entry.png"))
            app.click(*BESIDE)  # the entry leaves: the name is taken
            named = app.wait_until(lambda s: set_up_panel_shown(s)
                                   and s.count_pixels(texty, (150, 408, 397, 435)) > 60,
                                   "the set-up panel with the name on its button")
            app.screenshot(shot_path("report-setup-named.png"))
            del named

            # Graded, the report starts at once; with too few sweeps for the grading yet, the wait
            # alert's WAIT hands the start to the scene, which asks once the access point is graded.
            app.click(*CREATE_REPORT)
            answered = []

            def report_started(shot):
                if "__TMP.png" in home.data_files():
                    return True
                if shot.count_pixels(blue_button, (280, 200, 680, 440)) > 500:
                    answered.append(True)
                    app.click(*button_centre(shot, blue_button, (280, 200, 680, 440)))
                return False
            app.wait_until(report_started, "the report's capture of the window in the data folder", timeout=60)
            print("report started after %d answered alert(s)" % len(answered))

            # The preview: the report page on white, Save at the top right.
            app.wait_until(lambda s: s.count_pixels(bright, (80, 118, 880, 600)) > 150000,
                           "the report preview", timeout=60)
            app.screenshot(shot_path("report-preview.png"))
            app.click(*SAVE_BUTTON)
            app.wait_until(lambda s: any(f.endswith(".pdf") for f in home.data_files()),
                           "the report's PDF in the data folder")
            alert = app.wait_until(lambda s: s.count_pixels(blue_button, (280, 200, 680, 440)) > 500,
                                   "the alert that tells where the report went")
            app.screenshot(shot_path("report-saved.png"))
            app.click(*button_centre(alert, blue_button, (280, 200, 680, 440)))
            app.wait_until(lambda s: "__TMP.png" not in home.data_files(),
                           "the window capture deleted once the preview closed")
            check(app.close() == 0, "the program did not close cleanly")
        pdfs = [f for f in home.data_files() if f.endswith(".pdf")]
        check(len(pdfs) == 1 and os.sep not in pdfs[0], "the reports in the data folder: %r" % pdfs)
        check_pdf(os.path.join(home.data_folder, pdfs[0]))
        name = home.value("config0.account_name")
        if isinstance(name, bytes):
            name = name.decode("utf-8", "replace")
        check(name == ACCOUNT_NAME, "the saved account name is %r" % (name,))
        print("ok: account name %s saved, the report sequence captured the window" % name)


if __name__ == "__main__":
    sys.exit(run_test(test))
