"""Drives the real tavik program for end-to-end tests.

Every launch gets an X server of its own (Xvfb, display number chosen by the
server itself through -displayfd), so no two tests ever see each other's
windows. A Home is a fresh folder standing in for the user's home, config,
cache and documents folders; several launches may share one Home to test what
the program keeps between runs.

    import sys
    from tavik_driver import Home, Program, Failure, run_test

    def test(binary):
        with Home() as home, Program(binary, home) as app:
            app.wait_until(lambda shot: shot.count_pixels(lambda r, g, b: b > 200) > 100,
                           "something blue on screen")
            app.click(480, 600)            # window pixels, (0, 0) the top-left corner
            app.drag([(100, 300), (300, 300)])
            app.key("Escape")
            app.screenshot("after-escape.png")   # a PNG to look at
            status = app.close()           # one WM_DELETE_WINDOW; fails when it was not honoured
        assert status == 0 and home.value("config0.graticule") == 31

    sys.exit(run_test(test))

With accessory="Pro" (or Tavik, J4x, Q7x, M6x, M3x) the program starts on a simulated
USB bus with a simulated accessory of that model plugged in, its vendor id and key in the
settings store (accessory_args=("--silent",) passes options to the simulator); app.accessory
acts on it and tells what it received:

        with Home() as home, Program(binary, home, accessory="Pro") as app:
            app.accessory.send("unplug")        # see tools/simulator/main.cpp for the commands
            app.accessory.count(5)              # spectrum commands received so far

On any failure inside a Program block, the program's output and its last
screenshot are kept under program-tests/<test name>/ in the working folder
(ctest runs these tests in the build folder), or $TAVIK_TEST_OUTPUT when set.

Needs /usr/bin/python3 with python3-xlib, python3-numpy, python3-pil, Xvfb, xdotool and ImageMagick.
"""
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

import select

import numpy as np
import Xlib.error
from PIL import Image
from Xlib import X, display, protocol

SCREEN_SIZE = (1280, 800)
# From the launch to the window and to its first frame. On two cores shared with other tests a
# start-up (fonts, shaders, the demo's recordings) has taken over a minute; the wait ends as soon
# as the frame is there, so only a program that never draws comes near it.
START_TIMEOUT_S = 180
# The program takes its window off the screen as soon as it sees a close request; a request
# still unseen after this long was lost.
CLOSE_SEEN_TIMEOUT_S = 10
# From the window's going to the exit: the shutdown writes the history out and, in a
# sanitizer build, checks the whole heap for leaks, which takes long on a busy machine.
EXIT_TIMEOUT_S = 60
# A program that left its window up after the first close request gets a second one, only to
# tell "the request was lost" from "the program does not react" in the failure message.
SECOND_REQUEST_WAIT_S = 10
FIRST_MODEL_POWER_DEMO = bytes([0, 1, 0, 0])  # the first model playing its Wi-Fi power recording
INPUT_SETTLE_S = 0.05  # lets a frame or two see one input step before the next
# How long the tests wait for what they watch: a run goes on as soon as it holds, and a machine
# busy with other tests can draw a frame a second, so only a real fault comes near it.
WAIT_TIMEOUT_S = 30.0
# Two looks at a part of the window count as alike below this mean difference per channel (0
# to 255): a text caret's blink or a dimmed plot's faint motion is not an animation under way.
ALIKE_BELOW = 0.5
REST_POLL_S = 0.1
# A wait's limit counts the frames the program is seen to draw as well as the seconds. With every
# core busy a program may draw a frame every few seconds, and a half-second fade then takes many
# times its wall-clock time: that is a slow machine, not a fault. A wait therefore fails only
# once its seconds have passed and it has seen as many new frames as a machine at ease shows in
# them, or once WAIT_CEILING_FACTOR times its seconds have passed however few frames came.
FRAMES_SEEN_PER_S = 5
WAIT_CEILING_FACTOR = 6
# A window that changes nowhere for this long has no animation under way, however busy the machine.
QUIET_S = 2.0


