#!/usr/bin/python3
"""Two hazards of a busy desktop, met by the real program.

A settings store that another process holds locked through the whole start-up:
the program starts anyway (its settings in memory for this run) and says so in an
alert, and afterwards
the store still holds the user's settings byte for byte and nothing was set
aside as if it were damaged.

A settings store the user may read but not write (the file read-only, or its
folder): the same alert, the store left as it was; the run's settings could not
outlast it, and the user is told so instead of losing them at the exit.

A second copy started while the first runs: it says so on standard error and in
a small window of its own, ends when that window is closed, and the first
copy's live history keeps its oldest event (the second copy never opened it).

Usage: single_copy_and_locked_store_end_to_end.py PATH_TO_TAVIK
"""
import os
import shutil
import sqlite3
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tavik_driver import Home, Program, alert_button, check, output_folder, run_test, wait_for  # noqa: E402

USER_GRATICULE = 9  # not the default 31


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def oldest_event(home):
    db = sqlite3.connect("file:%s?mode=ro" % home.live_history, uri=True, timeout=10)
    try:
        return db.execute("SELECT id, timestamp FROM EVENTS ORDER BY id LIMIT 1").fetchone()
    finally:
        db.close()


def event_count(home):
    db = sqlite3.connect("file:%s?mode=ro" % home.live_history, uri=True, timeout=10)
    try:
        return db.execute("SELECT COUNT(*) FROM EVENTS").fetchone()[0]
    finally:
        db.close()


def locked_store(binary, home):
    with Program(binary, home, name="first-run") as app:
        check(app.close() == 0, "the first run did not end cleanly")
    home.set_value("config0.graticule", USER_GRATICULE)
    before = read_bytes(home.store)

    # Held past the store's busy timeout: the whole start-up runs while it is locked.
    locker = sqlite3.connect(home.store, timeout=10, isolation_level=None)
    locker.execute("BEGIN EXCLUSIVE")
    try:
        with Program(binary, home, name="locked-store") as app:
            locker.execute("ROLLBACK")
            os.makedirs(output_folder(), exist_ok=True)
            shot = app.wait_until(lambda s: alert_button(s) is not None, "the settings-in-memory alert")
            shutil.copy(shot.path, os.path.join(output_folder(), "settings-in-memory.png"))
            app.click(*alert_button(shot))
            app.wait_until(lambda s: alert_button(s) is None, "the alert dismissed")
            status = app.close()
            output = app.output()
    finally:
        locker.close()
    check(status == 0, "exit status %d with the store locked\n%s" % (status, output))
    check("left untouched" in output, "the program did not say its settings are in memory:\n" + output)
    check(read_bytes(home.store) == before, "the locked store was changed")
    folder = os.path.dirname(home.store)
    aside = [name for name in os.listdir(folder) if "corrupt" in name]
    check(not aside, "the locked store was set aside: %s" % aside)
    check(home.value("config0.graticule") == USER_GRATICULE, "the user's setting is gone")


def unwritable_store(binary, home):
    home.set_value("config0.graticule", USER_GRATICULE)
    folder = os.path.dirname(home.store)
    for what, file_mode, folder_mode in (("read-only-file", 0o444, 0o755), ("read-only-folder", 0o644, 0o555)):
        before = read_bytes(home.store)
        os.chmod(home.store, file_mode)
        os.chmod(folder, folder_mode)
        try:
            with Program(binary, home, name=what, obey_file_modes=True) as app:
                shot = app.wait_until(lambda s: alert_button(s) is not None, "the settings-in-memory alert (%s)" % what)
                shutil.copy(shot.path, os.path.join(output_folder(), "settings-in-memory-%s.png" % what))
                app.click(*alert_button(shot))
                app.wait_until(lambda s: alert_button(s) is None, "the alert dismissed")
                status = app.close()
                output = app.output()
        finally:
            os.chmod(folder, 0o755)
            os.chmod(home.store, 0o644)
        check(status == 0, "exit status %d with the store %s\n%s" % (status, what, output))
        check("left untouched" in output, "the program did not say its settings are in memory:\n" + output)
        check(read_bytes(home.store) == before, "the store was changed (%s)" % what)
        check(home.value("config0.graticule") == USER_GRATICULE, "the user's setting is gone (%s)" % what)


def second_copy(binary, home):
    with Program(binary, home, name="first-copy") as first:
        wait_for(lambda: os.path.exists(home.live_history) and oldest_event(home) is not None,
                 "the first copy's live history holds an event")
        oldest = oldest_event(home)
        with Program(binary, home, name="second-copy") as second:
            width, height = second.window_size()
            check(width < 960 and height < 640, "the second copy opened a full window (%dx%d)" % (width, height))
            os.makedirs(output_folder(), exist_ok=True)
            shot = second.screenshot(os.path.join(output_folder(), "already-running.png"))
            text = shot.count_pixels(lambda r, g, b: r > 150 and g > 150 and b > 150)
            check(text > 200, "no message drawn in the second copy's window (%d light pixels)" % text)
            wait_for(lambda: "already running" in second.output(), "the second copy says so on stderr")
            check(second.close() == 0, "the second copy did not end when its window was closed")
        check(first.running(), "the first copy ended when the second started")
        check(oldest_event(home) == oldest,
              "the first copy's live history lost its oldest event %s: now %s" % (oldest, oldest_event(home)))
        count = event_count(home)
        wait_for(lambda: event_count(home) > count, "the first copy goes on recording")
        check(first.close() == 0, "the first copy did not end cleanly")


def test(binary):
    with Home() as home:
        os.makedirs(output_folder(), exist_ok=True)
        locked_store(binary, home)
        unwritable_store(binary, home)
        second_copy(binary, home)


if __name__ == "__main__":
    sys.exit(run_test(test))
