#!/usr/bin/python3
"""Drives the tool bar of the real tavik with the mouse, the demo playing:

- the run button slides the play-back bar over the left group, and dragging the
  play position into the past (play-back paused) shows older sweeps than the
  live view: the spectrum plot then looks like the screens of that time more
  than like the live one;
- the handle slides the tool bar out of the window and back;
- the switch changes to the power meter, whose run button pauses the demo (the
  drawn trace stands still; traces of the triggered power meter are kept for the
  view, not in the history database) and runs it again (the trace moves), and
  the switch changes back to the analyser (sweeps reach the live history again);
- a narrower window gets the narrow layout.

Screenshots of both layouts and of the play-back bar are kept in the build folder
as tool-bar-wide.png, tool-bar-narrow.png and tool-bar-play-back.png.

Usage: tool_bar_end_to_end.py PATH_TO_TAVIK (see tavik_driver.py for what it needs).
"""
import os
import sqlite3
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tavik_driver import Home, Program, check, run_test, wait_for  # noqa: E402

BAR = 75            # the desktop tool bar's height; it lies along the bottom
HANDLE = 24         # the handle's width at the bar's left end
BUTTON = 75
# The wide layout at 960 points: six buttons and the spacer fill the left group.
LEFT_GROUP = 960 - (HANDLE + 8 * BUTTON + 28.125) + 6 * BUTTON
SPECTRUM = 2  # the event type of a sweep in the live history
TOOL_BAR = (0, 640 - BAR, 960, 640)
RUN_BUTTON = (int(HANDLE + LEFT_GROUP), 640 - BAR, int(HANDLE + LEFT_GROUP + BUTTON), 640)  # the bar at its left
PLOT = (3, 3, 957, 640 - BAR - 3)
# A pause reaches the plot after what was already under way: paused, the plot stands still this long.
PAUSE_SETTLED_S = 2.0


def bar_y(shot_height=640):
    return shot_height - BAR // 2


def run_button_x(play_bar_shown):
    return HANDLE + BUTTON / 2 + (0 if play_bar_shown else LEFT_GROUP)


def switch_button_x():
    return HANDLE + LEFT_GROUP + BUTTON + BUTTON / 2


def events(home, kind):
    db = sqlite3.connect("file:%s?mode=ro" % home.live_history, uri=True, timeout=10)
    try:
        return db.execute("SELECT COUNT(*) FROM EVENTS WHERE event_type = ?", (kind,)).fetchone()[0]
    finally:
        db.close()


def coloured(r, g, b):
    return max(r, g, b) - min(r, g, b) >= 60


def newest_trace(shot):
    """Where the newest power trace is drawn: the full-green pixels (older traces fade)."""
    points = set()
    for y in range(3, shot.height - BAR - 3):
        for x in range(30, shot.width - 30):
            r, g, b = shot.pixel(x, y)
            if g > 220 and r < 160 and b < 160:
                points.add((x, y))
    return points


def moved(a, b):
    """The share of trace pixels that are not in both pictures."""
    return len(a ^ b) / float(max(1, len(a | b)))


def upper_plot(shot):
    """The spectrum plot's pixels (the upper half of the plot area), as bytes."""
    bottom = (shot.height - BAR) // 2 - 3
    rows = []
    for y in range(3, bottom):
        start = (y * shot.width + 3) * 3
        rows.append(shot.rgb[start:start + (shot.width - 6) * 3])
    return b"".join(rows)


def difference(a, b):
    """Mean absolute difference of two plots' channels, 0 to 255."""
    return sum(abs(x - y) for x, y in zip(a[::7], b[::7])) / (len(a[::7]) or 1)


def blue_fill_colour(r, g, b):
    return b > 230 and 150 < g < 210 and r < 70


def blue_fill(shot):
    """Pixels of the play-back bar's recorded part (the running fill colour) in the tool bar."""
    return shot.count_pixels(blue_fill_colour, (0, shot.height - BAR, shot.width, shot.height))


def panel(shot, left, right):
    """Tool-bar panel pixels (dark blue-grey) along the bottom between two x."""
    return shot.count_pixels(lambda r, g, b: 20 <= r <= 50 and r < b <= r + 20,
                             (left, shot.height - BAR, right, shot.height))


