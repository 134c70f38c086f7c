#!/usr/bin/python3
"""The real program with a Tavik Q7x plugged in (a simulated accessory on a simulated USB bus,
through the real libusb), in one launch:

- the Q7x is authenticated with the stored key and streams sweeps; its usage report reaches a
  server on 127.0.0.1 (the only address a report goes to here);
- the battery indicator shows a full battery; when the battery runs low while it scans, the
  battery-low alert comes, and its OK turns scanning off (a restart without scans); with the
  battery full again the program offers the scans back, and Yes brings them (a scan command);
- a Q7x with another key is refused: the program answers its challenge, never configures it,
  and stays connecting; given its own key again, it is authenticated and streams;
- the window closes with status 0.

Screenshots stay in program-tests/accessory_q7x_end_to_end/ in the build folder.
Usage: accessory_q7x_end_to_end.py PATH_TO_TAVIK (see tavik_driver.py for what it needs).
"""
import os
import socket
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import accessory_pro_end_to_end as pro  # noqa: E402
from screen_text import TextReader  # noqa: E402
from tavik_driver import Home, Program, alert_button, check, output_folder, run_test, wait_for  # noqa: E402

REPORT_PORT = 13335         # the usage reports' fixed port
REPORT_LENGTH = 616
# The port is the program's, not the test's: a copy of this test running beside this one (the
# other suite's, another tree's) holds it for its launch, and this one waits for it.
PORT_WAIT_S = 600
SETTINGS, DISCOVER, SCAN, AUTHENTICATE = 2, 3, 7, 0
BATTERY_ICON = (925, 580, 960, 615)
LOW_MESSAGE = "The accessory's battery is running low."
LOW_READER = TextReader(16, alphabet="".join(sorted(set(LOW_MESSAGE) - {" "})))


class ReportServer:
    """Takes the connections of the usage reports on 127.0.0.1 and keeps what each brought."""

    def __init__(self):
        self.reports = []
        self._socket = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self._socket.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        deadline = time.monotonic() + PORT_WAIT_S
        while True:
            try:
                self._socket.bind(("127.0.0.1", REPORT_PORT))
                break
            except OSError:
                check(time.monotonic() < deadline, "port %d stayed taken for %d s" % (REPORT_PORT, PORT_WAIT_S))
                time.sleep(1)
        self._socket.listen(8)
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._thread.start()

    def _serve(self):
        while True:
            try:
                connection, _ = self._socket.accept()
            except OSError:
                return
            with connection:
                connection.settimeout(30)
                data = b""
                try:
                    while True:
                        chunk = connection.recv(65536)
                        if not chunk:
                            break
                        data += chunk
                except OSError:
                    pass
                self.reports.append(data)

    def close(self):
        self._socket.close()


def red(r, g, b):
    """The low battery's red, dimmed or not by an alert."""
    return r > 60 and r > 2 * max(g, b)


def battery_red(shot):
    return shot.count_pixels(red, BATTERY_ICON)


def answer_alert(app, what):
    """Clicks the alert's first button once the alert has come to rest."""
    shot = app.wait_at_rest("the %s alert at rest" % what, box=pro.ALERT_BOX)
    button = alert_button(shot)
    check(button is not None, "no button on the %s alert" % what)
    # The battery-detected alert has Yes at the left of its two buttons, No at the right.
    app.click(button[0] - 90 if what == "battery detected" else button[0], button[1])
    app.wait_until(lambda s: alert_button(s) is None, "the %s alert closed" % what)
    app.wait_at_rest("the %s alert's dim layer gone" % what, box=pro.TOOL_BAR)


