#!/usr/bin/env python3
"""The generator's text measure: a label wider than its box is reported by
title and a label that fits is not; the measure grows with the font size;
two labels alike in one section are found.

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
if failures:
    print("\n".join(failures))
    sys.exit(1)
print("%d cases" % len(cases))
