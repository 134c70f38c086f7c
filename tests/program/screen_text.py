"""Reads short texts the program drew off a screenshot, so that an end-to-end test
can check what a read-out says and not only that something is drawn there.

The program renders its labels with FreeType from its own font file; Pillow does
the same with the same file and size, so each glyph on the screen is matched
against the glyphs of a small alphabet rendered here. Texts are expected as the
program draws them on its dark strips: light glyphs on a dark background, at whole
pixels, glyphs apart (a run that is too wide for one glyph is split where two or
three glyphs fit it best).

    reader = TextReader(size=15)
    for left, right, text in reader.read(shot, (0, 565, 900, 640)):
        print(left, right, text)            # e.g. 95 212 "@Hz: 2425 MHz"
"""
import os

import numpy as np
from PIL import Image, ImageDraw, ImageFont

FONT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "Resources", "fonts",
                    "mplus-TESTFLIGHT-063", "mplus-1c-regular.ttf")
# The program draws what its font lacks (Greek capitals, the infinity sign) from this face.
FALLBACK = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
ALPHABET = "0123456789.,-+:@%/?'ABCDGHIMORTUWdbcegikmnorstuvzy\u0394\u00b5\u03bc\u00b0\u221e"
INK = 0.25  # a column or row with a pixel brighter than this holds ink


class TextReader:
    def __init__(self, size, font=FONT, alphabet=ALPHABET):
        self.font = ImageFont.truetype(font, size)
        fallback = ImageFont.truetype(FALLBACK, size)
        ascent, descent = self.font.getmetrics()
        self.ascent, self.height = ascent, ascent + descent
        self.space = self.font.getlength(" ")
        self.templates = []

        def draw(char, face, baseline):
            canvas = Image.new("L", (3 * size, self.height), 0)
            ImageDraw.Draw(canvas).text((size, baseline), char, font=face, fill=255, anchor="ls")
            return np.asarray(canvas, dtype=np.float32) / 255.0

        missing = draw("\uffff", self.font, ascent)
        for char in alphabet:
            glyph = draw(char, self.font, ascent)
            if np.array_equal(glyph, missing):
                glyph = draw(char, fallback, ascent)
            columns = np.nonzero(glyph.max(axis=0) > INK)[0]
            if columns.size:
                self.templates.append((char, glyph[:, columns[0]:columns[-1] + 1]))
        self.widest = max(t.shape[1] for _, t in self.templates)

    def read(self, shot, box):
        """The texts inside box (left, top, right, bottom of the screenshot) as
        (left, right, text) tuples from left to right; texts further apart than three
        spaces are separate."""
        left, top, right, bottom = box
        rgb = np.frombuffer(shot.rgb, dtype=np.uint8).reshape(shot.height, shot.width, 3)
        light = rgb[top:bottom, left:right].max(axis=2).astype(np.float32) / 255.0
        rows = np.nonzero(light.max(axis=1) > INK)[0]
        if not rows.size:
            return []
        runs = self._runs(light.max(axis=0) > INK)
        # Most glyphs stand on the baseline: the commonest lowest row of ink.
        bottoms = [np.nonzero(light[:, a:b].max(axis=1) > INK)[0][-1] for a, b in runs]
        baseline = max(set(bottoms), key=bottoms.count) + 1
        line_top = baseline - self.ascent
        line = np.zeros((self.height + 2, light.shape[1]), dtype=np.float32)
        src0, dst0 = max(0, line_top - 1), max(0, 1 - line_top)
        rows_copied = min(light.shape[0] - src0, line.shape[0] - dst0)
        line[dst0:dst0 + rows_copied] = light[src0:src0 + rows_copied]

        texts, current, previous_end = [], None, None
        for a, b in runs:
            gap = None if previous_end is None else a - previous_end
            if gap is None or gap > 3 * self.space:
                if current:
                    texts.append(current)
                current = [left + a, left + b, ""]
            elif gap > self.space + 1:  # glyphs of a word stand 1 to 3 pixels apart
                current[2] += " "
            current[2] += self._glyphs(line[:, a:b])[1]
            current[1] = left + b
            previous_end = b
        texts.append(current)
        return [tuple(t) for t in texts]

    @staticmethod
    def _runs(ink):
        runs, start = [], None
        for x, on in enumerate(ink):
            if on and start is None:
                start = x
            elif not on and start is not None:
                runs.append((start, x))
                start = None
        if start is not None:
            runs.append((start, len(ink)))
        return runs

    def _score(self, piece, template):
        """How unlike the template a run of columns is: 0 the same, 1 nothing shared;
        the template may sit a pixel off either way."""
        best = 1.0
        width = max(piece.shape[1], template.shape[1]) + 2
        for dy in (0, 1, 2):
            t = np.zeros((piece.shape[0], width), dtype=np.float32)
            t[dy:dy + template.shape[0], 1:1 + template.shape[1]] = template[:piece.shape[0] - dy]
            for dx in (0, 1, 2):
                p = np.zeros_like(t)
                p[:, dx:dx + piece.shape[1]] = piece
                mass = p.sum() + t.sum()
                if mass > 0:
                    best = min(best, float(np.abs(p - t).sum() / mass))
        return best

    def _glyph(self, piece):
        width = piece.shape[1]
        scores = [(self._score(piece, t), c) for c, t in self.templates if abs(t.shape[1] - width) <= 2]
        return min(scores) if scores else (1.0, "\ufffd")

    def _glyphs(self, piece, depth=0):
        """(cost, text) of a run of ink columns read as one glyph or split into up to three."""
        score, char = self._glyph(piece)
        best = (score, char)
        if depth < 2 and (score > 0.2 or piece.shape[1] > self.widest + 1):
            for cut in range(2, piece.shape[1] - 1):
                head, tail = piece[:, :cut], piece[:, cut:]
                if head.max() <= INK or tail.max() <= INK:
                    continue
                first = self._glyph(head)
                rest = self._glyphs(tail, depth + 1)
                cost = max(first[0], rest[0]) + 0.05  # a split must pay for itself
                if cost < best[0]:
                    best = (cost, first[1] + rest[1])
        return best
