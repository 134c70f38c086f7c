#!/usr/bin/python3
"""Convert the CFF-flavoured M+ OpenType faces to TrueType outlines.

The PDF library embeds only TrueType (glyf) outlines, so the faces that Debian
ships as CFF OpenType are redrawn through quadratic curves into new glyf/loca
tables.  Usage: convert_mplus_fonts.py SOURCE.otf DEST.ttf
"""
import sys

from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable

# Maximum distance, in font units, between a cubic and its quadratic stand-in.
# One unit of a 1000-unit em is far below a pixel at any size we render.
MAX_ERROR = 1.0


def convert(source, dest):
    font = TTFont(source)
    if "CFF " not in font:
        raise SystemExit(f"{source}: no CFF table, nothing to convert")
    glyph_order = font.getGlyphOrder()
    glyph_set = font.getGlyphSet()

    glyf = newTable("glyf")
    glyf.glyphOrder = glyph_order
    glyf.glyphs = {}
    for name in glyph_order:
        tt_pen = TTGlyphPen(None)
        glyph_set[name].draw(Cu2QuPen(tt_pen, MAX_ERROR, reverse_direction=True))
        glyf.glyphs[name] = tt_pen.glyph()

    font["glyf"] = glyf
    font["loca"] = newTable("loca")
    for tag in ("CFF ", "VORG"):
        if tag in font:
            del font[tag]

    maxp = font["maxp"]
    maxp.tableVersion = 0x00010000
    for field in ("maxZones", "maxTwilightPoints", "maxStorage", "maxFunctionDefs",
                  "maxInstructionDefs", "maxStackElements", "maxSizeOfInstructions",
                  "maxComponentElements", "maxPoints", "maxContours",
                  "maxCompositePoints", "maxCompositeContours", "maxComponentDepth"):
        setattr(maxp, field, 0)
    maxp.maxZones = 1

    post = font["post"]
    post.formatType = 2.0
    post.extraNames = []
    post.mapping = {}
    post.glyphOrder = glyph_order

    font.sfntVersion = "\x00\x01\x00\x00"
    font["head"].glyphDataFormat = 0
    font.save(dest)  # recalculates bounding boxes and maxp counts


if __name__ == "__main__":
    if len(sys.argv) != 3:
        raise SystemExit("usage: convert_mplus_fonts.py SOURCE.otf DEST.ttf")
    convert(sys.argv[1], sys.argv[2])
