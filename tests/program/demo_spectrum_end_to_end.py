#!/usr/bin/python3
"""Starts the real tavik in a fresh home folder with no accessory and looks at its
window: the default demo's 2.4 GHz spectrum must be drawn (trace-coloured pixels inside the upper plot) with the graticule
around it (grey border lines). A second run with the demo set to the 900 MHz
model must show that model's sub-GHz band (saved as band 2 when the window
closes) in the same way. After the first run's clean exit, history.db alone holds
the sweeps it showed.

Usage: demo_spectrum_end_to_end.py PATH_TO_TAVIK (see tavik_driver.py for what it needs).
"""
import os
import shutil
import sqlite3
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tavik_driver import Home, Program, check, run_test  # noqa: E402

# How soon the spectrum shows is a speed figure (printed, and in bench/); the test
# only bounds it generously, so that a machine busy with other tests does not fail it.
SPECTRUM_WITHIN_S = 60.0
TOOL_BAR_HEIGHT = 75  # points of the desktop's interface class, at the bottom
TRACE_PIXELS_NEEDED = 500
SUB_GHZ_DEMO = bytes([3, 4, 1, 0])  # the 900 MHz model playing its US recording


def coloured(r, g, b):
    return max(r, g, b) - min(r, g, b) >= 60


def grey(r, g, b):
    return r > 60 and max(r, g, b) - min(r, g, b) < 16


def shows_spectrum(shot):
    """Trace-coloured pixels inside the upper plot, grey pixels down its left border."""
    upper_bottom = (shot.height - TOOL_BAR_HEIGHT) // 2  # in rows from the top
    trace = shot.count_pixels(coloured, (3, 3, shot.width - 3, upper_bottom - 3))
    border = shot.count_pixels(grey, (0, 2, 1, upper_bottom - 2))
    return trace >= TRACE_PIXELS_NEEDED and border >= (upper_bottom - 4) * 0.9


def expect_spectrum(binary, home, label):
    with Program(binary, home, name="demo_spectrum_end_to_end-" + label.replace(" ", "-")) as program:
        appeared = time.monotonic()
        program.wait_until(shows_spectrum, "%s: the spectrum drawn in its graticule" % label,
                           timeout=SPECTRUM_WITHIN_S)
        print("%s: spectrum on screen %.1f s after the window appeared" % (label, time.monotonic() - appeared))
        status = program.close()
    check(status == 0, "%s: exit status %d" % (label, status))


def history_left_whole(home):
    """After a clean exit the live history is one file: a copy of it alone opens
    with the sweeps that were on screen, in the default rollback journal."""
    for side in ("-journal", "-wal", "-shm"):
        check(not os.path.exists(home.live_history + side), "history.db%s left beside the history" % side)
    folder = tempfile.mkdtemp(prefix="tavik-history-copy-")
    try:
        copy = os.path.join(folder, "history.db")
        shutil.copyfile(home.live_history, copy)
        with open(copy, "rb") as f:
            header = f.read(100)
        check(header[18:20] == b"\x01\x01", "history.db header bytes 18-19 %r, not the rollback journal"
              % header[18:20])
        db = sqlite3.connect(copy)
        try:
            sweeps = db.execute("SELECT COUNT(*) FROM EVENTS WHERE event_type = 2").fetchone()[0]
            mode = db.execute("PRAGMA journal_mode").fetchone()[0]
        finally:
            db.close()
        check(sweeps > 0, "the copy of history.db holds no sweep")
        check(mode == "delete", "history.db journal mode %s" % mode)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def saved_band(home):
    settings = home.value("config0.spectrum_settings")
    check(isinstance(settings, bytes) and len(settings) >= 8, "no spectrum settings saved")
    return int.from_bytes(settings[4:8], "little", signed=True)


def test(binary):
    with Home() as home:
        expect_spectrum(binary, home, "default demo")
        check(saved_band(home) == 0, "the default demo did not show the 2.4 GHz band")
        history_left_whole(home)
        print("ok: the default demo's 2.4 GHz spectrum")
        home.set_value("config0.demo", SUB_GHZ_DEMO)
        expect_spectrum(binary, home, "sub-GHz demo")
        check(saved_band(home) == 2, "the 900 MHz demo did not show the sub-GHz band")
        print("ok: the 900 MHz demo's sub-GHz spectrum")


if __name__ == "__main__":
    sys.exit(run_test(test))