def authenticated_with_a_report(app, server, keep):
    wait_for(lambda: app.accessory.send("streaming") == "spectrum", "the Q7x streaming sweeps")
    response = app.accessory.last(AUTHENTICATE)
    check(response is not None and len(response) == 20, "no answer to the challenge reached the Q7x")
    check(app.accessory.count(SETTINGS) >= 1, "the Q7x was never configured")
    wait_for(lambda: server.reports, "a usage report on 127.0.0.1:%d" % REPORT_PORT, timeout=60)
    check(len(server.reports[0]) == REPORT_LENGTH, "the usage report has %d bytes" % len(server.reports[0]))
    print("ok: the Q7x is authenticated and streams; its usage report arrived (%d bytes)" % len(server.reports[0]))


def battery(app, keep):
    shot = app.wait_until(lambda s: pro.demo_button_shown(s) is False and battery_red(s) == 0,
                          "the full battery's indicator")
    full = shot.pixels(BATTERY_ICON)
    wait_for(lambda: app.accessory.count(SCAN) >= 1, "the Q7x scanning")

    app.accessory.send("battery 3.9")
    shot = app.wait_until(lambda s: pro.alert_says(s, LOW_MESSAGE, LOW_READER), "the battery-low alert")
    shot.save(os.path.join(keep, "battery-low.png"))
    check(battery_red(shot) > 10, "the battery indicator does not show the low battery in red")
    check(abs(shot.pixels(BATTERY_ICON) - full).mean() > 1, "the battery indicator stayed as it was")
    count = app.accessory.count(SETTINGS)
    answer_alert(app, "battery low")  # OK: scanning off
    pro.settings_after(app, count, "the restart without scans")
    scans = app.accessory.count(SCAN)
    print("ok: the battery-low alert; its OK turned scanning off")

    app.accessory.send("battery 5.1")
    shot = app.wait_until(lambda s: alert_button(s) is not None, "the battery-detected alert")
    shot.save(os.path.join(keep, "battery-detected.png"))
    check(app.accessory.count(SCAN) == scans, "the Q7x scanned with scanning off")
    answer_alert(app, "battery detected")  # Yes: scanning on
    wait_for(lambda: app.accessory.count(SCAN) > scans, "a scan once scanning was back on")
    app.wait_until(lambda s: battery_red(s) == 0, "the full battery's indicator again")
    print("ok: with the battery full again, Yes brought the scans back")


def another_key_refused(app, keep):
    app.accessory.send("other-key")
    app.accessory.send("unplug")
    app.wait_until(lambda s: pro.alert_says(s, pro.DISCONNECTED, pro.DISCONNECTED_READER), "the disconnection alert")
    app.key("Escape")
    app.wait_until(pro.demo_button_shown, "the demo once the Q7x was pulled out")
    configured = app.accessory.count(SETTINGS)
    discovered = app.accessory.count(DISCOVER)
    app.accessory.send("plug")
    wait_for(lambda: app.accessory.count(DISCOVER) >= discovered + 3, "the program trying the refused Q7x again")
    check(app.accessory.count(SETTINGS) == configured, "the refused Q7x was configured")
    check(app.accessory.send("streaming") == "none", "the refused Q7x streams")
    shot = app.wait_until(pro.connecting_shown, "the connection popover over the refused Q7x")
    shot.save(os.path.join(keep, "another-key.png"))
    print("ok: a Q7x with another key is refused and never configured")

    app.accessory.send("own-key")
    wait_for(lambda: app.accessory.send("streaming") == "spectrum", "the Q7x with its own key streaming")
    app.wait_until(lambda s: not pro.connecting_shown(s), "the connection popover gone")
    print("ok: with its own key again the Q7x streams")


def test(binary):
    keep = output_folder()
    os.makedirs(keep, exist_ok=True)
    server = ReportServer()
    try:
        with Home() as home:
            home.set_value("analyticsServerHost", "127.0.0.1")
            with Program(binary, home, accessory="Q7x") as app:
                pro.step("started")
                authenticated_with_a_report(app, server, keep)
                pro.step("authenticated")
                battery(app, keep)
                pro.step("battery")
                another_key_refused(app, keep)
                pro.step("another key")
                check(app.close() == 0, "bad exit status")
    finally:
        server.close()


if __name__ == "__main__":
    sys.exit(run_test(test))
