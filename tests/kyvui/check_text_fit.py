#!/usr/bin/env python3
"""The generator's text measure: a label wider than its box is reported by
title and a label that fits is not; the measure grows with the font size;
two labels alike in one section are found; a text under 11 px or in a box
or a list row lower than its text is reported, and so are a list's row and
header sizes under 11 px; a table's value cell narrower than the widest
number it can show is reported; an element (a popup too) that would show
past the window is reported, one inside it is not.

check_text_fit.py SCRIPTS
"""

import sys

sys.path.insert(0, sys.argv[1])
import make_kyv_gui  # noqa: E402

failures = []
cases = [
    # (box width, text, font size, reported)
    (73, "Amp Mod Sensitivity", 10, True),
    (73, "AM Sens", 10, False),
    (50, "Sync Curve", 10, True),
    (66, "Sync Curve", 10, False),
    (73, "Seq Free Run", 10, True),
    (73, "Seq Free Run", 9, False),
]
for w, text, size, reported in cases:
    xml = '<r><label title="L" x="0" y="0" w="%d" h="12" text="%s" text-fontsize="%g"/></r>' % (w, text, size)
    found = make_kyv_gui.text_overflows(xml)
    if bool(found) != reported or (found and found[0][0] != "L"):
        failures.append("%r at %g in %d px: reported %r" % (text, size, w, found))
measure = make_kyv_gui.metrics()
if not measure.width("Rate", 20) > 1.9 * measure.width("Rate", 10):
    failures.append("the width does not follow the font size")
if make_kyv_gui.duplicate_labels(["PB Up", "Rate", "PB Up", "Rate", "Depth"]) != ["PB Up", "Rate"]:
    failures.append("duplicate labels not found")
# A text shown smaller than its size: under the least size, or in a box or a
# list row lower than its text.
for node, reported in [('label title="T" x="0" y="0" w="90" h="16" text="Rate" text-fontsize="11"', False),
                       ('label title="T" x="0" y="0" w="90" h="16" text="Rate" text-fontsize="10"', True),
                       ('label title="T" x="0" y="0" w="90" h="10" text="Rate" text-fontsize="11"', True),
                       ('smartfilledcomponent title="T" x="0" y="0" w="90" item-h="9" text-fontsize="11"'
                        ' text-color="#FFFFFF"', True),
                       ('smartfilledcomponent title="T" x="0" y="0" w="90" item-h="22" text-fontsize="11"'
                        ' text-color="#FFFFFF"', False)]:
    xml = '<r><components><%s text-color="#FFFFFF"/></components></r>' % node.replace(' text-color="#FFFFFF"', "")
    found = make_kyv_gui.text_problems(xml)
    if bool(found) != reported or (found and found[0][0] != "T"):
        failures.append("%s: reported %r" % (node, found))
# A list's rows and header titles: their own sizes count, not a default.
for node, reported in [('presetbrowserresultlist title="T" w="90" h="90" fontsize="11" fontsize-title="11"'
                        ' row-height="22"', False),
                       ('presetbrowserresultlist title="T" w="90" h="90" fontsize="9" row-height="22"', True),
                       ('presetbrowserresultlistheader title="T" w="90" h="22" fontsize-title="10"', True),
                       ('midiassignmentresultlist title="T" w="90" h="90" fontsize="12" row-height="10"', True)]:
    found = make_kyv_gui.text_problems('<r><components><%s/></components></r>' % node)
    if bool(found) != reported or (found and found[0][0] != "T"):
        failures.append("%s: reported %r" % (node, found))
# A table's value cell shows its number without the unit: the widest texts a
# range gives as the plug-in writes them (rounding up past a digit included),
# and a cell too narrow for the widest is reported.
for low, high, precision, texts in [(0, 100, 1, ["0.000", "1.000", "10.00", "100", "100.0"]),
                                    (-10, 10, 2, ["-1.000", "-10.0", "-10.00", "1.000", "10.0", "10.00"]),
                                    (0, 99, 0, ["0", "1", "10", "99"])]:
    param = make_kyv_gui.Param("P", "P", 0, "%", True, "", (low, high, precision))
    if make_kyv_gui.value_texts(param) != texts:
        failures.append("%g..%g at %d: texts %r" % (low, high, precision, make_kyv_gui.value_texts(param)))
curve = make_kyv_gui.Param("Curve", "Curve", 0, "", True, "", (-10, 10, 2))
for w, reported in [(40, True), (41, False)]:
    found = make_kyv_gui.bare_value_problems("T", curve, w)
    if bool(found) != reported or (found and "-1.000" not in found and "-10.00" not in found):
        failures.append("a -10..10 value in %d px: reported %r" % (w, found))
window = (make_kyv_gui.WIDTH, make_kyv_gui.HEIGHT)
for x, y, w, h, reported in [(0, 0, window[0], window[1], False), (700, 500, 100, 100, False),
                             (700, 500, 101, 100, True), (10, 520, 50, 90, True)]:
    xml = ('<r><components><smartcomponent title="P" x="0" y="0" w="10" h="10">'
           '<smartcomponent title="Popup" x="%d" y="%d" w="%d" h="%d" hide="1"/>'
           '</smartcomponent></components></r>' % (x, y, w, h))
    found = make_kyv_gui.outside_window(xml)
    if bool(found) != reported or (found and found[0][0] != "Popup"):
        failures.append("a popup at %d,%d, %dx%d: reported %r" % (x, y, w, h, found))
if failures:
    print("\n".join(failures))
    sys.exit(1)
print("%d cases" % len(cases))
