#!/usr/bin/python3
"""The real program with a Tavik Pro plugged in (a simulated accessory on a simulated USB bus,
through the real libusb), worked as a user works it, in one launch:

- the accessory says nothing at first: the connection popover covers the window; once it
  answers, the popover goes, the status button's hardware information names the model and
  its firmware version, and the accessory streams sweeps;
- in the power meter the traces come; the trigger menu is live: Normal sends the accessory a
  settings command in normal trigger mode, and a drag of the trigger-level handle sends one
  with the new level; the external attenuation set in the power menu reads the same in the
  spectrum menu;
- over the power plot the wheel steps the amplitude scale, Shift with the wheel the time
  scale, and the arrow keys both: the scaling popover shows while they step, and the
  acquisition restarts once when the stepping has ended (one settings command, with the new
  time scale);
- a stalled endpoint and a failed write cost the accessory nothing: the traces go on;
- pulled out, the demo takes over; plugged in again, it streams again; pulled out in the middle
  of a packet, the program takes it back the same way; the window closes with status 0.

Screenshots stay in program-tests/accessory_pro_end_to_end/ in the build folder.
Usage: accessory_pro_end_to_end.py PATH_TO_TAVIK (see tavik_driver.py for what it needs).
"""
import difflib
import os
import re
import sys
import time

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import readouts_end_to_end as readouts  # noqa: E402
from screen_text import TextReader  # noqa: E402
from tavik_driver import Home, Program, Screenshot, alert_button, check, output_folder, run_test, wait_for  # noqa: E402

TOOL_BAR_HEIGHT = 75
STATUS_BUTTON = (945, 600)     # the connection icon at the tool bar's right end
SWITCH_BUTTON = (893, 600)
MODE_MENU_BUTTON = (61, 600)   # the spectrum menu, or the power menu in the power meter
TRIGGER_BUTTON = (286, 600)
NORMAL_BUTTON = (380, 289)
TRIGGER_PANEL = (96, 268, 478, 562)
ALERT_BOX = (292, 56, 668, 584)
ALERT_OK_ROWS = (520, 584)
# The popover's message box at the window's centre, over the dimmed window.
CONNECTING_BOX = (300, 305, 660, 340)
LEVEL_HANDLE = (946, 298)      # the trigger-level handle at the plot's right edge
PLOT = (3, 3, 957, 640 - TOOL_BAR_HEIGHT - 3)
# The hardware information's lines that name the model and its firmware; the reader knows only
# their letters, which keeps it quick.
IDENTITY = ("Product Name: Tavik-Pro Combo", "Version No: 1")
ALERT_READER = TextReader(16, alphabet="".join(sorted(set("".join(IDENTITY)) - {" "})))
POPOVER_BOX = (352, 255, 607, 373)   # the scaling popover at the plot's centre
POPOVER_STEPS = (352, 340, 607, 370)
DEMO_LABEL = (640, 612, 700, 634)  # the Demo button's label, in the tool bar only while the demo plays
BESIDE = (700, 150)
TOOL_BAR = (0, 640 - TOOL_BAR_HEIGHT, 960, 640)

MENU_PANEL = (3, 60, 386, 565)
MENU_ROWS = (143, 60, 381, 565)     # the menus' value buttons
ATTENUATION_VALUE = (143, 381)
VALUE_CENTRE = 262
DISCONNECTED = "The accessory was disconnected."
DISCONNECTED_READER = TextReader(16, alphabet="".join(sorted(set(DISCONNECTED) - {" "})))
VALUE_LIGHT = 90  # the value buttons' grey text
VALUE_READER = TextReader(16, alphabet="0123456789.-+dBm")
SETTINGS, POWER, SPECTRUM = 2, 1, 5  # command ids (byte 2)
TIME_SCALE_BYTE, AUTO_TRIGGER_BYTE = 5, 9
LEVEL_BYTES = slice(6, 8)


def white(r, g, b):
    return min(r, g, b) > 200


def trace_green(r, g, b):
    return g > 150 and r < 120 and b < 120


def picker_blue(r, g, b):
    """The band of a picker wheel's chosen row."""
    return 15 <= r <= 45 and 85 <= g <= 140 and 120 <= b <= 200


def panel_shown(shot):
    """The trigger menu's dark buttons over the plot."""
    return shot.count_pixels(lambda r, g, b: 22 <= r <= 32 and 26 <= g <= 36 and 30 <= b <= 40, TRIGGER_PANEL) > 30000


def connecting_shown(shot):
    return shot.count_pixels(white, CONNECTING_BOX) > 300


