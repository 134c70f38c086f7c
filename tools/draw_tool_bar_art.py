#!/usr/bin/python3
"""Draws the images of the tool bar and of the play-back bar into Resources/res.

    /usr/bin/python3 tools/draw_tool_bar_art.py [output folder]

Tool-bar buttons are 75 x 75 pixels, the height of the desktop tool bar, so they show
texel for pixel there; the handle is 24 x 75. A button is a dark panel with a grey
glyph in its upper part (the program writes the title into the lower quarter);
its "Selected" twin is the same panel lit blue. BlankIcon.png is the plain panel:
the spacer and the status button stretch it sideways, so it has no vertical edges.

The connection icons and the play-back bar's markers are white on transparent: the
program tints them (battery level, paused play-back). The PNGs are committed; run
this again after changing a shape. Needs only the standard library and widget_art.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from widget_art import hex_color, render, rounded_rect_distance, write_png  # noqa: E402

BUTTON = 75
HANDLE_WIDTH = 24

PANEL = hex_color("#1b1f25")
PANEL_TOP = hex_color("#2a3038")
PANEL_SELECTED = hex_color("#1d5f9e")
PANEL_SELECTED_TOP = hex_color("#2f80c8")
GLYPH = hex_color("#9aa3ad")
GLYPH_SELECTED = hex_color("#e6f3ff")
WHITE = (1.0, 1.0, 1.0)


# ---- Shapes: each gives a coverage 0..1 at a pixel point (x right, y down) ----------


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length2))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def polyline(points, width):
    half = width / 2.0

    def coverage(x, y):
        d = min(segment_distance(x, y, *points[i], *points[i + 1]) for i in range(len(points) - 1))
        return 1.0 if d <= half else 0.0

    return coverage


def polygon(points):
    def coverage(x, y):
        inside = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                inside = not inside
            j = i
        return 1.0 if inside else 0.0

    return coverage


def disc(cx, cy, r):
    return lambda x, y: 1.0 if math.hypot(x - cx, y - cy) <= r else 0.0


def ring(cx, cy, r, width):
    return lambda x, y: 1.0 if abs(math.hypot(x - cx, y - cy) - r) <= width / 2.0 else 0.0


def box(x0, y0, x1, y1, radius=0.0):
    w, h = x1 - x0, y1 - y0
    return lambda x, y: 1.0 if rounded_rect_distance(x - x0, y - y0, w, h, radius) <= 0 else 0.0


def union(*shapes):
    return lambda x, y: max(s(x, y) for s in shapes)


def minus(shape, hole):
    return lambda x, y: shape(x, y) * (1.0 - hole(x, y))


def dashed_vertical(x, y0, y1, width, dash, gap):
    def coverage(px, py):
        if abs(px - x) > width / 2.0 or py < y0 or py > y1:
            return 0.0
        return 1.0 if (py - y0) % (dash + gap) < dash else 0.0

    return coverage


# ---- Glyphs in a 75 x 75 button; the glyph area is y 8..46, the title sits lower ------


def spectrum_glyph():
    # A noise floor with two carriers, the look of the analyser's plot.
    points = [(12, 42), (18, 41), (22, 38), (26, 16), (30, 38), (35, 40), (40, 36), (44, 27), (49, 24),
              (53, 28), (57, 38), (63, 41)]
    return union(polyline(points, 3.0), box(10, 44, 65, 46))


def power_glyph():
    # A pulse train: the power meter's trace.
    points = [(10, 42), (18, 42), (18, 16), (30, 16), (30, 42), (40, 42), (40, 16), (52, 16), (52, 42),
              (65, 42)]
    return polyline(points, 3.0)


def cursor_glyph():
    return union(dashed_vertical(27, 10, 46, 3.0, 5, 3), dashed_vertical(48, 10, 46, 3.0, 5, 3),
                 polygon([(22, 9), (32, 9), (27, 15)]), polygon([(43, 9), (53, 9), (48, 15)]),
                 polyline([(27, 30), (48, 30)], 2.0))


def measure_glyph():
    # A ruler with ticks.
    ruler = minus(box(10, 22, 65, 38, 2), box(12.5, 24.5, 62.5, 35.5))
    ticks = [polyline([(x, 24), (x, 24 + (8 if i % 2 == 0 else 5))], 2.0) for i, x in
             enumerate(range(16, 62, 6))]
    return union(ruler, *ticks)


def trigger_glyph():
    # A rising edge and the level it crosses, with the trigger arrow.
    edge = polyline([(10, 42), (30, 42), (40, 14), (65, 14)], 3.0)
    level = polyline([(10, 28), (16, 28)], 2.0)
    arrow = union(polyline([(56, 44), (56, 26)], 3.0), polygon([(50, 30), (62, 30), (56, 21)]))
    return union(edge, level, arrow, dashed_vertical(35, 18, 46, 1.5, 3, 3))


def demo_glyph():
    # A screen playing a recording.
    screen = minus(box(13, 11, 62, 42, 4), box(16, 14, 59, 39, 2))
    return union(screen, polygon([(32, 19), (32, 35), (45, 27)]), box(30, 43, 45, 46))


def settings_glyph():
    cx, cy = 37.5, 28.0

    def gear(x, y):
        angle = math.atan2(y - cy, x - cx)
        r = math.hypot(x - cx, y - cy)
        tooth = 0.5 + 0.5 * math.cos(8 * angle)
        outer = 12.0 + (5.0 if tooth > 0.5 else 0.0)
        return 1.0 if 6.0 <= r <= outer else 0.0

    return gear


def pause_glyph():
    return union(box(26, 13, 34, 44, 1.5), box(41, 13, 49, 44, 1.5))


def play_glyph():
    return polygon([(28, 12), (28, 44), (52, 28)])


def single_shot_glyph():
    return union(polygon([(22, 12), (22, 44), (44, 28)]), box(47, 12, 54, 44, 1.5))


def capture_glyph():
    # A recording: a reel.
    reel = minus(disc(37.5, 28, 16), union(disc(37.5, 28, 3), disc(37.5, 18, 4), disc(37.5, 38, 4),
                                          disc(28.5, 28, 4), disc(46.5, 28, 4)))
    return reel


def capture_fly(pointing_left):
    # The time line with a chevron: the play-back bar comes in (left) or goes (right).
    line = union(box(10, 40, 65, 44, 2), disc(20, 42, 4))
    if pointing_left:
        chevron = polyline([(44, 14), (32, 26), (44, 38)], 4.0)
    else:
        chevron = polyline([(32, 14), (44, 26), (32, 38)], 4.0)
    return union(line, chevron)


def blank_glyph():
    return lambda x, y: 0.0


# ---- Panels -------------------------------------------------------------------------


def panel_shader(width, height, glyph, selected):
    base = PANEL_SELECTED if selected else PANEL
    top = PANEL_SELECTED_TOP if selected else PANEL_TOP
    ink = GLYPH_SELECTED if selected else GLYPH

    def shade(x, y):
        # A faint lift towards the top and a one-pixel light rim along it.
        t = max(0.0, 1.0 - y / height)
        colour = tuple(base[i] + (top[i] - base[i]) * 0.35 * t for i in range(3))
        if y < 1.0:
            colour = top
        g = glyph(x, y)
        if g > 0:
            colour = tuple(colour[i] * (1 - g) + ink[i] * g for i in range(3))
        return colour + (1.0,)

    return shade


def button_pair(name, glyph):
    return {
        name + "Unselected.png": (BUTTON, BUTTON, panel_shader(BUTTON, BUTTON, glyph, False)),
        name + "Selected.png": (BUTTON, BUTTON, panel_shader(BUTTON, BUTTON, glyph, True)),
    }


def handle(pointing_left):
    w, h = HANDLE_WIDTH, BUTTON
    cx = w / 2.0
    grip = union(*[box(cx - 5, y, cx + 5, y + 2) for y in (12, 17, 56, 61)])
    if pointing_left:
        chevron = polyline([(cx + 4, 28), (cx - 4, 37.5), (cx + 4, 47)], 3.0)
    else:
        chevron = polyline([(cx - 4, 28), (cx + 4, 37.5), (cx - 4, 47)], 3.0)
    glyph = union(grip, chevron)
    ground = hex_color("#2a3038")

    def shade(x, y):
        if x >= w - 1.0:  # the seam against the bar
            return hex_color("#3b434d") + (1.0,)
        colour = ground
        g = glyph(x, y)
        if g > 0:
            colour = tuple(colour[i] * (1 - g) + GLYPH[i] * g for i in range(3))
        return colour + (1.0,)

    return shade


def white_shape(shape):
    return lambda x, y: WHITE + (shape(x, y),)


# ---- Status and play-back bar images (white, tinted by the program) -----------------


def connected_shape():
    # A plug with its cable.
    body = box(20, 22, 44, 44, 4)
    prongs = union(box(25, 10, 29, 23), box(35, 10, 39, 23))
    cable = polyline([(32, 44), (32, 54)], 5.0)
    return union(body, prongs, cable)


def disconnected_shape():
    plug = connected_shape()
    slash = polyline([(10, 56), (54, 8)], 5.0)
    gap = polyline([(10, 56), (54, 8)], 11.0)
    return union(minus(plug, gap), slash)


def time_bar_from():
    # A trim bracket centred on the track: a bar with short feet.
    return union(box(4, 0, 8, 28), box(0, 0, 12, 3), box(0, 25, 12, 28))


def time_bar_at():
    # The play position: a pin standing on the track, its point at the bottom.
    return union(disc(8, 7, 7), polygon([(1.5, 9), (14.5, 9), (8, 22)]))


def time_bar_display():
    # An edge of the visible span, hanging below the track, pointing up at it.
    return polygon([(6, 0), (12, 10), (0, 10)])


def time_bar_play():
    return polygon([(9, 5), (9, 29), (27, 17)])


def time_bar_pause():
    return union(box(8, 5, 14, 29, 1), box(20, 5, 26, 29, 1))


IMAGES = {}
for _name, _glyph in [("SpectrumIcon", spectrum_glyph()), ("SendrixIcon", power_glyph()),
                      ("CursorIcon", cursor_glyph()), ("MeasureIcon", measure_glyph()),
                      ("TriggerIcon", trigger_glyph()), ("DemoIcon", demo_glyph()),
                      ("SettingsIcon", settings_glyph()), ("PauseIcon", pause_glyph()),
                      ("PlayIcon", play_glyph()), ("SingleShotIcon", single_shot_glyph()),
                      ("Capture", capture_glyph()), ("CaptureFlyIn", capture_fly(True)),
                      ("CaptureFlyOut", capture_fly(False))]:
    IMAGES.update(button_pair(_name, _glyph))
IMAGES.update({
    "BlankIcon.png": (BUTTON, BUTTON, panel_shader(BUTTON, BUTTON, blank_glyph(), False)),
    # Shown while the bar is in: the chevron points the way it slides out.
    "FlyinUnselected.png": (HANDLE_WIDTH, BUTTON, handle(False)),
    "FlyoutUnselected.png": (HANDLE_WIDTH, BUTTON, handle(True)),
    "connectedIcon.png": (64, 64, white_shape(connected_shape())),
    "disconnectedIcon.png": (64, 64, white_shape(disconnected_shape())),
    "TimeBarFrom.png": (12, 28, white_shape(time_bar_from())),
    "TimeBarAt.png": (16, 22, white_shape(time_bar_at())),
    "TimeBarDisplay.png": (12, 10, white_shape(time_bar_display())),
    "TimeBarPlay.png": (34, 34, white_shape(time_bar_play())),
    "TimeBarPause.png": (34, 34, white_shape(time_bar_pause())),
})


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "Resources", "res")
    os.makedirs(out, exist_ok=True)
    for name, (w, h, shade) in IMAGES.items():
        write_png(os.path.join(out, name), w, h, render(w, h, shade))
        print("wrote", os.path.join(out, name))


if __name__ == "__main__":
    main()
