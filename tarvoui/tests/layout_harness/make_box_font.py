#!/usr/bin/python3
"""Writes the layout test font: every glyph a filled 1 em box, ascent 0.8 em, descent 0.2 em.

unitsPerEm is 1024 so that FreeType's 16.16 scaling gives exact advances at every integer
size. The layout box measurer (layout_box_measurer.hpp) measures the same way.

usage: make_box_font.py OUTPUT.ttf
"""
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

UPM = 1024
ASCENT = 819   # 0.8 em, rounded; Chromium rounds the pixel ascent anyway
DESCENT = 205  # ascent + descent = 1 em

# Printable ASCII and Latin-1 letters: what the corpus documents use.
CODEPOINTS = [cp for cp in range(0x20, 0x7F)] + [cp for cp in range(0xA1, 0x100)]
# Hebrew letters, for right-to-left text in the inline corpus.
CODEPOINTS += [cp for cp in range(0x5D0, 0x5EB)]


def box_glyph(empty):
    pen = TTGlyphPen(None)
    if not empty:
        pen.moveTo((0, -DESCENT))
        pen.lineTo((0, ASCENT))
        pen.lineTo((UPM, ASCENT))
        pen.lineTo((UPM, -DESCENT))
        pen.closePath()
    return pen.glyph()


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    names = [".notdef"] + ["u%04X" % cp for cp in CODEPOINTS]
    fb = FontBuilder(UPM, isTTF=True)
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap({cp: "u%04X" % cp for cp in CODEPOINTS})
    glyphs = {".notdef": box_glyph(False)}
    for cp in CODEPOINTS:
        glyphs["u%04X" % cp] = box_glyph(cp == 0x20)
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({n: (UPM, 0) for n in names})
    fb.setupHorizontalHeader(ascent=ASCENT, descent=-DESCENT, lineGap=0)
    fb.setupNameTable({"familyName": "TarvoBox", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=ASCENT, sTypoDescender=-DESCENT, sTypoLineGap=0,
                usWinAscent=ASCENT, usWinDescent=DESCENT, fsSelection=0x40)
    fb.setupPost()
    fb.save(sys.argv[1])


if __name__ == "__main__":
    main()