def line_bands(shot, box, light=200):
    """The rows (top, bottom) of each line of light text (every channel above light) in box, top
    to bottom."""
    left, top, right, bottom = box
    inked = (shot.pixels(box).min(axis=2) > light).any(axis=1)
    bands, start = [], None
    for y, on in enumerate(list(inked) + [False]):
        if on and start is None:
            start = y
        elif not on and start is not None:
            if 8 <= y - start <= 24:  # as high as a line of text: no frame nor a fading panel
                bands.append((top + start, top + y))
            start = None
    return bands


def read_lines(shot, box, wanted, reader=ALERT_READER, skip=1):
    """Reads the lines of box top to bottom, but for the first skip (the title's), until every
    wanted line was read; returns those read."""
    left, top, right, bottom = box
    found = []
    for a, b in line_bands(shot, box)[skip:]:
        texts = reader.read(shot, (left, max(top, a - 6), right, min(bottom, b + 6)))
        found.append(" ".join(t for _, _, t in texts))
        if all(shows_line(found, line) for line in wanted):
            break
    return found


def shows_line(lines, expected):
    """Whether one of the lines reads as expected, or begins so (the reader mistakes a glyph
    here and there)."""
    return any(difflib.SequenceMatcher(None, line[:len(expected)], expected).ratio() >= 0.85 for line in lines)


def alert_says(shot, line, reader):
    """Whether an alert is up whose text, under its title and above its button, has this line
    (reader knows its letters)."""
    button = alert_button(shot)
    if button is None:
        return False
    text = (ALERT_BOX[0], ALERT_BOX[1], ALERT_BOX[2], button[1] - 14)
    return shows_line(read_lines(shot, text, (line,), reader=reader), line)


def alert_shown(shot):
    return shot.count_pixels(white, (292, 60, 668, 100)) > 100  # the bold title


def traces(shot):
    return shot.count_pixels(trace_green, PLOT)


def settings_after(app, count, what):
    """Waits for the accessory's settings command number count + 1 and returns it."""
    wait_for(lambda: app.accessory.count(SETTINGS) > count, what)
    return app.accessory.last(SETTINGS)


def connect_and_identify(app, keep):
    shot = app.wait_until(connecting_shown, "the connection popover while the accessory says nothing")
    shot.save(os.path.join(keep, "connecting.png"))
    check(app.accessory.count(3) >= 1, "no discovery reached the accessory")
    step("connecting")
    app.accessory.send("silent off")
    app.wait_until(lambda s: not connecting_shown(s), "the connection popover gone once the accessory answered")
    app.wait_at_rest("the connection popover faded out", box=TOOL_BAR)
    wait_for(lambda: app.accessory.send("streaming") == "spectrum", "the accessory streaming sweeps")
    print("ok: the connection popover while connecting, then the accessory streams")
    step("streaming")

    app.click(*STATUS_BUTTON)
    app.wait_until(alert_shown, "the hardware information")
    shot = app.wait_at_rest("the hardware information faded in", box=ALERT_BOX)
    lines = read_lines(shot, ALERT_BOX, IDENTITY)
    check(all(shows_line(lines, line) for line in IDENTITY),
          "the hardware information does not name the model and its firmware: %r" % lines)
    shot.save(os.path.join(keep, "hardware-information.png"))
    app.key("Escape")
    app.wait_until(lambda s: not alert_shown(s), "the hardware information closed")
    app.wait_at_rest("the alert's dim layer faded out", box=TOOL_BAR)
    print("ok: the hardware information names the model and its firmware")


def power_meter_and_trigger(app, keep):
    app.click(*SWITCH_BUTTON)
    wait_for(lambda: app.accessory.send("streaming") == "power", "the accessory streaming power traces")
    shot = app.wait_until(lambda s: traces(s) > 2000, "the accessory's power traces drawn")
    shot.save(os.path.join(keep, "power-meter.png"))
    settings = app.accessory.last(SETTINGS)
    check(settings[AUTO_TRIGGER_BYTE] == 1, "the power meter starts in auto trigger: %s" % settings.hex())

    count = app.accessory.count(SETTINGS)
    app.click(*TRIGGER_BUTTON)
    app.wait_until(panel_shown, "the trigger menu")
    app.wait_at_rest("the trigger menu faded in", box=TRIGGER_PANEL)
    app.click(*NORMAL_BUTTON)
    normal = settings_after(app, count, "a settings command after Normal")
    check(normal[AUTO_TRIGGER_BYTE] == 0, "Normal did not reach the accessory: %s" % normal.hex())
    app.screenshot(os.path.join(keep, "trigger-normal.png"))
    app.click_and_settle(BESIDE, "the dim layer faded out", box=TOOL_BAR)
    app.wait_until(lambda s: not panel_shown(s), "the trigger menu closed")
    print("ok: Normal in the trigger menu sent the accessory normal triggering")

    count = app.accessory.count(SETTINGS)
    x, y = LEVEL_HANDLE
    app.drag([(x, y), (x, y + 30), (x, y + 60), (x, y + 90)], step_s=0.1)
    lowered = settings_after(app, count, "a settings command after the trigger-level drag")
    check(lowered[LEVEL_BYTES] != normal[LEVEL_BYTES],
          "the dragged trigger level did not reach the accessory: %s, then %s" % (normal.hex(), lowered.hex()))
    app.screenshot(os.path.join(keep, "trigger-level-dragged.png"))
    print("ok: the trigger-level handle dragged sent the accessory a new level")


