#!/usr/bin/python3
"""Starts the real tavik with the demo and uses the capture menu as a user would:

- the run button flicked to the left brings the play-back bar in, and the bar's capture
  button opens the capture menu; SAVE asks for a name, "demo capture" is typed and a
  click beside the entry saves the shown history: "demo capture.db" appears in the data
  folder, passes SQLite's integrity check and holds the demo's sweeps;
- OPEN lists it, SELECT replays it: the REPLAY watermark shows, the play position stands
  at the capture's start on the play-back bar (no further in than the time since SELECT),
  the plot no longer shows the live view that was left, and nothing is recorded meanwhile,
  since the demo, like an accessory, is let go during a replay;
- LIVE goes back to the demo: it records again into a new live history and the live
  label shows;
- a truncated capture and a text file named like a capture, each the only capture in
  the data folder, are refused with an alert; the program keeps running and both files
  stay byte for byte as they were.

Screenshots stay in program-tests/capture_menu_end_to_end/ in the build folder.
Usage: capture_menu_end_to_end.py PATH_TO_TAVIK (see tavik_driver.py for what it needs).
"""
import os
import shutil
import sqlite3
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tavik_driver import (Home, Program, alert_blue, alert_button, check, output_folder,  # noqa: E402
                          run_test, wait_for)

BAR = 75
HANDLE = 24
BUTTON = 75
LEFT_GROUP = 960 - (HANDLE + 8 * BUTTON + 28.125) + 6 * BUTTON
BAR_Y = 640 - BAR // 2
RUN_BUTTON_X = HANDLE + BUTTON / 2 + LEFT_GROUP
CAPTURE_BUTTON = (HANDLE + LEFT_GROUP + BUTTON + BUTTON / 2, BAR_Y)
# The capture menu stands over the capture button, above the tool bar.
REPLAY_BUTTON = (672, 421)
LIVE_BUTTON = (858, 421)
OPEN_BUTTON = (766, 462)
SAVE_BUTTON = (766, 544)
MENU_BOX = (576, 402, 954, 564)
NAME_ENTRY = (536, 21)   # the name panel hangs from the top centre
SELECT_BUTTON = (279, 249)  # the file list stands at the window's centre
BESIDE = (300, 400)
SPECTRUM = 2  # the event type of a sweep
TRACK = (HANDLE + BUTTON + 10, int(HANDLE + BUTTON + LEFT_GROUP - 69))  # the play-back bar's track
MARKER_ROWS = (578, 597)  # the play position's marker, above the track
# The replayed plot against the live view that was left, mean difference per channel: a live
# view a second later differs by under 1, the replay's start from it by 18 and more.
REPLAY_UNLIKE_LIVE = 8.0
TOOL_BAR = (0, 640 - BAR, 960, 640)  # dimmed while a menu is open
ENTRY = (330, 8, 740, 34)
NAME = "demo capture"


def coloured(r, g, b):
    return max(r, g, b) - min(r, g, b) >= 60


def recorded_colour(r, g, b):
    return b > 230 and 150 < g < 210 and r < 70


def blue_fill(shot):
    """The play-back bar's recorded part in the tool bar."""
    return shot.count_pixels(recorded_colour, (0, shot.height - BAR, shot.width, shot.height))


def play_fraction(shot):
    """Where the play position's marker stands on the play-back bar's recorded part: 0 at its
    start, 1 at its end; None when either is not seen."""
    recorded = [x for x in range(*TRACK) if recorded_colour(*shot.pixel(x, BAR_Y))]
    marker = [x for y in range(*MARKER_ROWS) for x in range(*TRACK) if min(shot.pixel(x, y)) > 200]
    if len(recorded) < 20 or not marker:
        return None
    return (sum(marker) / len(marker) - recorded[0]) / (recorded[-1] - recorded[0])


def recorded_span_s(path):
    """The time from a history's first event to its last, in seconds."""
    db = sqlite3.connect("file:%s?mode=ro" % path, uri=True, timeout=10)
    try:
        first, last = db.execute("SELECT MIN(timestamp), MAX(timestamp) FROM EVENTS").fetchone()
    finally:
        db.close()
    return (last - first) / 1000.0


def selected_blue(r, g, b):
    """A selected menu button (the waterfall's blues are far more saturated)."""
    return 15 <= r <= 45 and 85 <= g <= 112 and 140 <= b <= 180


def list_row_blue(r, g, b):
    return 15 <= r <= 45 and 85 <= g <= 112 and 120 <= b <= 150


def segment_selected(shot, point):
    x, y = point
    return shot.count_pixels(selected_blue, (x - 60, y - 8, x + 60, y + 8)) > 800


def upper_plot(shot):
    rows = []
    for y in range(40, 270):
        start = (y * shot.width + 3) * 3
        rows.append(shot.rgb[start:start + 880 * 3])
    return b"".join(rows)


def difference(a, b):
    return sum(abs(x - y) for x, y in zip(a[::7], b[::7])) / (len(a[::7]) or 1)


