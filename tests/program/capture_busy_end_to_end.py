#!/usr/bin/python3
"""A large capture in the capture menu, through the real program:

- SAVE clicked while the capture just opened is still being checked page by page gets the
  busy answer (an alert that says why), not silence;
- a close request in the middle of the save of that capture ends the program, leaving nothing
  under the typed name nor the save's hidden part. How long the close took is printed; the
  figure on a quiet machine is kept in bench/results, not checked here.

Screenshots stay in program-tests/capture_busy_end_to_end/ in the build folder.
Usage: capture_busy_end_to_end.py PATH_TO_TAVIK (see tavik_driver.py for what it needs).
"""
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tavik_driver import Failure, Home, Program, alert_button, check, output_folder, run_test, wait_for  # noqa: E402
from capture_menu_end_to_end import (REPLAY_BUTTON, SAVE_BUTTON, dismiss_alert, name_entry_open,  # noqa: E402
                                     open_menu, open_the_only_capture, segment_selected, slide_play_bar_in, sweeps)
from capture_faults_end_to_end import copy_history, only, start_save  # noqa: E402

# Sweeps of 256 bytes after the recorded ones: a capture of about 350 MB, whose check of every
# page takes seconds, and whose save is under way long enough to be interrupted.
EXTRA_EVENTS = 1200000
# A close must end the program; this only tells a hang from a slow exit on a busy machine.
EXIT_LIMIT_S = 60


def test(binary):
    keep = output_folder()
    os.makedirs(keep, exist_ok=True)
    with Home(private_temp=True) as home:
        with Program(binary, home) as app:
            wait_for(lambda: sweeps(home.live_history) >= 5, "sweeps in the live history")
            copy_history(home, os.path.join(home.data_folder, "large.db"), extra_events=EXTRA_EVENTS)
            only(home, "large.db")
            slide_play_bar_in(app)
            open_menu(app)
            open_the_only_capture(app)
            # The replay has begun and the check of every page runs behind it, for about a second
            # on a quiet machine: SAVE at once, the file list having faded out.
            app.wait_until(lambda s: segment_selected(s, REPLAY_BUTTON), "REPLAY selected after the open")
            app.click(*SAVE_BUTTON)
            shot = app.wait_until(lambda s: alert_button(s) is not None or name_entry_open(s),
                                  "an answer to SAVE during the check")
            check(not name_entry_open(shot), "the name entry opened: the check had ended before SAVE was clicked")
            shutil.copy(shot.path, os.path.join(keep, "save-during-check.png"))
            dismiss_alert(app, "the busy alert")
            print("SAVE during the check of every page: the busy alert")

            # Once the check has ended, SAVE opens the name entry.
            start_save(app, home, "interrupted")
            asked = time.monotonic()
            app.request_close()
            try:
                status = app.process.wait(timeout=EXIT_LIMIT_S)
            except Exception:
                raise Failure("the program did not end within %d s of a close request during a save" % EXIT_LIMIT_S)
            took = time.monotonic() - asked
            print("close request during the save of a %d MB capture: the program ended %.2f s later"
                  % (os.path.getsize(os.path.join(home.data_folder, "large.db")) >> 20, took))
            check(status == 0, "exit status %d" % status)
        left = sorted(os.listdir(home.data_folder))
        check("interrupted.db" not in left, "the interrupted save left interrupted.db")
        check(not any(name.startswith(".tavik-save-") for name in left), "the save's part stayed: %s" % left)


if __name__ == "__main__":
    sys.exit(run_test(test))
