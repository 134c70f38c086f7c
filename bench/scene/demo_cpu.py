#!/usr/bin/python3
"""Processor use of the running demo: the real program on its own virtual display with a fresh
home, left alone for a few seconds to settle, then its user and system time sampled from
/proc over a window of wall time. Prints the share of one core.

    LP_NUM_THREADS=1 /usr/bin/python3 bench/scene/demo_cpu.py build/Tavik [settle_s] [window_s]
"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "program"))
from tavik_driver import Home, Program  # noqa: E402


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    # utime and stime: fields 14 and 15 of the line, counted after the command's name.
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def main():
    binary = sys.argv[1]
    settle = float(sys.argv[2]) if len(sys.argv) > 2 else 5.0
    window = float(sys.argv[3]) if len(sys.argv) > 3 else 20.0
    with Home() as home, Program(binary, home, name="demo-cpu") as app:
        time.sleep(settle)
        pid = app.process.pid
        cpu0, wall0 = cpu_seconds(pid), time.monotonic()
        time.sleep(window)
        cpu1, wall1 = cpu_seconds(pid), time.monotonic()
        app.close()
    print("demo cpu: %.1f %% of one core over %.1f s (LP_NUM_THREADS=%s)"
          % (100.0 * (cpu1 - cpu0) / (wall1 - wall0), wall1 - wall0, os.environ.get("LP_NUM_THREADS", "unset")))
    return 0


if __name__ == "__main__":
    sys.exit(main())