class Failure(Exception):
    """A check of an end-to-end test did not hold."""


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(condition, what, timeout=WAIT_TIMEOUT_S, interval=0.2):
    """Polls condition() (a file, the settings store, the live history: anything but the
    screen, which Program.wait_until watches) until it is true; fails with what, a
    description of the awaited state, after timeout seconds."""
    deadline = time.monotonic() + timeout
    while not condition():
        check(time.monotonic() < deadline, "after %.0f s still not %s" % (timeout, what))
        time.sleep(interval)


def test_name():
    return os.path.splitext(os.path.basename(sys.argv[0]))[0] or "program-test"


def output_folder(name=None):
    """Where a failing run leaves the program's output and its last screenshot."""
    root = os.environ.get("TAVIK_TEST_OUTPUT") or os.path.join(os.getcwd(), "program-tests")
    return os.path.join(root, name or test_name())


def start_virtual_display(screen=SCREEN_SIZE):
    """An Xvfb of its own (the server chooses its display number and tells it through
    -displayfd): returns the server's process and the display's name, such as ":12"."""
    read_end, write_end = os.pipe()
    try:
        server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % screen, "-nolisten", "tcp",
             "-noreset"], pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            stdin=subprocess.DEVNULL)
        os.close(write_end)
        write_end = -1
        text = b""
        while not text.endswith(b"\n"):
            chunk = os.read(read_end, 64)  # the server writes its number once it accepts clients
            if not chunk:
                raise Failure("Xvfb ended before it told its display number")
            text += chunk
    finally:
        os.close(read_end)
        if write_end >= 0:
            os.close(write_end)
    return server, ":" + text.decode().strip()


class Home:
    """A fresh home folder with its own config, cache and documents folders."""

    def __init__(self, root=None, private_temp=False):
        self.root = root or tempfile.mkdtemp(prefix="tavik-home-")
        self.config = os.path.join(self.root, ".config")
        self.cache = os.path.join(self.root, ".cache")
        self.documents = os.path.join(self.root, "Documents")
        self.store = os.path.join(self.config, "Tavik", "UserDefault.db")
        self.data_folder = os.path.join(self.documents, "Tavik")
        self.legacy_settings = os.path.join(self.cache, "Tavik", "UserDefault.xml")
        self.live_history = os.path.join(self.data_folder, "TEMP", "history.db")
        # With private_temp, the program's temporary folder (TMPDIR) of its own, so that a test sees
        # what it leaves there; else the program uses the one of the suite.
        self.temp = os.path.join(self.root, "tmp") if private_temp else None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.remove()
        return False

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def environment(self, display_name):
        env = dict(os.environ)
        for name in ("XAUTHORITY", "WAYLAND_DISPLAY", "LC_ALL", "LC_MESSAGES"):
            env.pop(name, None)
        env.update(
            DISPLAY=display_name,
            HOME=self.root,
            XDG_CONFIG_HOME=self.config,
            XDG_CACHE_HOME=self.cache,
            XDG_DATA_HOME=os.path.join(self.root, ".local", "share"),
            XDG_DOCUMENTS_DIR=self.documents,
            LANG=env.get("TAVIK_TEST_LANG", "C.UTF-8"),
        )
        if self.temp is not None:
            env["TMPDIR"] = self.temp
            os.makedirs(self.temp, exist_ok=True)
        # Anything beyond OpenGL 3.3 must fail here as on the oldest supported desktop.
        env.setdefault("MESA_GL_VERSION_OVERRIDE", "3.3")
        env.setdefault("MESA_GLSL_VERSION_OVERRIDE", "330")
        return env

    # ---- the settings store ---------------------------------------------------

    def _store(self):
        check(os.path.exists(self.store), "no settings store at " + self.store)
        return sqlite3.connect(self.store, timeout=10)

    def value(self, key):
        """The stored value of key (int, float, str or bytes as stored), None when absent."""
        db = self._store()
        try:
            row = db.execute("SELECT value FROM user_default WHERE key = ?", (key,)).fetchone()
        finally:
            db.close()
        return None if row is None else row[0]

    def values(self):
        """Every key of the store with its value."""
        db = self._store()
        try:
            return dict(db.execute("SELECT key, value FROM user_default"))
        finally:
            db.close()

    def set_value(self, key, value):
        """Writes a value as the program would find it at its next start (creates the store)."""
        os.makedirs(os.path.dirname(self.store), exist_ok=True)
        db = sqlite3.connect(self.store, timeout=10)
        try:
            with db:
                db.execute("CREATE TABLE IF NOT EXISTS user_default(key TEXT PRIMARY KEY, value)")
                db.execute("INSERT OR REPLACE INTO user_default(key, value) VALUES(?, ?)", (key, value))
        finally:
            db.close()

    def choose_power_meter_demo(self):
        """Configuration 0 shows the power meter, the demo playing the first model's power
        recording (the store must hold the configurations: see first_launch)."""
        common = bytearray(self.value("config0.common_settings"))
        common[8] = 0  # the power meter
        self.set_value("config0.common_settings", bytes(common))
        self.set_value("config0.demo", FIRST_MODEL_POWER_DEMO)

    # ---- files ------------------------------------------------------------------

    def data_files(self):
        """Paths of every file in the data folder (Documents/Tavik), relative to it, sorted."""
        found = []
        for folder, _, files in os.walk(self.data_folder):
            for name in files:
                found.append(os.path.relpath(os.path.join(folder, name), self.data_folder))
        return sorted(found)

    def write_file(self, path, contents):
        """Writes bytes or text at a path relative to the home folder."""
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb" if isinstance(contents, bytes) else "w") as out:
            out.write(contents)
        return full


