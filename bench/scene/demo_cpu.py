#!/usr/bin/python3
"""Processor use of the running demo beside two bare GL programs, measured in one run.

The real program runs on its own virtual display with a fresh home, left alone for a few
seconds to settle; then its user and system time are sampled from /proc over a window of
wall time. Over the same window, each on a display of its own, two bare GL programs
(bench_BareGlProgram: one blended full-window quad 60 times a second) are sampled too, so
that all three see the same load: one that presents its frames to the X server, as the
program does, and one that finishes the same frames but never swaps them (--no-present),
which leaves out what presenting costs. Two screens are measured in turn:
- the default demo (the heat map over the spectrum, the waterfall below it);
- every view on: the heat map with the raw and max-hold traces and their peak markers, the
  waterfall, the access points, both pairs of measurement cursors (with the waterfall's peak
  markers along them).
Prints each one's share of one core, each reference's and the ratio to each.

    LP_NUM_THREADS=1 /usr/bin/python3 bench/scene/demo_cpu.py build/Tavik [settle_s] [window_s] [runs]

The reference program is looked for at bench/scene/bench_BareGlProgram beside the binary
(TAVIK_BARE_GL_PROGRAM names another). runs repeats both screens (default 1).
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "program"))
from tavik_driver import Home, Program, start_virtual_display  # noqa: E402


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    # utime and stime: fields 14 and 15 of the line, counted after the command's name.
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class BareProgram:
    """The reference program on a display of its own, until the block ends."""

    def __init__(self, binary, *args):
        self.server, name = start_virtual_display()
        env = dict(os.environ, DISPLAY=name)
        env.pop("XAUTHORITY", None)
        env.setdefault("MESA_GL_VERSION_OVERRIDE", "3.3")
        env.setdefault("MESA_GLSL_VERSION_OVERRIDE", "330")
        self.process = subprocess.Popen([binary, *args], env=env, stdin=subprocess.DEVNULL)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        for process in (self.process, self.server):
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        return False


def every_view_on(home, binary):
    """Writes the settings of the busiest screen into the home's store: a first launch
    writes the defaults, which are then changed as the menus would change them."""
    with Program(binary, home, name="demo-cpu-defaults") as app:
        app.close()
    cursors = bytearray(home.value("config0.cursors"))
    cursors[0] = 1  # on
    cursors[2] = 1  # the vertical-line pair over the spectrum
    cursors[3] = 1  # and the horizontal-line pair
    home.set_value("config0.cursors", bytes(cursors))
    spectrum = bytearray(home.value("config0.spectrum_settings"))
    spectrum[11:14] = bytes([6, 1, 4])  # heat map, raw, max hold
    home.set_value("config0.spectrum_settings", bytes(spectrum))


def measure(binary, home, references, settle, window, name):
    with Program(binary, home, name=name) as app:
        time.sleep(settle)
        pids = (app.process.pid,) + tuple(r.process.pid for r in references)
        cpu0, wall0 = [cpu_seconds(p) for p in pids], time.monotonic()
        time.sleep(window)
        cpu1, wall1 = [cpu_seconds(p) for p in pids], time.monotonic()
        app.close()
    return [100.0 * (b - a) / (wall1 - wall0) for a, b in zip(cpu0, cpu1)], wall1 - wall0


def main():
    binary = sys.argv[1]
    settle = float(sys.argv[2]) if len(sys.argv) > 2 else 5.0
    window = float(sys.argv[3]) if len(sys.argv) > 3 else 20.0
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 1
    bare = os.environ.get("TAVIK_BARE_GL_PROGRAM") or os.path.join(
        os.path.dirname(os.path.abspath(binary)), "bench", "scene", "bench_BareGlProgram")
    threads = os.environ.get("LP_NUM_THREADS", "unset")
    with BareProgram(bare) as presenting, BareProgram(bare, "--no-present") as unpresented:
        time.sleep(1.0)  # their windows up and drawing
        for run in range(runs):
            for screen in ("default demo", "every view on"):
                with Home() as home:
                    if screen == "every view on":
                        every_view_on(home, binary)
                    (demo, shown, unshown), wall = measure(binary, home, (presenting, unpresented), settle,
                                                           window, "demo-cpu")
                print("run %d, %s: %.1f %% of one core; the bare GL program presenting its frames %.1f %%: "
                      "%.2f times it; not presenting them %.1f %%: %.2f times it (over %.1f s, LP_NUM_THREADS=%s)"
                      % (run + 1, screen, demo, shown, demo / shown if shown > 0 else 0.0, unshown,
                         demo / unshown if unshown > 0 else 0.0, wall, threads))
                sys.stdout.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main())
