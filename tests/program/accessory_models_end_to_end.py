#!/usr/bin/python3
"""Every model of the family through the real program and the real libusb, in one launch: a
simulated accessory of each model is plugged into the simulated USB bus in turn, each where the
one before was pulled out. Each is identified, configured and streams its sweeps, and the
spectrum plot takes them in; the first model, which sends a sweep or a trace only when asked,
is asked again and again, and its power traces are drawn in the power meter.

Screenshots stay in program-tests/accessory_models_end_to_end/ in the build folder.
Usage: accessory_models_end_to_end.py PATH_TO_TAVIK (see tavik_driver.py for what it needs).
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import accessory_pro_end_to_end as pro  # noqa: E402
from tavik_driver import Home, Program, alert_button, check, output_folder, run_test, wait_for  # noqa: E402

MODELS = ("J4x", "Q7x", "M6x", "M3x", "Pro", "Tavik")
SETTINGS, DISCOVER, SPECTRUM, POWER = 2, 3, 5, 1


def streams(app, model, keep):
    wait_for(lambda: app.accessory.count(SETTINGS) >= 1, "the %s configured" % model)
    wait_for(lambda: app.accessory.send("streaming") == "spectrum", "the %s streaming sweeps" % model)
    shot = app.wait_for_changes(3, "the %s's sweeps drawn" % model, box=pro.PLOT)
    check(not pro.demo_button_shown(shot), "the demo plays with the %s connected" % model)
    shot.save(os.path.join(keep, "%s.png" % model))


def test(binary):
    keep = output_folder()
    os.makedirs(keep, exist_ok=True)
    with Home() as home, Program(binary, home, accessory=MODELS[0]) as app:
        for index, model in enumerate(MODELS):
            if index > 0:
                app.accessory.send("unplug")
                app.wait_until(lambda s: alert_button(s) is not None, "the disconnection alert")
                app.key("Escape")
                app.wait_until(lambda s: alert_button(s) is None and pro.demo_button_shown(s), "the demo")
                app.accessory.send("model " + model)
                app.accessory.send("plug")
            streams(app, model, keep)
            print("ok: the %s streams" % model)
            pro.step(model)

        # The first model is asked for every sweep, and for every trace in the power meter.
        asked = app.accessory.count(SPECTRUM)
        wait_for(lambda: app.accessory.count(SPECTRUM) >= asked + 5, "the first model asked for more sweeps")
        app.wait_at_rest("the tool bar at rest", box=pro.TOOL_BAR)
        app.click(*pro.SWITCH_BUTTON)
        wait_for(lambda: app.accessory.count(POWER) >= 5, "the first model asked for traces")
        shot = app.wait_until(lambda s: pro.traces(s) > 2000, "the first model's power traces drawn")
        shot.save(os.path.join(keep, "Tavik-power.png"))
        print("ok: the first model is asked for each sweep and trace, and its traces are drawn")
        check(app.close() == 0, "bad exit status")


if __name__ == "__main__":
    sys.exit(run_test(test))
