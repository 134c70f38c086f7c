#!/usr/bin/python3
"""The capture menu under faults, through the real program:

- a capture 100 bytes short is refused with the same alert as one cut to half (the
  damaged-capture message), not the one of a file that is no capture, and is left as it was;
- a 2 GB capture (sparse, so the suite stays fast and light on the disk) starts opening and a
  close request right after SELECT ends the program within 2 s more than three idle closes take;
- the program's temporary folder holds nothing after a capture is opened, after LIVE and after
  the exit; a capture with a journal beside it is read from a private copy there, which goes at
  LIVE, at the exit, and, after a kill -9, at the next start;
- kill -9 in the middle of a save under a new name leaves no file under that name and none that
  the capture list shows; the next start removes the hidden part it left.

Screenshots stay in program-tests/capture_faults_end_to_end/ in the build folder.
Usage: capture_faults_end_to_end.py PATH_TO_TAVIK (see tavik_driver.py for what it needs).
"""
import os
import shutil
import signal
import sqlite3
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tavik_driver import Failure, Home, Program, alert_button, check, output_folder, run_test, wait_for  # noqa: E402
from capture_menu_end_to_end import (BESIDE, LIVE_BUTTON, REPLAY_BUTTON, close_menu, dismiss_alert,  # noqa: E402
                                     enter_capture_name, open_menu, open_the_only_capture, segment_selected,
                                     slide_play_bar_in, sweeps)

GIB = 1 << 30


def copy_history(home, path, extra_events=0):
    """A capture made of the live history as it is committed now, with extra sweeps after it."""
    source = sqlite3.connect("file:%s?mode=ro" % home.live_history, uri=True, timeout=10)
    target = sqlite3.connect(path)
    try:
        source.backup(target)
        if extra_events:
            with target:
                target.execute(
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                    "INSERT INTO EVENTS(timestamp, event_type, appstate_index, data) "
                    "SELECT (SELECT MAX(timestamp) FROM EVENTS) + i, 2, "
                    "(SELECT MAX(appstate_index) FROM EVENTS), randomblob(256) FROM n", (extra_events,))
    finally:
        target.close()
        source.close()
    return path


def only(home, *names):
    """Leaves of the captures in the data folder only those named, the first the newest."""
    shelf = os.path.join(home.documents, "shelf")
    os.makedirs(shelf, exist_ok=True)
    for name in os.listdir(home.data_folder):
        if name.endswith(".db") and name not in names:
            shutil.move(os.path.join(home.data_folder, name), os.path.join(shelf, name))
    for name in names:
        if not os.path.exists(os.path.join(home.data_folder, name)):
            shutil.move(os.path.join(shelf, name), os.path.join(home.data_folder, name))
    now = time.time()
    for age, name in enumerate(names):
        os.utime(os.path.join(home.data_folder, name), (now - age, now - age))


def start_save(app, home, name):
    """Saves the capture under name and returns once its hidden part is in the data folder: the
    save is under way, not yet under the name."""
    enter_capture_name(app, name)
    app.click(*BESIDE)
    deadline = time.monotonic() + 60
    while not any(entry.startswith(".tavik-save-") for entry in os.listdir(home.data_folder)):
        check(time.monotonic() < deadline, "no save under way 60 s after the name was given")
        check(not os.path.exists(os.path.join(home.data_folder, name + ".db")),
              "the save ended before it could be interrupted")
        time.sleep(0.002)


def temp_entries(home):
    return sorted(os.listdir(home.temp))


def read(path):
    with open(path, "rb") as f:
        return f.read()


def alert_box(shot):
    """The alert's text (its light pixels; what lies behind the alert shows through its panel),
    to compare alerts by."""
    top = alert_button(shot)[1] - 120
    return tuple(x + shot.width * y for y in range(top, top + 100) for x in range(290, 670)
                 if min(shot.pixel(x, y)) > 200)


def refusal(app, home, name, keep):
    """Opens the capture `name` (the newest) and returns the alert it raised."""
    open_menu(app)
    open_the_only_capture(app)
    shot = app.wait_until(lambda s: alert_button(s) is not None, "an alert for %s" % name)
    # The alert fades in: its text is read once it has come to rest.
    text = alert_box(app.wait_at_rest("the alert for %s faded in" % name, measure=alert_box))
    dismiss_alert(app, "an alert for %s" % name)
    shutil.copy(shot.path, os.path.join(keep, "refused-%s.png" % name[:-3]))
    app.wait_until(lambda s: segment_selected(s, LIVE_BUTTON), "live again after refusing %s" % name)
    close_menu(app)
    return text


def open_capture(app, name):
    open_menu(app)
    open_the_only_capture(app)
    app.wait_until(lambda s: segment_selected(s, REPLAY_BUTTON), "REPLAY selected after opening %s" % name)


def go_live(app):
    app.click(*LIVE_BUTTON)
    app.wait_until(lambda s: segment_selected(s, LIVE_BUTTON), "LIVE selected")


