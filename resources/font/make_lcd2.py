#!/usr/bin/python3
"""Derives the display font "LCD2" from DSEG7 Classic Bold (package fonts-dseg).

DSEG7 has no comma, but the race clock shows "mm.ss,hh": the comma is the
period's square with a tail. The family is renamed because the OFL reserves
the name "DSEG" for the original. The glyphs are narrowed so that
"00.00,00" fits the clock's displays at their height.

    /usr/bin/python3 resources/font/make_lcd2.py resources/font/LCD2.ttf
"""
import sys

from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

SOURCE = "/usr/share/fonts/truetype/dseg/DSEG7Classic-Bold.ttf"
FAMILY = "LCD2"
TAIL_DEPTH = 130  # how far the comma reaches below the baseline
WIDTH = 0.8  # "00.00,00" at 77 px must fit the 321 px wide displays


def comma_glyph():
    # Same square as the period (zero advance, drawn over the digit before
    # it), with a tail running down to the left. Clockwise: an outer contour.
    pen = TTGlyphPen(None)
    pen.moveTo((-62, 0))
    pen.lineTo((-62, 124))
    pen.lineTo((62, 124))
    pen.lineTo((62, -10))
    pen.lineTo((-10, -TAIL_DEPTH))
    pen.lineTo((-62, -TAIL_DEPTH))
    pen.lineTo((-12, 0))
    pen.closePath()
    return pen.glyph()


def narrow(font):
    glyf = font["glyf"]
    for name in font.getGlyphOrder():
        glyph = glyf[name]
        if glyph.isComposite():
            for component in glyph.components:
                component.x = round(component.x * WIDTH)
        elif glyph.numberOfContours > 0:
            glyph.coordinates.scale((WIDTH, 1))
            glyph.coordinates.toInt()
        glyph.recalcBounds(glyf)
        advance, lsb = font["hmtx"][name]
        font["hmtx"][name] = (round(advance * WIDTH), glyph.xMin if hasattr(glyph, "xMin") else round(lsb * WIDTH))


def main(target):
    font = TTFont(SOURCE)
    font["glyf"]["comma"] = comma_glyph()
    font["hmtx"]["comma"] = font["hmtx"]["period"]
    for table in font["cmap"].tables:
        if table.isUnicode():
            table.cmap[ord(",")] = "comma"
    font["maxp"].numGlyphs = len(font.getGlyphOrder())
    narrow(font)

    # Room below the baseline, so the tail is not clipped.
    font["hhea"].descent = -TAIL_DEPTH
    font["OS/2"].sTypoDescender = -TAIL_DEPTH
    font["OS/2"].usWinDescent = TAIL_DEPTH

    names = font["name"]
    for record in names.names:
        if record.nameID in (1, 3, 4, 6, 16, 21):
            text = record.toUnicode()
            text = text.replace("DSEG7 Classic-Bold", FAMILY + " Bold")
            text = text.replace("DSEG7Classic-Bold", FAMILY + "-Bold")
            text = text.replace("DSEG7 Classic", FAMILY)
            record.string = text
    names.setName("Derived from DSEG7 Classic Bold by keshikan; comma added, "
                  "family renamed.", 10, 3, 1, 0x409)
    font.save(target)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "LCD2.ttf")
