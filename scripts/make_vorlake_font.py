#!/usr/bin/python3
"""Writes resources/fonts/Vorlake.ttf, the library's small glyph font.

Each glyph is a plain outline at the private-use code point the editor draws:
U+E905 the close cross of window title bars, U+E913 the value indicator of
knobs (a dot) and U+EA4A the arrow of text sliders (a triangle).
Needs python3-fonttools.
"""
import pathlib
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

EM = 1000


def polygon(points):
    pen = TTGlyphPen(None)
    pen.moveTo(points[0])
    for point in points[1:]:
        pen.lineTo(point)
    pen.closePath()
    return pen


def cross():
    # One outline around both diagonals: two overlapping bars would leave a
    # hole where they cross under even-odd filling.
    w = 90
    outline = [(100 + w, 100), (500, 500 - w), (900 - w, 100), (900, 100 + w), (500 + w, 500),
               (900, 900 - w), (900 - w, 900), (500, 500 + w), (100 + w, 900), (100, 900 - w),
               (500 - w, 500), (100, 100 + w)]
    # Clockwise, as TrueType wants outer contours.
    return polygon(list(reversed(outline))).glyph()


def dot():
    # An octagon is round enough at icon sizes and keeps the outline straight.
    import math
    points = [(500 + 300 * math.cos(i * math.pi / 4 + math.pi / 8),
               500 + 300 * math.sin(i * math.pi / 4 + math.pi / 8)) for i in range(8)]
    return polygon([(round(x), round(y)) for x, y in points]).glyph()


def dropdown():
    # U+E908, a triangle pointing down: the drop-down mark of combo boxes.
    return polygon([(150, 700), (850, 700), (500, 250)]).glyph()


def main():
    out = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else
                       pathlib.Path(__file__).resolve().parent.parent / "resources" / "fonts" / "Vorlake.ttf")
    glyphs = {
        ".notdef": polygon([(100, 0), (100, 800), (600, 800), (600, 0)]).glyph(),
        "space": TTGlyphPen(None).glyph(),
        "close": cross(),
        "indicator": dot(),
        "arrow": polygon([(150, 200), (850, 200), (500, 800)]).glyph(),
    }
    glyphs["dropdown"] = dropdown()
    order = list(glyphs)
    fb = FontBuilder(EM, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x20: "space", 0xE905: "close", 0xE913: "indicator", 0xEA4A: "arrow"})
    for table in fb.font["cmap"].tables:
        table.cmap[0xE908] = "dropdown"
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({name: (EM, 0) for name in order})
    fb.setupHorizontalHeader(ascent=900, descent=-100)
    fb.setupNameTable({"familyName": "Vorlake", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=900, sTypoDescender=-100, usWinAscent=900, usWinDescent=100)
    fb.setupPost()
    out.parent.mkdir(parents=True, exist_ok=True)
    fb.save(str(out))
    print(out)


if __name__ == "__main__":
    main()
