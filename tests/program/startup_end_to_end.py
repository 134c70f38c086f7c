#!/usr/bin/python3
"""Starts the real tavik three times in a fresh home folder and closes its window
as a window manager would.

Run 1, a first launch: the window "Tavik" opens; the live history and the
settings store exist, with the defaults in all four configurations; an empty
legacy settings file is gone. A value changed in the store behind the program's
back is overwritten when the window closes, because configuration 0 is saved.
Run 2, settings of an older generation (version key 10): the defaults come back
in every slot; a non-empty legacy settings file is kept.
Run 3, settings of the current generation: configuration 0 is loaded as stored
and no slot is reset.

Usage: startup_end_to_end.py PATH_TO_TAVIK (see tavik_driver.py for what it needs).
"""
import os
import sqlite3
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tavik_driver import Failure, Home, Program, check, run_test  # noqa: E402

DEFAULT_GRATICULE = 31


def run_once(binary, home, while_running):
    """Starts the program, waits for its window, calls while_running, closes the
    window with one request and checks the exit status."""
    with Program(binary, home) as program:
        # The window exists once start-up made it; the store and the live history
        # were written before that.
        while_running()
        status = program.close()
        check(status == 0, "exit status %d\n--- program output ---\n%s" % (status, program.output()))


def slot_keys(slot, name):
    return "config%d.%s" % (slot, name)


def first_launch(binary, home):
    home.write_file(home.legacy_settings, "")

    def while_running():
        check(not os.path.exists(home.legacy_settings), "the empty legacy settings file was not deleted")
        check(os.path.exists(home.store), "no settings store at " + home.store)
        for slot in range(4):
            check(home.value(slot_keys(slot, "app_version")) == 11, "slot %d has no version 11" % slot)
            check(home.value(slot_keys(slot, "version")) == 7, "slot %d has no layout 7" % slot)
            check(home.value(slot_keys(slot, "graticule")) == DEFAULT_GRATICULE, "slot %d not default" % slot)
        check(os.path.exists(home.live_history), "no live history at " + home.live_history)
        db = sqlite3.connect(home.live_history, timeout=10)
        try:
            tables = {row[0] for row in db.execute("SELECT name FROM sqlite_master WHERE type = 'table'")}
        finally:
            db.close()
        check({"INFO", "HARDWARE_INFO", "APP_STATE", "EVENTS"} <= tables, "live history tables %s" % tables)
        # Changed behind the program's back: the save at the close must put it back.
        home.set_value(slot_keys(0, "graticule"), 5)

    run_once(binary, home, while_running)
    check(home.value(slot_keys(0, "graticule")) == DEFAULT_GRATICULE,
          "configuration 0 was not saved when the window closed")
    uuid = home.value("UUID")
    check(isinstance(uuid, str) and len(uuid) == 32 and all(c in "0123456789abcdef" for c in uuid),
          "installation identifier %r" % (uuid,))
    check(home.value("DemoFirstRunTimestamp") is not None, "no demo first-run time")


def older_generation(binary, home):
    home.write_file(home.legacy_settings, "<?xml version=\"1.0\"?><userDefaultRoot/>\n")
    home.set_value(slot_keys(0, "app_version"), 10)
    for slot in range(4):
        home.set_value(slot_keys(slot, "graticule"), 7)
        home.set_value(slot_keys(slot, "account_name"), "old account")

    run_once(binary, home, lambda: None)
    check(os.path.exists(home.legacy_settings), "a non-empty legacy settings file was deleted")
    for slot in range(4):
        check(home.value(slot_keys(slot, "app_version")) == 11, "slot %d not rewritten" % slot)
        check(home.value(slot_keys(slot, "graticule")) == DEFAULT_GRATICULE, "slot %d graticule kept" % slot)
        check(home.value(slot_keys(slot, "account_name")) == "", "slot %d account name kept" % slot)


def current_generation(binary, home):
    home.set_value(slot_keys(0, "graticule"), 9)
    home.set_value(slot_keys(1, "graticule"), 9)

    run_once(binary, home, lambda: None)
    check(home.value(slot_keys(0, "graticule")) == 9, "configuration 0 was not loaded as stored")
    check(home.value(slot_keys(1, "graticule")) == 9, "configuration 1 was reset")


def test(binary):
    steps = [("first launch", first_launch), ("version key 10", older_generation),
             ("version key 11", current_generation)]
    with Home() as home:
        for name, step in steps:
            started = time.monotonic()
            try:
                step(binary, home)
            except Failure as failure:
                raise Failure("%s: %s" % (name, failure))  # later runs build on this one's files
            print("ok: %s (%.1f s)" % (name, time.monotonic() - started))


if __name__ == "__main__":
    sys.exit(run_test(test))
