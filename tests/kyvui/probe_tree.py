#!/usr/bin/env python3
"""Probes of a dumped component tree (kyvui build --dump-tree).

probe_tree.py TREE.json PROBES. Each line of PROBES: a component name, a
key of its dump ("bounds" as x,y,w,h, "text", "shown", "visible", "on",
"enabled", "text_colour") and the value expected, separated by the last two
blanks before the value: NAME KEY VALUE (NAME may hold blanks, VALUE too).
Prints what differs; exit code 1 when anything does.
"""

import json
import sys

KEYS = ("bounds", "text", "shown", "visible", "on", "enabled", "text_colour")


def walk(node, found):
    found.setdefault(node.get("name", ""), node)
    for child in node.get("children", []):
        walk(child, found)


def show(value):
    if isinstance(value, bool):
        return "1" if value else "0"
    if isinstance(value, list):
        return ",".join(str(v) for v in value)
    return str(value)


tree_path, probes_path = sys.argv[1:3]
with open(tree_path, encoding="utf-8") as tree_file:
    tree = json.load(tree_file)
components = {}
walk(tree, components)
status = 0
with open(probes_path, encoding="utf-8") as probes:
    for line in probes:
        line = line.rstrip("\n")
        if not line or line.startswith("#"):
            continue
        words = line.split(" ")
        at = next(i for i in range(len(words) - 1, 0, -1) if words[i] in KEYS)
        name, key, expected = " ".join(words[:at]), words[at], " ".join(words[at + 1:])
        node = components.get(name)
        if node is None:
            print("%s: no such component" % name)
            status = 1
            continue
        got = show(node.get(key, ""))
        if got != expected:
            print("%s %s: %s, expected %s" % (name, key, got, expected))
            status = 1
sys.exit(status)