def flick(app, points, done, what, timeout=30):
    """A quick drag of the run button or the handle, once the bar is at rest (it takes no press
    while one of its slides is under way); returns the bar at rest after it.

    On a busy machine the press-to-release time may pass the long-press limit, and the bar
    then ends the gesture by where it was let go rather than by its direction: every flick
    here is long enough to end the same either way.
    """
    app.wait_at_rest("the tool bar at rest before a flick", box=TOOL_BAR)
    app.drag(points)
    app.wait_until(done, what, timeout=timeout)
    # Read again at rest: a press on the bar dims it for a moment, as if it had gone.
    rested = app.wait_at_rest(what + ", the bar at rest", box=TOOL_BAR)
    check(done(rested), "%s: not at rest" % what)
    return rested


def build_folder():
    return os.getcwd()  # ctest runs the program tests in the build folder


# The demo of the first model with its Wi-Fi recording: it has a power meter to switch to.
DEMO_WITH_POWER_METER = bytes([0, 1, 0, 0])


def test(binary):
    home = Home()
    # Settings of the current generation, so that start-up keeps the demo chosen here.
    home.set_value("config0.app_version", 11)
    home.set_value("config0.version", 7)
    home.set_value("config0.demo", DEMO_WITH_POWER_METER)
    with home, Program(binary, home) as app:
        check(app.window_size() == (960, 640), "window %s" % (app.window_size(),))
        y = bar_y()
        app.wait_until(lambda shot: shot.count_pixels(coloured, (3, 3, 957, 280)) > 500, "the demo's spectrum")

        # The live analyser for a while: what its plot looked like, second by second.
        earlier = []
        for _ in range(20):
            earlier.append(upper_plot(app.screenshot()))
            time.sleep(0.8)
        wide = app.screenshot(os.path.join(build_folder(), "tool-bar-wide.png"))
        check(panel(wide, HANDLE, 900) > 20000, "no tool bar along the bottom")

        # A quick flick of the run button to the left brings the play-back bar in.
        x = run_button_x(False)
        flick(app, [(x, y), (x - 150, y), (x - 400, y), (x - 700, y)],
              lambda shot: blue_fill(shot) > 500, "the play-back bar slid in")
        # The slide's end relabels the run and switch buttons.
        bar = app.wait_at_rest("the play-back bar at rest", box=TOOL_BAR)
        bar.save(os.path.join(build_folder(), "tool-bar-play-back.png"))

        # The play position stands at the track's right end, the recorded part filled
        # before it; drag it to the middle of the recorded part.
        live = upper_plot(app.screenshot())
        play_bar_left = HANDLE + BUTTON
        track_left = play_bar_left + 10
        track_right = play_bar_left + LEFT_GROUP - 69
        recorded = [x for x in range(int(track_left), int(track_right))
                    if blue_fill_colour(*bar.pixel(x, 640 - BAR // 2))]
        check(len(recorded) > 60, "no recorded part on the track")
        marker_y = 640 - 53
        target = (recorded[0] + track_right) / 2.0
        app.drag([(track_right, marker_y), (track_right - 20, marker_y), (target, marker_y)], step_s=0.1)
        pause_x = play_bar_left + LEFT_GROUP - 15 - 17
        app.click(pause_x, y)
        # Paused, the plot comes to rest on the older sweeps.
        past_shot = app.wait_at_rest("the older sweeps paused on the plot", box=PLOT, still_s=PAUSE_SETTLED_S)
        past_shot.save(os.path.join(build_folder(), "tool-bar-play-back-past.png"))
        past = upper_plot(past_shot)
        to_live = difference(past, live)
        to_earlier = min(difference(past, then) for then in earlier[:-4])
        print("plot difference from the live view %.2f, from the closest earlier screen %.2f" % (to_live, to_earlier))
        check(to_live > 1.0, "dragging the play position changed nothing on the plot")
        check(to_earlier < to_live, "the plot does not look like an earlier screen")
        # Running again, the marker keeps its lag; dragged back to the right end it follows the newest data.
        app.click(pause_x, y)
        app.drag([(target, marker_y), (target + 20, marker_y), (track_right, marker_y)], step_s=0.1)
        app.wait_until(lambda shot: difference(upper_plot(shot), past) > 1.0, "the live view again")

        # The handle flicked to the right slides the whole bar away, only the handle left.
        # The slides are animations: a busy machine (the sanitizer run draws a frame in a
        # good part of a second) needs longer than a fixed pause to finish them. There a
        # flick may also last past a second and count as a drag, which the bar ends by
        # where it was let go: well past the window's middle, so it slides away either way.
        away = flick(app, [(HANDLE // 2, y), (200, y), (500, y), (800, y)],
                     lambda shot: panel(shot, 0, 900) < 2000, "the tool bar slid away")
        app.screenshot(os.path.join(build_folder(), "tool-bar-slid-away.png"))
        check(panel(away, 936, 960) > 500, "no handle at the window's right edge")
        app.drag([(948, y), (700, y), (400, y)])
        app.wait_until(lambda shot: panel(shot, HANDLE, 900) > 20000, "the tool bar back")
        # The bar refuses a new gesture on its run button while one of its slides is under way.
        app.wait_at_rest("the tool bar at rest", measure=lambda shot: panel(shot, 0, 960))

        # The run button flicked to the right puts the play-back bar away; let go past the
        # middle of its way, as a slow flick counts as a drag.
        x = run_button_x(True)
        flick(app, [(x, y), (x + 150, y), (x + 400, y), (x + 700, y)],
              lambda shot: blue_fill(shot) < 50, "the play-back bar put away")
        # Until the slide ends, the switch button is still the capture button.
        app.wait_at_rest("the tool bar at rest without the play-back bar", box=TOOL_BAR)

        # To the power meter: its trace is drawn and moves.
        app.click(switch_button_x(), y)
        green = lambda r, g, b: g > 150 and r < 150 and b < 150
        first = app.wait_until(lambda shot: shot.count_pixels(green, (3, 40, 957, 560)) > 300,
                               "the power meter's trace")
        first.save(os.path.join(build_folder(), "tool-bar-power-meter.png"))
        drawn, started = newest_trace(first), time.monotonic()
        later = app.wait_until(lambda shot: moved(newest_trace(shot), drawn) > 0.2, "the running trace moving")
        running, moving_s = moved(newest_trace(later), drawn), time.monotonic() - started

        # Its run button pauses the demo: the newest trace stands still ... The switch has
        # rebuilt the bar, which takes no click before it is at rest; the button's look then
        # tells that the click was taken.
        app.wait_at_rest("the power meter's tool bar at rest", box=TOOL_BAR)
        app.click_and_settle((run_button_x(False), y), "the run button paused", box=RUN_BUTTON)
        paused_shot = app.wait_at_rest("the paused trace at rest", box=PLOT, still_s=PAUSE_SETTLED_S)
        paused_shot.save(os.path.join(build_folder(), "tool-bar-power-paused.png"))
        paused = newest_trace(paused_shot)
        # Watched for well longer than the running trace took to move, however busy the machine.
        watched_s = max(3.0, 3 * moving_s)
        time.sleep(watched_s)
        # A trace that moves draws where the paused one was not; one that only fades out (the
        # view's persistence, which a machine this slow may outlast) draws nowhere new.
        later = newest_trace(app.screenshot())
        still = len(later - paused) / float(max(1, len(paused)))
        print("power trace: %.2f of its pixels moved in %.1f s running; paused, %.2f of it drawn anew and %.2f gone "
              "in %.1f s" % (running, moving_s, still, len(paused - later) / float(max(1, len(paused))), watched_s))
        check(still < 0.02, "the trace moved while paused (%.2f of it drawn anew)" % still)
        # ... and runs it again.
        app.click(run_button_x(False), y)
        wait_for(lambda: moved(newest_trace(app.screenshot()), paused) > 0.2, "the trace moving again")

        # Back to the analyser: sweeps again, drawn on the plot.
        sweeps = events(home, SPECTRUM)
        app.click(switch_button_x(), y)
        wait_for(lambda: events(home, SPECTRUM) > sweeps + 5, "sweeps recorded after switching back")
        app.wait_until(lambda shot: shot.count_pixels(coloured, (3, 3, 957, 280)) > 500, "the spectrum again")

        # A narrower window: the narrow layout, the demo and settings in one button.
        subprocess.run(["xdotool", "windowsize", str(app.window), "600", "640"], env=app._xenv(), check=True)
        narrow = app.wait_until(lambda shot: shot.width == 600 and panel(shot, HANDLE, 560) > 15000,
                                "the tool bar rebuilt for a 600-point window")
        narrow = app.screenshot(os.path.join(build_folder(), "tool-bar-narrow.png"))
        check(narrow.width == 600, "the window is %d wide" % narrow.width)

        status = app.close()
    check(status == 0, "exit status %d" % status)
    print("ok: play-back bar, handle, power meter pause and run, both layouts")


sys.exit(run_test(test))