def test(binary):
    keep = output_folder()
    os.makedirs(keep, exist_ok=True)
    with Home(private_temp=True) as home:
        with Program(binary, home, name="refusals") as app:
            wait_for(lambda: sweeps(home.live_history) >= 20, "20 sweeps in the live history")
            slide_play_bar_in(app)
            base = read(copy_history(home, os.path.join(home.data_folder, "base.db")))
            cases = {"notes.db": b"Captures go in this folder; these are only notes.\n",
                     "half.db": base[:len(base) // 2], "short.db": base[:-100]}
            for name, contents in cases.items():
                home.write_file(os.path.join("Documents", "Tavik", name), contents)
            alerts = {}
            for name in ("notes.db", "half.db", "short.db"):
                only(home, name)
                alerts[name] = refusal(app, home, name, keep)
                check(read(os.path.join(home.data_folder, name)) == cases[name], "%s changed" % name)
            check(alerts["short.db"] == alerts["half.db"],
                  "a capture 100 bytes short is not refused with the damaged-capture message")
            check(alerts["short.db"] != alerts["notes.db"], "the damaged and the not-a-capture messages look alike")
            print("a capture 100 bytes short refused as damaged, left as it was")

            # Read in place: nothing in the temporary folder while it replays, nor after LIVE.
            only(home, "base.db")
            open_capture(app, "base.db")
            check(temp_entries(home) == [], "the temporary folder holds %s during a replay" % temp_entries(home))
            go_live(app)
            # A journal beside it: read from a private copy, which goes at LIVE.
            shutil.copy(os.path.join(home.data_folder, "base.db"), os.path.join(home.data_folder, "journal.db"))
            home.write_file(os.path.join("Documents", "Tavik", "journal.db-journal"), b"")
            close_menu(app)
            only(home, "journal.db")
            open_capture(app, "journal.db")
            check(temp_entries(home) != [], "no private copy of a capture with a journal beside it")
            go_live(app)
            check(temp_entries(home) == [], "the private copy stayed after LIVE: %s" % temp_entries(home))
            close_menu(app)
            open_capture(app, "journal.db")
            close_menu(app)
            check(app.close() == 0, "the program did not end cleanly during a replay")
        check(temp_entries(home) == [], "the private copy stayed after the exit: %s" % temp_entries(home))
        print("temporary folder empty after open, LIVE and exit")

        with Program(binary, home, name="killed-in-replay") as app:
            slide_play_bar_in(app)
            open_capture(app, "journal.db")
            check(temp_entries(home) != [], "no private copy to leave behind")
            app.process.send_signal(signal.SIGKILL)
            app.process.wait()
        check(temp_entries(home) != [], "nothing left behind by the kill")

        with Program(binary, home, name="after-the-kill") as app:
            check(temp_entries(home) == [], "the next start left the killed copy's files: %s" % temp_entries(home))
            print("the next start removed what the kill left in the temporary folder")

            # A big capture to save from, so that a kill falls in the middle of its save.
            wait_for(lambda: sweeps(home.live_history) >= 5, "sweeps in the live history")
            copy_history(home, os.path.join(home.data_folder, "big.db"), extra_events=300000)
            only(home, "big.db")
            slide_play_bar_in(app)
            open_capture(app, "big.db")
            start_save(app, home, "interrupted")
            app.process.send_signal(signal.SIGKILL)
            app.process.wait()
        left = sorted(os.listdir(home.data_folder))
        check("interrupted.db" not in left, "the interrupted save left interrupted.db")
        check([n for n in left if n.lower().endswith(".db")] == ["big.db"],
              "the capture list would show more than big.db: %s" % left)

        with Program(binary, home, name="after-the-interrupted-save") as app:
            left = sorted(os.listdir(home.data_folder))
            check(not any(name.startswith(".tavik-save-") for name in left), "the save's part stayed: %s" % left)
            print("a kill in the middle of a save left nothing the list shows; the next start removed its part")
            closing = time.monotonic()
            check(app.close() == 0, "the program did not end cleanly")
            idle_close = time.monotonic() - closing

        # 2 GB: a real capture's pages and a sparse tail that its header counts.
        big = bytearray(base)
        page_size = struct.unpack(">H", big[16:18])[0] or 65536
        pages = 2 * GIB // page_size
        big[28:32] = struct.pack(">I", pages)
        path = os.path.join(home.data_folder, "two gigabytes.db")
        with open(path, "wb") as f:
            f.write(big)
            f.truncate(pages * page_size)
        only(home, "two gigabytes.db")
        with Program(binary, home, name="two-gigabytes") as app:
            slide_play_bar_in(app)
            open_menu(app)
            open_the_only_capture(app)
            asked = time.monotonic()
            app.request_close()
            try:
                status = app.process.wait(timeout=20)
            except Exception:
                raise Failure("the program did not end within 20 s of a close request during the open")
            took = time.monotonic() - asked
            print("2 GB capture: the close request was honoured in %.2f s (an idle program's close %.2f s)"
                  % (took, idle_close))
            # The idle close a moment ago is this machine's pace in this run: a close that waits
            # for the open to end (seconds of reading, also on a quiet machine) still stands out,
            # while a loaded machine that slows both closes alike does not fail the test.
            limit = 2.0 + 3.0 * idle_close
            check(took <= limit, "the close request took %.1f s during the open of a 2 GB capture, more than "
                  "%.1f s (an idle program's close took %.2f s)" % (took, limit, idle_close))
            check(status == 0, "exit status %d" % status)
        os.remove(path)
        check(temp_entries(home) == [], "files left in the temporary folder: %s" % temp_entries(home))


if __name__ == "__main__":
    sys.exit(run_test(test))