def sweeps(path, since_ms=0):
    """Sweeps stored in a history database, those stamped after since_ms (wall clock) only when given."""
    db = sqlite3.connect("file:%s?mode=ro" % path, uri=True, timeout=10)
    try:
        return db.execute("SELECT COUNT(*) FROM EVENTS WHERE event_type = ? AND timestamp > ?",
                          (SPECTRUM, since_ms)).fetchone()[0]
    finally:
        db.close()


def menu_shown(shot):
    return shot.count_pixels(selected_blue, MENU_BOX) > 1500


def slide_play_bar_in(app):
    """Flicks the run button to the left, once the bar is at rest (it takes no press while one
    of its slides is under way), and waits for the play-back bar. A flick slow enough to count
    as a drag ends by where it was let go: far to the left, so it slides in either way."""
    app.wait_at_rest("the tool bar at rest before the flick", box=TOOL_BAR)
    app.drag([(RUN_BUTTON_X, BAR_Y), (RUN_BUTTON_X - 150, BAR_Y), (RUN_BUTTON_X - 400, BAR_Y),
              (RUN_BUTTON_X - 700, BAR_Y)])
    app.wait_until(lambda s: blue_fill(s) > 500, "the play-back bar slid in")
    # The slide's end turns the switch button into the capture button.
    app.wait_at_rest("the play-back bar at rest", box=TOOL_BAR)


def open_menu(app):
    app.click(*CAPTURE_BUTTON)
    app.wait_until(menu_shown, "the capture menu open")
    return app.wait_at_rest("the capture menu faded in", box=MENU_BOX)  # a fading menu takes no click


def close_menu(app):
    app.click_and_settle(BESIDE, "the dim layer faded out", box=TOOL_BAR)
    app.wait_until(lambda s: not menu_shown(s), "the capture menu closed")


def name_entry_open(shot):
    return shot.count_pixels(lambda r, g, b: r > 200 and g > 200 and b > 200, ENTRY) > 3000


def enter_capture_name(app, name):
    """SAVE, and the name typed into the entry that opens; returns the screenshot once the
    typed name is drawn (the entry is still open). While the capture just opened is still
    checked page by page, SAVE answers with the busy alert: it is dismissed and SAVE pressed
    again once a second, until the check has ended."""
    deadline = time.monotonic() + 120
    while True:
        # After an open, the file list fades out over the menu, which takes no click meanwhile.
        app.wait_at_rest("the capture menu at rest", box=MENU_BOX)
        app.click(*SAVE_BUTTON)
        entry = app.wait_until(lambda s: alert_button(s) is not None or name_entry_open(s), "an answer to SAVE")
        if name_entry_open(entry):
            break
        check(time.monotonic() < deadline, "SAVE still answered with an alert after 120 s")
        dismiss_alert(app, "the busy alert")
        time.sleep(1)
    app.click(*NAME_ENTRY)
    app.type(name)
    return app.wait_at_rest("the typed name in the entry", changed_from=entry,
                            measure=lambda s: s.count_pixels(lambda r, g, b: max(r, g, b) < 90, ENTRY))


def dismiss_alert(app, what):
    shot = app.wait_until(lambda s: alert_button(s) is not None, what)
    app.click(*alert_button(shot))
    app.wait_until(lambda s: alert_button(s) is None, "the alert gone")
    # Its button fades first; until the whole alert has faded out it still takes the clicks
    # and the keys, and its veil still dims the bars.
    app.wait_at_rest("the alert faded out", box=TOOL_BAR)
    return shot


def open_the_only_capture(app):
    """OPEN, then SELECT on the list's only row."""
    app.click(*OPEN_BUTTON)
    app.wait_until(lambda s: s.count_pixels(list_row_blue, (250, 330, 710, 355)) > 3000, "the capture file list")
    app.click(*SELECT_BUTTON)
    # The selected row's ends, beside where an alert would stand, in its own blue or the
    # darker one it passes through as the list fades out.
    def row_blue(r, g, b):
        return list_row_blue(r, g, b) or alert_blue(r, g, b)
    app.wait_until(lambda s: s.count_pixels(row_blue, (250, 330, 285, 355))
                   + s.count_pixels(row_blue, (675, 330, 710, 355)) < 50, "the capture file list closed")


