#!/usr/bin/env python3
"""Builds the product's GUI file with kyvui against the product's description at
every resolution the file offers and checks that each build succeeds at the
resolution's size and that every host-visible parameter that reaches the
engine is bound by at least one widget, and that every control has hover
help (a text, or its parameter on a panel). Prints what is wrong.

check_product_gui.py KYVUI RESOURCES WORKDIR
"""

import json
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

kyvui, resources, workdir = sys.argv[1:4]
gui = os.path.join(resources, "KYV V_gui.xml")
description = os.path.join(resources, "KYV V.xml")
sys.path.insert(0, os.path.join(os.path.dirname(resources), "scripts"))
import make_kyv_gui  # noqa: E402 (the description walk that names parameters as the plug-in does)

failures = []
wanted = [p.name for p in make_kyv_gui.read_description(description) if p.transmitted]
resolutions = ET.parse(gui).getroot().find("resolutions").findall("resolution")
if not resolutions:
    failures.append("no resolution")
for resolution in resolutions:
    name = resolution.get("name")
    tree_path = os.path.join(workdir, "product_gui_%s.json" % name.rstrip("%"))
    run = subprocess.run([kyvui, "build", gui, "--desc", description, "--resolution", name, "--dump-tree", tree_path],
                         capture_output=True, text=True)
    expected = "resolution %s %sx%s" % (name, resolution.get("w"), resolution.get("h"))
    if run.returncode != 0 or not run.stdout.startswith("OK ") or expected not in run.stdout:
        failures.append("%s: exit %d, wanted '%s':\n%s%s" % (name, run.returncode, expected, run.stdout[-2000:],
                                                           run.stderr[-2000:]))
        continue
    with open(tree_path, encoding="utf-8") as f:
        tree = json.load(f)
    if not tree.get("gui_loaded") or "alert" in tree:
        failures.append("%s: not loaded: %s" % (name, tree.get("alert", "")))
    bound = set(tree.get("bound", []))
    unbound = [p for p in wanted if p not in bound]
    if unbound:
        failures.append("%s: %d parameters bound by no widget:\n  %s" % (name, len(unbound), "\n  ".join(unbound)))

# Hover help: every widget a user edits (one bound to a parameter, directly or
# through its parameter list, and every button) says what it does: a text of
# its own, or its parameter's name and value on a panel that has the texts
# for them. Actions (a tabbed group that follows a parameter) are no widgets a
# user points at.
components = ET.parse(gui).getroot().find("components")
titled = {node.get("title"): node for node in components.iter() if node.get("title")}


def param_panel_problem(node):
    """What keeps a bound widget's parameter panel from showing, or None."""
    if node.get("param") is None or node.get("param-tooltip") == "0" or node.get("param-tooltip-popup") != "1":
        return "no parameter popup"
    panel = titled.get(node.get("tooltip-container"))
    if panel is None:
        return "no panel %r" % node.get("tooltip-container")
    key = panel.get("title")
    texts = [child.get("title") for child in panel.iter() if child is not panel]
    missing = [part for part in ("_param_name", "_param_value") if key + part not in texts]
    if missing:
        return "panel %s has no %s" % (key, " or ".join(key + part for part in missing))
    if panel.get("hide") != "1":
        return "panel %s is not hidden until hovered" % key
    return None


# What a help panel shows inside it (a parameter it reads out) is help
# itself, no widget a user points at.
panels = {node.get("tooltip-container") for node in components.iter() if node.get("tooltip-container")}
in_panel = set()
for node in components.iter():
    if node.get("title") in panels:
        in_panel.update(child for child in node.iter() if child is not node)

silent = []
# A bound widget with a text of its own leaves the parameter popup off: with
# both, the two tooltip managers answer its hover and whichever hears it last
# decides whether any popup opens (their order is the listeners' addresses).
doubled = []
for node in components.iter():
    if node.tag == "multiple_params" or node in in_panel:
        continue
    edits = node.get("param") is not None or node.find("multiple_params") is not None
    if edits and (node.get("tooltip") or "").strip() and node.get("param-tooltip") != "0":
        doubled.append("%s %s" % (node.tag, node.get("title")))
    if not (edits or node.tag in ("button", "buttoncontrolled")) or (node.get("tooltip") or "").strip():
        continue
    problem = param_panel_problem(node)
    if problem:
        silent.append("%s %s: %s" % (node.tag, node.get("title"), problem))
if silent:
    failures.append("%d controls without hover help:\n  %s" % (len(silent), "\n  ".join(silent)))

if doubled:
    failures.append("%d controls with a text and a parameter tooltip:\n  %s" % (len(doubled), "\n  ".join(doubled)))

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("%d resolutions, %d parameters bound" % (len(resolutions), len(wanted)))