def alert_blue(r, g, b):
    """The OK bar of an alert."""
    return 18 <= r <= 42 and 65 <= g <= 95 and 110 <= b <= 145


def alert_button(shot):
    """The centre of an alert's OK button (the blue bar across the alert at the window's centre), or None.

    The file list's selected row, darkened while the list fades out, has the button's blue
    too; it runs wider than the alert, past x = 285, where the button's bar never reaches."""
    rows = [y for y in range(200, 440) if shot.count_pixels(alert_blue, (320, y, 570, y + 1)) > 200
            and shot.count_pixels(alert_blue, (255, y, 285, y + 1)) < 5]
    return (480, (rows[0] + rows[-1]) // 2) if len(rows) >= 10 else None


class _WaitLimit:
    """The end of one wait (see FRAMES_SEEN_PER_S): over() once the seconds have passed and
    enough new frames were seen in the shots given to saw(), or the ceiling has passed."""

    def __init__(self, timeout):
        self._start, self._timeout = time.monotonic(), timeout
        self._frames, self._last = 0, None

    def saw(self, shot):
        if self._last is not None and shot.rgb != self._last:
            self._frames += 1
        self._last = shot.rgb

    def over(self):
        elapsed = time.monotonic() - self._start
        if elapsed <= self._timeout:
            return False
        return self._frames >= self._timeout * FRAMES_SEEN_PER_S or elapsed > self._timeout * WAIT_CEILING_FACTOR


class Screenshot:
    """The window's pixels: shot.pixel(x, y) -> (r, g, b), (0, 0) the top-left corner.
    shot.path is a PNG of them, written when first asked for (most shots are only looked at)."""

    def __init__(self, width, height, rgb, folder):
        self.width, self.height, self.rgb = width, height, rgb
        self._folder, self._path = folder, None

    @property
    def path(self):
        if self._path is None:
            self.save(os.path.join(self._folder, "shot-%d.png" % time.monotonic_ns()))
        return self._path

    def save(self, path):
        """Writes the shot as a PNG at path (which shot.path gives from then on)."""
        path = os.path.abspath(path)
        Image.frombytes("RGB", (self.width, self.height), self.rgb).save(path, compress_level=1)
        self._path = path

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return self.rgb[i], self.rgb[i + 1], self.rgb[i + 2]

    def pixels(self, box=None):
        """The pixels in box (left, top, right, bottom; the whole window when None) as a
        height x width x 3 array of int16, ready to subtract from another shot's."""
        left, top, right, bottom = box or (0, 0, self.width, self.height)
        rgb = np.frombuffer(self.rgb, dtype=np.uint8).reshape(self.height, self.width, 3)
        return rgb[max(0, top):bottom, max(0, left):right].astype(np.int16)

    def difference(self, other, box=None):
        """The mean difference per channel (0 to 255) between this shot and another in box."""
        return float(np.abs(self.pixels(box) - other.pixels(box)).mean())

    def alike(self, other, box=None):
        return self.difference(other, box) < ALIKE_BELOW

    def count_pixels(self, predicate, box=None):
        """How many pixels in box (left, top, right, bottom; right and bottom excluded;
        the whole window when None) satisfy predicate(r, g, b)."""
        pixels = self.pixels(box).astype(np.int32)
        if pixels.size == 0:
            return 0
        # The predicate is asked once a colour: a screen holds far fewer colours than pixels.
        colours, counts = np.unique((pixels[..., 0] << 16) | (pixels[..., 1] << 8) | pixels[..., 2],
                                    return_counts=True)
        return sum(n for c, n in zip(colours.tolist(), counts.tolist()) if predicate(c >> 16, (c >> 8) & 255, c & 255))


def simulator_for(binary):
    """The simulated accessory's program, built beside the program."""
    return os.path.join(os.path.dirname(os.path.abspath(binary)), "tools", "simulator", "tavik_accessory_simulator")


class SimulatedAccessory:
    """The simulated accessory a Program runs with: one command a call, one answer each."""

    REPLY_TIMEOUT_S = 30

    def __init__(self, commands, replies):
        self._commands, self._replies, self._pending = commands, replies, b""

    def send(self, command):
        """Sends one command line and returns the answer after its "ok" (fails on "error")."""
        self._commands.write((command + "\n").encode())
        self._commands.flush()
        deadline = time.monotonic() + self.REPLY_TIMEOUT_S
        while b"\n" not in self._pending:
            left = deadline - time.monotonic()
            check(left > 0, "the simulated accessory did not answer %r" % command)
            ready, _, _ = select.select([self._replies], [], [], left)
            if ready:
                chunk = os.read(self._replies, 4096)
                check(chunk, "the simulated accessory ended before it answered %r" % command)
                self._pending += chunk
        line, self._pending = self._pending.split(b"\n", 1)
        words = line.decode().split(" ", 1)
        check(words[0] == "ok", "the simulated accessory refused %r: %s" % (command, line.decode()))
        return words[1] if len(words) > 1 else ""

    def count(self, command_id):
        """How many commands with this id (byte 2: 3 discover, 2 settings, 5 spectrum, 1 power, 6 stop,
        4 value request, 7 scan) the accessory received."""
        return int(self.send("count %d" % command_id))

    def last(self, command_id):
        """The last command with this id as bytes, None when none came."""
        text = self.send("last %d" % command_id)
        return None if text == "none" else bytes.fromhex(text)

    def commands(self):
        """Every command received, in order, as bytes."""
        return [bytes.fromhex(c) for c in self.send("commands").split()]

    def close(self):
        for end in (self._commands, self._replies):
            try:
                end.close() if hasattr(end, "close") else os.close(end)
            except OSError:
                pass


class Program:
    """One launch of tavik on an X server of its own; a context manager. It
    returns once the window shows its first frame.

    Coordinates are window pixels with (0, 0) at the top-left corner (the
    window's points at the usual scale of 1). Leaving the block stops the
    program if it still runs; a failure inside keeps its output and its last
    screenshot (see output_folder)."""

    def __init__(self, binary, home, name=None, args=(), screen=SCREEN_SIZE, obey_file_modes=False, accessory=None,
                 accessory_args=()):
        """obey_file_modes: the program meets file and folder modes as a user does. Root writes
        wherever it likes, so a root run drops the two capabilities that let it (the program
        still runs as root, and reaches its display and its home as before). accessory: the
        model of a simulated accessory the program starts with (see the module's text)."""
        self.binary = os.path.abspath(binary)
        self.accessory = None
        self.home = home
        self.name = name or test_name()
        self.close_requests = 0
        self.last_screenshot = None
        self._shots = tempfile.mkdtemp(prefix="tavik-shots-")
        self._log = tempfile.TemporaryFile()
        self._xvfb = None
        self._x = None
        self.process = None
        self.window = None
        try:
            self._start_server(screen)
            self.env = home.environment(self.display_name)
            command = [self.binary, *args]
            if obey_file_modes and os.geteuid() == 0:
                command = ["setpriv", "--bounding-set", "-dac_override,-dac_read_search", "--"] + command
            if accessory is None:
                self.process = subprocess.Popen(command, env=self.env, stdout=self._log,
                                                stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
            else:
                self._start_with_accessory(accessory, accessory_args, args)
            self.window = self._find_window()
            self._wait_for_first_frame()
        except BaseException:
            self._keep_evidence("start-up failed")
            self._shut_down()
            raise

    def __enter__(self):
        return self

    def __exit__(self, kind, value, trace):
        if kind is not None:
            self._keep_evidence("%s: %s" % (kind.__name__, value))
        self._shut_down()
        return False

    # ---- start and stop ---------------------------------------------------------

    def _start_with_accessory(self, model, options, args):
        replies, reply_end = os.pipe()
        try:
            self.process = subprocess.Popen(
                [simulator_for(self.binary), "--model", model, "--reply-fd", str(reply_end), *options, "--", self.binary,
                 *args], env=self.env, stdout=self._log, stderr=subprocess.STDOUT, stdin=subprocess.PIPE,
                pass_fds=(reply_end,))
        except BaseException:
            os.close(replies)
            raise
        finally:
            os.close(reply_end)
        self.accessory = SimulatedAccessory(self.process.stdin, replies)

    def _start_server(self, screen):
        self._xvfb, self.display_name = start_virtual_display(screen)
        self._x = display.Display(self.display_name)

    def _find_window(self):
        deadline = time.monotonic() + START_TIMEOUT_S
        while True:
            if self.process.poll() is not None:
                raise Failure("the program ended (status %d) before its window appeared" % self.process.returncode)
            left = deadline - time.monotonic()
            if left <= 0:
                raise Failure("no window named Tavik within %d s" % START_TIMEOUT_S)
            try:
                found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Tavik$"],
                                       env=self._xenv(), capture_output=True, text=True, timeout=min(left, 5))
            except subprocess.TimeoutExpired:
                continue
            ids = found.stdout.split()
            if found.returncode == 0 and ids:
                return int(ids[0])
            time.sleep(0.1)  # a window that vanished under the search: look again

    def _wait_for_first_frame(self):
        # A mapped window is black until the program's first frame reaches it.
        deadline = time.monotonic() + START_TIMEOUT_S
        while not self.screenshot().rgb.strip(b"\0"):
            if time.monotonic() > deadline:
                raise Failure("the window stayed black for %d s" % START_TIMEOUT_S)
            time.sleep(0.05)

    def _xenv(self):
        env = dict(os.environ)
        env.pop("XAUTHORITY", None)
        env["DISPLAY"] = self.display_name
        return env

    def _shut_down(self):
        if self.process is not None and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        if self.accessory is not None:
            self.accessory.close()
            self.accessory = None
        if self._x is not None:
            try:
                self._x.close()
            except Exception:
                pass
            self._x = None
        if self._xvfb is not None:
            self._xvfb.terminate()
            try:
                self._xvfb.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self._xvfb.kill()
                self._xvfb.wait()
            self._xvfb = None
        shutil.rmtree(self._shots, ignore_errors=True)

    def _keep_evidence(self, reason):
        try:
            folder = output_folder(self.name)
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, "output.txt"), "w") as out:
                out.write("%s\n--- program output ---\n%s" % (reason, self.output()))
            shot = self.last_screenshot
            if self.window is not None and self.process is not None and self.process.poll() is None:
                try:
                    shot = self.screenshot()
                except Exception:
                    pass
            if shot is not None:
                shot.save(os.path.join(folder, "last-screenshot.png"))
            sys.stderr.write("program output and last screenshot kept in %s\n" % folder)
        except Exception as problem:  # evidence is a courtesy; never hide the real failure
            sys.stderr.write("could not keep the evidence: %s\n" % problem)

    def output(self):
        """Everything the program wrote to stdout and stderr so far."""
        self._log.seek(0)
        return self._log.read().decode("utf-8", "replace")

    def running(self):
        return self.process.poll() is None

    def close(self, within=CLOSE_SEEN_TIMEOUT_S):
        """Asks the window to close as a window manager would (WM_DELETE_WINDOW) and
        returns the exit status. Fails when the window is still on the screen `within`
        seconds after that single request, or when the program does not end within
        EXIT_TIMEOUT_S of taking its window away."""
        self.request_close()
        if not self._wait_for_close_seen(within):
            self.request_close()
            if self._wait_for_close_seen(SECOND_REQUEST_WAIT_S):
                raise Failure("the first close request was not seen within %g s: the window went only after a "
                              "second one" % within)
            raise Failure("the window was still on the screen %g s after a close request (and after a second one)"
                          % within)
        try:
            return self.process.wait(timeout=EXIT_TIMEOUT_S)
        except subprocess.TimeoutExpired:
            raise Failure("the program took its window away at the close request but did not end within %d s"
                          % EXIT_TIMEOUT_S)

    def window_shown(self):
        """Whether the program's window is on the screen (mapped) at this moment."""
        try:
            attributes = self._x.create_resource_object("window", self.window).get_attributes()
        except Xlib.error.BadWindow:
            return False  # destroyed
        return attributes.map_state == X.IsViewable

    def _wait_for_close_seen(self, timeout):
        # Seen: the window is off the screen or the program has already ended.
        deadline = time.monotonic() + timeout
        while self.process.poll() is None and self.window_shown():
            if time.monotonic() > deadline:
                return False
            time.sleep(0.02)
        return True

    def request_close(self):
        """Sends one WM_DELETE_WINDOW and returns at once (close() also waits)."""
        self.close_requests += 1
        window = self._x.create_resource_object("window", self.window)
        event = protocol.event.ClientMessage(
            window=window, client_type=self._x.intern_atom("WM_PROTOCOLS"),
            data=(32, [self._x.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
        window.send_event(event, event_mask=X.NoEventMask)
        self._x.sync()

    # ---- looking ------------------------------------------------------------------

    def window_size(self):
        geometry = self._x.create_resource_object("window", self.window).get_geometry()
        return geometry.width, geometry.height

    def screenshot(self, path=None):
        """The window as it is now; returns a Screenshot, written to a PNG at path when
        given (else its PNG, when asked for, is a temporary file kept until the program
        block ends)."""
        self._check_running("take a screenshot")
        window = self._x.create_resource_object("window", self.window)
        geometry = window.get_geometry()
        width, height = geometry.width, geometry.height
        image = window.get_image(0, 0, width, height, X.ZPixmap, 0xFFFFFFFF)
        # A 24-bit visual comes as 32-bit pixels, blue first in the server's byte order.
        check(image.depth == 24 and len(image.data) == width * height * 4,
              "unexpected screenshot: depth %d, %d bytes for %dx%d" % (image.depth, len(image.data), width, height))
        pixels = np.frombuffer(image.data, dtype=np.uint8).reshape(height, width, 4)
        if self._x.display.info.image_byte_order == X.MSBFirst:
            pixels = pixels[:, :, ::-1]
        shot = Screenshot(width, height, np.ascontiguousarray(pixels[:, :, 2::-1]).tobytes(), self._shots)
        if path:
            shot.save(path)
        self.last_screenshot = shot
        return shot

    def wait_until(self, predicate, what, timeout=WAIT_TIMEOUT_S, interval=0.2):
        """Takes screenshots until predicate(shot) is true and returns that shot; fails
        with what (a description of the awaited state) after timeout seconds. The
        default is generous: a run returns as soon as the state holds, and a machine
        busy with other tests can draw a frame a second."""
        limit = _WaitLimit(timeout)
        while True:
            shot = self.screenshot()
            if predicate(shot):
                return shot
            limit.saw(shot)
            if limit.over():
                raise Failure("after %.0f s still not %s" % (timeout, what))
            time.sleep(interval)

    def wait_at_rest(self, what, box=None, measure=None, changed_from=None, still_s=None, timeout=WAIT_TIMEOUT_S):
        """Waits until a fade, a slide, a picker's turn or a scroll has come to its end and
        returns the screenshot that shows it. What is watched is box (left, top, right, bottom)
        of the window, or measure(shot), which reduces a shot to a value (equal values are
        alike). With changed_from, a screenshot taken before an input, the look must first
        differ from that one: the screen before the input took effect is at rest too.

        The program draws a frame only when something changed, and a busy machine draws few,
        so two screenshots alike prove nothing while no frame came between them. At rest is
        therefore alike across two frames the program drew (an animation started in the first
        shows in the second), each seen by a change elsewhere in the window: the demo's plot
        takes in a sweep several times a second. A window alike for QUIET_S is at rest as
        well. With still_s, only a look alike for that long is at rest: for a picture that
        stops while other parts of the window still move (a paused trace under a button that
        lights). Fails with what, the awaited state, after timeout seconds."""
        if measure is None:
            alike = lambda a, b: a.alike(b, box)
        else:
            alike = lambda a, b: measure(a) == measure(b)

        def drawn_between(a, b):
            changed = a.pixels() != b.pixels()
            if measure is None and box is not None:
                left, top, right, bottom = box
                changed[max(0, top):bottom, max(0, left):right] = False
            return bool(changed.any())

        limit = _WaitLimit(timeout)
        if changed_from is not None:
            still_from = self.wait_until(lambda shot: not alike(shot, changed_from), "%s (no change yet)" % what,
                                         timeout=timeout)
        else:
            still_from = self.screenshot()
        since, last_frame, frames = time.monotonic(), still_from, 0
        while True:
            time.sleep(REST_POLL_S)
            shot = self.screenshot()
            if not alike(shot, still_from):
                still_from, last_frame, frames, since = shot, shot, 0, time.monotonic()
            else:
                if drawn_between(last_frame, shot):
                    last_frame, frames = shot, frames + 1
                if (still_s is None and frames >= 2) or time.monotonic() - since >= (still_s or QUIET_S):
                    return shot
            limit.saw(shot)
            if limit.over():
                raise Failure("after %.0f s still not %s (still changing)" % (timeout, what))

    def wait_for_changes(self, count, what, box=None, since=None, timeout=WAIT_TIMEOUT_S):
        """Returns the screenshot once box has changed count times since the screenshot since
        (one taken now when None): as many new frames of a picture that moves, such as the
        demo's plot taking in its sweeps. Fails with what after timeout seconds for a change."""
        shot = since or self.screenshot()
        for _ in range(count):
            seen = shot.pixels(box)
            shot = self.wait_until(lambda s: not np.array_equal(s.pixels(box), seen), what, timeout=timeout)
        return shot

    def click_and_settle(self, point, what, box=None, measure=None, timeout=WAIT_TIMEOUT_S):
        """Clicks at point and returns the screenshot once box (or measure, see wait_at_rest)
        has changed and come to rest: a menu, a picker or a bar ignores a click while it
        still fades, turns or slides."""
        before = self.screenshot()
        self.click(*point)
        return self.wait_at_rest(what, box=box, measure=measure, changed_from=before, timeout=timeout)

    # ---- input --------------------------------------------------------------------

    def _check_running(self, action):
        if self.process.poll() is not None:
            raise Failure("cannot %s: the program ended with status %d" % (action, self.process.returncode))

    def _xdotool(self, *arguments):
        self._check_running("send input")
        subprocess.run(["xdotool", *map(str, arguments)], env=self._xenv(), check=True, capture_output=True)

    def move(self, x, y):
        self._xdotool("mousemove", "--window", self.window, int(x), int(y))

    def click(self, x, y, button=1):
        self.move(x, y)
        self._xdotool("click", button)
        time.sleep(INPUT_SETTLE_S)

    def hold(self, x, y, seconds):
        """Presses the left button at (x, y), holds it still for a while, then lets go."""
        self._xdotool("mousemove", "--window", self.window, int(x), int(y), "mousedown", 1)
        time.sleep(seconds)
        self._xdotool("mouseup", 1)
        time.sleep(INPUT_SETTLE_S)

    def double_click(self, x, y):
        self.move(x, y)
        self._xdotool("click", "--repeat", 2, "--delay", 80, 1)
        time.sleep(INPUT_SETTLE_S)

    def drag(self, points, step_s=INPUT_SETTLE_S):
        """Presses the left button at the first point, moves through the others and
        releases at the last; each point is held for step_s."""
        check(len(points) >= 2, "a drag needs two points at least")
        self.move(*points[0])
        self._xdotool("mousedown", 1)
        time.sleep(step_s)
        for point in points[1:]:
            self.move(*point)
            time.sleep(step_s)
        self._xdotool("mouseup", 1)
        time.sleep(INPUT_SETTLE_S)

    def flick(self, points):
        """The same gesture as drag, but sent in one go, as a quick hand does: every step
        usually reaches the program within one frame, behind the press."""
        check(len(points) >= 2, "a flick needs two points at least")
        steps = ["mousemove", "--window", self.window, int(points[0][0]), int(points[0][1]), "mousedown", 1]
        for x, y in points[1:]:
            steps += ["mousemove", "--window", self.window, int(x), int(y)]
        self._xdotool(*steps, "mouseup", 1)
        time.sleep(INPUT_SETTLE_S)

    def scroll(self, x, y, clicks, sideways=False, holding=None):
        """Wheel clicks at (x, y): positive scrolls up (or, sideways, right), negative down (or
        left). holding names a key held meanwhile ("shift")."""
        self.move(x, y)
        if clicks:
            up, down = (7, 6) if sideways else (4, 5)
            steps = ["click", "--repeat", abs(int(clicks)), "--delay", 30, up if clicks > 0 else down]
            if holding:
                self._focus()
                steps = ["keydown", holding] + steps + ["keyup", holding]
            self._xdotool(*steps)
        time.sleep(INPUT_SETTLE_S)

    def resize(self, width, height):
        """Gives the window a new size, as a user dragging its corner would; waits until the
        window's picture has that size."""
        self._xdotool("windowsize", self.window, int(width), int(height))
        self.wait_until(lambda shot: (shot.width, shot.height) == (width, height),
                        "the window at %dx%d" % (width, height))

    def _focus(self):
        self._xdotool("windowfocus", self.window)

    def key(self, *keys):
        """Presses and releases keys by X keysym name ("Return", "BackSpace", "ctrl+a")."""
        self._focus()
        self._xdotool("key", "--delay", 30, *keys)
        time.sleep(INPUT_SETTLE_S)

    def type(self, text):
        """Types text (UTF-8) into whatever has the keyboard focus in the program."""
        self._focus()
        self._xdotool("type", "--delay", 30, text)
        time.sleep(INPUT_SETTLE_S)


def first_launch(binary, home, name):
    """Launches the program once and closes it: the store then holds the defaults in all
    four configurations, for a test to change before its own launch."""
    with Program(binary, home, name=name) as app:
        check(app.close() == 0, "%s: bad exit status" % name)


def run_test(test, argv=None):
    """Runs test(binary) with the program's path from the command line; prints the
    outcome and returns the exit status for sys.exit."""
    argv = sys.argv if argv is None else argv
    if len(argv) != 2:
        print("usage: %s PATH_TO_TAVIK" % os.path.basename(argv[0]))
        return 2
    try:
        test(os.path.abspath(argv[1]))
    except Failure as failure:
        print("FAILED: %s" % failure)
        return 1
    print("ok")
    return 0


__all__ = ["FIRST_MODEL_POWER_DEMO", "Failure", "Home", "Program", "Screenshot", "SimulatedAccessory", "check", "first_launch", "run_test",
           "output_folder", "wait_for"]