def test(binary):
    keep = output_folder()
    os.makedirs(keep, exist_ok=True)
    with Home() as home, Program(binary, home) as app:
        app.wait_until(lambda s: s.count_pixels(coloured, (3, 3, 957, 280)) > 500, "the demo's spectrum")
        wait_for(lambda: sweeps(home.live_history) >= 30, "30 sweeps in the live history")

        # The play-back bar in, then its capture button.
        slide_play_bar_in(app)
        shot = open_menu(app)
        check(segment_selected(shot, LIVE_BUTTON) and not segment_selected(shot, REPLAY_BUTTON),
              "the menu does not show LIVE selected")
        app.screenshot(os.path.join(keep, "capture-menu.png"))

        # SAVE under a typed name; the entry closes with a click beside it.
        enter_capture_name(app, NAME).save(os.path.join(keep, "capture-name.png"))
        app.click(*BESIDE)
        saved_alert = dismiss_alert(app, "the save alert")
        shutil.copy(saved_alert.path, os.path.join(keep, "capture-saved.png"))
        saved = os.path.join(home.data_folder, NAME + ".db")
        check(os.path.isfile(saved), "no %s in the data folder: %s" % (NAME + ".db", home.data_files()))
        db = sqlite3.connect("file:%s?mode=ro" % saved, uri=True)
        try:
            integrity = db.execute("PRAGMA integrity_check").fetchall()
        finally:
            db.close()
        check(integrity == [("ok",)], "the saved capture fails the integrity check: %r" % integrity)
        saved_sweeps = sweeps(saved)
        check(saved_sweeps >= 30, "the capture holds %d sweeps" % saved_sweeps)
        print("saved %s: %d sweeps, integrity ok" % (NAME + ".db", saved_sweeps))
        with open(saved, "rb") as f:
            saved_bytes = f.read()

        # OPEN and SELECT: the capture replays from its start.
        # The alert's button is no longer found once its fade-out begins; the menu is seen
        # again once the fade has ended.
        shot = app.wait_at_rest("the saved alert faded out", box=MENU_BOX)
        check(menu_shown(shot), "the capture menu closed with the name entry")
        live_view = upper_plot(app.screenshot())
        opened = time.monotonic()
        open_the_only_capture(app)
        app.wait_until(lambda s: segment_selected(s, REPLAY_BUTTON), "REPLAY selected after the open")
        close_menu(app)
        # Read as the first screens were: once the spectrum shows.
        replay = app.wait_until(lambda s: s.count_pixels(coloured, (3, 3, 957, 280)) > 500,
                                "the spectrum drawn in the replay")
        since_open_s = time.monotonic() - opened
        replay.save(os.path.join(keep, "capture-replay.png"))
        recorded = sweeps(home.live_history)
        time.sleep(3.0)  # what must not happen is watched for a while: a recording demo stores a dozen sweeps
        check(sweeps(home.live_history) == recorded, "the demo kept recording during the replay")
        # The replay plays on at the recording's pace, so however slow the machine, it cannot
        # have gone further into the capture than the time since OPEN was clicked. (A picture of
        # the launch's first seconds tells nothing here: on a busy machine the program draws its
        # first spectrum, and the replay its first frame, seconds into the recording.)
        fraction = play_fraction(replay)
        check(fraction is not None, "no play position on the play-back bar's recorded part")
        span_s = recorded_span_s(saved)
        to_live = difference(upper_plot(replay), live_view)
        print("replay: %.1f s into the %.1f s capture, %.1f s after OPEN; plot difference %.2f from the live view left"
              % (fraction * span_s, span_s, since_open_s, to_live))
        check(fraction * span_s <= since_open_s + 1.0, "the replay did not start at the capture's start")
        check(to_live > REPLAY_UNLIKE_LIVE, "the replay shows the live view that was left")

        # LIVE: the demo records again; the live label returns.
        open_menu(app)
        live_at_ms = int(time.time() * 1000)
        app.click(*LIVE_BUTTON)
        app.wait_until(lambda s: segment_selected(s, LIVE_BUTTON), "LIVE selected")
        close_menu(app)
        wait_for(lambda: sweeps(home.live_history, since_ms=live_at_ms) >= 5, "the demo recording again")
        app.screenshot(os.path.join(keep, "capture-live-again.png"))
        with open(saved, "rb") as f:
            check(f.read() == saved_bytes, "replaying changed the saved capture")

        # Files that are no captures, each the only one the list offers.
        shelf = os.path.join(home.documents, "kept")
        os.makedirs(shelf)
        shutil.move(saved, os.path.join(shelf, NAME + ".db"))
        cases = [("truncated.db", saved_bytes[:len(saved_bytes) // 2]),
                 ("notes.db", b"Captures go in this folder; these are only notes.\n")]
        for name, contents in cases:
            path = os.path.join(home.data_folder, name)
            with open(path, "wb") as f:
                f.write(contents)
            open_menu(app)
            open_the_only_capture(app)
            refused = dismiss_alert(app, "an alert for %s" % name)
            shutil.copy(refused.path, os.path.join(keep, "capture-refused-%s.png" % name[:-3]))
            check(app.running(), "the program ended opening %s" % name)
            with open(path, "rb") as f:
                check(f.read() == contents, "%s changed by the attempt to open it" % name)
            app.wait_until(lambda s: segment_selected(s, LIVE_BUTTON), "live again after refusing %s" % name)
            print("%s refused with an alert, left as it was" % name)
            close_menu(app)
            shutil.move(path, os.path.join(shelf, name))
        check(sorted(f for f in home.data_files() if not f.startswith("TEMP")) == [],
              "files left in the data folder: %s" % home.data_files())
        status = app.close()
    check(status == 0, "exit status %d" % status)


if __name__ == "__main__":
    sys.exit(run_test(test))
