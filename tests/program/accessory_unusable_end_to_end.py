#!/usr/bin/python3
"""The real program with a Tavik Pro plugged in that it cannot use, in one launch, three times over
(a simulated accessory on a simulated USB bus, through the real libusb):

- the device node refuses this user (no udev rule): one alert names the rule, the demo plays on
  under a box that names the device and why; once the node may be opened, the program connects
  and the accessory streams, without a restart;
- plugged in again while another program holds it (the claim fails as busy): one alert, one line
  on standard output however often the claim is tried again, the demo plays on; once the other
  program lets go, it connects;
- plugged in again silent (the discovery goes unanswered): the connection popover gives way to
  one alert, and the empty plot says why it is empty; once the accessory answers, it connects.

Screenshots stay in program-tests/accessory_unusable_end_to_end/ in the build folder.
Usage: accessory_unusable_end_to_end.py PATH_TO_TAVIK (see tavik_driver.py for what it needs).
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tavik_driver import Home, Program, alert_button, check, output_folder, run_test  # noqa: E402

PLOT = (3, 3, 957, 640 - 75 - 3)
# Where the box of an unusable device stands: near the top over a demo, in the middle of an
# empty plot.
TOP_BOX = (200, 5, 760, 90)
MIDDLE_BOX = (200, 270, 760, 370)
DISCOVER = 3  # the discovery command's id (byte 2)
RETRY_S = 3   # the program tries a device that failed to open again this often


def keep(shot, name):
    folder = output_folder()
    os.makedirs(folder, exist_ok=True)
    shot.save(os.path.join(folder, name + ".png"))


def box_shown(shot, box):
    """The popover's box: its dark blue-grey background (the plot's own dark is grey) with
    white lettering on it."""
    background = shot.count_pixels(lambda r, g, b: 20 <= r <= 34 and 24 <= g <= 38 and b - r >= 8, box)
    letters = shot.count_pixels(lambda r, g, b: min(r, g, b) > 200, box)
    return background > 10000 and letters > 300


def failure_lines(app, phrase):
    return [line for line in app.output().splitlines() if line.startswith("Accessory ") and phrase in line]


def told_once(app, phrase, what):
    """One alert, then none while the device stays unusable: the alert is dismissed and the
    program keeps trying quietly."""
    shot = app.wait_until(lambda s: alert_button(s) is not None, "the alert that %s" % what)
    keep(shot, "%s-alert" % what.replace(" ", "-"))
    app.click(*alert_button(shot))
    app.wait_until(lambda s: alert_button(s) is None, "the alert dismissed")
    lines = failure_lines(app, phrase)
    check(len(lines) == 1, "standard output says %r once: %r" % (phrase, lines))
    print("ok: %s: %s" % (what, lines[0]))


def demo_plays(app, what):
    app.wait_for_changes(3, "the demo playing on while %s" % what, box=(200, 150, 760, 500))


def connects(app, what):
    """The accessory streams, the box is gone, no alert came meanwhile."""
    app.wait_until(lambda s: app.accessory.send("streaming") == "spectrum", "the accessory streaming after %s" % what)
    shot = app.wait_until(lambda s: not box_shown(s, TOP_BOX) and not box_shown(s, MIDDLE_BOX),
                          "the box gone after %s" % what)
    check(alert_button(shot) is None, "no alert once it connected after %s" % what)
    keep(shot, "connected-after-%s" % what.replace(" ", "-"))
    print("ok: connected without a restart after %s" % what)


def replug(app, *faults):
    """Pulled out (the program says so: that alert is dismissed) and plugged in again with the faults."""
    app.accessory.send("unplug")
    shot = app.wait_until(lambda s: alert_button(s) is not None, "the alert that the accessory went away")
    app.click(*alert_button(shot))
    app.wait_until(lambda s: alert_button(s) is None, "the disconnect alert dismissed")
    for fault in faults:
        app.accessory.send(fault)
    app.accessory.send("plug")


def test(binary):
    with Home() as home, Program(binary, home, accessory="Pro", accessory_args=("--refuse-open",)) as app:
        # No permission: the demo goes on under the box that names the device and the rule.
        told_once(app, "cannot be opened: no permission (LIBUSB_ERROR_ACCESS); install the udev rule: scripts/install-udev-rule 1a2b",
                  "names the udev rule")
        shot = app.wait_until(lambda s: box_shown(s, TOP_BOX), "the box over the demo")
        keep(shot, "no-permission-box")
        demo_plays(app, "the node refuses the program")
        app.accessory.send("refuse-open off")
        connects(app, "the node was opened up")

        # Busy: tried again every few seconds, told once.
        replug(app, "busy on")
        told_once(app, "is held by another program (LIBUSB_ERROR_BUSY)", "says another program holds it")
        first = int(app.accessory.send("busy-claims"))
        app.wait_until(lambda s: int(app.accessory.send("busy-claims")) >= first + 2,
                       "two more claims tried", timeout=10 * RETRY_S + 60)
        shot = app.screenshot()
        check(alert_button(shot) is None, "no second alert for the same busy device")
        check(box_shown(shot, TOP_BOX), "the box says the device is held")
        keep(shot, "busy-box")
        check(len(failure_lines(app, "held by another program")) == 1, "the busy device is told once on standard output")
        demo_plays(app, "another program holds the accessory")
        app.accessory.send("busy off")
        connects(app, "the other program let go")

        # Silent: the popover gives way, the empty plot says why.
        replug(app, "silent on")
        told_once(app, "does not answer the discovery", "says it does not answer")
        first = int(app.accessory.send("count %d" % DISCOVER))
        app.wait_until(lambda s: int(app.accessory.send("count %d" % DISCOVER)) >= first + 1,
                       "the discovery sent again", timeout=120)
        shot = app.wait_until(lambda s: box_shown(s, MIDDLE_BOX), "the box in the middle of the empty plot")
        check(alert_button(shot) is None, "no second alert for the silent device")
        check(len(failure_lines(app, "does not answer")) == 1, "the silent device is told once on standard output")
        keep(shot, "no-answer-box")
        app.accessory.send("silent off")
        connects(app, "it answered")


if __name__ == "__main__":
    sys.exit(run_test(test))
