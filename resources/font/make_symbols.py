#!/usr/bin/python3
"""Derives the symbol font "Talfix Symbole" from Symbola (package fonts-symbola).

A PDF holds the outline of every glyph it shows, but the colour emoji fonts of
the desktops hold pictures only, so an emoji in a name printed as a gap.
Symbola draws the emoji and pictographs in outlines; of it only the blocks
that names and club names take from a phone's keyboard are kept, which makes
the font a third of its size. The family is renamed so that a Symbola the
system may hold, in another version, does not stand in for it.

    /usr/bin/python3 resources/font/make_symbols.py resources/font/TalfixSymbole.ttf
"""
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

SOURCE = "/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf"
FAMILY = "Talfix Symbole"
# Emoji and the symbol blocks they come from, the keycap's combining mark,
# and the replacement character that stands for what no font can draw.
BLOCKS = [
    (0x203C, 0x203C), (0x2049, 0x2049), (0x20E3, 0x20E3), (0x2122, 0x2122),
    (0x2139, 0x2139), (0x2194, 0x21AA), (0x2300, 0x23FF), (0x24C2, 0x24C2),
    (0x25A0, 0x25FF), (0x2600, 0x27BF), (0x2934, 0x2935), (0x2B00, 0x2BFF),
    (0x3030, 0x3030), (0x303D, 0x303D), (0x3297, 0x3297), (0x3299, 0x3299),
    (0x1F000, 0x1F02F), (0x1F0A0, 0x1F0FF), (0x1F100, 0x1F2FF), (0x1F300, 0x1F6FF),
    (0x1F780, 0x1F7FF), (0x1F900, 0x1F9FF), (0x1FA70, 0x1FAFF), (0xFFFD, 0xFFFD),
]


def main(target):
    font = TTFont(SOURCE)
    options = subset.Options()
    options.hinting = False
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=[c for first, last in BLOCKS for c in range(first, last + 1)])
    subsetter.subset(font)
    for record in font["name"].names:
        if record.nameID in (1, 4, 16):
            record.string = FAMILY
        elif record.nameID == 6:
            record.string = FAMILY.replace(" ", "")
    font.save(target)


if __name__ == "__main__":
    main(sys.argv[1])