def attenuation_row(shot):
    """The value the external-attenuation row of an open spectrum or power menu reads and the
    row's middle, (None, None) when none is on screen: the lowest row of the menu that reads as
    a level."""
    for a, b in reversed(line_bands(shot, MENU_ROWS, VALUE_LIGHT)):
        box = (ATTENUATION_VALUE[0] + 7, a - 2, ATTENUATION_VALUE[1] - 6, b + 2)
        inked = np.nonzero((shot.pixels(box).min(axis=2) > VALUE_LIGHT).any(axis=0))[0] + box[0]
        if not inked.size or inked.min() < VALUE_CENTRE - 60 or inked.max() > VALUE_CENTRE + 60:
            continue  # not one short text in the middle of the button: a picker's rows, another row
        if widest_run(list(inked)) > 20:
            continue  # glyphs run together: a row still fading in, which the reader would take long over
        read = VALUE_READER.read(stretched(shot, box), box)
        if read and re.fullmatch(r"[-+]?\d+\.\d\d ?dB", read[-1][2]):
            return read[-1][2].replace(" ", ""), (a + b) // 2
    return None, None


def attenuation_value(shot):
    return attenuation_row(shot)[0]


def widest_run(columns):
    """The widest run of consecutive column numbers."""
    widest, run = 0, 0
    for i, x in enumerate(columns):
        run = run + 1 if i and x == columns[i - 1] + 1 else 1
        widest = max(widest, run)
    return widest


def stretched(shot, box):
    """The shot with box's grey text stretched to white on black, as the reader knows glyphs."""
    left, top, right, bottom = box
    rgb = np.frombuffer(shot.rgb, dtype=np.uint8).reshape(shot.height, shot.width, 3).astype(np.float32)
    region = rgb[top:bottom, left:right]
    low, high = float(np.median(region)), float(region.max())
    out = np.zeros_like(rgb)
    if high > low:
        out[top:bottom, left:right] = np.clip((region - low) * (255.0 / (high - low)), 0, 255)
    return Screenshot(shot.width, shot.height, out.astype(np.uint8).tobytes(), None)


