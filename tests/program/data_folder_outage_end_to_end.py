#!/usr/bin/python3
"""The data folder made read-only while the demo records, as a user would meet it (another
program, a lost permission): the program tells once that recording stopped and, once the
folder can be written again, once that it goes on; in that order, and nothing more. First
without a data log, then with one running.

The program meets the folder's modes as a user does (tavik_driver's obey_file_modes), so a
plain chmod takes the folder from it even in a root run.

Screenshots of the alerts stay in program-tests/data_folder_outage_end_to_end/.
Usage: data_folder_outage_end_to_end.py PATH_TO_TAVIK (see tavik_driver.py for what it needs).
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tavik_driver import Home, Program, alert_button, check, output_folder, run_test, wait_for  # noqa: E402
from capture_menu_end_to_end import coloured, sweeps  # noqa: E402
from settings_menu_end_to_end import ROWS, TOOL_BAR, click_in_menu, close_menus, data_log, open_settings  # noqa: E402

OUTAGE_S = 20


def alert_text(shot):
    """The alert's light pixels above its button: its title and message, to tell alerts apart;
    None without an alert."""
    button = alert_button(shot)
    if button is None:
        return None
    top = button[1] - 120
    return frozenset((x, y) for y in range(top, top + 100) for x in range(290, 670) if min(shot.pixel(x, y)) > 200)


def alerts_until(app, done, what, keep, seen):
    """Watches the window until done() holds, dismissing each alert that comes up and keeping
    its text; fails when done() has not held after 60 s."""
    deadline = time.monotonic() + 60
    texts = []
    while not done():
        check(time.monotonic() < deadline, "after 60 s still not %s" % what)
        shot = app.screenshot()
        if alert_button(shot) is None:
            time.sleep(0.2)
            continue
        # The alert fades in: its text is read once it has come to rest.
        shot = app.wait_at_rest("an alert faded in", measure=alert_text)
        text = alert_text(shot)
        if text is None:
            continue  # one that was fading out
        seen.append(text)
        shot.save(os.path.join(keep, "alert-%d.png" % len(seen)))
        texts.append(text)
        app.click(*alert_button(shot))
        # Gone, or another one under it.
        app.wait_until(lambda s: alert_button(s) is None or alert_text(s) != text, "the alert dismissed")
        # Until it has faded out the alert still takes the clicks: the next step's click (on the
        # settings button, say) would land on it when done() already holds here.
        app.wait_at_rest("the alert faded out", box=TOOL_BAR)
    return texts


def outage(app, home, keep, seen, with_log):
    label = "with a data log" if with_log else "without a data log"
    folders = [home.data_folder, os.path.dirname(home.live_history)]
    wait_for(lambda: sweeps(home.live_history) >= 5, "sweeps in the live history")
    before = sweeps(home.live_history)
    for folder in folders:
        os.chmod(folder, 0o555)
    restored = False
    try:
        started = time.monotonic()
        stopped = alerts_until(app, lambda: time.monotonic() - started >= OUTAGE_S, "20 s gone", keep, seen)
        during = sweeps(home.live_history)
        for folder in folders:
            os.chmod(folder, 0o755)
        restored = True
    finally:
        if not restored:
            for folder in folders:
                os.chmod(folder, 0o755)
    check(len(stopped) == 1, "%s: %d alerts while the folder was read-only (one was due)" % (label, len(stopped)))
    # A sweep or two may have been under way when the folder went.
    check(during <= before + 2, "%s: %d sweeps recorded in a read-only folder" % (label, during - before))
    # Resumed: told once, and recording goes on; watched until well after it went on.
    resumed = alerts_until(app, lambda: sweeps(home.live_history) >= during + 10, "recording on again", keep, seen)
    settled = sweeps(home.live_history)
    resumed += alerts_until(app, lambda: sweeps(home.live_history) >= settled + 10, "recording on for a while",
                            keep, seen)
    check(len(resumed) == 1, "%s: %d alerts after the folder could be written again (one was due)"
          % (label, len(resumed)))
    check(resumed[0] != stopped[0], "%s: the same alert for stopped and for resumed" % label)
    print("%s: one alert when the folder went read-only, one other when it could be written again" % label)


def test(binary):
    keep = output_folder()
    os.makedirs(keep, exist_ok=True)
    seen = []
    with Home() as home:
        with Program(binary, home, obey_file_modes=True) as app:
            app.wait_until(lambda s: s.count_pixels(coloured, (3, 3, 957, 280)) > 500, "the demo's spectrum")
            outage(app, home, keep, seen, with_log=False)

            open_settings(app)
            click_in_menu(app, (706, ROWS[6]))
            close_menus(app)
            wait_for(lambda: data_log(home) is not None and len(data_log(home)[1]) >= 3, "a data log of some lines")
            outage(app, home, keep, seen, with_log=True)
            check(app.close() == 0, "the program did not end cleanly")


if __name__ == "__main__":
    sys.exit(run_test(test))
