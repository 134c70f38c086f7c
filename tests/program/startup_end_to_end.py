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

Usage: startup_end_to_end.py PATH_TO_TAVIK (needs DISPLAY, xdotool, python3-xlib).
"""
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

from Xlib import X, display, protocol

START_TIMEOUT_S = 60
EXIT_TIMEOUT_S = 60
CLOSE_RETRY_S = 5
DEFAULT_GRATICULE = 31


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class Home:
    def __init__(self, root):
        self.root = root
        self.env = dict(os.environ)
        self.env.update(
            HOME=root,
            XDG_CONFIG_HOME=os.path.join(root, ".config"),
            XDG_CACHE_HOME=os.path.join(root, ".cache"),
            XDG_DATA_HOME=os.path.join(root, ".local", "share"),
        )
        self.env.pop("XDG_DOCUMENTS_DIR", None)
        self.store = os.path.join(root, ".config", "Tavik", "UserDefault.db")
        self.legacy = os.path.join(root, ".cache", "Tavik", "UserDefault.xml")
        self.history = os.path.join(root, "Documents", "Tavik", "TEMP", "history.db")

    def write_legacy(self, contents):
        os.makedirs(os.path.dirname(self.legacy), exist_ok=True)
        with open(self.legacy, "w") as out:
            out.write(contents)

    def connect(self, path):
        return sqlite3.connect(path, timeout=10)

    def value(self, key):
        with self.connect(self.store) as db:
            row = db.execute("SELECT value FROM user_default WHERE key = ?", (key,)).fetchone()
        return None if row is None else row[0]

    def set_value(self, key, value):
        with self.connect(self.store) as db:
            db.execute("INSERT OR REPLACE INTO user_default(key, value) VALUES(?, ?)", (key, value))


class Program:
    def __init__(self, binary, home):
        self.home = home
        self.log = tempfile.TemporaryFile()
        self.process = subprocess.Popen([binary], env=home.env, stdout=self.log, stderr=subprocess.STDOUT,
                                        stdin=subprocess.DEVNULL)

    def output(self):
        self.log.seek(0)
        return self.log.read().decode("utf-8", "replace")

    def find_window(self):
        # Only this process's window: other tests may have windows on the same display.
        command = ["xdotool", "search", "--sync", "--pid", str(self.process.pid), "--name", "^Tavik$"]
        try:
            found = subprocess.run(command, capture_output=True, text=True, timeout=START_TIMEOUT_S)
        except subprocess.TimeoutExpired:
            raise Failure("no window named Tavik within %d s" % START_TIMEOUT_S)
        ids = found.stdout.split()
        check(found.returncode == 0 and ids, "xdotool found no window: " + found.stderr)
        return int(ids[0])

    def close_window(self, window_id):
        screen = display.Display()
        window = screen.create_resource_object("window", window_id)
        protocols = screen.intern_atom("WM_PROTOCOLS")
        delete = screen.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                             data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event, event_mask=X.NoEventMask)
        screen.flush()
        screen.close()

    def close_and_wait(self, window_id):
        """Asks the window to close and waits for the exit. The request is sent
        again (as a user would click again) when the program has not ended within
        CLOSE_RETRY_S: under Xvfb a first request is now and then not seen."""
        deadline = time.monotonic() + EXIT_TIMEOUT_S
        requests = 0
        while time.monotonic() < deadline:
            self.close_window(window_id)
            requests += 1
            try:
                status = self.process.wait(timeout=CLOSE_RETRY_S)
                if requests > 1:
                    print("note: the window closed after %d close requests" % requests)
                return status
            except subprocess.TimeoutExpired:
                pass
        self.process.kill()
        self.process.wait()
        raise Failure("the program did not end within %d s of %d close requests" % (EXIT_TIMEOUT_S, requests))

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def run_once(binary, home, while_running):
    """Starts the program, waits for its window, calls while_running, closes the
    window and returns the exit status."""
    program = Program(binary, home)
    try:
        window_id = program.find_window()
        # The window exists once start-up made it; the store and the live history
        # were written before that.
        while_running()
        status = program.close_and_wait(window_id)
    except Failure as failure:
        program.stop()
        raise Failure("%s\n--- program output ---\n%s" % (failure, program.output()))
    check(status == 0, "exit status %d\n--- program output ---\n%s" % (status, program.output()))
    return status


def slot_keys(slot, name):
    return "config%d.%s" % (slot, name)


def first_launch(binary, home):
    home.write_legacy("")

    def while_running():
        check(not os.path.exists(home.legacy), "the empty legacy settings file was not deleted")
        check(os.path.exists(home.store), "no settings store at " + home.store)
        for slot in range(4):
            check(home.value(slot_keys(slot, "app_version")) == 11, "slot %d has no version 11" % slot)
            check(home.value(slot_keys(slot, "version")) == 7, "slot %d has no layout 7" % slot)
            check(home.value(slot_keys(slot, "graticule")) == DEFAULT_GRATICULE, "slot %d not default" % slot)
        check(os.path.exists(home.history), "no live history at " + home.history)
        with home.connect(home.history) as db:
            tables = {row[0] for row in db.execute("SELECT name FROM sqlite_master WHERE type = 'table'")}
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
    home.write_legacy("<?xml version=\"1.0\"?><userDefaultRoot/>\n")
    home.set_value(slot_keys(0, "app_version"), 10)
    for slot in range(4):
        home.set_value(slot_keys(slot, "graticule"), 7)
        home.set_value(slot_keys(slot, "account_name"), "old account")

    run_once(binary, home, lambda: None)
    check(os.path.exists(home.legacy), "a non-empty legacy settings file was deleted")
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


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    binary = os.path.abspath(sys.argv[1])
    root = tempfile.mkdtemp(prefix="tavik-e2e-")
    home = Home(root)
    steps = [("first launch", first_launch), ("version key 10", older_generation),
             ("version key 11", current_generation)]
    passed = failed = 0
    try:
        for name, step in steps:
            started = time.monotonic()
            try:
                step(binary, home)
                passed += 1
                print("ok: %s (%.1f s)" % (name, time.monotonic() - started))
            except Failure as failure:
                failed += 1
                print("FAILED: %s: %s" % (name, failure))
                break  # later runs build on this one's files
    finally:
        shutil.rmtree(root, ignore_errors=True)
    print("%d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
