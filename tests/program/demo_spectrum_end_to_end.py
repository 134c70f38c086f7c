#!/usr/bin/python3
"""Starts the real tavik in a fresh home folder with no accessory and looks at its
window: within 5 s of the window appearing, the default demo's 2.4 GHz spectrum
must be drawn (trace-coloured pixels inside the upper plot) with the graticule
around it (grey border lines). A second run with the demo set to the 900 MHz
model must show that model's sub-GHz band (saved as band 2 when the window
closes) in the same way.

Usage: demo_spectrum_end_to_end.py PATH_TO_TAVIK (needs DISPLAY, xdotool, ImageMagick's import).
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from startup_end_to_end import Failure, Home, Program, check  # noqa: E402

SPECTRUM_WITHIN_S = 5.0
TOOL_BAR_HEIGHT = 75  # points of the desktop's interface class, at the bottom
TRACE_PIXELS_NEEDED = 500
SUB_GHZ_DEMO = bytes([3, 4, 1, 0])  # the 900 MHz model playing its US recording


def window_pixels(window_id):
    """The window's pixels as (width, height, RGB bytes)."""
    geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(window_id)],
                              capture_output=True, text=True, check=True).stdout
    fields = dict(line.split("=", 1) for line in geometry.split() if "=" in line)
    width, height = int(fields["WIDTH"]), int(fields["HEIGHT"])
    raw = subprocess.run(["import", "-silent", "-window", str(window_id), "-depth", "8", "rgb:-"],
                         capture_output=True, check=True).stdout
    check(len(raw) >= width * height * 3, "short screenshot: %d bytes for %dx%d" % (len(raw), width, height))
    return width, height, raw


def looks_at(width, height, raw):
    """(trace-coloured pixels inside the upper plot, grey pixels on its left border)."""
    plot_bottom = height - TOOL_BAR_HEIGHT  # in rows from the top
    upper_bottom = plot_bottom // 2
    coloured = 0
    for y in range(3, upper_bottom - 3):
        row = y * width * 3
        for x in range(3, width - 3):
            r, g, b = raw[row + 3 * x], raw[row + 3 * x + 1], raw[row + 3 * x + 2]
            if max(r, g, b) - min(r, g, b) >= 60:
                coloured += 1
    grey = 0
    for y in range(2, upper_bottom - 2):
        r, g, b = raw[y * width * 3], raw[y * width * 3 + 1], raw[y * width * 3 + 2]
        if r > 60 and max(r, g, b) - min(r, g, b) < 16:
            grey += 1
    return coloured, grey, upper_bottom - 4


def expect_spectrum(binary, home, label):
    program = Program(binary, home)
    try:
        window_id = program.find_window()
        appeared = time.monotonic()
        best = (0, 0, 1)
        while True:
            coloured, grey, rows = looks_at(*window_pixels(window_id))
            best = max(best, (coloured, grey, rows))
            if coloured >= TRACE_PIXELS_NEEDED and grey >= rows * 0.9:
                break
            if time.monotonic() - appeared > SPECTRUM_WITHIN_S:
                raise Failure("%s: after %.0f s %d trace pixels (need %d), %d of %d border rows grey" %
                              (label, SPECTRUM_WITHIN_S, best[0], TRACE_PIXELS_NEEDED, best[1], best[2]))
            time.sleep(0.25)
        status = program.close_and_wait(window_id)
    except Failure as failure:
        program.stop()
        raise Failure("%s\n--- program output ---\n%s" % (failure, program.output()))
    check(status == 0, "%s: exit status %d" % (label, status))


def saved_band(home):
    settings = home.value("config0.spectrum_settings")
    check(isinstance(settings, bytes) and len(settings) >= 8, "no spectrum settings saved")
    return int.from_bytes(settings[4:8], "little", signed=True)


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    binary = os.path.abspath(sys.argv[1])
    root = tempfile.mkdtemp(prefix="tavik-demo-e2e-")
    home = Home(root)
    try:
        expect_spectrum(binary, home, "default demo")
        check(saved_band(home) == 0, "the default demo did not show the 2.4 GHz band")
        print("ok: the default demo's 2.4 GHz spectrum")
        home.set_value("config0.demo", SUB_GHZ_DEMO)
        expect_spectrum(binary, home, "sub-GHz demo")
        check(saved_band(home) == 2, "the 900 MHz demo did not show the sub-GHz band")
        print("ok: the 900 MHz demo's sub-GHz spectrum")
    except Failure as failure:
        print("FAILED: %s" % failure)
        return 1
    finally:
        shutil.rmtree(root, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
