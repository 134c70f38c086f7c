#!/usr/bin/python3
"""Starts the real tavik in the power meter with the demo playing the first model's
power recording and six read-outs chosen, and uses the power view as a user would:

- the plot shows the recorded pulses in the live trace's green and the read-out box
  at the top right holds the six measurements (how soon is printed; the bound is
  generous, so that a machine busy with other tests does not fail it);
- the "RF" ground label dragged up 100 pixels with the mouse lifts the live trace
  (its offset is saved when the window closes);
- the trigger-level handle is drawn (white: the demo is no accessory) and a drag on
  it changes nothing, since trigger gestures start only with an accessory attached.

Screenshots of the view stay in program-tests/power_view_end_to_end/ in the build
folder. Usage: power_view_end_to_end.py PATH_TO_TAVIK (see tavik_driver.py).
"""
import os
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tavik_driver import Home, Program, check, first_launch, output_folder, run_test  # noqa: E402

VIEW_WITHIN_S = 60.0
TOOL_BAR_HEIGHT = 75
READOUT_SLOTS = bytes([19, 17, 18, 1, 5, 21])  # mean, max, min, frequency, +duty cycle, RMS
OFFSET_DRAG = 100


def green(r, g, b):
    return g > 150 and r < 110 and b < 110


def white(r, g, b):
    return min(r, g, b) > 200


def shows_power_view(shot):
    """Pulses across the plot, and the read-outs' green text on their dark box top right."""
    plot_bottom = shot.height - TOOL_BAR_HEIGHT
    trace = shot.count_pixels(green, (2, 40, shot.width * 2 // 3, plot_bottom - 2))
    readouts = shot.count_pixels(green, (shot.width * 2 // 3, 2, shot.width - 30, 200))
    box = shot.count_pixels(lambda r, g, b: 10 <= r <= 40 and abs(r - g) < 4 and abs(r - b) < 4,
                            (shot.width * 2 // 3, 2, shot.width - 30, 200))
    return trace >= 800 and readouts >= 600 and box >= 5000


def rows_with_green(shot, x0, x1):
    return [y for y in range(shot.height - TOOL_BAR_HEIGHT) if
            shot.count_pixels(green, (x0, y, x1, y + 1)) > 0]


def prepare(binary, home):
    """A first launch writes the configurations; then the power meter, the demo and the
    read-outs are set."""
    first_launch(binary, home, "power_view_end_to_end-first-launch")
    home.choose_power_meter_demo()
    power = bytearray(home.value("config0.power_setting"))
    power[38:44] = READOUT_SLOTS
    home.set_value("config0.power_setting", bytes(power))


def test(binary):
    keep = output_folder()
    os.makedirs(keep, exist_ok=True)
    with Home() as home:
        prepare(binary, home)
        with Program(binary, home) as app:
            started = time.monotonic()
            app.wait_until(shows_power_view, "the pulses and the six read-outs", timeout=VIEW_WITHIN_S)
            shot = app.screenshot(os.path.join(keep, "power-view-demo.png"))
            print("ok: the demo's pulses and read-outs after %.1f s" % (time.monotonic() - started))

            # The ground label sits at the plot's bottom-left corner, on the trace's offset 0.
            label_rows = rows_with_green(shot, 2, 6)
            check(label_rows, "no ground label at the left edge")
            label_y = (label_rows[0] + label_rows[-1]) // 2
            app.drag([(12, label_y - OFFSET_DRAG * i // 5) for i in range(6)])
            moved = app.wait_until(
                lambda s: any(abs(y - (label_y - OFFSET_DRAG)) <= 6 for y in rows_with_green(s, 2, 6)),
                "the ground label 100 pixels up")
            app.screenshot(os.path.join(keep, "power-view-offset.png"))
            print("ok: the ground label lifted the live trace")

            # The level handle is the white tab at the right edge.
            handle_rows = [y for y in range(moved.height - TOOL_BAR_HEIGHT)
                           if moved.count_pixels(white, (moved.width - 12, y, moved.width - 4, y + 1)) > 0]
            check(handle_rows, "no trigger-level handle at the right edge")
            handle_y = (handle_rows[0] + handle_rows[-1]) // 2
            app.drag([(moved.width - 10, handle_y - 20 * i) for i in range(6)])
            app.screenshot(os.path.join(keep, "power-view-level-drag.png"))
            status = app.close()
        check(status == 0, "exit status %d" % status)

        offset = struct.unpack("<f", home.value("config0.power_channel0")[4:8])[0]
        check(abs(offset - OFFSET_DRAG) <= 2, "saved live-trace offset %.1f, expected about %d" % (offset, OFFSET_DRAG))
        level = struct.unpack("<f", home.value("config0.power_setting")[28:32])[0]
        check(abs(level - (-31.7)) < 0.01, "the demo's trigger level moved to %.2f dBm" % level)
        print("ok: the offset was saved; the trigger level stays with the demo")


if __name__ == "__main__":
    sys.exit(run_test(test))
