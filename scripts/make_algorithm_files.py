#!/usr/bin/env python3
"""Writes the 32 algorithm routing files and the instrument's actions file.

The actions file also lets an effect slot be heard once its first type is
chosen: a slot starts, and the init sound keeps it, bypassed with no type, so
choosing a type there in the editor switches its bypass off in the same step.
A preset or a host state that stores a type with its bypass on stays bypassed.

The routings come from the table the classic voice import uses
(jucevorlakelib/src/Preset/ClassicVoiceConversion.cpp), so a chosen algorithm
and an imported voice of that algorithm route the operators the same way.
Bit d * 6 + s - 1 of the 6-byte matrix connects source operator s (1..6) to
destination d: 0 is the output, 1..6 the operators, 7 spare.

Usage: python3 scripts/make_algorithm_files.py [RESOURCES_FOLDER]
"""
import pathlib
import sys

import classic_algorithms
import make_kyv_description

ROOT = classic_algorithms.ROOT
COUNT = classic_algorithms.COUNT


def routing_xml(matrix):
    lines = ["<rootnode>"]
    for dest in range(8):
        sources = [s for s in range(1, 7) if classic_algorithms.connected(matrix, dest, s)]
        if sources:
            lines.append(f'  <dest id="{dest}">' + "".join(f'<src id="{s}"/>' for s in sources) + "</dest>")
    lines.append("</rootnode>")
    return "\n".join(lines) + "\n"


def file_name(number):
    return f"algorithms/algorithm_{number:02d}.xml"


FX_SLOTS = 4


def fx_bypass_resets():
    lines = ["  <!-- A type chosen in the editor for an empty slot is heard: its bypass goes off. -->"]
    for slot in range(1, FX_SLOTS + 1):
        lines.append(f'  <param_reseter src="Fx{slot}Type" from-item="None" bypass-on-undo-redo="1">')
        lines += [f'    <child name="{name}"/>' for name in make_kyv_description.FX_TYPES]
        lines.append(f'    <all><param name="Fx{slot}Bypass" defaultvalnorm="0"/></all>')
        lines.append("  </param_reseter>")
    return lines


def actions_xml():
    lines = ["<rootnode>", "  <!-- Choosing an algorithm loads its operator routing into the engine's matrix. -->",
             '  <xml_data_loader src="Algorithm" dest="Algorithm Matrix">']
    lines += [f'    <child path="{file_name(n)}"/>' for n in range(1, COUNT + 1)]
    lines += ["  </xml_data_loader>"] + fx_bypass_resets() + ["</rootnode>"]
    return "\n".join(lines) + "\n"


def main():
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "resources"
    (out / "algorithms").mkdir(parents=True, exist_ok=True)
    for number, matrix in enumerate(classic_algorithms.read_matrices(), start=1):
        (out / file_name(number)).write_text(routing_xml(matrix))
    (out / "KYV V_actions.xml").write_text(actions_xml())


if __name__ == "__main__":
    main()