def attenuation_rows(app, keep):
    """The external attenuation set in the power menu, then read in both menus."""
    app.click(*MODE_MENU_BUTTON)
    read = []

    def reads(expected):
        def predicate(shot):
            read[:] = [attenuation_value(shot)]
            return expected(read[0])
        return predicate

    try:
        shot = app.wait_until(reads(lambda v: v == "0.00dB"), "the power menu's attenuation row at 0")
    finally:
        print("the attenuation row reads %r" % read)
    app.wait_at_rest("the power menu faded in", box=MENU_PANEL)
    app.click(sum(ATTENUATION_VALUE) // 2, attenuation_row(shot)[1])
    picker = app.wait_until(lambda s: s.count_pixels(picker_blue, MENU_PANEL) > 3000, "the attenuation picker")
    picker = app.wait_at_rest("the attenuation picker faded in", box=MENU_PANEL)
    picker.save(os.path.join(keep, "attenuation-picker.png"))
    # The picker's band: the sign, the whole decibels, the hundredths and the unit.
    rows = [y for y in range(MENU_PANEL[1], MENU_PANEL[3]) if picker.count_pixels(picker_blue, (100, y, 130, y + 1))]
    check(rows, "no chosen row in the attenuation picker")
    app.click(113, (rows[0] + rows[-1]) // 2 + 27)  # the row below the chosen one: 01
    app.wait_at_rest("the picker turned", box=MENU_PANEL)
    app.click(*BESIDE)  # the picker goes, and the menu takes its value
    power = app.wait_until(lambda s: attenuation_value(s) == "1.00dB", "1 dB of attenuation in the power menu")
    power_value = attenuation_value(power)
    power.save(os.path.join(keep, "attenuation-power-menu.png"))
    app.click_and_settle(BESIDE, "the power menu closed", box=TOOL_BAR)
    app.wait_until(lambda s: attenuation_value(s) is None, "the power menu closed")

    app.click(*SWITCH_BUTTON)
    wait_for(lambda: app.accessory.send("streaming") == "spectrum", "the accessory streaming sweeps again")
    # The tool bar takes the analyser's buttons while the history reloads: a click before it
    # is at rest may be lost.
    app.wait_at_rest("the analyser's tool bar", box=TOOL_BAR)
    app.click(*MODE_MENU_BUTTON)
    spectrum = app.wait_until(lambda s: attenuation_value(s) is not None, "the spectrum menu's attenuation row")
    spectrum = app.wait_at_rest("the spectrum menu faded in", box=MENU_PANEL)
    spectrum.save(os.path.join(keep, "attenuation-spectrum-menu.png"))
    check(attenuation_value(spectrum) == power_value, "the spectrum menu reads %r, the power menu %r"
          % (attenuation_value(spectrum), power_value))
    app.click_and_settle(BESIDE, "the spectrum menu closed", box=TOOL_BAR)
    app.wait_until(lambda s: attenuation_value(s) is None, "the spectrum menu closed")
    print("ok: both menus read the external attenuation %s" % power_value)


def popover_shown(shot):
    """The scaling popover's lit step boxes at the plot's centre."""
    return shot.count_pixels(lambda r, g, b: b > 50 and b > r + 25 and b > g + 10, POPOVER_STEPS) > 40


def scale_texts(shot):
    return [t for t in readouts.texts(shot) if t.startswith("A:") or t.startswith("T:")]


def scales_by_wheel_and_keys(app, keep):
    """Each stepping shows the popover and ends in one restart with the new time scale; the
    amplitude has one scale only on this model, so its steps change nothing."""
    app.click(*SWITCH_BUTTON)
    wait_for(lambda: app.accessory.send("streaming") == "power", "the accessory streaming power traces again")
    app.wait_at_rest("the power meter's tool bar", box=TOOL_BAR)
    readouts.slide_tool_bar_away(app)
    shot = app.wait_until(lambda s: readouts.tool_bar_away(s) and len(scale_texts(s)) == 2, "the scale read-outs")
    first = scale_texts(shot)
    over_plot = (480, 200)
    steppings = [
        # Two notches towards slower scales from the default, well inside the table for the next two.
        ("Shift with the wheel", lambda: app.scroll(*over_plot, -2, holding="shift"), True),
        ("the sideways wheel", lambda: app.scroll(*over_plot, -1, sideways=True), True),
        ("the left and right keys", lambda: app.key("Left", "Left", "Right"), True),
        ("the wheel", lambda: app.scroll(*over_plot, 2), False),
        ("the up and down keys", lambda: app.key("Up", "Down", "Down"), False),
    ]
    for what, stepping, steps_time in steppings:
        count = app.accessory.count(SETTINGS)
        before = app.accessory.last(SETTINGS)
        shown_before = scale_texts(app.screenshot())
        stepping()
        if steps_time:
            popover = app.wait_until(popover_shown, "the scaling popover after %s" % what)
        restarted = settings_after(app, count, "the restart after %s" % what)
        settled = app.wait_at_rest("the popover gone after %s" % what, box=POPOVER_BOX)
        check(not popover_shown(settled), "the scaling popover stays after %s" % what)
        check(app.accessory.count(SETTINGS) == count + 1, "%s restarted the acquisition %d times"
              % (what, app.accessory.count(SETTINGS) - count))
        shown = scale_texts(settled)
        if steps_time:
            popover.save(os.path.join(keep, "popover-%s.png" % what.replace(" ", "-")))
            check(restarted[TIME_SCALE_BYTE] != before[TIME_SCALE_BYTE] and shown[1] != shown_before[1],
                  "%s did not step the time scale: %s, then %s; %r, then %r"
                  % (what, before.hex(), restarted.hex(), shown_before, shown))
        else:
            check(shown == shown_before, "%s changed the scales: %r, then %r" % (what, shown_before, shown))
        print("ok: %s: %r, then %r, one restart" % (what, shown_before, shown))
    check(scale_texts(app.screenshot())[0] == first[0], "the amplitude scale moved")


def demo_button_shown(shot):
    """The Demo button's label in the tool bar, there only while the demo plays."""
    return shot.count_pixels(lambda r, g, b: min(r, g, b) > 100, DEMO_LABEL) > 40


def slide_tool_bar_back(app):
    width, height = app.window_size()
    y = height - TOOL_BAR_HEIGHT // 2
    app.drag([(width - 12, y), (width // 2, y), (12, y)], step_s=0.05)
    app.wait_until(lambda s: not readouts.tool_bar_away(s), "the tool bar back")
    app.wait_at_rest("the tool bar slid back", box=TOOL_BAR)


def faults_cost_nothing(app, keep):
    """A halted endpoint is cleared and the traces go on; a failed write is written again."""
    app.accessory.send("stall")
    wait_for(lambda: app.accessory.send("halts") == "1", "the program clearing the halted endpoint")
    app.wait_for_changes(3, "the traces going on after the stalled endpoint", box=PLOT)
    print("ok: a stalled endpoint is cleared and the traces go on")

    count, before = app.accessory.count(SETTINGS), app.accessory.last(SETTINGS)
    app.accessory.send("fail-write")
    app.key("Right")  # a restart: the first of its writes fails
    restarted = settings_after(app, count, "the restart's settings after a failed write")
    check(restarted[TIME_SCALE_BYTE] != before[TIME_SCALE_BYTE], "the new time scale never reached the accessory")
    wait_for(lambda: app.accessory.send("streaming") == "power", "the accessory streaming power traces after the failed write")
    app.wait_for_changes(3, "the traces going on after a failed write", box=PLOT)
    print("ok: after a failed write the restart reaches the accessory and the traces go on")


def unplugged_and_plugged_in(app, keep):
    """Pulled out, whole or in the middle of a packet: an alert says so, the demo plays, and the
    trigger menu open over the power meter goes with the mode; plugged in again, the accessory
    streams again."""
    slide_tool_bar_back(app)
    check(not demo_button_shown(app.screenshot()), "the Demo button shows with the accessory connected")
    app.click(*TRIGGER_BUTTON)
    app.wait_until(panel_shown, "the trigger menu")
    app.wait_at_rest("the trigger menu faded in", box=TRIGGER_PANEL)
    for command in ("unplug", "unplug-mid-packet"):
        discovered = app.accessory.count(3)
        app.accessory.send(command)
        shot = app.wait_until(lambda s: alert_says(s, DISCONNECTED, DISCONNECTED_READER),
                              "the alert that the accessory was disconnected after %s" % command)
        shot.save(os.path.join(keep, "after-%s.png" % command))
        check(not panel_shown(shot), "the trigger menu stays open over the demo's spectrum")
        check(app.accessory.send("plugged") == "no", "the accessory is still on the bus after %s" % command)
        app.key("Escape")
        app.wait_until(lambda s: alert_button(s) is None, "the disconnection alert closed")
        app.wait_until(demo_button_shown, "the demo after %s" % command)
        app.wait_for_changes(3, "the demo playing after %s" % command, box=PLOT)
        app.accessory.send("plug")
        app.wait_until(lambda s: not demo_button_shown(s), "the accessory connected again after %s" % command)
        wait_for(lambda: app.accessory.send("streaming") != "none", "the accessory streaming again after %s" % command)
        check(app.accessory.count(3) > discovered, "no discovery after the accessory came back")
        shot = app.wait_for_changes(3, "the accessory's sweeps or traces after %s" % command, box=PLOT)
        shot.save(os.path.join(keep, "plugged-in-after-%s.png" % command))
        print("ok: %s: the alert and the demo, then the accessory again" % command)


def step(name, started=[time.monotonic()]):
    now = time.monotonic()
    print("%s: %.1f s" % (name, now - started[0]))
    started[0] = now


def test(binary):
    keep = output_folder()
    os.makedirs(keep, exist_ok=True)
    with Home() as home, Program(binary, home, accessory="Pro", accessory_args=("--silent",)) as app:
        step("started")
        connect_and_identify(app, keep)
        step("connected")
        power_meter_and_trigger(app, keep)
        step("power meter and trigger")
        attenuation_rows(app, keep)
        step("attenuation rows")
        scales_by_wheel_and_keys(app, keep)
        step("scales")
        faults_cost_nothing(app, keep)
        step("faults")
        unplugged_and_plugged_in(app, keep)
        step("unplugged and plugged in")
        check(app.close() == 0, "bad exit status")


if __name__ == "__main__":
    sys.exit(run_test(test))
