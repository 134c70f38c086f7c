#!/usr/bin/python3
"""The read-outs along the bottom edge through the real program, read off the
screen glyph by glyph (screen_text.py):

- in the default demo with the cursors off no text shows in the strip, even with
  the tool bar slid away;
- with the cursors on and the tool bar slid away the read-outs of the both-views
  demo stand in one row, each whole ("@Hz: 2425 MHz", "@t: ...", "ΔHz: ...",
  "Δt: ..."); the frequency lies in the 2.4 GHz band, and dragging the solid
  cursor to the right raises it by the span the cursor travelled;
- in the power meter with the first model's power demo, the scale read-outs show
  the amplitude per division in dBm and the time per division in seconds.

Texts that overlapped would not read as whole texts. Screenshots of each stay in
program-tests/readouts_end_to_end/ in the build folder.

Usage: readouts_end_to_end.py PATH_TO_TAVIK (see tavik_driver.py for what it needs).
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from screen_text import TextReader  # noqa: E402
from tavik_driver import Failure, Home, Program, check, run_test  # noqa: E402

TOOL_BAR_HEIGHT = 75
HANDLE_WIDTH = 28            # the slid-away tool bar's handle at the right end of the strip
READOUT_FONT_SIZE = 15       # a fifth of the tool bar's height
CURSOR_DRAG = 100
KEEP = os.path.join(os.getcwd(), "program-tests", "readouts_end_to_end")
READER = TextReader(READOUT_FONT_SIZE)


def strip(shot):
    return (0, shot.height - TOOL_BAR_HEIGHT, shot.width - HANDLE_WIDTH, shot.height)


def tool_bar_panel(r, g, b):
    return 20 <= r <= 50 and r < b <= r + 20


def tool_bar_away(shot):
    return shot.count_pixels(tool_bar_panel, strip(shot)) < 200


def slide_tool_bar_away(app):
    """Drags the handle across and returns the screenshot without the tool bar; a busy
    window may miss a quick drag (the bar ignores a press while it is still settling),
    so a user would drag once more."""
    width, height = app.window_size()
    y = height - TOOL_BAR_HEIGHT // 2
    for attempt in range(3):
        app.drag([(12, y), (width // 2, y), (width - 12, y)], step_s=0.05)
        try:
            return app.wait_until(tool_bar_away, "the tool bar slid away", timeout=8)
        except Failure:
            check(attempt < 2, "the tool bar did not slide away after three drags")
            print("the drag of the handle was not acted on; dragging again")
            app.wait_at_rest("the tool bar at rest before the next drag",
                             box=(0, height - TOOL_BAR_HEIGHT, width, height))


def texts(shot):
    return [text for _, _, text in READER.read(shot, strip(shot))]


def frequency_mhz(shot):
    """The frequency read-out's value, None while it does not read as one."""
    for text in texts(shot):
        found = re.fullmatch(r"@Hz: (\d{3,4}) MHz", text)
        if found:
            return int(found.group(1))
    return None


def keep(app, name):
    os.makedirs(KEEP, exist_ok=True)
    app.screenshot(os.path.join(KEEP, name + ".png"))


def cursors_off(binary, home):
    with Program(binary, home, name="readouts-cursors-off") as app:
        app.wait_until(lambda shot: True, "the window")
        shot = slide_tool_bar_away(app)
        check(texts(shot) == [], "cursors off: the strip reads %r" % texts(shot))
        keep(app, "cursors-off")
        check(app.close() == 0, "cursors off: bad exit status")


def cursors_on(binary, home):
    cursors = bytearray(home.value("config0.cursors"))
    cursors[0] = 1  # on, default positions at a quarter and three quarters
    home.set_value("config0.cursors", bytes(cursors))
    with Program(binary, home, name="readouts-cursors-on") as app:
        app.wait_until(lambda shot: True, "the window")
        slide_tool_bar_away(app)
        shot = app.wait_until(lambda s: tool_bar_away(s) and frequency_mhz(s) is not None,
                              "the frequency read-out in the strip", timeout=40)
        read = texts(shot)
        check(len(read) == 4 and read[0].startswith("@Hz: ") and re.fullmatch(r"@t: \d+ s", read[1])
              and re.fullmatch("\u0394Hz: [0-9.]+ MHz", read[2]) and re.fullmatch("\u0394t: \\d+ s", read[3]),
              "the four read-outs of both views do not read whole: %r" % read)
        before = frequency_mhz(shot)
        check(2400 <= before <= 2500, "the frequency read-out shows %d MHz" % before)
        keep(app, "cursors-on")
        print("ok: the strip reads %r" % read)

        # The solid cursor stands at a quarter of the plot; drag it over the spectrum.
        width, _ = app.window_size()
        x = round((width - 2) * 0.25) + 1
        app.drag([(x + CURSOR_DRAG * i // 5, 150) for i in range(6)])
        expected = before + CURSOR_DRAG * 100.0 / (width - 2)
        # A busy machine takes the drag's moves in over several frames: read where they end.
        moved = app.wait_at_rest("the frequency read-out after the drag", measure=frequency_mhz, changed_from=shot)
        after = frequency_mhz(moved)
        check(abs(after - expected) <= 2, "after the drag the read-out shows %d MHz, expected about %.0f"
              % (after, expected))
        keep(app, "cursors-on-dragged")
        print("ok: the frequency read-out went from %d to %d MHz" % (before, after))

        # Flicked back in one go: the press must count where it happened, not where the
        # pointer is once the frame gets to it. A busy machine can take the moves in over two
        # frames, as with the drag: the read-out is read once it has come to rest.
        app.flick([(x + CURSOR_DRAG - CURSOR_DRAG * i // 5, 150) for i in range(6)])
        back = app.wait_at_rest("the frequency read-out back", measure=frequency_mhz, changed_from=moved)
        check(abs(frequency_mhz(back) - before) <= 2, "after the flick back the read-out shows %d MHz, expected %d"
              % (frequency_mhz(back), before))
        print("ok: flicked back to %d MHz" % frequency_mhz(back))
        check(app.close() == 0, "cursors on: bad exit status")


def power_meter(binary, home):
    home.choose_power_meter_demo()
    cursors = bytearray(home.value("config0.cursors"))
    cursors[0] = 0
    home.set_value("config0.cursors", bytes(cursors))

    def scales(shot):
        read = texts(shot)
        amplitude = [t for t in read if re.fullmatch(r"A:\d+\.\d\ddB/div", t)]
        time_scale = [t for t in read if re.fullmatch("T:\\d+ [n\u00b5m]?s/div", t)]
        return read if amplitude and time_scale else None

    with Program(binary, home, name="readouts-power-meter") as app:
        app.wait_until(lambda shot: True, "the window")
        slide_tool_bar_away(app)
        shot = app.wait_until(lambda s: tool_bar_away(s) and scales(s), "the scale read-outs", timeout=40)
        read = scales(shot)
        check(read[0].startswith("A:") and read[-1].startswith("T:"),
              "the scale read-outs are not at both ends of the strip: %r" % read)
        keep(app, "power-meter")
        print("ok: the power meter's strip reads %r" % read)
        check(app.close() == 0, "power meter: bad exit status")


def test(binary):
    with Home() as home:
        cursors_off(binary, home)
        cursors_on(binary, home)
        power_meter(binary, home)


if __name__ == "__main__":
    sys.exit(run_test(test))
