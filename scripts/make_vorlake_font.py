#!/usr/bin/python3
"""Writes resources/fonts/Vorlake.ttf, the library's small glyph font.

Each glyph is a plain outline at the private-use code point the editor draws:
U+E905 the close cross of window title bars, U+E913 the value indicator of
knobs (a dot), U+EA4A the arrow of text sliders (a triangle), U+E908 the
drop-down mark, and the title icons of message popups: U+EA1C (save, a
downward arrow), U+EA0A (delete, a bin), U+E90E (a notice, an exclamation mark in a
circle) and U+E90F (information: a success, an "i" in a circle). The sample lists' glyphs: U+EA16 (a sample, a
wave), U+E9F2 (a folder), U+E900 (the maker's mark, a five-pointed star: a
featured preset in the preset list, a factory bank, the welcome popup's
icon), U+EA82 (a user
bank, a head over shoulders), U+EAAD and U+EAAC (a liked preset, a filled
heart, and one that is not liked, a heart's outline), U+EA48 (a closed folder of the explorer, a
triangle pointing right) and U+EA46 (an open one, a triangle pointing down).
The drawing cursors of the envelope editors: U+E9FE (a pencil) and U+E9F1 (an
eraser), each with its working end at the bottom left, where the cursor's hot
spot is.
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


def save_icon():
    # A downward arrow over a base line, as one outline.
    return polygon([(420, 900), (580, 900), (580, 450), (760, 450), (500, 180), (240, 450), (420, 450)])


def delete_icon():
    # A bin: the lid and the body as two outlines of one glyph.
    pen = TTGlyphPen(None)
    for outline in ([(200, 800), (800, 800), (800, 720), (200, 720)],
                    [(260, 680), (740, 680), (680, 100), (320, 100)]):
        pen.moveTo(outline[0])
        for point in reversed(outline[1:]):
            pen.lineTo(point)
        pen.closePath()
    return pen


def notice_icon():
    # An exclamation mark cut out of a disc.
    return disc_with_holes([[(440, 360), (560, 360), (580, 780), (420, 780)],
                            [(440, 200), (560, 200), (560, 300), (440, 300)]])


def information_icon():
    # An "i" cut out of the same disc: the dot above, the bar below, so that a
    # success does not look like the notice of a fault.
    return disc_with_holes([[(440, 200), (560, 200), (560, 600), (440, 600)],
                            [(440, 680), (560, 680), (560, 800), (440, 800)]])


def disc_with_holes(holes):
    # The ring and each hole are separate contours (outer clockwise, holes
    # counter-clockwise).
    import math
    pen = TTGlyphPen(None)
    ring = [(round(500 + 420 * math.cos(-i * math.pi / 12)), round(500 + 420 * math.sin(-i * math.pi / 12)))
            for i in range(24)]
    pen.moveTo(ring[0])
    for point in ring[1:]:
        pen.lineTo(point)
    pen.closePath()
    for hole in holes:
        pen.moveTo(hole[0])
        for point in hole[1:]:
            pen.lineTo(point)
        pen.closePath()
    return pen


def contours(outlines):
    # One glyph of several outer contours, each given counter-clockwise.
    pen = TTGlyphPen(None)
    for outline in outlines:
        pen.moveTo(outline[0])
        for point in reversed(outline[1:]):
            pen.lineTo(point)
        pen.closePath()
    return pen.glyph()


def sample_icon():
    # Three bars of a level display, as a wave seen from afar.
    return contours([[(150, 350), (300, 350), (300, 650), (150, 650)],
                     [(425, 150), (575, 150), (575, 850), (425, 850)],
                     [(700, 280), (850, 280), (850, 720), (700, 720)]])


def folder_icon():
    # A folder: the tab and the body.
    return contours([[(100, 150), (900, 150), (900, 700), (100, 700)],
                     [(100, 720), (420, 720), (480, 820), (100, 820)]])


def star_icon():
    # A five-pointed star, one point up: ten corners on two circles about
    # (500, 480), given counter-clockwise as contours() takes them.
    import math
    points = []
    for i in range(10):
        radius = 420 if i % 2 == 0 else 170
        angle = math.pi / 2 + i * math.pi / 5
        points.append((round(500 + radius * math.cos(angle)), round(480 + radius * math.sin(angle))))
    return contours([points])


def user_icon():
    # A head over shoulders.
    import math
    head = [(round(500 + 170 * math.cos(i * math.pi / 8)), round(640 + 170 * math.sin(i * math.pi / 8)))
            for i in range(16)]
    return contours([list(reversed(head)), [(180, 120), (820, 120), (720, 420), (280, 420)]])


def heart_points(scale):
    # The classic heart curve, centred on (500, 480), clockwise.
    import math
    points = []
    for i in range(48):
        t = -2 * math.pi * i / 48
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        points.append((round(500 + scale * x), round(480 + scale * y)))
    return points


def liked_icon():
    return contours([list(reversed(heart_points(24)))])


def unliked_icon():
    # The outline: the outer curve clockwise, the inner one the other way.
    pen = TTGlyphPen(None)
    for outline in (heart_points(24), list(reversed(heart_points(17)))):
        pen.moveTo(outline[0])
        for point in outline[1:]:
            pen.lineTo(point)
        pen.closePath()
    return pen.glyph()


def pencil_icon():
    # A pencil lying from the bottom left to the top right, its point at the
    # bottom left.
    return contours([[(50, 50), (280, 140), (900, 760), (760, 900), (140, 280)]])


def eraser_icon():
    # An eraser on the same diagonal: the rubbing end apart from the body.
    return contours([[(60, 360), (360, 60), (560, 260), (260, 560)],
                     [(300, 600), (600, 300), (920, 620), (620, 920)]])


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
    glyphs["save"] = save_icon().glyph()
    glyphs["delete"] = delete_icon().glyph()
    glyphs["notice"] = notice_icon().glyph()
    glyphs["information"] = information_icon().glyph()
    glyphs["sample"] = sample_icon()
    glyphs["folder"] = folder_icon()
    glyphs["featured"] = star_icon()
    glyphs["userbank"] = user_icon()
    glyphs["liked"] = liked_icon()
    glyphs["unliked"] = unliked_icon()
    glyphs["collapsed"] = polygon([(300, 150), (300, 850), (800, 500)]).glyph()
    glyphs["expanded"] = polygon([(150, 750), (850, 750), (500, 250)]).glyph()
    glyphs["pencil"] = pencil_icon()
    glyphs["eraser"] = eraser_icon()
    order = list(glyphs)
    fb = FontBuilder(EM, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x20: "space", 0xE905: "close", 0xE913: "indicator", 0xEA4A: "arrow"})
    for table in fb.font["cmap"].tables:
        table.cmap[0xE908] = "dropdown"
        table.cmap[0xEA1C] = "save"
        table.cmap[0xEA0A] = "delete"
        table.cmap[0xE90E] = "notice"
        table.cmap[0xE90F] = "information"
        table.cmap[0xEA16] = "sample"
        table.cmap[0xE9F2] = "folder"
        table.cmap[0xE900] = "featured"
        table.cmap[0xEA82] = "userbank"
        table.cmap[0xEAAD] = "liked"
        table.cmap[0xEAAC] = "unliked"
        table.cmap[0xEA48] = "collapsed"
        table.cmap[0xEA46] = "expanded"
        table.cmap[0xE9FE] = "pencil"
        table.cmap[0xE9F1] = "eraser"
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
